/*
 * Shows the item file as a two-level tree of categories and sub-categories beside a list of the
 * open sub-category's items, and carries out the commands that change them. Opening a node loads
 * its rows; sorting and removing change the list and set m_listModified, and flushPending later
 * rewrites the whole section through SetItem. m_loadedFile names the file the rows came from,
 * while mItemEditor::ItemFilePath may be switched elsewhere, so most commands first call
 * followItemFileSwitch. m_updating silences the list's and tree's handlers during rebuilding, and
 * m_ownWrites keeps the window from reloading because of its own writes.
 */
#include "catalog/ui/fItemEditor.h"

#include "catalog/CatalogNames.h"
#include "catalog/mItemEditor.h"
#include "catalog/ui/fItemAdd.h"
#include "catalog/ui/fItemCategory.h"
#include "catalog/ui/fItemOption.h"
#include "common/failure/NamedFailure.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/files/ProgramFolder.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/ini/mIniFile.h"
#include "common/ui/StoredPicture.h"
#include "common/ui/WindowPlace.h"
#include "common/ui/cTransparency.h"
#include "common/ui/mWndProc.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace editorsupport;

namespace
{

const QString kFormName = u"fItemEditor."_s;

// The order is shared by kColumns, the column flags and the "<>"-joined item value; a change here
// has to be made in each of them.
enum Column { ColMaker = 0, ColName, ColNum, ColPrice, ColURI, ColCount };

struct ColumnDef {
    const char16_t* key;
    const char16_t* header;
    int32_t widthTwips;
    bool right;
};
// Widths are in twips. The URI column starts at 0, so it is present but not visible, and
// mnuItemURI_Click can still read its text.
constexpr ColumnDef kColumns[6] = {
    {u"Maker", u"メーカー", 1100, false}, {u"Name", u"名前", 4000, false},
    {u"Num", u"内容量", 1000, true},      {u"Price", u"標準価格", 1000, true},
    {u"URI", u"関連URI", 0, false},       {u"Count", u"使用回数", 1000, true},
};

struct ButtonDef {
    // The key is also the action's object name, its place in m_buttons and what
    // tlbItem_ButtonClick branches on, so a new button needs a branch there.
    const char16_t* key; // empty: separator
    const char16_t* icon;
    const char16_t* tip;
};
constexpr ButtonDef kButtons[15] = {
    {u"FileOpen", u"FileOpen.ico", u"ファイルを開く"},
    {u"FileSave", u"FileSave.ico", u"名前を付けて保存"},
    {u"", u"", u""},
    {u"CtgAdd", u"CtgAdd.ico", u"カテゴリー追加"},
    {u"CtgSubAdd", u"CtgSubAdd.ico", u"サブカテゴリー追加"},
    {u"CtgEdit", u"CtgEdit.ico", u"カテゴリー編集"},
    {u"CtgRemove", u"CtgRemove.ico", u"カテゴリー削除"},
    {u"", u"", u""},
    {u"ItemAdd", u"Plus.ico", u"アイテム追加"},
    {u"ItemEdit", u"Edit.ico", u"アイテム編集"},
    {u"ItemRemove", u"Remove.ico", u"アイテム削除"},
    {u"ItemSort", u"Sort.ico", u"アイテムソート"},
    {u"", u"", u""},
    {u"Option", u"Option.ico", u"オプション"},
    {u"TopMost", u"TopMost.ico", u"最前面に表示"},
};
// The buttons that make sense only with a writable sub-category open; setItemButtons switches them
// together.
const QStringList kItemButtons = {u"ItemAdd"_s, u"ItemEdit"_s, u"ItemRemove"_s, u"ItemSort"_s};

// Holds the file key of a row's item, such as "Item3", in column 0. Editing and removing address
// the item by this key, not by its position on screen.
constexpr int KeyRole = Qt::UserRole + 1;

QString joinFlags(const ColumnFlags& f)
{
    QStringList parts;
    for (int32_t v : f) {
        parts << QString::number(v);
    }
    return parts.join(u"<>"_s);
}

/// The list control's text order: letter case ignored, ties kept in place.
bool textLess(const QString& a, const QString& b)
{
    // Numbers are compared as text too, so "100" comes before "20".
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

/// Counts the window's own writes through the catalogue.
class OwnWrites
{
public:
    // A counter, not a flag, so that scopes may nest: two of them take it from 0 to 2, and leaving
    // the inner one still counts as an own write. The destructor restores it on early returns and
    // on raised failures alike.
    explicit OwnWrites(int& counter) : m_counter(counter) { ++m_counter; }
    ~OwnWrites() { --m_counter; }
    Q_DISABLE_COPY_MOVE(OwnWrites)

private:
    int& m_counter;
};

/// One write of a command that has a message of its own for its failure:
/// true when it was saved; otherwise that message, with the file and the
/// reason beneath it as a trap shows them, and false.
template <typename F>
bool savedOrSaid(const QString& file, const QString& message, platform::MsgIcon icon, F&& write)
{
    // The guard turns a failed save into a raised failure for the length of the write, and
    // CatchFailure hands that back as a value. The caller can therefore stop its remaining steps
    // without leaving through its own Trap.
    const std::optional<ErrObject> failed = CatchFailure([&] {
        const mIniFile::SaveFailuresRaised raised(file);
        std::forward<F>(write)();
    });
    if (failed) {
        MsgBox(NamedFailure::TrapText(message, *failed), icon);
    }
    return !failed;
}

} // namespace

fItemEditor::fItemEditor(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(u"fItemEditor"_s);
    // The window deletes itself once it is closed, so it has to be created with new and must not
    // be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Rovana ItemEditor"_s);

    auto* central = new QWidget(this);
    central->setObjectName(u"centralWidget"_s);
    setCentralWidget(central);
    createLines(central);
    createSectionTree(central);
    createItemList(central);

    buildMenus();
    buildToolbar();
    connectSectionTree();
    connectItemList();

    // Comes last because it fills the tree, list and toolbar made above and, through FileOpen,
    // already opens the first node.
    Form_Load();
}

void fItemEditor::createLines(QWidget* central)
{
    Line1 = new QFrame(central);
    Line1->setObjectName(u"Line1"_s);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line2 = new QFrame(central);
    Line2->setObjectName(u"Line2"_s);
    Line2->setFrameShape(QFrame::HLine);
    Line2->setFrameShadow(QFrame::Raised);
}

void fItemEditor::createSectionTree(QWidget* central)
{
    tvwSection = new QTreeWidget(central);
    tvwSection->setObjectName(u"tvwSection"_s);
    tvwSection->setHeaderHidden(true);
    tvwSection->setContextMenuPolicy(Qt::CustomContextMenu);
    tvwSection->installEventFilter(this);
}

void fItemEditor::createItemList(QWidget* central)
{
    lvwList = new QTreeWidget(central);
    lvwList->setObjectName(u"lvwList"_s);
    lvwList->setRootIsDecorated(false);
    lvwList->setUniformRowHeights(true);
    lvwList->setAllColumnsShowFocus(true);
    lvwList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwList->setContextMenuPolicy(Qt::CustomContextMenu);
    lvwList->header()->setSectionsClickable(true);
    // The last column keeps the width it is given instead of growing to fill the list, which would
    // bring an unused column back into view.
    lvwList->header()->setStretchLastSection(false);
    // Unused columns are hidden by giving them width 0, so the header's minimum has to allow that.
    lvwList->header()->setMinimumSectionSize(0);
    lvwList->installEventFilter(this);
    QFont listFont(u"ＭＳ Ｐゴシック"_s);
    listFont.setPointSizeF(9);
    lvwList->setFont(listFont);
}

void fItemEditor::connectSectionTree()
{
    connect(tvwSection, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!m_updating && item != nullptr) {
            tvwSection_NodeClick(item);
        }
    });
    connect(tvwSection, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // Double-clicking or pressing Enter can report a node as both clicked and activated.
        // Skipping the node that is already open avoids loading its rows a second time.
        if (!m_updating && item != nullptr && item != m_currentNode) {
            tvwSection_NodeClick(item);
        }
    });
    // The context menu is the menu bar's own category menu, so its commands work on m_currentNode,
    // the node last opened.
    connect(tvwSection, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mnuCategory->popup(tvwSection->viewport()->mapToGlobal(p)); });
}

void fItemEditor::connectItemList()
{
    connect(lvwList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        // Filling, sorting and clearing the list also change its current row. While m_updating is
        // set those changes are ignored, and the code making them sets m_selectedRow itself.
        if (!m_updating && item != nullptr) {
            lvwList_ItemClick(item);
        }
    });
    connect(lvwList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { lvwList_DblClick(); });
    connect(lvwList->header(), &QHeaderView::sectionClicked, this, [this](int c) { lvwList_ColumnClick(c); });
    connect(lvwList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mnuItem->popup(lvwList->viewport()->mapToGlobal(p)); });
}

// The tree and list are child widgets, deleted only later by the base class, so the rows can still
// be read and written here. Form_Unload sets m_unloaded, which keeps a normal close from saving
// twice.
fItemEditor::~fItemEditor()
{
    // A window destroyed without closing (the program ending) still saves.
    if (m_loaded && !m_unloaded) {
        Form_Unload();
    }
}

void fItemEditor::buildMenus()
{
    // Creates one menu entry and ties it to a member function; the checked state that triggered
    // sends along is dropped. The object name is the entry's fixed identity, apart from its
    // caption.
    auto action = [this](QMenu* menu, const QString& name, const QString& caption,
                         void (fItemEditor::*slot)(), const QKeySequence& shortcut = {}) {
        auto* a = menu->addAction(caption);
        a->setObjectName(name);
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
        }
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };

    QMenu* mnuFile = menuBar()->addMenu(u"ファイル(&F)"_s);
    mnuFile->setObjectName(u"mnuFile"_s);
    action(mnuFile, u"mnuFileOpen"_s, u"開く(&O)"_s, &fItemEditor::mnuFileOpen_Click,
           QKeySequence(u"Ctrl+O"_s));
    action(mnuFile, u"mnuFileSave"_s, u"名前を付けて保存(&S)"_s, &fItemEditor::mnuFileSave_Click,
           QKeySequence(u"Ctrl+S"_s));
    action(mnuFile, u"mnuFileUnion"_s, u"併合(&U)"_s, &fItemEditor::mnuFileUnion_Click);
    mnuFile->addSeparator();
    action(mnuFile, u"mnuCountAllReset"_s, u"使用回数をすべてリセット(&R)"_s,
           &fItemEditor::mnuCountAllReset_Click);
    mnuFile->addSeparator();
    action(mnuFile, u"mnuQuit"_s, u"終了(&X)"_s, &fItemEditor::mnuQuit_Click);

    QMenu* mnuView = menuBar()->addMenu(u"表示(&V)"_s);
    mnuView->setObjectName(u"mnuView"_s);
    // The checked state is set by the handler from EditorTopMost, so the
    // action does not toggle itself.
    mnuTopMost = action(mnuView, u"mnuTopMost"_s, u"最前面に表示(&T)"_s, &fItemEditor::mnuTopMost_Click);

    // Kept as a member, like mnuItem below, because the tree and the list open these same menus as
    // their context menus.
    mnuCategory = menuBar()->addMenu(u"カテゴリー(&C)"_s);
    mnuCategory->setObjectName(u"mnuCategory"_s);
    action(mnuCategory, u"mnuCtgAdd"_s, u"カテゴリー追加(&A)"_s, &fItemEditor::mnuCtgAdd_Click);
    action(mnuCategory, u"mnuCtgSubAdd"_s, u"サブカテゴリー追加(&S)"_s, &fItemEditor::mnuCtgSubAdd_Click);
    action(mnuCategory, u"mnuCtgEdit"_s, u"編集(&E)"_s, &fItemEditor::mnuCtgEdit_Click);
    action(mnuCategory, u"mnuCtgRemove"_s, u"削除(&R)"_s, &fItemEditor::mnuCtgRemove_Click);

    mnuItem = menuBar()->addMenu(u"アイテム(&I)"_s);
    mnuItem->setObjectName(u"mnuItem"_s);
    action(mnuItem, u"mnuItemAdd"_s, u"追加(&A)"_s, &fItemEditor::mnuItemAdd_Click);
    action(mnuItem, u"mnuItemEdit"_s, u"編集(&E)"_s, &fItemEditor::mnuItemEdit_Click);
    action(mnuItem, u"mnuItemRemove"_s, u"削除(&R)"_s, &fItemEditor::mnuItemRemove_Click);
    action(mnuItem, u"mnuItemSort"_s, u"ソート(&S)"_s, &fItemEditor::mnuItemSort_Click);
    mnuItem->addSeparator();
    action(mnuItem, u"mnuItemURI"_s, u"関連URIを開く(&O)"_s, &fItemEditor::mnuItemURI_Click);

    QMenu* mnuTool = menuBar()->addMenu(u"ツール(&T)"_s);
    mnuTool->setObjectName(u"mnuTool"_s);
    action(mnuTool, u"mnuOption"_s, u"オプション(&O)"_s, &fItemEditor::mnuOption_Click);
}

void fItemEditor::buildToolbar()
{
    tlbItem = addToolBar(u"tlbItem"_s);
    tlbItem->setObjectName(u"tlbItem"_s);
    tlbItem->setMovable(false);
    tlbItem->setFloatable(false);
    // Together with the line that turns off the main window's context menu, this takes away the
    // standard ways of hiding the toolbar.
    tlbItem->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void fItemEditor::Form_Load()
{
    Trap(kFormName + u"Form_Load"_s, u"アイテムエディター表示エラー"_s, [&] {
        const ItemEditorEnvironment env = CurrentItemEditorEnvironment();
        const mItemEditor::ItemEditorWindowSetting w = mItemEditor::GetItemEditorWindowSetting();
        m_editorMaximized = w.EditorMaximized;
        m_editorTopMost = w.EditorTopMost;
        // m_geometry holds the place of the normal, not maximized, window in twips. It is filled
        // before maximizing so that the normal place can be saved again on closing.
        m_geometry = RestoreWindowPlace(this, {w.EditorLeft, w.EditorTop, w.EditorWidth, w.EditorHeight},
                                        QSize(mWndProc::MinTrackWidthTwips, mWndProc::MinTrackHeightTwips));
        if (m_editorMaximized) {
            MaximizeWindowOf(this);
        }

        m_transparency = MakeTransparency(this, env, false);
        InstallMinimumSize(this);
        // The minimum size can make the window taller than its place was
        // meant for, and the title bar comes on top: the whole window opens
        // on the screen.
        KeepWholeOnScreen(this);

        // Has to come before the next lines: they look up the TopMost button in m_buttons, which
        // is empty until the toolbar is filled.
        fillToolbar(env);
        // A checkable action flips its own mark when clicked, before the handler runs.
        // applyTopMost then sets button and menu entry from m_editorTopMost, so the two cannot
        // drift apart.
        m_buttons.value(u"TopMost"_s)->setCheckable(true);
        mnuTopMost->setCheckable(true);
        applyTopMost();

        buildList();
        // Set to the current path so that the first activation of the window does not look like a
        // switch to another file.
        m_loadedFile = mItemEditor::ItemFilePath;
        setCaptionFor(m_loadedFile);
        m_listModified = false;
        // Until now Form_Resize has not recorded the window's place, so resizing during the
        // restore does not overwrite m_geometry.
        m_loaded = true;
        FileOpen();
    });
    // Also reached when a step above failed and was reported: the window then still tracks its
    // place and the destructor still saves.
    m_loaded = true;
}

void fItemEditor::fillToolbar(const ItemEditorEnvironment& env)
{
    // Only the three skin sizes have icons; any other size leaves the
    // buttons without images rather than the window without a tree.
    const bool iconSize = env.skinSize == 16 || env.skinSize == 24 || env.skinSize == 32;
    if (iconSize) {
        tlbItem->setIconSize(QSize(env.skinSize, env.skinSize));
    } else {
        tlbItem->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    // clear removes the old actions from the bar, and m_buttons must be emptied with it so that no
    // key leads to a button no longer shown.
    tlbItem->clear();
    m_buttons.clear();
    for (const ButtonDef& b : kButtons) {
        const QString key = QString::fromUtf16(b.key);
        if (key.isEmpty()) {
            tlbItem->addSeparator();
            continue;
        }
        auto* a = tlbItem->addAction(QString::fromUtf16(b.tip));
        a->setObjectName(key);
        a->setData(key);
        a->setToolTip(QString::fromUtf16(b.tip));
        if (iconSize) {
            const QIcon icon = StoredPicture::icon(env.skinImagesFolder + QString::fromUtf16(b.icon));
            // A single missing icon is enough to turn the whole bar to text, because the style
            // belongs to the toolbar and not to one button.
            if (!icon.isNull()) {
                a->setIcon(icon);
            } else {
                // A skin without the editor's icons still shows usable buttons.
                tlbItem->setToolButtonStyle(Qt::ToolButtonTextOnly);
            }
        }
        // The key is captured by value; the loop's variable is gone by the time the button is
        // clicked.
        connect(a, &QAction::triggered, this, [this, key] { tlbItem_ButtonClick(key); });
        m_buttons.insert(key, a);
    }
}

void fItemEditor::buildList()
{
    lvwList->clear();
    lvwList->setColumnCount(6);
    QStringList headers;
    for (const ColumnDef& c : kColumns) {
        headers << QString::fromUtf16(c.header);
    }
    lvwList->setHeaderLabels(headers);
    for (int i = 0; i < 6; ++i) {
        // Gives every header its column key and sets the default width. openNode later narrows the
        // columns a category does not use.
        lvwList->headerItem()->setData(i, KeyRole, QString::fromUtf16(kColumns[i].key));
        lvwList->headerItem()->setTextAlignment(i, kColumns[i].right ? Qt::AlignRight | Qt::AlignVCenter
                                                                     : Qt::AlignLeft | Qt::AlignVCenter);
        lvwList->setColumnWidth(i, TwipsToPixels(kColumns[i].widthTwips));
    }
}

void fItemEditor::setCaptionFor(const QString& path)
{
    setWindowTitle(u"Rovana ItemEditor - "_s + FileNamePart(path));
}

// Only the toolbar is switched. The menu entries stay enabled, which is why the item commands test
// subCategoryOpen or rowSelected themselves.
void fItemEditor::setItemButtons(bool enabled)
{
    for (const QString& key : kItemButtons) {
        if (QAction* a = m_buttons.value(key)) {
            a->setEnabled(enabled);
        }
    }
}

void fItemEditor::applyTopMost()
{
    // value gives null for a key not in the map, so a toolbar that was never filled is tolerated
    // here.
    if (QAction* b = m_buttons.value(u"TopMost"_s)) {
        b->setChecked(m_editorTopMost);
    }
    mnuTopMost->setChecked(m_editorTopMost);
    if (m_transparency) {
        // The window's own setting decides; the shell's always-on-top only
        // seeds the transparency object.
        m_transparency->setTopMost(m_editorTopMost);
    }
}

void fItemEditor::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void fItemEditor::Form_Resize()
{
    Trap(kFormName + u"Form_Resize"_s, u"アイテムエディターのリサイズエラー"_s, [&] {
        // A minimized window has no useful size: laying out would squeeze the controls, and its
        // place must not be recorded.
        if (isMinimized()) {
            return;
        }
        // Only the normal state updates m_geometry. A maximized window would otherwise save the
        // full screen as its normal place.
        if (!isMaximized() && !isFullScreen() && m_loaded) {
            m_geometry = PixelsRectToTwips(QRect(pos(), size()), m_geometry);
        }
        // The toolbar has its own band above the central area, so the
        // controls start at its top edge.
        const QWidget* area = centralWidget();
        const int32_t innerW = PixelsToTwips(area->width());
        const int32_t innerH = PixelsToTwips(area->height());
        const int32_t b = 0;
        Line1->setGeometry(0, TwipsToPixels(b + 50), area->width(), 1);
        Line2->setGeometry(0, TwipsToPixels(b + 60), area->width(), 1);
        // The layout is worked out in twips. An inner width of 9000 puts the list at 2730 (90 +
        // 2565 + a gap of 75) with a width of 9000 - 2565 - 210 = 6225, which leaves 45 at the
        // right. The max calls keep a very small window from producing negative sizes.
        tvwSection->setGeometry(TwipsRectToPixels({90, b + 120, 2565, std::max(0, innerH - b - 180)}));
        lvwList->setGeometry(TwipsRectToPixels(
            {2730, b + 120, std::max(0, innerW - 2565 - 210), std::max(0, innerH - b - 180)}));
    });
}

void fItemEditor::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded) {
        Form_Unload();
    }
    event->accept();
}

void fItemEditor::Form_Unload()
{
    // Set before anything else, so that activation changes, external writes and the destructor
    // leave the window alone from here on.
    m_unloaded = true;
    Trap(kFormName + u"Form_Unload"_s, u"アイテムエディターの終了エラー"_s, [&] {
        m_editorMaximized = WindowIsMaximized(this);
        if (!m_editorMaximized && !isMinimized()) {
            m_geometry = PixelsRectToTwips(QRect(pos(), size()), m_geometry);
        }
        mItemEditor::ItemEditorWindowSetting w;
        w.EditorMaximized = m_editorMaximized;
        w.EditorLeft = m_geometry.Left;
        w.EditorTop = m_geometry.Top;
        w.EditorHeight = m_geometry.Height;
        w.EditorWidth = m_geometry.Width;
        w.EditorTopMost = m_editorTopMost;
        mItemEditor::SetItemEditorWindowSetting(w);
        // The last chance for a pending sort or removal to reach the file; the rows are gone once
        // the window is deleted.
        if (m_listModified) {
            SetItem();
            m_listModified = false;
        }
        mWndProc::RemoveWndProc(this);
        // The transparency object was made for this window, so it is released while the window
        // still exists.
        m_transparency.reset();
    });
}

void fItemEditor::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Another window may have switched the item file in the meantime; regaining the focus is the
    // moment to notice. m_loaded and m_unloaded keep this out of start-up and closing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded && !m_unloaded) {
        followItemFileSwitch();
    }
}

// Gives F2 and Delete a meaning that depends on which view has the focus: item commands in the
// list, category commands in the tree. Returning true consumes the key, so the view does not
// handle it as well.
bool fItemEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == lvwList) {
            if (key->key() == Qt::Key_F2) {
                mnuItemEdit_Click();
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                mnuItemRemove_Click();
                return true;
            }
        } else if (watched == tvwSection) {
            if (key->key() == Qt::Key_F2) {
                mnuCtgEdit_Click();
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                mnuCtgRemove_Click();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Tree ---------------------------------------------------------------------

QTreeWidgetItem* fItemEditor::FindNode(const QString& name) const
{
    // Looks at categories and sub-categories alike and returns the first match, or null. Both
    // levels share one set of names, so a sub-category cannot bear the name of any category.
    for (int i = 0; i < tvwSection->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tvwSection->topLevelItem(i);
        if (SameName(root->text(0), name)) {
            return root;
        }
        for (int j = 0; j < root->childCount(); ++j) {
            if (SameName(root->child(j)->text(0), name)) {
                return root->child(j);
            }
        }
    }
    return nullptr;
}

// Raises when the name is already in the tree, so callers need a Trap around them. A null parent
// makes a category, any other parent a sub-category; the tree owns the new node.
QTreeWidgetItem* fItemEditor::addNode(QTreeWidgetItem* parent, const QString& name)
{
    // Node names are keys of the tree and sections of the item file, which
    // does not tell letter case apart.
    if (FindNode(name) != nullptr) {
        Raise(35602, u"キーが重複しています: "_s + name);
    }
    auto* node = new QTreeWidgetItem(QStringList{name});
    if (parent != nullptr) {
        parent->addChild(node);
    } else {
        tvwSection->addTopLevelItem(node);
    }
    return node;
}

void fItemEditor::removeNode(QTreeWidgetItem* node)
{
    // Deleting a category deletes its sub-categories too, so m_currentNode is cleared both when it
    // is the node itself and when it is one of its children. Otherwise it would point at a deleted
    // node.
    if (node == m_currentNode ||
        (node != nullptr && m_currentNode != nullptr && m_currentNode->parent() == node)) {
        m_currentNode = nullptr;
    }
    delete node;
}

QString fItemEditor::categoryOf(QTreeWidgetItem* node) const
{
    if (node == nullptr) {
        return {};
    }
    // The tree has only two levels: a node with a parent is a sub-category and answers with the
    // parent's name, a category answers with its own.
    return node->parent() != nullptr ? node->parent()->text(0) : node->text(0);
}

bool fItemEditor::subCategoryOpen() const
{
    // The test for item commands: a node is open, it is a sub-category, and all its items could be
    // read. A read-only list fails it even though its rows are visible.
    return m_currentNode != nullptr && m_currentNode->parent() != nullptr && !m_listReadOnly;
}

bool fItemEditor::rowSelected() const
{
    // m_selectedRow counts from 1. It is -1 after a node opens without rows and 0 after a removal,
    // and both count as no selection.
    return subCategoryOpen() && m_selectedRow >= 1 && m_selectedRow <= lvwList->topLevelItemCount();
}

bool fItemEditor::isProtected(const QString& name) const
{
    return ExceptNames().contains(name);
}

void fItemEditor::FileOpen()
{
    Trap(kFormName + u"FileOpen"_s, u"ItemEditor アイテムファイル読込エラー"_s, [&] {
        // Opens the first category, which hides the list. The old rows are discarded on the way,
        // so callers with changes to keep must flush first.
        if (rebuildTree() && tvwSection->topLevelItemCount() > 0) {
            QTreeWidgetItem* first = tvwSection->topLevelItem(0);
            tvwSection->setCurrentItem(first);
            tvwSection_NodeClick(first);
        }
    });
}

bool fItemEditor::rebuildTree()
{
    // Clearing the views reports a changed current row, which must not reach the handlers.
    // m_currentNode is reset along with it, because the node it points to has just been deleted.
    m_updating = true;
    tvwSection->clear();
    lvwList->clear();
    m_currentNode = nullptr;
    m_updating = false;
    // From here on the window belongs to the new file: rows are read from it and SetItem writes to
    // it. A duplicate name raised by addNode further down leaves the tree partly built, and the
    // caller's Trap reports it.
    m_loadedFile = mItemEditor::ItemFilePath;
    const QString file = m_loadedFile;
    for (const QString& category : Categories(file)) {
        QTreeWidgetItem* root = addNode(nullptr, category);
        for (const QString& sub : SubCategories(category, file)) {
            addNode(root, sub);
        }
    }
    tvwSection->expandAll();
    return true;
}

void fItemEditor::tvwSection_NodeClick(QTreeWidgetItem* node)
{
    Trap(kFormName + u"tvwSection_NodeClick"_s, u"ItemEditor ツリークリックエラー"_s, [&] {
        if (node == nullptr) {
            return;
        }
        // After a switch the whole tree was rebuilt and the clicked node no longer exists, so it
        // must not be touched.
        if (followItemFileSwitch()) {
            return;
        }
        // The rows belong to m_currentNode, the node being left. They are written before openNode
        // replaces both the node and the list.
        if (m_listModified) {
            SetItem();
            m_listModified = false;
        }
        openNode(node);
    });
}

void fItemEditor::openNode(QTreeWidgetItem* node)
{
    m_selectedRow = -1;
    m_currentNode = node;
    m_listReadOnly = false;
    // A category has no rows of its own: the list is hidden and the item buttons are turned off,
    // and m_selectedRow stays at -1.
    if (node->parent() == nullptr) {
        lvwList->hide();
        setItemButtons(false);
        return;
    }
    const ColumnFlags before = LastItemColumns();
    const ColumnFlags flags = ItemColumns(node->parent()->text(0), m_loadedFile);
    bool complete = true;
    // complete is set by the call: false means at least one item could not be read, and the list
    // then becomes read-only below.
    const std::vector<ItemRow> rows = ItemRows(node->text(0), m_loadedFile, flags[2] == 1, complete);
    // A section with an item that cannot be read is shown, never written
    // back: the rewrite would drop that item.
    m_listReadOnly = !complete;

    setItemButtons(complete);
    lvwList->show();
    // lvwList_ColumnClick flips the order before sorting, so the first click on a header after
    // opening sorts descending.
    m_sortOrder = Qt::AscendingOrder;
    m_updating = true;
    lvwList->clear();
    // Widths are touched only when the flags differ from the last ones, so widths the user dragged
    // survive a move between sub-categories with the same columns.
    if (joinFlags(flags) != joinFlags(before)) {
        for (int i = 0; i < 6; ++i) {
            // The URI column is only ever collapsed here, never widened, because its default width
            // is 0 and a width the user gave it should stay.
            if (i == ColURI) {
                if (flags[ColURI] == 0) {
                    lvwList->setColumnWidth(i, 0);
                }
                continue;
            }
            lvwList->setColumnWidth(
                i, flags[static_cast<size_t>(i)] != 0 ? TwipsToPixels(kColumns[i].widthTwips) : 0);
        }
    }
    for (const ItemRow& r : rows) {
        appendRow(r.key, r.cells);
    }
    if (!rows.empty()) {
        lvwList->setCurrentItem(lvwList->topLevelItem(0));
        // m_updating is still set, so lvwList_ItemClick does not run and the row number is entered
        // by hand.
        m_selectedRow = 1;
    }
    m_updating = false;
}

// ---- List ---------------------------------------------------------------------

void fItemEditor::appendRow(const QString& key, const QStringList& cells)
{
    auto* row = new QTreeWidgetItem(cells);
    // The key travels with the row when it is sorted, so the row still finds its item in the file
    // although the positions no longer match.
    row->setData(0, KeyRole, key);
    for (int i = 0; i < 6; ++i) {
        if (kColumns[i].right) {
            row->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    lvwList->addTopLevelItem(row);
}

// Takes a row number from 1. Only the texts change; the key stays, because an edit is stored under
// the key the item already had.
void fItemEditor::setRowCells(int32_t row, const QStringList& cells)
{
    QTreeWidgetItem* item = lvwList->topLevelItem(row - 1);
    if (item == nullptr) {
        return;
    }
    for (int i = 0; i < 6 && i < cells.size(); ++i) {
        item->setText(i, cells[i]);
    }
}

// Gives the rows in the order shown, so the order on screen becomes the order in the file when the
// section is rewritten.
QStringList fItemEditor::rowValues() const
{
    QStringList values;
    for (int p = 1; p <= lvwList->topLevelItemCount(); ++p) {
        values << rowCells(p).join(u"<>"_s);
    }
    return values;
}

QStringList fItemEditor::rowCells(int32_t row) const
{
    QStringList cells;
    const QTreeWidgetItem* item = lvwList->topLevelItem(row - 1);
    for (int i = 0; i < 6; ++i) {
        // Always yields six cells, empty ones for a row that does not exist, so the joined value
        // has its full number of parts.
        cells << (item != nullptr ? item->text(i) : QString());
    }
    return cells;
}

// A rewritten section numbers its items from 1 in row order, and the keys kept in the rows have to
// follow. After rows with Item1 and Item3 are rewritten they are Item1 and Item2; with the old
// key, the next edit would go to the wrong entry.
void fItemEditor::renumberRows()
{
    for (int i = 0; i < lvwList->topLevelItemCount(); ++i) {
        lvwList->topLevelItem(i)->setData(0, KeyRole, QString(u"Item"_s + QString::number(i + 1)));
    }
}

void fItemEditor::sortRows(int column, Qt::SortOrder order)
{
    QTreeWidgetItem* selected = lvwList->currentItem();
    m_updating = true;
    QList<QTreeWidgetItem*> rows;
    // takeTopLevelItem removes a row without deleting it, so texts, keys and the selected pointer
    // stay valid while the list is sorted outside the view.
    while (lvwList->topLevelItemCount() > 0) {
        rows << lvwList->takeTopLevelItem(0);
    }
    // Descending order swaps the two arguments instead of reversing the result, so rows with equal
    // text keep their order in both directions.
    std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return order == Qt::AscendingOrder ? textLess(a->text(column), b->text(column))
                                           : textLess(b->text(column), a->text(column));
    });
    lvwList->addTopLevelItems(rows);
    if (selected != nullptr) {
        lvwList->setCurrentItem(selected);
        // The selection follows its row, so a command acts on the row shown
        // selected.
        if (m_selectedRow >= 1) {
            m_selectedRow = lvwList->indexOfTopLevelItem(selected) + 1;
        }
    }
    m_updating = false;
}

void fItemEditor::SetItem()
{
    Trap(kFormName + u"SetItem"_s, u"ItemEditor アイテムリスト保存エラー"_s, [&] {
        // Nothing is written for a category, which has no rows, or for a list with an unreadable
        // item, which the rewrite would lose.
        if (m_currentNode == nullptr || m_currentNode->parent() == nullptr || m_listReadOnly) {
            return;
        }
        OwnWrites own(m_ownWrites);
        // Writes to m_loadedFile and not to ItemFilePath, which may already name another file. The
        // keys are renumbered only after a successful write, since otherwise the file still has
        // the old ones.
        if (mItemEditor::WriteSubCategoryItems(m_currentNode->text(0), rowValues(), m_loadedFile)) {
            renumberRows();
        }
    });
}

// Needed before anything that reads the section from the file, rebuilds the tree or hands out row
// keys: until then a sort or removal exists only in the list or has left the keys out of step.
void fItemEditor::flushPending()
{
    if (m_listModified) {
        SetItem();
        m_listModified = false;
    }
}

void fItemEditor::lvwList_ColumnClick(int column)
{
    if (column < 0 || column >= 6 || !subCategoryOpen()) {
        return;
    }
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortRows(column, m_sortOrder);
    // The new order is only marked here. It reaches the file with the next flush, so several
    // clicks in a row cost one write.
    m_listModified = true;
}

void fItemEditor::lvwList_ItemClick(QTreeWidgetItem* row)
{
    const int index = lvwList->indexOfTopLevelItem(row);
    // A row no longer in the list gives -1 and leaves the selection as it was.
    if (index >= 0) {
        m_selectedRow = index + 1;
    }
}

void fItemEditor::lvwList_DblClick()
{
    // 0 opens the edit dialog and 1 the item's URI; with any other value a double click does
    // nothing.
    if (mItemEditor::OptionDoubleClick == 0) {
        mnuItemEdit_Click();
    } else if (mItemEditor::OptionDoubleClick == 1) {
        mnuItemURI_Click();
    }
}

void fItemEditor::tlbItem_ButtonClick(const QString& key)
{
    Trap(kFormName + u"tlbItem_ButtonClick"_s, u"ItemEditor ツールボタンクリックエラー"_s, [&] {
        // The keys have to match those in kButtons. Each branch calls the menu's handler, so
        // button and menu entry go through the same checks.
        if (key == u"FileOpen"_s) {
            mnuFileOpen_Click();
        } else if (key == u"FileSave"_s) {
            mnuFileSave_Click();
        } else if (key == u"CtgAdd"_s) {
            mnuCtgAdd_Click();
        } else if (key == u"CtgSubAdd"_s) {
            mnuCtgSubAdd_Click();
        } else if (key == u"CtgEdit"_s) {
            mnuCtgEdit_Click();
        } else if (key == u"CtgRemove"_s) {
            mnuCtgRemove_Click();
        } else if (key == u"ItemAdd"_s) {
            mnuItemAdd_Click();
        } else if (key == u"ItemEdit"_s) {
            mnuItemEdit_Click();
        } else if (key == u"ItemRemove"_s) {
            mnuItemRemove_Click();
        } else if (key == u"ItemSort"_s) {
            mnuItemSort_Click();
        } else if (key == u"Option"_s) {
            mnuOption_Click();
        } else if (key == u"TopMost"_s) {
            mnuTopMost_Click();
        }
    });
}

void fItemEditor::mnuTopMost_Click()
{
    Trap(kFormName + u"mnuTopMost_Click"_s, u"ItemEditor 最前面表示エラー"_s, [&] {
        // Flips the member first and then brings button, menu entry and window into line with it.
        // The choice is stored when the window closes.
        m_editorTopMost = !m_editorTopMost;
        applyTopMost();
    });
}

// ---- Following the item file --------------------------------------------------

bool fItemEditor::followItemFileSwitch()
{
    // True tells the caller that the tree was rebuilt: any node or row it held is gone. The flush
    // below has to come before FileOpen, which moves m_loadedFile to the new file.
    if (mItemEditor::ItemFilePath == m_loadedFile) {
        return false;
    }
    // The rows were loaded from the file being left and go back there.
    flushPending();
    setCaptionFor(mItemEditor::ItemFilePath);
    FileOpen();
    return true;
}

// Brings the file up to date before somebody else changes it. A later flush would rewrite the
// section from the old rows and undo that change.
void fItemEditor::BeforeExternalWrite()
{
    if (m_ownWrites > 0 || !m_loaded || m_unloaded) {
        return;
    }
    flushPending();
}

void fItemEditor::AfterExternalWrite()
{
    // With an own write in progress a reload would delete nodes the running command still holds,
    // for example the one mnuCtgEdit_Click renames, so the counter stops it here.
    if (m_ownWrites > 0 || !m_loaded || m_unloaded) {
        return;
    }
    if (followItemFileSwitch()) {
        return;
    }
    reloadKeepingPlace();
}

void fItemEditor::reloadKeepingPlace()
{
    Trap(kFormName + u"FileOpen"_s, u"ItemEditor アイテムファイル読込エラー"_s, [&] {
        flushPending();
        // The name is kept rather than the pointer, because rebuildTree deletes every node.
        const QString openName = m_currentNode != nullptr ? m_currentNode->text(0) : QString();
        const int32_t row = m_selectedRow;
        rebuildTree();
        QTreeWidgetItem* node = openName.isEmpty() ? nullptr : FindNode(openName);
        // The open node may have been removed or renamed by the write; the first category then
        // takes its place, and an empty file leaves nothing open.
        if (node == nullptr) {
            if (tvwSection->topLevelItemCount() > 0) {
                node = tvwSection->topLevelItem(0);
            } else {
                return;
            }
        }
        tvwSection->setCurrentItem(node);
        openNode(node);
        // The row is restored by position, not by item. With row 5 selected and only 4 rows left,
        // the choice made by openNode stands.
        if (row >= 1 && row <= lvwList->topLevelItemCount()) {
            m_updating = true;
            lvwList->setCurrentItem(lvwList->topLevelItem(row - 1));
            m_updating = false;
            m_selectedRow = row;
        }
    });
}

// ---- File commands ------------------------------------------------------------

void fItemEditor::mnuFileOpen_Click()
{
    Trap(kFormName + u"mnuFileOpen_Click"_s, u"ItemEditor アイテムファイルオープンエラー"_s, [&] {
        followItemFileSwitch();
        const auto chosen = ItemFileDialog(this, false, u"アイテムファイルを開く"_s, ProgramFolder());
        if (!chosen) {
            return;
        }
        // Only a file the tree cannot hold stays out, and the current one
        // stays current; an unreadable item leaves its sub-category read-only.
        if (const QString problem = mItemEditor::TreeProblem(*chosen); !problem.isEmpty()) {
            MsgBox(problem, platform::MsgIcon::Exclamation);
            return;
        }
        // m_loadedFile still names the old file at this point, so pending rows go back to where
        // they came from.
        flushPending();
        mItemEditor::ItemFilePath = *chosen;
        setCaptionFor(*chosen);
        FileOpen();
    });
}

void fItemEditor::mnuFileSave_Click()
{
    FileSave();
}

void fItemEditor::FileSave()
{
    Trap(kFormName + u"FileSave"_s, u"ItemEditor アイテムファイル保存エラー"_s, [&] {
        followItemFileSwitch();
        const auto chosen = ItemFileDialog(this, true, u"アイテムファイルの保存"_s, ProgramFolder());
        if (!chosen) {
            return;
        }
        const QString current = mItemEditor::ItemFilePath;
        // Copying a file onto itself would only risk it.
        const bool same =
            mFileOperation::GetCanonicalPath(*chosen) == mFileOperation::GetCanonicalPath(current);
        // Any result but 0 counts as a failed copy, and the window then stays with the file it
        // had.
        if (!same && FileCopy(current, *chosen, false) != 0) {
            MsgBox(u"保存に失敗しました。"_s);
            return;
        }
        // The window goes on with the copy. Since m_loadedFile moves along, rows not yet flushed
        // are written to the new file and the tree need not be rebuilt.
        mItemEditor::ItemFilePath = *chosen;
        m_loadedFile = *chosen;
        setCaptionFor(*chosen);
    });
}

void fItemEditor::mnuFileUnion_Click()
{
    Trap(kFormName + u"mnuFileUnion_Click"_s, u"ItemEditor アイテムファイル併合エラー"_s, [&] {
        followItemFileSwitch();
        const ItemEditorEnvironment env = CurrentItemEditorEnvironment();
        const auto chosen = ItemFileDialog(this, false, u"アイテムファイルの併合"_s, env.dataFolder);
        if (!chosen) {
            return;
        }
        // Only a file whose version entry equals kItemFileVersion is merged; the check comes
        // before the question, so nobody confirms a merge that cannot happen.
        if (Ini_GetString(u"Main"_s, u"Version"_s, QString(), *chosen) !=
            QString::fromUtf16(mItemEditor::kItemFileVersion)) {
            MsgBox(u"アイテムファイルの形式が違う為、ファイルの併合ができません。"_s,
                   platform::MsgIcon::Critical);
            return;
        }
        const QString question = u"併合ファイル：    "_s + *chosen + u"　を"_s + u"\r\n\r\n"_s +
                                 u"アイテムファイル："_s + mItemEditor::ItemFilePath + u"\r\n\r\n"_s +
                                 u"に取り込みます。よろしいですか？"_s;
        if (MsgBox(question, platform::MsgIcon::Exclamation, platform::MsgButtons::YesNo) !=
            platform::MsgResult::Yes) {
            return;
        }
        // The merge works on the file, and FileOpen afterwards rebuilds the list from it. A sort
        // or removal that was not flushed would be lost.
        flushPending();
        {
            OwnWrites own(m_ownWrites);
            mItemEditor::ItemFileUnion(*chosen);
        }
        FileOpen();
    });
}

void fItemEditor::mnuCountAllReset_Click()
{
    followItemFileSwitch();
    const QString question =
        u"["_s + FileNamePart(mItemEditor::ItemFilePath) + u"] の使用回数を全て０にリセットします。"_s +
        u"\r\n"_s + u"０にするとガソリンスタンドなどのリストが使用頻度の高い順に並ばなくなります。"_s +
        u"\r\n"_s + u"よろしいですか？"_s;
    if (MsgBox(question, platform::MsgIcon::Exclamation, platform::MsgButtons::YesNo) !=
        platform::MsgResult::Yes) {
        return;
    }
    // Rows not yet written still carry the old counts, so they go to the file before the reset and
    // are not left to overwrite it.
    flushPending();
    {
        OwnWrites own(m_ownWrites);
        mItemEditor::ItemCount_AllReset();
    }
    FileOpen();
}

void fItemEditor::mnuQuit_Click()
{
    close();
}

// ---- Category commands --------------------------------------------------------

void fItemEditor::mnuCtgAdd_Click()
{
    Trap(kFormName + u"mnuCtgAdd_Click"_s, u"ItemEditor カテゴリー追加エラー"_s, [&] {
        followItemFileSwitch();
        // Covers the whole life of the dialog, because the dialog writes the category itself while
        // it is open.
        OwnWrites own(m_ownWrites);
        CategoryDialogSetup setup;
        fItemCategory dialog(setup, this);
        QTreeWidgetItem* added = nullptr;
        dialog.onAddNode = [this, &added](const QString& name) { added = addNode(nullptr, name); };
        RunDialog(dialog);
        // Still null when the dialog was cancelled or no node could be made; there is then nothing
        // to show.
        if (added != nullptr) {
            showNewNode(added);
        }
    });
}

void fItemEditor::showNewNode(QTreeWidgetItem* node)
{
    // The node just made is the one the driver works on next: selected, in
    // sight at the foot of a long tree, and opened as a click opens it.
    tvwSection->setCurrentItem(node);
    tvwSection->scrollToItem(node);
    // Goes through the click handler and not straight to openNode, so that pending rows of the
    // node being left are written first.
    tvwSection_NodeClick(node);
}

void fItemEditor::mnuCtgSubAdd_Click()
{
    Trap(kFormName + u"mnuCtgSubAdd_Click"_s, u"ItemEditor サブカテゴリー追加エラー"_s, [&] {
        followItemFileSwitch();
        if (m_currentNode == nullptr) {
            return;
        }
        const QString name =
            InputBox(this, u"サブカテゴリー名を入力してください。"_s, u"サブカテゴリー追加"_s, {});
        if (name.trimmed().isEmpty()) {
            return;
        }
        if (!CanStore(name)) {
            return;
        }
        // With a sub-category open, the new one becomes its sibling, since the tree has no third
        // level.
        QTreeWidgetItem* target =
            m_currentNode->parent() != nullptr ? m_currentNode->parent() : m_currentNode;
        {
            OwnWrites own(m_ownWrites);
            // The file is changed first and the tree only after success, so a refused name leaves
            // no node without an entry.
            if (!mItemEditor::AddSubCategory(target->text(0), name, mItemEditor::ItemFilePath)) {
                return;
            }
        }
        QTreeWidgetItem* added = addNode(target, name);
        target->setExpanded(true);
        // Opened, so that its first item can be added at once.
        showNewNode(added);
    });
}

void fItemEditor::mnuCtgEdit_Click()
{
    Trap(kFormName + u"mnuCtgEdit_Click"_s, u"ItemEditor カテゴリー編集エラー"_s, [&] {
        followItemFileSwitch();
        if (m_currentNode == nullptr) {
            return;
        }
        const QString name = m_currentNode->text(0);
        if (isProtected(name)) {
            MsgBox(u"このカテゴリーは編集できません。"_s, platform::MsgIcon::Exclamation);
            return;
        }
        // A sub-category has no column flags of its own, so a plain name prompt does; only a
        // category needs the dialog.
        if (m_currentNode->parent() != nullptr) {
            renameSubCategory(name);
            return;
        }
        CategoryDialogSetup setup;
        setup.rename = true;
        setup.oldName = name;
        setup.flags = ItemColumns(name, mItemEditor::ItemFilePath);
        // The callback below holds a pointer to the node. While this counter is raised, a write
        // reported back to the window cannot rebuild the tree under it.
        OwnWrites own(m_ownWrites);
        fItemCategory dialog(setup, this);
        QTreeWidgetItem* node = m_currentNode;
        dialog.onRenameNode = [node](const QString&, const QString& newName) { node->setText(0, newName); };
        RunDialog(dialog);
    });
}

void fItemEditor::renameSubCategory(const QString& oldName)
{
    const QString newName =
        InputBox(this, u"サブカテゴリー名を入力してください。"_s, u"サブカテゴリー編集"_s, oldName);
    if (newName.trimmed().isEmpty() || newName == oldName) {
        return;
    }
    if (!CanStore(newName)) {
        return;
    }
    // The rename is given the rows of the list, and a list with an unreadable item does not
    // contain everything in the section.
    if (m_listReadOnly) {
        MsgBox(u"読み取れないアイテムがあるため、サブカテゴリー名を変更できません。"_s,
               platform::MsgIcon::Exclamation);
        return;
    }
    OwnWrites own(m_ownWrites);
    QTreeWidgetItem* parent = m_currentNode->parent();
    if (!mItemEditor::RenameSubCategory(parent->text(0), oldName, newName, rowValues(),
                                        mItemEditor::ItemFilePath)) {
        return;
    }
    // SetItem uses the node's text as the section name, so the node must carry the new name before
    // the next flush.
    m_currentNode->setText(0, newName);
    renumberRows();
}

void fItemEditor::mnuCtgRemove_Click()
{
    Trap(kFormName + u"mnuCtgRemove_Click"_s, u"ItemEditor カテゴリー削除エラー"_s, [&] {
        followItemFileSwitch();
        if (m_currentNode == nullptr) {
            return;
        }
        const QString name = m_currentNode->text(0);
        // Asked before the confirmation, for categories and sub-categories alike; a name in
        // ExceptNames can be neither edited nor removed.
        if (isProtected(name)) {
            MsgBox(u"このカテゴリーは削除できません。"_s, platform::MsgIcon::Exclamation);
            return;
        }
        OwnWrites own(m_ownWrites);
        if (QTreeWidgetItem* parent = m_currentNode->parent()) {
            removeSubCategory(parent->text(0), name);
        } else {
            removeCategory(name);
        }
    });
}

void fItemEditor::removeSubCategory(const QString& category, const QString& name)
{
    const QString file = mItemEditor::ItemFilePath;
    const QString question = u"サブカテゴリー ["_s + name + u"] を削除します。"_s + u"\r\n"_s +
                             u"削除すると ["_s + name + u"] のアイテムも削除されます。よろしいですか？"_s;
    if (MsgBox(question, platform::MsgIcon::Question, platform::MsgButtons::YesNo) !=
        platform::MsgResult::Yes) {
        return;
    }
    // The section with the items goes first. If that fails, the sub-category is still listed and
    // the tree still shows it, so the user can try again.
    if (!savedOrSaid(file, u"サブカテゴリー ["_s + name + u"] の削除に失敗しました。"_s,
                     platform::MsgIcon::Critical, [&] { Ini_DelSection(name, file); })) {
        return;
    }
    removeNode(m_currentNode);
    // Pending changes are dropped along with the node; a later flush has no section left to write
    // them to. The name passed in is the caller's copy and outlives the deleted node.
    m_listModified = false;
    m_currentNode = nullptr;
    m_updating = true;
    lvwList->clear();
    lvwList->hide();
    m_updating = false;
    setItemButtons(false);
    // Takes the name out of the category's own list: with A, B and C listed, removing B writes A
    // and C back.
    QStringList subs = SubCategories(category, file);
    subs.removeAll(name);
    const mIniFile::SaveFailuresRaised raised(file);
    Ini_SetString(u"Category"_s, category, JoinList(subs), file);
}

void fItemEditor::removeCategory(const QString& name)
{
    const QString file = mItemEditor::ItemFilePath;
    const QString question =
        u"カテゴリー ["_s + name + u"] を削除します。"_s + u"\r\n"_s + u"削除すると ["_s + name +
        u"] カテゴリー下のサブカテゴリー及びアイテムも削除されます。"_s + u"よろしいですか？"_s;
    if (MsgBox(question, platform::MsgIcon::Question, platform::MsgButtons::YesNo) !=
        platform::MsgResult::Yes) {
        return;
    }
    // Read before the loop deletes the category's entry, because that entry is the list of
    // sub-categories; afterwards their sections could no longer be found.
    const QStringList subs = SubCategories(name, file);
    for (const QString& key : {u"Column"_s, u"Category"_s}) {
        if (!savedOrSaid(file,
                         file + u"の["_s + key + u"]セクション["_s + name + u"]の削除に失敗しました。"_s,
                         platform::MsgIcon::Exclamation, [&] { Ini_DelKey(key, name, file); })) {
            return;
        }
    }
    // From here a failed write is raised and ends the command through the caller's Trap, so the
    // node stays in the tree unless all writes went through.
    const mIniFile::SaveFailuresRaised raised(file);
    for (const QString& sub : subs) {
        Ini_DelSection(sub, file);
    }
    QStringList cats = Categories(file);
    cats.removeAll(name);
    Ini_SetString(u"Main"_s, u"Category"_s, JoinList(cats), file);
    removeNode(m_currentNode);
    m_currentNode = nullptr;
}

// ---- Item commands ------------------------------------------------------------

void fItemEditor::openItemDialog(bool edit)
{
    // A flush may renumber the items, so it has to happen before the row's key is read; the dialog
    // would otherwise write under an outdated key.
    flushPending();
    const QString category = categoryOf(m_currentNode);
    ItemDialogSetup setup;
    setup.editMode = edit;
    setup.category = category;
    setup.subCategory = m_currentNode->text(0);
    setup.flags = ItemColumns(category, mItemEditor::ItemFilePath);
    if (edit) {
        setup.row = m_selectedRow;
        // The caller has checked rowSelected, so the row exists; m_selectedRow counts from 1 and
        // the list from 0.
        setup.key = lvwList->topLevelItem(m_selectedRow - 1)->data(0, KeyRole).toString();
        setup.cells = rowCells(m_selectedRow);
    }
    OwnWrites own(m_ownWrites);
    fItemAdd dialog(setup, this);
    // Can run several times for one dialog, as continued entry adds a row per item. The dialog has
    // already written the item, so m_listModified is not set.
    dialog.onAdded = [this](const QString& key, const QStringList& cells) { appendRow(key, cells); };
    dialog.onEdited = [this](int32_t row, const QStringList& cells) { setRowCells(row, cells); };
    RunDialog(dialog);
}

void fItemEditor::mnuItemAdd_Click()
{
    Trap(kFormName + u"mnuItemAdd_Click"_s, u"ItemEditor アイテム追加エラー"_s, [&] {
        followItemFileSwitch();
        // Tested after the switch on purpose: following one opens the first category, so the
        // command ends here instead of adding to a section the user did not choose.
        if (!subCategoryOpen()) {
            return;
        }
        openItemDialog(false);
    });
}

void fItemEditor::mnuItemEdit_Click()
{
    Trap(kFormName + u"mnuItemEdit_Click"_s, u"ItemEdiotr アイテム編集エラー"_s, [&] {
        followItemFileSwitch();
        if (!rowSelected()) {
            return;
        }
        openItemDialog(true);
        activateWindow();
    });
}

void fItemEditor::mnuItemRemove_Click()
{
    Trap(kFormName + u"mnuItemRemove_Click"_s, u"ItemEditor アイテム削除エラー"_s, [&] {
        followItemFileSwitch();
        if (!rowSelected()) {
            return;
        }
        if (MsgBox(u"アイテムを削除します。よろしいですか？"_s, platform::MsgIcon::Question,
                   platform::MsgButtons::YesNo) != platform::MsgResult::Yes) {
            return;
        }
        // Earlier removals may have left gaps in the numbering. Flushing first makes the row's key
        // agree with the file, so the right entry is deleted.
        flushPending();
        OwnWrites own(m_ownWrites);
        QTreeWidgetItem* row = lvwList->topLevelItem(m_selectedRow - 1);
        const QString key = row->data(0, KeyRole).toString();
        if (!savedOrSaid(mItemEditor::ItemFilePath, u"アイテム削除に失敗しました"_s, platform::MsgIcon::None,
                         [&] { Ini_DelKey(m_currentNode->text(0), key, mItemEditor::ItemFilePath); })) {
            return;
        }
        m_updating = true;
        delete row;
        lvwList->setCurrentItem(nullptr);
        lvwList->clearSelection();
        m_updating = false;
        // No row is selected after a removal, so pressing Delete again does nothing until the user
        // picks another one.
        m_selectedRow = 0;
        // The entry is gone, but its number leaves a gap. Removing Item2 of three leaves Item1 and
        // Item3, and the next flush rewrites them as Item1 and Item2.
        m_listModified = true;
    });
}

void fItemEditor::mnuItemSort_Click()
{
    followItemFileSwitch();
    if (!subCategoryOpen()) {
        return;
    }
    // Sorts by the lesser key first: the sort is stable, so rows of one maker stay in name order.
    // (B,x), (A,z), (A,y) becomes (B,x), (A,y), (A,z) and then (A,y), (A,z), (B,x).
    sortRows(ColName, Qt::AscendingOrder);
    sortRows(ColMaker, Qt::AscendingOrder);
    m_sortOrder = Qt::AscendingOrder;
    m_listModified = true;
}

void fItemEditor::mnuItemURI_Click()
{
    Trap(kFormName + u"mnuItemURI_Click"_s, u"ItemEditor 関連URIを開くエラー"_s, [&] {
        if (!rowSelected()) {
            return;
        }
        const QString uri = lvwList->topLevelItem(m_selectedRow - 1)->text(ColURI);
        if (uri.trimmed().isEmpty()) {
            return;
        }
        // The text comes from the item file and is about to be handed to the system, so anything
        // but a web address is shown to the user and not opened.
        if (!IsWebAddress(uri)) {
            MsgBox(u"関連URIが http または https のアドレスではないため開けません。"_s + u"\r\n"_s + uri,
                   platform::MsgIcon::Exclamation);
            return;
        }
        // 0 uses the system browser and 1 the built-in one; with any other value nothing is
        // opened.
        if (mItemEditor::OptionBrowser == 0) {
            OpenWithSystem(uri.trimmed());
        } else if (mItemEditor::OptionBrowser == 1) {
            // Without a help tab the page goes to the system browser.
            if (!OpenInBuiltInBrowser(uri.trimmed())) {
                OpenWithSystem(uri.trimmed());
            }
        }
    });
}

void fItemEditor::mnuOption_Click()
{
    fItemOption dialog(this);
    RunDialog(dialog);
}
