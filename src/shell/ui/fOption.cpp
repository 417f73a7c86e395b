/*
 * Runs the modal options dialog, in which a tree on the left picks one of several stacked pages on
 * the right. The constructor builds the controls, then loads them from a working copy of the
 * settings and from the fuel log's column lists. Some controls write to the working copy as soon
 * as they are used, and OK collects the rest, checks the whole and stores it; Cancel drops it. A
 * shared flag, m_filling, mutes the signal handlers while code rather than the user changes the
 * controls. Both ways out pass through done(), which saves the window's place before the dialog
 * closes.
 */
#include "shell/ui/fOption.h"

#include "common/desktop/WindowPlacement.h"
#include "common/desktop/mFunction.h"
#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/failure/mDebug.h"
#include "common/files/mFileOperation.h"
#include "common/text/Twips.h"
#include "common/ui/FrameTitle.h"
#include "common/ui/InputButtons.h"
#include "common/ui/NumUpDown.h"
#include "common/ui/WindowPlace.h"
#include "common/ui/cCommonDlg.h"
#include "common/ui/cTransparency.h"
#include "common/ui/mBrowseForFolders.h"
#include "common/ui/mWndFunction.h"
#include "shell/mRovana.h"
#include "shell/ui/WindowTransparency.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// Positions in this dialog are written in twips and converted here, so a new control should use
// the same unit. At 96 dpi a pixel is 15 twips, which would make the 9150 twip client width 610
// pixels.
QRect twips(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return TwipsRectToPixels({left, top, width, height});
}

// The client area. The designed outer size is 8250 x 5100 twips; the tree
// and the pages are wider than designed (2850 and 5950 in place of 2400 and
// 5150 twips) because the Japanese captions take more room in the Linux
// fonts than in "ＭＳ Ｐゴシック".
constexpr int32_t ClientWidth = 9150;
constexpr int32_t ClientHeight = 4800;
// The tree starts at 90, so it ends at 90 + 2850 = 2940 and leaves 110 twips before the pages at
// 3050. Widening it means moving PageRect, TickerPageRect and ClientWidth with it.
constexpr int32_t TreeWidth = 2850;
// The right edge is 3050 + 5950 = 9000, which leaves a margin of 150 in ClientWidth, and the
// bottom is 480 + 3495 = 3975, above the dividing line at 4095. The ticker page starts 30 lower,
// is 30 shorter and so ends at the same bottom.
constexpr TwipsRect PageRect{3050, 480, 5950, 3495};
constexpr TwipsRect TickerPageRect{3060, 510, 5950, 3465};

// Tree items carry their node key under this role. The caption can't identify a node, because 全般
// appears twice, once for General and once for its child General2.
constexpr int KeyRole = Qt::UserRole;

// Returns the pointer it was given with its concrete type, so a control can be created, named and
// assigned to its member in one expression.
template <class W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// The buddy receives the focus when the caption's & shortcut is pressed. It has to exist already,
// which is why the callers create a control before its label.
QLabel* label(QWidget* parent, const QString& caption, const QRect& r, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(caption, parent);
    l->setGeometry(r);
    if (buddy != nullptr) {
        l->setBuddy(buddy);
    }
    return l;
}

// Pages lie on top of each other in the same area, so each starts hidden and becomes visible only
// through ShowPage.
QFrame* page(QWidget* parent, const QString& name, const TwipsRect& r)
{
    auto* f = named(new QFrame(parent), name);
    f->setFrameShape(QFrame::NoFrame);
    f->setGeometry(TwipsRectToPixels(r));
    f->hide();
    return f;
}

// A colour swatch that is also the button for changing the colour. It has no colour of its own
// yet; SetColourBox gives it one when the page is filled.
QPushButton* colourBox(QWidget* parent, const QString& name, const QRect& r)
{
    auto* b = named(new QPushButton(parent), name);
    b->setGeometry(r);
    b->setFlat(true);
    b->setAutoFillBackground(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Read-only because the text only mirrors the swatch beside it. OK never reads it back; the colour
// itself lives in the working copy.
QLineEdit* hexText(QWidget* parent, const QString& name, const QRect& r)
{
    auto* t = named(new QLineEdit(parent), name);
    t->setGeometry(r);
    t->setReadOnly(true);
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return t;
}

// Gives plain digits without grouping, whatever the locale. The result also forms object names
// such as picColor0 and is the text by which FillFontPage looks up the font size.
QString NumberText(int32_t n)
{
    return QString::number(n);
}

/// An editable combo box reports only the entries picked from its list or
/// stepped to with the arrow keys as `activated`: Qt also reports typed text
/// that names an entry when the box loses the focus or takes Enter, and that
/// is the driver's typing, not a pick.
void PicksOnly(QComboBox* combo)
{
    // lineEdit() is null for a combo box that is not editable, so setEditable(true) must come
    // before this call.
    QLineEdit* edit = combo->lineEdit();
    // With nullptr as the slot, every connection from this signal to the combo box is cut,
    // including the ones Qt made itself. Connections to other receivers stay.
    QObject::disconnect(edit, &QLineEdit::editingFinished, combo, nullptr);
    QObject::disconnect(edit, &QLineEdit::returnPressed, combo, nullptr);
}

} // namespace

// Controls are created before anything is loaded, because the loading steps write straight into
// them. Loading happens here and not on showing, so a message box raised by it appears before the
// dialog itself.
fOption::fOption(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"fOption"_s);
    // No control box: only OK and キャンセル close the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(u"Rovana 設定"_s);
    setFixedSize(twips(0, 0, ClientWidth, ClientHeight).size());
    CreateControls();
    // Controls of the framed groups start below their titles as drawn here.
    FrameTitle::KeepBelowTitles(*this);
    Form_Load();
}

fOption::~fOption() = default;

// Blocks until the dialog closes. The result of exec() is not needed, because cmdOK_Click has
// already stored everything by the time it accepts.
void fOption::ShowModal(QWidget* owner)
{
    fOption dialog(owner);
    dialog.exec();
}

// ---- Controls -------------------------------------------------------------------------

void fOption::CreateControls()
{
    tvwOption = named(new QTreeWidget(this), u"tvwOption"_s);
    tvwOption->setGeometry(twips(90, 120, TreeWidth, 3945));
    tvwOption->setHeaderHidden(true);
    tvwOption->setRootIsDecorated(true);
    tvwOption->setIndentation(TwipsToPixels(300));
    tvwOption->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwOption->setFrameShape(QFrame::Box);
    tvwOption->setFrameShadow(QFrame::Plain);
    // A click is handled for top nodes as well as leaves, and also on the node that is already
    // current, for which currentItemChanged would stay silent. A click on a new leaf fires both
    // signals, so tvwOption_NodeClick must tolerate running twice in a row.
    connect(tvwOption, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!m_filling && item != nullptr) {
            tvwOption_NodeClick(item->data(0, KeyRole).toString());
        }
    });
    // Top nodes are passed over here. If reaching one by arrow key opened its first child,
    // pressing Up from General2 would jump straight back to General2 and the keyboard could never
    // get above it.
    connect(tvwOption, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Keyboard moves bring up the page as a click does.
        if (!m_filling && item != nullptr && item->childCount() == 0) {
            tvwOption_NodeClick(item->data(0, KeyRole).toString());
        }
    });

    lblTitle = named(new QLabel(this), u"lblTitle"_s);
    lblTitle->setGeometry(twips(PageRect.Left, 150, PageRect.Width, 285));
    lblTitle->setAutoFillBackground(true);
    QPalette titlePalette = lblTitle->palette();
    // White bold text on the menu-text colour, as the Windows form drew it.
    titlePalette.setColor(QPalette::Window, palette().color(QPalette::WindowText));
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    lblTitle->setPalette(titlePalette);
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);

    // Qt's default Tab order follows creation order, so the pages are made after the tree and
    // before the OK and Cancel buttons.
    CreateGeneralPages();
    CreateTickerPage();
    CreateWindowPage();
    CreateFontPage();
    CreateMileagePage();

    auto* line1 = new QFrame(this);
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    line1->setGeometry(twips(90, 4095, ClientWidth - 180, 30));

    cmdOK = named(new QPushButton(u"OK"_s, this), u"cmdOK"_s);
    // OK spans 6390 to 7650 and Cancel 7740 to 9000, so the pair ends flush with the right edge of
    // the pages. Both positions follow ClientWidth.
    cmdOK->setGeometry(twips(ClientWidth - 2760, 4230, 1260, 390));
    cmdOK->setDefault(true);
    cmdCancel = named(new QPushButton(u"キャンセル"_s, this), u"cmdCancel"_s);
    cmdCancel->setGeometry(twips(ClientWidth - 1410, 4230, 1260, 390));
    connect(cmdOK, &QPushButton::clicked, this, &fOption::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fOption::cmdCancel_Click);
    InputButtons::FocusedButtonTakesEnter(this);
}

void fOption::CreateGeneralPages()
{
    fraGeneral = page(this, u"fraGeneral"_s, PageRect);
    chkTopMost = named(new QCheckBox(u"常に最前面に表示(&T)"_s, fraGeneral), u"chkTopMost"_s);
    chkTopMost->setGeometry(twips(240, 240, 5400, 330));
    chkSelectTab =
        named(new QCheckBox(u"起動時に前回表示していたタブを表示(&B)"_s, fraGeneral), u"chkSelectTab"_s);
    chkSelectTab->setGeometry(twips(240, 660, 5400, 330));

    fraData = page(this, u"fraData"_s, PageRect);
    txtDataFolder = named(new QLineEdit(fraData), u"txtDataFolder"_s);
    txtDataFolder->setGeometry(twips(240, 570, 5400, 330));
    // The box shows a path prepared for display by CompactPath, so it must not be edited or read
    // back. The full path is kept in m_settings.values.DataFolder.
    txtDataFolder->setReadOnly(true);
    label(fraData, u"データフォルダ(&F)："_s, twips(240, 270, 4000, 270), txtDataFolder);
    cmdFolderChange = named(new QPushButton(u"変更(&C)"_s, fraData), u"cmdFolderChange"_s);
    cmdFolderChange->setGeometry(twips(4440, 1020, 1200, 375));
    connect(cmdFolderChange, &QPushButton::clicked, this, &fOption::cmdFolderChange_Click);

    fraSkin = page(this, u"fraSkin"_s, PageRect);
    cmbSkinSet = named(new QComboBox(fraSkin), u"cmbSkinSet"_s);
    cmbSkinSet->setGeometry(twips(240, 570, 3300, 345));
    label(fraSkin, u"スキン名(&N)："_s, twips(240, 270, 4000, 270), cmbSkinSet);
    cmbTlbSize = named(new QComboBox(fraSkin), u"cmbTlbSize"_s);
    cmbTlbSize->setGeometry(twips(240, 1410, 2000, 345));
    label(fraSkin, u"ツールバーイメージサイズ(&S)："_s, twips(240, 1110, 4500, 270), cmbTlbSize);
}

void fOption::CreateTickerPage()
{
    fraTicker = page(this, u"fraTicker"_s, TickerPageRect);
    QWidget* p = fraTicker;
    constexpr int32_t labelLeft = 120;
    constexpr int32_t labelWidth = 2700;
    constexpr int32_t ctl = 2880;
    // Rows are 420 twips apart, starting at 90. The last one in use, row 7, starts at 90 + 7 * 420
    // = 3030, and its 375 high button ends at 3405, inside the page height of 3465.
    auto row = [](int32_t n) { return int32_t{90 + n * 420}; };

    cmbTickerBehavior = named(new QComboBox(p), u"cmbTickerBehavior"_s);
    cmbTickerBehavior->setGeometry(twips(ctl, row(0), 1800, 345));
    // The position in this list is the stored value: 0 scrolls, 1 fades. Reordering the entries
    // would change the meaning of settings already saved.
    cmbTickerBehavior->addItems({u"スクロール"_s, u"フェード"_s});
    label(p, u"動作方法："_s, twips(labelLeft, row(0) + 30, labelWidth, 285), cmbTickerBehavior);

    cmbTickerCapDelay = named(new QComboBox(p), u"cmbTickerCapDelay"_s);
    cmbTickerCapDelay->setGeometry(twips(ctl, row(1), 900, 345));
    cmbTickerFade = named(new QComboBox(p), u"cmbTickerFade"_s);
    cmbTickerFade->setGeometry(twips(ctl, row(2), 900, 345));
    // Both lists start at 0, so an entry's index equals the number it shows. FillTickerPage and
    // cmdOK_Click rely on that and use the index as the value; a list starting at 1 would put
    // every setting off by one.
    for (int i = 0; i <= shell::optionrange::CaptionDelayMax; ++i) {
        cmbTickerCapDelay->addItem(NumberText(i));
    }
    for (int i = 0; i <= shell::optionrange::FadeTimeMax; ++i) {
        cmbTickerFade->addItem(NumberText(i));
    }
    label(p, u"切替間隔："_s, twips(labelLeft, row(1) + 30, labelWidth, 285), cmbTickerCapDelay);
    label(p, u"秒"_s, twips(ctl + 960, row(1) + 30, 600, 285));
    label(p, u"フェード効果の長さ："_s, twips(labelLeft, row(2) + 30, labelWidth, 285), cmbTickerFade);

    numTickerScrollDelay = named(new NumUpDown(p), u"numTickerScrollDelay"_s);
    numTickerScrollDelay->setGeometry(twips(ctl, row(3), 1200, 345));
    label(p, u"スクロール時の遅延時間："_s, twips(labelLeft, row(3) + 30, labelWidth, 285),
          numTickerScrollDelay->textBox());
    label(p, u"ms"_s, twips(ctl + 1260, row(3) + 30, 600, 285));
    numTickerScrollAmount = named(new NumUpDown(p), u"numTickerScrollAmount"_s);
    numTickerScrollAmount->setGeometry(twips(ctl, row(4), 1200, 345));
    label(p, u"スクロールする量："_s, twips(labelLeft, row(4) + 30, labelWidth, 285),
          numTickerScrollAmount->textBox());
    label(p, u"pixel"_s, twips(ctl + 1260, row(4) + 30, 900, 285));

    // Index 0 is the text colour and 1 the background, the same order picTickerColor_Click
    // expects. The lambda captures i by value because it runs long after the loop has ended.
    for (int i = 0; i < 2; ++i) {
        picTickerColor[i] =
            colourBox(p, u"picTickerColor"_s + NumberText(i), twips(ctl, row(5 + i), 600, 330));
        txtTickerHexColor[i] =
            hexText(p, u"txtTickerHexColor"_s + NumberText(i), twips(ctl + 690, row(5 + i), 1200, 330));
        connect(picTickerColor[i], &QPushButton::clicked, this, [this, i] { picTickerColor_Click(i); });
    }
    label(p, u"文字色："_s, twips(labelLeft, row(5) + 30, labelWidth, 285));
    label(p, u"背景色(&G)"_s, twips(labelLeft, row(6) + 30, labelWidth, 285), picTickerColor[1]);

    cmdTickerFont = named(new QPushButton(u"フォント"_s, p), u"cmdTickerFont"_s);
    cmdTickerFont->setGeometry(twips(ctl, row(7), 1500, 375));
    connect(cmdTickerFont, &QPushButton::clicked, this, &fOption::cmdTickerFont_Click);
}

void fOption::CreateWindowPage()
{
    fraWindow = page(this, u"fraWindow"_s, PageRect);
    chkOpacity =
        named(new QCheckBox(u"半透明ウィンドウ　(Windows 2000/XP) (&O)"_s, fraWindow), u"chkOpacity"_s);
    chkOpacity->setGeometry(twips(120, 120, 5700, 330));
    // clicked fires for the user's clicks but not for setChecked(), so filling the page does not
    // trigger it. FillWindowPage therefore applies the enabling rule itself.
    connect(chkOpacity, &QCheckBox::clicked, this, &fOption::chkOpacity_Click);

    fraOpacity = named(new QGroupBox(fraWindow), u"fraOpacity"_s);
    fraOpacity->setGeometry(twips(120, 540, 5700, 2850));
    sldOpacity = named(new QSlider(Qt::Horizontal, fraOpacity), u"sldOpacity"_s);
    sldOpacity->setGeometry(twips(1800, 270, 2400, 390));
    sldOpacity->setRange(shell::optionrange::OpacityMin, shell::optionrange::OpacityMax);
    lblWindow[0] = named(label(fraOpacity, u"不透明度(&T)："_s, twips(150, 330, 1620, 285), sldOpacity),
                         u"lblWindow0"_s);
    lblWindow[1] = named(label(fraOpacity, u"(10～100%)"_s, twips(4260, 330, 1350, 285)), u"lblWindow1"_s);

    fraTarget = named(new QGroupBox(u"対象ウィンドウ"_s, fraOpacity), u"fraTarget"_s);
    fraTarget->setGeometry(twips(150, 870, 5400, 1800));
    m_target = new QButtonGroup(this);
    const std::array<QString, 3> captions{u"全てのウィンドウ(&W)"_s, u"アクティブウィンドウのみ(&A)"_s,
                                          u"ディアクティブウィンドウのみ(&D)"_s};
    for (int i = 0; i < 3; ++i) {
        optOpacity[i] = named(new QRadioButton(captions[i], fraTarget), u"optOpacity"_s + NumberText(i));
        optOpacity[i]->setGeometry(twips(240, 360 + i * 420, 4950, 330));
        // The button id is the stored target: 0 for all windows, 1 for the active one, 2 for the
        // inactive ones. Keep the captions in this order, since OK writes checkedId() straight
        // into OpacityWindowTarget.
        m_target->addButton(optOpacity[i], i);
    }
}

void fOption::CreateFontPage()
{
    fraFont = page(this, u"fraFont"_s, PageRect);
    QWidget* p = fraFont;
    cmbFontName = named(new QComboBox(p), u"cmbFontName"_s);
    // Editable so that the box can show a stored font name that is missing from the list. NoInsert
    // keeps typed text from becoming an entry.
    cmbFontName->setEditable(true);
    cmbFontName->setInsertPolicy(QComboBox::NoInsert);
    cmbFontName->setGeometry(twips(120, 420, 3600, 345));
    label(p, u"フォント名(&F)"_s, twips(120, 120, 3000, 270), cmbFontName);
    cmbFontSize = named(new QComboBox(p), u"cmbFontSize"_s);
    cmbFontSize->setEditable(true);
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    cmbFontSize->setGeometry(twips(3900, 420, 1200, 345));
    label(p, u"サイズ(&S)"_s, twips(3900, 120, 1500, 270), cmbFontSize);
    // Only an entry picked from the list (or stepped to with the arrow keys)
    // is taken; text typed into the boxes is not.
    PicksOnly(cmbFontName);
    PicksOnly(cmbFontSize);
    // This page writes each change to the working copy at once. FillFontPage refills its controls
    // whenever the page is opened from the tree, so a value kept only in a control would be lost
    // on the next visit.
    connect(cmbFontName, &QComboBox::activated, this, [this](int index) {
        if (!m_filling) {
            m_settings.values.ListViewFontName = cmbFontName->itemText(index);
        }
    });
    connect(cmbFontSize, &QComboBox::activated, this, [this](int index) {
        if (!m_filling) {
            m_settings.values.ListViewFontSize = cmbFontSize->itemText(index).toInt();
        }
    });

    chkFontBold = named(new QCheckBox(u"太字(&B)"_s, p), u"chkFontBold"_s);
    chkFontBold->setGeometry(twips(120, 900, 1800, 330));
    chkFontItalic = named(new QCheckBox(u"斜体(&I)"_s, p), u"chkFontItalic"_s);
    chkFontItalic->setGeometry(twips(2040, 900, 1800, 330));
    // As with the combo boxes, the check boxes save immediately. clicked is used so that
    // setChecked() during filling does not write back.
    connect(chkFontBold, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.values.ListViewFontBold = on; });
    connect(chkFontItalic, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.values.ListViewFontItalic = on; });

    for (int i = 0; i < 2; ++i) {
        const int32_t top = 1410 + i * 450;
        picColor[i] = colourBox(p, u"picColor"_s + NumberText(i), twips(1500, top, 600, 330));
        txtHexColor[i] = hexText(p, u"txtHexColor"_s + NumberText(i), twips(2190, top, 1200, 330));
        connect(picColor[i], &QPushButton::clicked, this, [this, i] { picColor_Click(i); });
    }
    label(p, u"文字色(&C)"_s, twips(120, 1440, 1350, 285), picColor[0]);
    label(p, u"背景色(&G)"_s, twips(120, 1890, 1350, 285), picColor[1]);

    chkListGrid = named(new QCheckBox(u"グリッド線を表示する"_s, p), u"chkListGrid"_s);
    chkListGrid->setGeometry(twips(120, 2430, 4000, 330));
    connect(chkListGrid, &QCheckBox::clicked, this, [this](bool on) { m_settings.values.ListViewGrid = on; });
}

void fOption::CreateMileagePage()
{
    fraMileageList = page(this, u"fraMileageList"_s, PageRect);
    CreateMileageList();
    CreateMileageEditor();
}

void fOption::CreateMileageList()
{
    lvwMileItem = named(new QTreeWidget(fraMileageList), u"lvwMileItem"_s);
    lvwMileItem->setGeometry(twips(0, 0, 4200, 2520));
    lvwMileItem->setRootIsDecorated(false);
    lvwMileItem->setAllColumnsShowFocus(true);
    lvwMileItem->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwMileItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The columns must stay in the order in which RefreshMileItems passes the row's Text, Width,
    // Align and Key. Columns 2 and 3 hold data but are hidden.
    lvwMileItem->setHeaderLabels({u"項目"_s, u"幅"_s, u"位置"_s, u"キー"_s});
    lvwMileItem->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // Caption half the list wide, width 1200 twips; alignment and key hidden.
    lvwMileItem->setColumnWidth(0, lvwMileItem->width() / 2);
    lvwMileItem->setColumnWidth(1, TwipsToPixels(1200));
    lvwMileItem->setColumnHidden(2, true);
    lvwMileItem->setColumnHidden(3, true);
    // A click and a keyboard move pick a row alike.
    const auto picked = [this](QTreeWidgetItem* item) {
        // Top-level items count from 0 and m_columns counts rows from 1, so the first item is row
        // 1. The item is null when the list is emptied or its selection removed, and nothing is
        // picked then.
        if (!m_filling && item != nullptr) {
            lvwMileItem_ItemClick(lvwMileItem->indexOfTopLevelItem(item) + 1);
        }
    };
    connect(lvwMileItem, &QTreeWidget::currentItemChanged, this, picked);
    connect(lvwMileItem, &QTreeWidget::itemClicked, this, picked);
    connect(lvwMileItem, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // itemChanged reports any change to an item, including the check states set while
        // RefreshMileItems builds the list. Only a change in column 0, where the check box sits,
        // made outside filling is a choice by the user.
        if (m_filling || column != 0) {
            return;
        }
        Trap(u"fOption.lvwMileItem_ItemCheck"_s, u"オプション　燃費ログ表示項目変更エラー"_s, [&] {
            m_columns.SetChecked(lvwMileItem->indexOfTopLevelItem(item) + 1,
                                 item->checkState(0) == Qt::Checked);
        });
    });
}

void fOption::CreateMileageEditor()
{
    QWidget* p = fraMileageList;
    cmdMileItemUp = named(new QPushButton(u"上へ(&U)"_s, p), u"cmdMileItemUp"_s);
    cmdMileItemUp->setGeometry(twips(4380, 0, 1400, 375));
    cmdMileItemDown = named(new QPushButton(u"下へ(&D)"_s, p), u"cmdMileItemDown"_s);
    cmdMileItemDown->setGeometry(twips(4380, 480, 1400, 375));
    cmdMileItemInit = named(new QPushButton(u"初期値(&I)"_s, p), u"cmdMileItemInit"_s);
    cmdMileItemInit->setGeometry(twips(4380, 1080, 1400, 375));
    connect(cmdMileItemUp, &QPushButton::clicked, this, &fOption::cmdMileItemUp_Click);
    connect(cmdMileItemDown, &QPushButton::clicked, this, &fOption::cmdMileItemDown_Click);
    connect(cmdMileItemInit, &QPushButton::clicked, this, &fOption::cmdMileItemInit_Click);

    txtMileColumn = named(new QLineEdit(p), u"txtMileColumn"_s);
    txtMileColumn->setGeometry(twips(1500, 2640, 2700, 330));
    label(p, u"項目名(&N)："_s, twips(0, 2670, 1470, 285), txtMileColumn);
    txtMileWidth = named(new QLineEdit(p), u"txtMileWidth"_s);
    txtMileWidth->setGeometry(twips(1500, 3090, 1000, 330));
    // With digits only, which LoadColumns sets up through SetNumberOnly, four characters allow
    // widths up to 9999.
    txtMileWidth->setMaxLength(4);
    txtMileWidth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(p, u"カラム幅(&W)："_s, twips(0, 3120, 1470, 285), txtMileWidth);
    cmdMileChange = named(new QPushButton(u"変更(&C)"_s, p), u"cmdMileChange"_s);
    cmdMileChange->setGeometry(twips(4380, 3060, 1400, 375));
    connect(cmdMileChange, &QPushButton::clicked, this, &fOption::cmdMileChange_Click);

    lblMileageNote = named(new QLabel(p), u"lblMileageNote"_s);
    lblMileageNote->setGeometry(twips(4380, 1590, 1500, 1380));
    lblMileageNote->setWordWrap(true);
    lblMileageNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMileageNote->hide();
}

// ---- Loading ----------------------------------------------------------------------------

void fOption::Form_Load()
{
    // Stays set during the whole load, because selecting items and setting check states fires the
    // same signals as the user's input.
    m_filling = true;
    Trap(u"fOption.Form_Load"_s, u"オプションウィンドウ表示エラー"_s, [&] {
        m_transparency = MakeWindowTransparency(this);
        PlaceWindow();
        // The working copy has to be loaded before the pages that show it. The tree and the font
        // lists don't depend on it.
        FillTree();
        FillFontLists();
        LoadWorkingCopy();
        FillGeneralPages();
        FillWindowPage();
        FillFontPage();
        LoadColumns();
        FillTickerPage();
        m_filling = false;
        // General is a top node, so this resolves to General2 and the dialog opens with that page
        // shown and its node selected.
        tvwOption_NodeClick(u"General"_s);
        m_transparency->setTopMost(true);
    });
    // Clears the flag again in case a step failed before the assignment above was reached; the
    // handlers would otherwise stay mute for as long as the dialog is open.
    m_filling = false;
}

void fOption::PlaceWindow()
{
    // Only the position is applied, since the constructor has fixed the size. The rectangle is
    // kept in m_place because ClosePlace needs it again when saving.
    const TwipsRect stored = shell::LoadOptionWindowPlace(mRovana::ScreenSizeTwips);
    m_place = BoundWindowPlace(stored, QSize(stored.Width, stored.Height), AvailableScreenAreas());
    move(TwipsToPixels(m_place.Left), TwipsToPixels(m_place.Top));
}

void fOption::FillTree()
{
    // The tree: lines between the nodes, no editing; nodes keyed as stored.
    struct Node {
        const char16_t* key;
        const char16_t* caption;
        const char16_t* parent;
    };
    // The keys are shared with tvwOption_NodeClick and ShowProblem, so a new page needs an entry
    // in all three. A new top node also needs its first child entered in the firstChild table.
    static constexpr Node nodes[] = {
        {u"General", u"全般", nullptr},           {u"General2", u"全般", u"General"},
        {u"Data", u"データ", u"General"},         {u"Interface", u"ユーザーインターフェイス", nullptr},
        {u"Skin", u"スキン", u"Interface"},       {u"Ticker", u"ティッカー", u"Interface"},
        {u"Window", u"ウィンドウ", u"Interface"}, {u"ListView", u"リストビュー", u"Interface"},
        {u"Mileage", u"燃費ログ", nullptr},       {u"MileageList", u"表示項目", u"Mileage"},
    };
    QHash<QString, QTreeWidgetItem*> byKey;
    // A parent must stand before its children in the table. Looking up a parent not yet inserted
    // gives null, and the item would then belong to no tree and never appear.
    for (const Node& n : nodes) {
        QTreeWidgetItem* item = n.parent == nullptr
                                    ? new QTreeWidgetItem(tvwOption)
                                    : new QTreeWidgetItem(byKey.value(QString::fromUtf16(n.parent)));
        item->setText(0, QString::fromUtf16(n.caption));
        item->setData(0, KeyRole, QString::fromUtf16(n.key));
        byKey.insert(QString::fromUtf16(n.key), item);
    }
    tvwOption->expandAll();
}

void fOption::FillFontLists()
{
    cmbFontName->addItems(mRovana::InstalledFonts);
    // Sorting rearranges the combo box's own model, which is harmless because the stored font is
    // looked up by name and not by index. The sizes keep their given order; sorted as text, 10
    // would come before 9.
    cmbFontName->model()->sort(0);
    cmbFontSize->addItems(shell::ListFontSizeEntries());
}

void fOption::LoadWorkingCopy()
{
    m_settings = shell::OptionSettings::Load(mRovana::gobjTicker.get());
    // Values outside the controls' ranges are corrected before any page is filled. The later steps
    // use them directly as indexes, and optOpacity.at() throws on a target that has no button. The
    // stored settings are not touched until OK.
    const QStringList corrected = m_settings.CorrectForControls();
    if (!corrected.isEmpty()) {
        MsgBox(u"保存されている次の設定はこの画面で扱える範囲を超えているため、範囲内の値にしました"
               u"（OKで保存されます）。\r\n"_s +
                   corrected.join(u"\r\n"_s),
               platform::MsgIcon::Exclamation, platform::MsgButtons::OK, {}, 0, this);
    }
}

void fOption::FillGeneralPages()
{
    const shell::OptionValues& v = m_settings.values;
    txtDataFolder->setText(mFileOperation::CompactPath(v.DataFolder, 43));
    chkTopMost->setChecked(v.MainTopMost);
    chkSelectTab->setChecked(v.MainStartTab);

    // The number is kept as item data next to the text, so a size of 32 reads "32 x 32" and
    // carries 32. Selecting and saving go by the data, never by parsing the text.
    for (const int32_t size : shell::ToolbarSizes) {
        cmbTlbSize->addItem(NumberText(size) + u" x "_s + NumberText(size), size);
    }
    // Must run before the lookup below. v refers to m_settings.values, so a size changed here is
    // the one findData searches for.
    m_settings.CorrectSkinSize();
    cmbTlbSize->setCurrentIndex(cmbTlbSize->findData(v.SkinSize));

    cmbSkinSet->addItems(shell::SkinNames(mRovana::SkinFolder));
    // findText gives -1 when the stored skin is not among those found. The box then shows no
    // selection, and cmdOK_Click leaves the skin name as it was.
    cmbSkinSet->setCurrentIndex(cmbSkinSet->findText(v.SkinName));
}

void fOption::FillWindowPage()
{
    const shell::OptionValues& v = m_settings.values;
    // Below major version 5 the controls are switched off and left unfilled. cmdOK_Click tests the
    // same version before reading them, so the stored values survive an OK; the two tests must
    // agree.
    if (mRovana::OsVersionInfo.dwMajorVersion <= 4) {
        fraOpacity->setEnabled(false);
        chkOpacity->setEnabled(false);
        lblWindow[0]->setEnabled(false);
        lblWindow[1]->setEnabled(false);
    } else {
        chkOpacity->setChecked(v.OpacityWindowTransparency);
        optOpacity.at(static_cast<size_t>(v.OpacityWindowTarget))->setChecked(true);
        sldOpacity->setValue(v.OpacityWindowOpacity);
    }
    ApplyTranslucencyRule();
}

void fOption::FillTickerPage()
{
    const shell::OptionValues& v = m_settings.values;
    numTickerScrollDelay->setMin(shell::optionrange::ScrollDelayMin);
    numTickerScrollDelay->setMax(shell::optionrange::ScrollDelayMax);
    numTickerScrollAmount->setMin(shell::optionrange::ScrollAmountMin);
    numTickerScrollAmount->setMax(shell::optionrange::ScrollAmountMax);
    numTickerScrollDelay->setValue(v.TickerScrollDelay);
    numTickerScrollAmount->setValue(v.TickerScrollAmount);
    // These three settings are list indexes, so the value is set directly without a search.
    cmbTickerBehavior->setCurrentIndex(v.TickerBehavior);
    cmbTickerCapDelay->setCurrentIndex(v.TickerCaptionDelay);
    cmbTickerFade->setCurrentIndex(v.TickerFadeTime);
    SetColourBox(picTickerColor[0], txtTickerHexColor[0], v.TickerFontColor);
    SetColourBox(picTickerColor[1], txtTickerHexColor[1], v.TickerBackColor);
}

void fOption::LoadColumns()
{
    shell::IMileage* mileage = mRovana::gobjMileage.get();
    // Remembers whether the lists were loaded. MileItemButtons and cmdOK_Click check it, so
    // columns that were never read are not stored.
    m_columnsAvailable = mileage != nullptr;
    if (mileage == nullptr) {
        // The fuel log's tab is switched off: there are no lists to edit.
        for (QWidget* w : {static_cast<QWidget*>(lvwMileItem), static_cast<QWidget*>(cmdMileItemUp),
                           static_cast<QWidget*>(cmdMileItemDown), static_cast<QWidget*>(cmdMileItemInit),
                           static_cast<QWidget*>(txtMileColumn), static_cast<QWidget*>(txtMileWidth),
                           static_cast<QWidget*>(cmdMileChange)}) {
            w->setEnabled(false);
        }
        lblMileageNote->setText(u"燃費ログのタブを表示していないため、表示項目は変更できません。"_s);
        lblMileageNote->show();
        return;
    }
    mWndFunction::SetNumberOnly(txtMileWidth);
    // No row has been picked yet, so there is nothing to move. lvwMileItem_ItemClick enables the
    // buttons once there is.
    cmdMileItemUp->setEnabled(false);
    cmdMileItemDown->setEnabled(false);
    const bool loaded = TrapWith([&] { m_columns.Load(*mileage); },
                                 [](const ErrObject& err) { WriteErrorLog(u"fOption.Form_Load"_s, err); });
    if (!loaded) {
        // Lists shorter than the column count: the page offers the defaults,
        // which OK stores in their place; Cancel leaves the lists alone.
        MsgBox(u"燃費ログの表示項目の設定が壊れているため、初期値を表示します。"_s,
               platform::MsgIcon::Exclamation, platform::MsgButtons::OK, {}, 0, this);
        m_columns.LoadDefaults(*mileage);
    }
    RefreshMileItems();
}

void fOption::SetColourBox(QPushButton* box, QLineEdit* hex, int32_t colour)
{
    // The colour is an integer in BGR order, with red in the low byte: 255 is pure red and becomes
    // #ff0000 in the style sheet. Swatch and text are set together here so that they can't
    // disagree.
    const QColor c = mWndFunction::ColorFromBgr(static_cast<uint32_t>(colour));
    box->setStyleSheet(u"QPushButton { background-color: %1; border: 1px solid #808080; }"_s.arg(c.name()));
    box->setProperty("colour", colour);
    hex->setText(mFunction::ColorToHex(colour));
}

void fOption::ApplyTranslucencyRule()
{
    // The state is worked out afresh from the version and the check box, so the method can be
    // called after loading and after any click without knowing what was enabled before.
    const bool on = mRovana::OsVersionInfo.dwMajorVersion >= 5 && chkOpacity->isChecked();
    lblWindow[0]->setEnabled(on);
    lblWindow[1]->setEnabled(on);
    for (QRadioButton* b : optOpacity) {
        b->setEnabled(on);
    }
}

void fOption::FillFontPage()
{
    const shell::OptionValues& v = m_settings.values;
    // The rollback restores the earlier value rather than false. During Form_Load the flag must
    // remain true after this call, while on a later visit to the page it goes back to false.
    const QScopedValueRollback<bool> filling(m_filling, true);
    // A font that is not in the list gives index -1, which empties the edit field. The stored name
    // is therefore written after the index is set, and the same holds for the size below.
    cmbFontName->setCurrentIndex(cmbFontName->findText(v.ListViewFontName));
    cmbFontName->setEditText(v.ListViewFontName);
    cmbFontSize->setCurrentIndex(cmbFontSize->findText(NumberText(v.ListViewFontSize)));
    cmbFontSize->setEditText(NumberText(v.ListViewFontSize));
    chkFontBold->setChecked(v.ListViewFontBold);
    chkFontItalic->setChecked(v.ListViewFontItalic);
    SetColourBox(picColor[0], txtHexColor[0], v.ListViewFontColor);
    SetColourBox(picColor[1], txtHexColor[1], v.ListViewBackColor);
    chkListGrid->setChecked(v.ListViewGrid);
}

// ---- Pages ------------------------------------------------------------------------------

void fOption::ShowPage(QFrame* shown, const QString& title)
{
    // Only the requested page stays visible. A page missing from this list would never be hidden
    // again and would cover or show through the others.
    for (QFrame* f : {fraGeneral, fraData, fraSkin, fraTicker, fraWindow, fraFont, fraMileageList}) {
        f->setVisible(f == shown);
    }
    shown->raise();
    lblTitle->setText(title);
}

void fOption::SelectNode(const QString& key)
{
    for (QTreeWidgetItemIterator it(tvwOption); *it != nullptr; ++it) {
        if ((*it)->data(0, KeyRole).toString() == key) {
            // Without this, setCurrentItem would fire currentItemChanged and run
            // tvwOption_NodeClick a second time from inside itself. A key that isn't in the tree
            // leaves the selection alone.
            const QScopedValueRollback<bool> filling(m_filling, true);
            tvwOption->setCurrentItem(*it);
            return;
        }
    }
}

void fOption::tvwOption_NodeClick(const QString& key)
{
    Trap(u"fOption.tvwOption_NoteClick"_s, u"オプション　ツリークリックエラー"_s, [&] {
        // A top node stands for its first child, which is selected.
        static const QHash<QString, QString> firstChild{
            {u"General"_s, u"General2"_s}, {u"Interface"_s, u"Skin"_s}, {u"Mileage"_s, u"MileageList"_s}};
        // Keys that are not top nodes fall back to themselves: Interface becomes Skin, while
        // Ticker stays Ticker and skips the reselection below.
        const QString target = firstChild.value(key, key);
        if (target != key) {
            SelectNode(target);
        }
        if (target == u"General2"_s) {
            ShowPage(fraGeneral, u" 全般"_s);
        } else if (target == u"Data"_s) {
            ShowPage(fraData, u" データ"_s);
        } else if (target == u"Skin"_s) {
            ShowPage(fraSkin, u" スキン"_s);
        } else if (target == u"Ticker"_s) {
            ShowPage(fraTicker, u" ティッカー"_s);
        } else if (target == u"Window"_s) {
            ShowPage(fraWindow, u" ウィンドウ"_s);
        } else if (target == u"ListView"_s) {
            ShowPage(fraFont, u" リストビュー"_s);
            // Shows the working copy again, so text typed into the font boxes but never picked
            // from the lists disappears here.
            FillFontPage();
        } else if (target == u"MileageList"_s) {
            ShowPage(fraMileageList, u" 燃費ログ表示項目"_s);
            // Opening the page turns the move buttons off even if a row is still highlighted.
            // Clicking that row turns them on again through itemClicked, as the current item does
            // not change.
            cmdMileItemUp->setEnabled(false);
            cmdMileItemDown->setEnabled(false);
        }
    });
}

// ---- Page handlers --------------------------------------------------------------------

void fOption::cmdFolderChange_Click()
{
    Trap(u"fOption.cmdFolderChange_Click"_s, u"オプション　データフォルダ変更エラー"_s, [&] {
        const QString chosen = mBrowseForFolders::BrowseForFolder(
            this, u"フォルダの選択"_s, m_settings.values.DataFolder,
            mBrowseForFolders::BIF_RETURNONLYFSDIRS | mBrowseForFolders::BIF_DONTGOBELOWDOMAIN);
        // A blank result means no folder was chosen, and the old one stays. Trimming serves only
        // this test; the path is stored as returned.
        if (chosen.trimmed().isEmpty()) {
            return;
        }
        m_settings.values.DataFolder = chosen;
        txtDataFolder->setText(mFileOperation::CompactPath(chosen, 43));
    });
}

void fOption::picColor_Click(int index)
{
    Trap(u"fOption.picColor_Click"_s, u"オプション　リストビュー色変更エラー"_s, [&] {
        cCommonDlg dlg;
        dlg.setForm(this);
        // The dialog starts on the colour in effect, not on an earlier pick.
        dlg.setColor(index == 0 ? mRovana::ListViewFontColor : mRovana::ListViewBackColor);
        dlg.setFlags(1);
        dlg.ShowColor();
        if (dlg.CancelButton()) {
            return;
        }
        // The swatch shows the pick at once and the working copy keeps it. Without the second
        // step, the next FillFontPage would bring back the old colour.
        SetColourBox(picColor.at(static_cast<size_t>(index)), txtHexColor.at(static_cast<size_t>(index)),
                     dlg.Color());
        (index == 0 ? m_settings.values.ListViewFontColor : m_settings.values.ListViewBackColor) =
            dlg.Color();
    });
}

void fOption::picTickerColor_Click(int index)
{
    Trap(u"fOption.picTickerColor_Click"_s, u"オプション　ティッカー色変更エラー"_s, [&] {
        // A reference into the working copy, used both as the dialog's starting colour and as the
        // place for the result. Opening the dialog again thus starts from the last pick, unlike
        // for the list view colours.
        int32_t& working = index == 0 ? m_settings.values.TickerFontColor : m_settings.values.TickerBackColor;
        cCommonDlg dlg;
        dlg.setForm(this);
        dlg.setColor(working);
        dlg.setFlags(1);
        dlg.ShowColor();
        if (dlg.CancelButton()) {
            return;
        }
        working = dlg.Color();
        SetColourBox(picTickerColor.at(static_cast<size_t>(index)),
                     txtTickerHexColor.at(static_cast<size_t>(index)), working);
    });
}

void fOption::cmdTickerFont_Click()
{
    Trap(u"fOption.cmdTickerFont_Click"_s, u"オプション　ティッカーフォント変更エラー"_s, [&] {
        shell::OptionValues& v = m_settings.values;
        cCommonDlg dlg;
        dlg.setForm(this);
        dlg.setFlags(1);
        dlg.setFontBold(v.TickerFontBold);
        dlg.setFontItalic(v.TickerFontItalic);
        dlg.setFontName(v.TickerFontName);
        // Limited before narrowing to 16 bits: 40000 becomes 32767 instead of wrapping round to a
        // negative size.
        dlg.setFontSize(static_cast<int16_t>(std::clamp(v.TickerFontSize, 0, 32767)));
        dlg.ShowFont();
        if (dlg.CancelButton()) {
            return;
        }
        // The chosen font is not displayed anywhere in this dialog, so the working copy is its
        // only record until OK. Cancelling the font dialog returns before any of the four values
        // change.
        v.TickerFontBold = dlg.FontBold();
        v.TickerFontItalic = dlg.FontItalic();
        v.TickerFontName = dlg.FontName();
        v.TickerFontSize = dlg.FontSize();
    });
}

void fOption::chkOpacity_Click()
{
    Trap(u"fOption.chkOpacity_Click"_s, u"オプション　半透明チェックボタンクリックエラー"_s,
         [&] { ApplyTranslucencyRule(); });
}

// ---- Column page ------------------------------------------------------------------------

void fOption::RefreshMileItems()
{
    // Clearing, filling and reselecting all fire the list's signals. Unmuted, they would select
    // rows and set check marks in m_columns while it is being read.
    const QScopedValueRollback<bool> filling(m_filling, true);
    lvwMileItem->clear();
    for (int32_t r = 1; r <= m_columns.RowCount(); ++r) {
        const shell::ColumnRow& row = m_columns.Row(r);
        auto* item = new QTreeWidgetItem(lvwMileItem, QStringList{row.Text, row.Width, row.Align, row.Key});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.Check ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Selection comes from m_columns, not from the old list, so the highlight follows a row that
    // was moved. Row r is item r - 1; a value outside 1 to RowCount() means no selection.
    const int32_t selected = m_columns.SelectedRow();
    if (selected >= 1 && selected <= m_columns.RowCount()) {
        lvwMileItem->setCurrentItem(lvwMileItem->topLevelItem(selected - 1));
    } else {
        lvwMileItem->setCurrentItem(nullptr);
    }
}

void fOption::lvwMileItem_ItemClick(int row)
{
    Trap(u"fOption.lvwMileItem_ItemClick"_s, u"オプション　燃費ログ表示項目選択エラー"_s, [&] {
        // The row is selected in m_columns first, because the button states read below depend on
        // it.
        m_columns.SelectRow(row);
        // Brings the highlight into line when it is on another row, muted so that the change does
        // not call this method again.
        if (lvwMileItem->currentItem() != lvwMileItem->topLevelItem(row - 1)) {
            const QScopedValueRollback<bool> filling(m_filling, true);
            lvwMileItem->setCurrentItem(lvwMileItem->topLevelItem(row - 1));
        }
        txtMileColumn->setText(m_columns.Row(row).Text);
        txtMileWidth->setText(m_columns.Row(row).Width);
        MileItemButtons();
    });
}

void fOption::MileItemButtons()
{
    // The lists' own answer counts only while the fuel log is available; otherwise both buttons
    // stay off.
    cmdMileItemUp->setEnabled(m_columnsAvailable && m_columns.UpEnabled());
    cmdMileItemDown->setEnabled(m_columnsAvailable && m_columns.DownEnabled());
}

void fOption::cmdMileItemUp_Click()
{
    Trap(u"fOption.cmdMileItemUp.Click"_s, u"オプション　燃費ログ表示項目移動エラー"_s, [&] {
        // m_columns is changed first, then the list is rebuilt from it, and the buttons are
        // updated last for the new position. RefreshMileItems is muted and so does not update them
        // itself.
        m_columns.MoveUp();
        RefreshMileItems();
        MileItemButtons();
    });
}

void fOption::cmdMileItemDown_Click()
{
    Trap(u"fOption.cmdMileItemDown.Click"_s, u"オプション　燃費ログ表示項目移動エラー"_s, [&] {
        m_columns.MoveDown();
        RefreshMileItems();
        MileItemButtons();
    });
}

void fOption::cmdMileItemInit_Click()
{
    Trap(u"fOption.cmdMileItemInit.Click"_s, u"オプション　燃費ログ表示項目の初期値に戻すエラー"_s, [&] {
        // Raising an error here lets the trap report it before the null pointer would be
        // dereferenced on the next lines.
        if (mRovana::gobjMileage == nullptr) {
            Raise(vberr::ObjectRequired);
        }
        m_columns.LoadDefaults(*mRovana::gobjMileage);
        RefreshMileItems();
        // The defaults come up with no row highlighted, so both move buttons are turned off to
        // match.
        lvwMileItem->setCurrentItem(nullptr);
        cmdMileItemUp->setEnabled(false);
        cmdMileItemDown->setEnabled(false);
    });
}

void fOption::cmdMileChange_Click()
{
    // Carries the refusal text out of the trap, so the message appears after the guarded block has
    // ended. Empty means the change was accepted or that an error was already reported by the
    // handler.
    std::optional<QString> refused;
    TrapWith(
        [&] {
            refused = m_columns.Change(txtMileColumn->text(), txtMileWidth->text());
            // The list is rebuilt only after an accepted change. A refused one leaves both the
            // list and the typed text in place for correction.
            if (!refused) {
                RefreshMileItems();
            }
        },
        [](const ErrObject& err) {
            MsgBox(u"オプション　燃費ログ　項目名及びカラム幅変更エラー\r\nエラーナンバー： "_s +
                       QString::number(err.Number),
                   platform::MsgIcon::Critical);
        });
    if (refused) {
        MsgBox(*refused, platform::MsgIcon::Exclamation, platform::MsgButtons::OK, {}, 0, this);
    }
}

// ---- OK, Cancel, closing --------------------------------------------------------------

void fOption::ShowProblem(const shell::OptionProblem& problem)
{
    static const QHash<int, QString> keys{{int(shell::OptionPage::General), u"General2"_s},
                                          {int(shell::OptionPage::Data), u"Data"_s},
                                          {int(shell::OptionPage::Skin), u"Skin"_s},
                                          {int(shell::OptionPage::Ticker), u"Ticker"_s},
                                          {int(shell::OptionPage::Window), u"Window"_s},
                                          {int(shell::OptionPage::ListView), u"ListView"_s},
                                          {int(shell::OptionPage::MileageList), u"MileageList"_s}};
    const QString key = keys.value(int(problem.page));
    // Selects the node without opening its page, as SelectNode mutes the tree's signal. The branch
    // below then decides how the page is shown.
    SelectNode(key);
    // Keep what was typed: the list-view page is not refilled here.
    if (problem.page == shell::OptionPage::ListView) {
        ShowPage(fraFont, u" リストビュー"_s);
    } else {
        tvwOption_NodeClick(key);
    }
    // Comes last so that the page concerned is already up behind the message.
    MsgBox(problem.message, platform::MsgIcon::Exclamation, platform::MsgButtons::OK, {}, 0, this);
}

void fOption::cmdOK_Click()
{
    Trap(u"fOption.cmdOK_Click"_s, u"オプション　設定エラー"_s, [&] {
        shell::OptionValues& v = m_settings.values;
        // From here on, the controls that did not write to the working copy themselves are
        // collected. List view settings, colours, fonts and the data folder are already in it.
        v.MainTopMost = chkTopMost->isChecked();
        v.MainStartTab = chkSelectTab->isChecked();
        // An index of -1 means nothing is selected. Each list is read only when it has a
        // selection, so the loaded value is kept otherwise.
        if (cmbTlbSize->currentIndex() >= 0) {
            v.SkinSize = cmbTlbSize->currentData().toInt();
        }
        // No skin selected (the stored skin's folder is gone): the skin stays.
        if (cmbSkinSet->currentIndex() >= 0) {
            v.SkinName = cmbSkinSet->currentText();
        }
        if (cmbTickerBehavior->currentIndex() >= 0) {
            v.TickerBehavior = cmbTickerBehavior->currentIndex();
        }
        if (cmbTickerCapDelay->currentIndex() >= 0) {
            v.TickerCaptionDelay = cmbTickerCapDelay->currentIndex();
        }
        if (cmbTickerFade->currentIndex() >= 0) {
            v.TickerFadeTime = cmbTickerFade->currentIndex();
        }
        if (mRovana::OsVersionInfo.dwMajorVersion >= 5) {
            v.OpacityWindowTransparency = chkOpacity->isChecked();
            v.OpacityWindowOpacity = sldOpacity->value();
            // checkedId() is -1 when no button is checked, which must not be stored as a target.
            if (m_target->checkedId() >= 0) {
                v.OpacityWindowTarget = m_target->checkedId();
            }
        }
        // Typed numbers are taken only when valid; the box shows what was
        // typed, so a refused text must not pass unnoticed. The list font's
        // name and size are what was picked from their lists: text typed
        // into those boxes is not taken.
        std::optional<shell::OptionProblem> problem =
            m_settings.takeScrollDelay(numTickerScrollDelay->textBox()->text());
        // The checks run one after another and stop at the first problem, so the user gets one
        // message at a time. Check comes last because it judges the working copy with both typed
        // numbers already taken over.
        if (!problem) {
            problem = m_settings.takeScrollAmount(numTickerScrollAmount->textBox()->text());
        }
        if (!problem) {
            problem = m_settings.Check(mRovana::InstalledFonts);
        }
        // Returning here keeps the dialog open with nothing stored. The values collected so far
        // remain in the working copy and are simply collected again at the next OK.
        if (problem) {
            ShowProblem(*problem);
            return;
        }
        m_settings.Store();
        // Both tests are needed: the lists must have been loaded when the dialog opened, and the
        // fuel log must still exist now to receive them.
        if (m_columnsAvailable && mRovana::gobjMileage) {
            m_columns.Store(*mRovana::gobjMileage);
        }
        // Accepting is the last step, so an error while storing leaves the dialog open.
        accept();
    });
}

void fOption::cmdCancel_Click()
{
    // Leads to done() like accept(), but without storing, so m_settings and m_columns are dropped
    // with the dialog. Qt sends the Esc key the same way.
    reject();
}

void fOption::ClosePlace()
{
    // The place is saved once, however often the closing path is entered.
    if (m_closed) {
        return;
    }
    m_closed = true;
    m_transparency.reset();
    // The frame, title bar included, is what counts: move() in PlaceWindow also positions the
    // frame, so the dialog reopens where it was left. Taking the client area would shift it down
    // by the title bar each time.
    const QRect frame = frameGeometry();
    const TwipsRect previous{m_place.Left, m_place.Top, m_place.Width, m_place.Height};
    shell::SaveOptionWindowPlace(PixelsRectToTwips(frame, previous));
}

// QDialog ends both accept() and reject() here, which makes it the one place to save the position,
// after Cancel too. It must happen before the base call, which hides the window.
void fOption::done(int result)
{
    ClosePlace();
    QDialog::done(result);
}
