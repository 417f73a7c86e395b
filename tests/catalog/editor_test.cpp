/*
 * Drives the item editor window against a real item file and checks after each command what the
 * tree and list show, which messages came up and what the file holds. A test queues its answers
 * for dialogs, input boxes, messages and file pickers, triggers an action by object name and reads
 * the file back through the Ini_ functions. Answers have to be queued first, because the modal
 * calls run inside the trigger. Reordered rows stay pending in the window until something such as
 * leaving the sub-category or closing writes them back, and many tests turn on that moment.
 */
#include "CatalogFixture.h"

#include "catalog/ui/EditorSupport.h"
#include "catalog/ui/ItemEditorEntry.h"
#include "catalog/ui/fItemEditor.h"
#include "common/ini/mIniFile.h"
#include "shell/mRovana.h"
#include "support/RowName.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <deque>
#include <functional>

using namespace Qt::StringLiterals;
using namespace mItemEditor;
using platform::MsgResult;

namespace
{

// Main lists the categories, Category maps each one to its sub-categories, Column holds six flags
// per category, and a sub-category's items sit in a section of its own name. An item has six
// fields split by <>: maker, name, quantity with unit, price, URI and count. カー用品店 has no section
// and so serves as the empty list. Tests below rely on the exact counts, flags and URIs, among
// them the file: address and the three blanks in Oil.
const QString kItems = uR"([Main]
Version=1.00
Category=ショップ<>Other<>Parts
[Category]
ショップ=ガソリンスタンド<>カー用品店
Other=ガソリン
Parts=Oil<>Filter
[Column]
ショップ=1<>1<>0<>0<>1<>1
Other=0<>1<>0<>0<>0<>1
Parts=1<>1<>1<>1<>1<>1
[ガソリンスタンド]
Item1=<>ENEOS<><><><>5
Item2=<>Shell<><><><>10
Item3=<>Cosmo<><><><>9
[ガソリン]
Item1=<>レギュラー<><><><>3
[Oil]
Item1=Castrol<>EDGE<>4 [L]<>5000<>http://example.com/edge<>2
Item2=Mobil<>One<>4 [L]<>4500<><>0
Item3=Castrol<>GTX<>1 [L]<>1500<>file:///etc/passwd<>1
Item4=AAA<>Zeta<>1 [L]<>100<>   <>3
[Filter]
Item1=Bosch<>F1<>1 [個]<>800<><>0
)"_s;

using DialogScript = std::function<int(QDialog&)>;

// Owns the window and scripts its modal parts. The queues are used front first. A dialog or input
// box that finds its queue empty is a failure, and so is an entry left over at TearDown, so a test
// has to script exactly the prompts it causes.
class EditorTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        // A test that needs another catalogue calls writeItems again before open(), which replaces
        // this one.
        writeItems(kItems);
        // The place is in twips, at 15 to the pixel: 10530 by 6200 is about 702 by 413 pixels.
        DefaultWindowLeft = 300;
        DefaultWindowTop = 300;
        DefaultWindowWidth = 10530;
        DefaultWindowHeight = 6200;
        mRovana::SkinSize = 16;
        mRovana::SkinImagesFolder = path(u"Skin/Default/images/"_s);
        mRovana::DataFolder = path(u"Data"_s);
        mRovana::MainTopMost = false;
        editorsupport::SetDialogRunner([this](QDialog& d) {
            if (dialogs.empty()) {
                ADD_FAILURE() << "unscripted dialog: " << d.objectName().toStdString();
                // 0 is QDialog::Rejected, so an unexpected dialog counts as cancelled and the test
                // can run on.
                return 0;
            }
            // The script leaves the queue before it runs, so a second dialog opened from inside it
            // would take the next entry and not this one again.
            auto script = std::move(dialogs.front());
            dialogs.pop_front();
            return script(d);
        });
        editorsupport::SetInputBox(
            [this](QWidget*, const QString& prompt, const QString& title, const QString& def) {
                // Title, prompt and preset text go into one string, so a single comparison checks
                // the three of them.
                inputPrompts << title + u'|' + prompt + u'|' + def;
                if (inputs.empty()) {
                    ADD_FAILURE() << "unscripted input box: " << title.toStdString();
                    return QString();
                }
                QString a = inputs.front();
                inputs.pop_front();
                return a;
            });
    }

    void TearDown() override
    {
        // The testers watch models that belong to the window, so they go first. The window is
        // deleted while the runners are still in place, and the runners are cleared afterwards
        // because their lambdas hold a pointer to this test object.
        treeTester.reset();
        listTester.reset();
        // The QPointer is null once the window has been deleted elsewhere, and deleting null does
        // nothing.
        delete editor.data();
        editorsupport::SetDialogRunner({});
        editorsupport::SetInputBox({});
        SetItemEditorHost({});
        EXPECT_TRUE(dialogs.empty()) << "scripted dialogs left unused";
        EXPECT_TRUE(inputs.empty()) << "scripted input answers left unused";
        CatalogTest::TearDown();
    }

    // Drops an earlier window before making a new one, so a test can call it twice to see what a
    // reopened editor reads back. The model testers are attached after the first fill and check
    // the two models whenever they change from then on.
    fItemEditor* open()
    {
        treeTester.reset();
        listTester.reset();
        delete editor.data();
        editor = new fItemEditor();
        editor->show();
        tree = editor->findChild<QTreeWidget*>(u"tvwSection"_s);
        list = editor->findChild<QTreeWidget*>(u"lvwList"_s);
        treeTester = std::make_unique<QAbstractItemModelTester>(tree->model());
        listTester = std::make_unique<QAbstractItemModelTester>(list->model());
        return editor;
    }

    // Calls the handler directly with the node found by name, so no mouse event is involved. The
    // header sort test clicks in the tree's viewport instead and so covers the signal connection
    // too.
    void click(const QString& node) { editor->tvwSection_NodeClick(editor->FindNode(node)); }

    // A failed ASSERT leaves this helper but not the calling test, which carries on with its next
    // line.
    void trigger(const QString& action)
    {
        auto* a = editor->findChild<QAction*>(action);
        ASSERT_NE(a, nullptr) << action.toStdString();
        a->trigger();
    }

    // Rows count from 1, as in SelectedRow(), while QTreeWidget counts from 0. A row past the end
    // yields a null item, which leaves the list without a current one.
    void selectRow(int row) { list->setCurrentItem(list->topLevelItem(row - 1)); }

    /// Column `c` of every row.
    QStringList column(int c) const
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            out << list->topLevelItem(i)->text(c);
        }
        return out;
    }

    // One string per category, such as "Parts:Oil,Filter". A category without sub-categories gives
    // its name and a bare colon.
    QStringList treeText() const
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* root = tree->topLevelItem(i);
            QStringList subs;
            for (int j = 0; j < root->childCount(); ++j) {
                subs << root->child(j)->text(0);
            }
            out << root->text(0) + u':' + subs.join(u","_s);
        }
        return out;
    }

    // Reads the file and not the window, so it shows what has really been written. The default is
    // empty, so an expected QString() means that the key is gone or has no value.
    QString value(const QString& section, const QString& key, const QString& file = {}) const
    {
        return Ini_GetString(section, key, QString(), file.isEmpty() ? itemFile() : file);
    }

    QStringList keys(const QString& section, const QString& file = {}) const
    {
        QStringList k;
        Ini_EnumKey(section, k, file.isEmpty() ? itemFile() : file);
        return k;
    }

    // Takes field 1, the name, from each entry in key order. It hides the static names() of
    // CatalogTest, which reads ItemList instead of a file.
    QStringList names(const QString& section, const QString& file = {}) const
    {
        QStringList out;
        for (const QString& k : keys(section, file)) {
            out << value(section, k, file).split(u"<>"_s).value(1);
        }
        return out;
    }

    // The object names of the dialog controls are what the scripts hold on to: renaming a control
    // in a dialog means renaming it here too.
    template <typename W> static W* child(QDialog& d, const QString& name)
    {
        W* w = d.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    static void setText(QDialog& d, const QString& name, const QString& text)
    {
        child<QLineEdit>(d, name)->setText(text);
    }
    static void press(QDialog& d, const QString& name) { child<QPushButton>(d, name)->click(); }

    QPointer<fItemEditor> editor;
    // Borrowed from the window and valid as long as it lives. A test that gets its window by
    // another way than open() has to set both pointers itself.
    QTreeWidget* tree = nullptr;
    QTreeWidget* list = nullptr;
    std::unique_ptr<QAbstractItemModelTester> treeTester;
    std::unique_ptr<QAbstractItemModelTester> listTester;
    std::deque<DialogScript> dialogs;
    std::deque<QString> inputs;
    QStringList inputPrompts;
};

// ---- Window, tree and list ---------------------------------------------------------

TEST_F(EditorTest, ShowsTheTreeAndOpensTheFirstCategory)
{
    open();
    EXPECT_EQ(treeText(), (QStringList{u"ショップ:ガソリンスタンド,カー用品店"_s, u"Other:ガソリン"_s,
                                       u"Parts:Oil,Filter"_s}));
    EXPECT_EQ(editor->windowTitle(), u"Rovana ItemEditor - Items.dat"_s);
    ASSERT_NE(editor->CurrentNode(), nullptr);
    EXPECT_EQ(editor->CurrentNode()->text(0), u"ショップ"_s);
    // What opens is the category itself and not its first sub-category. A category has no item
    // rows, so the list is hidden and adding an item is disabled.
    EXPECT_TRUE(list->isHidden());
    EXPECT_FALSE(editor->findChild<QAction*>(u"ItemAdd"_s)->isEnabled());
    EXPECT_TRUE(editor->EditorTopMost());
    EXPECT_TRUE(editor->findChild<QAction*>(u"mnuTopMost"_s)->isChecked());
    EXPECT_TRUE(editor->findChild<QAction*>(u"TopMost"_s)->isChecked());
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(EditorTest, SubCategoryListShowsTheUsedColumnsOnly)
{
    open();
    click(u"ガソリンスタンド"_s);
    EXPECT_FALSE(list->isHidden());
    EXPECT_TRUE(editor->findChild<QAction*>(u"ItemAdd"_s)->isEnabled());
    EXPECT_EQ(column(1), (QStringList{u"ENEOS"_s, u"Shell"_s, u"Cosmo"_s}));
    EXPECT_EQ(column(2), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(column(5), (QStringList{u"5"_s, u"10"_s, u"9"_s}));
    // ショップ has the flags 1<>1<>0<>0<>1<>1. The two zeros stand at indexes 2 and 3, quantity and
    // price. Those columns get width 0 and stay in the list, so the count is still column 5.
    EXPECT_EQ(list->columnWidth(2), 0);
    EXPECT_EQ(list->columnWidth(3), 0);
    EXPECT_GT(list->columnWidth(0), 0);
    EXPECT_EQ(editor->SelectedRow(), 1);

    click(u"Oil"_s);
    EXPECT_EQ(column(2), (QStringList{u"4 [L]"_s, u"4 [L]"_s, u"1 [L]"_s, u"1 [L]"_s}));
    EXPECT_EQ(column(3), (QStringList{u"5000"_s, u"4500"_s, u"1500"_s, u"100"_s}));
    EXPECT_GT(list->columnWidth(2), 0);

    click(u"カー用品店"_s);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // -1 stands for a list without rows. A list that has rows but no selection gives 0, as the
    // removal test shows.
    EXPECT_EQ(editor->SelectedRow(), -1);
}

TEST_F(EditorTest, WidthsTheUserDraggedSurviveCategoriesWithTheSameFlags)
{
    open();
    click(u"Oil"_s);
    list->setColumnWidth(1, 33);
    click(u"Filter"_s);
    // Oil and Filter both belong to Parts and share its column flags, so the width of 33 is kept.
    // ガソリンスタンド belongs to ショップ, whose flags differ, and there the columns are laid out anew.
    EXPECT_EQ(list->columnWidth(1), 33);
    click(u"ガソリンスタンド"_s);
    EXPECT_NE(list->columnWidth(1), 33);
}

TEST_F(EditorTest, HeaderSortIsWrittenBackWhenLeavingTheSubCategory)
{
    open();
    click(u"Oil"_s);
    QHeaderView* header = list->header();
    // The point lies 5 pixels inside the header section of column 5, the count.
    const QPoint countHeader(header->sectionViewportPosition(5) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, countHeader);
    EXPECT_EQ(column(5), (QStringList{u"3"_s, u"2"_s, u"1"_s, u"0"_s}));
    EXPECT_TRUE(editor->ListModified());
    // Nothing reaches the file before the sub-category is left.
    EXPECT_EQ(names(u"Oil"_s), (QStringList{u"EDGE"_s, u"One"_s, u"GTX"_s, u"Zeta"_s}));

    // The first click on the count sorted downwards; a second one on the same header turns the
    // order round.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, countHeader);
    EXPECT_EQ(column(5), (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s}));

    QTreeWidgetItem* filter = editor->FindNode(u"Filter"_s);
    // A mouse click checks that the tree's own signal leads to the handler, which has to write the
    // old rows back before it opens the new node.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(filter).center());
    EXPECT_EQ(editor->CurrentNode(), filter);
    EXPECT_FALSE(editor->ListModified());
    EXPECT_EQ(keys(u"Oil"_s), (QStringList{u"Item1"_s, u"Item2"_s, u"Item3"_s, u"Item4"_s}));
    EXPECT_EQ(names(u"Oil"_s), (QStringList{u"One"_s, u"GTX"_s, u"EDGE"_s, u"Zeta"_s}));
    // Rows are written in the order shown and numbered from 1. EDGE has count 2, which is third in
    // 0, 1, 2, 3, so it moves from Item1 to Item3 with its other fields unchanged.
    EXPECT_EQ(value(u"Oil"_s, u"Item3"_s), u"Castrol<>EDGE<>4 [L]<>5000<>http://example.com/edge<>2"_s);
}

TEST_F(EditorTest, SortCommandOrdersByMakerThenNameAndReachesTheFileAtClose)
{
    open();
    click(u"Oil"_s);
    trigger(u"mnuItemSort"_s);
    // By maker the order is AAA, Castrol, Castrol, Mobil. The name decides between the two Castrol
    // rows, which puts EDGE before GTX.
    EXPECT_EQ(column(1), (QStringList{u"Zeta"_s, u"EDGE"_s, u"GTX"_s, u"One"_s}));
    // Closing is another point at which pending rows reach the file; the window's place goes to
    // the ini file at the same time.
    editor->close();
    EXPECT_EQ(names(u"Oil"_s), (QStringList{u"Zeta"_s, u"EDGE"_s, u"GTX"_s, u"One"_s}));
    const QString ini = ItemEditorIniFile;
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"TopMost"_s, QString(), ini), u"True"_s);
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"MAXIMIZE"_s, QString(), ini), u"False"_s);
    EXPECT_FALSE(Ini_GetString(u"Window"_s, u"Width"_s, QString(), ini).isEmpty());
}

TEST_F(EditorTest, RemovalsDeleteAtOnceAndRenumberOnLeaving)
{
    open();
    click(u"Oil"_s);
    selectRow(2);
    ui->answerNextMessage(MsgResult::Yes);
    trigger(u"mnuItemRemove"_s);
    // The entry is deleted from the file at once and leaves a gap at Item2. Numbers close up when
    // the rows are next written back.
    EXPECT_EQ(keys(u"Oil"_s), (QStringList{u"Item1"_s, u"Item3"_s, u"Item4"_s}));
    EXPECT_EQ(editor->SelectedRow(), 0);
    EXPECT_TRUE(editor->ListModified());

    // No row selected since: nothing happens.
    trigger(u"mnuItemEdit"_s);
    trigger(u"mnuItemRemove"_s);

    // The second removal first writes the three rows back, then deletes Item2.
    selectRow(2);
    ui->answerNextMessage(MsgResult::Yes);
    trigger(u"mnuItemRemove"_s);
    // Row 2 is now GTX, which was Item3. Writing back first made EDGE, GTX and Zeta Item1 to
    // Item3, so deleting Item2 hits GTX and leaves Item1 and Item3.
    EXPECT_EQ(keys(u"Oil"_s), (QStringList{u"Item1"_s, u"Item3"_s}));
    click(u"Filter"_s);
    EXPECT_EQ(keys(u"Oil"_s), (QStringList{u"Item1"_s, u"Item2"_s}));
    EXPECT_EQ(names(u"Oil"_s), (QStringList{u"EDGE"_s, u"Zeta"_s}));
    // Two questions and not three: the removal without a selected row did not ask.
    EXPECT_EQ(ui->messageTexts(), (QStringList{u"アイテムを削除します。よろしいですか？"_s,
                                               u"アイテムを削除します。よろしいですか？"_s}));
}

TEST_F(EditorTest, RemovalAnsweredNoChangesNothing)
{
    open();
    click(u"Oil"_s);
    selectRow(1);
    const QByteArray before = itemBytes();
    ui->answerNextMessage(MsgResult::No);
    // The Delete key in the list has to lead to the same question as the menu command.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(ui->messageTexts(), (QStringList{u"アイテムを削除します。よろしいですか？"_s}));
    // The comparison is on bytes, so a write-back that changed as little as a line end would show.
    EXPECT_EQ(itemBytes(), before);
    EXPECT_EQ(list->topLevelItemCount(), 4);
}

TEST_F(EditorTest, AnItemFileWithADuplicateNameStopsTheTree)
{
    writeItems(u"[Main]\r\nCategory=A<>B\r\n[Category]\r\nA=S\r\nB=S\r\n"_s);
    open();
    // S stands under both A and B. Items are stored in a section named after the sub-category
    // alone, so such a name may occur once in the whole file. Building stops at the second S,
    // which leaves B without children and no node open.
    EXPECT_EQ(treeText(), (QStringList{u"A:S"_s, u"B:"_s}));
    EXPECT_EQ(editor->CurrentNode(), nullptr);
    EXPECT_EQ(ui->messageTexts(), (QStringList{u"ItemEditor アイテムファイル読込エラー"_s}));
}

TEST_F(EditorTest, NamesTheItemFileKeepsApartAreSeparateNodes)
{
    // The file tells only ASCII letters apart without case: "α" and "Α" are two
    // sub-categories there, and so in the tree.
    QString text = kItems;
    // kItems is a raw string with plain \n line ends, so the text to replace has to end in \n too.
    text.replace(u"Parts=Oil<>Filter\n"_s, u"Parts=Oil<>Filter<>α<>Α\n"_s);
    writeItems(text);
    open();
    EXPECT_TRUE(ui->messageTexts().isEmpty());
    ASSERT_NE(editor->FindNode(u"α"_s), nullptr);
    ASSERT_NE(editor->FindNode(u"Α"_s), nullptr);
    EXPECT_NE(editor->FindNode(u"α"_s), editor->FindNode(u"Α"_s));
    // ASCII case is folded in the lookup, so "oil" finds the node "Oil".
    EXPECT_EQ(editor->FindNode(u"oil"_s), editor->FindNode(u"Oil"_s));
}

TEST_F(EditorTest, ASectionWithAnUnreadableItemIsNeverWrittenBack)
{
    QString text = kItems;
    text.replace(
        u"Item1=Bosch<>F1<>1 [個]<>800<><>0\n"_s,
        u"Item1=Bosch<>F1<>1 [個]<>800<><>0\nItem2=Bosch<>F2<>x [L]<>800<><>0\nItem3=Bosch<>F3<>1 [L]<>8<><>0\n"_s);
    writeItems(text);
    open();
    click(u"Filter"_s);
    EXPECT_EQ(ui->messageTexts(), (QStringList{u"ItemEditor アイテムリスト取得エラー"_s}));
    // Item2 has "x" where its quantity should be, and reading stops there: F1 is shown, while F3
    // behind it is not. Writing back the single row shown would lose the other two entries.
    EXPECT_EQ(column(1), (QStringList{u"F1"_s}));
    EXPECT_FALSE(editor->findChild<QAction*>(u"ItemRemove"_s)->isEnabled());
    // From here on, commands that would otherwise write are tried in turn: sorting, a header
    // click, a removal, a rename and leaving the sub-category. The bytes have to survive them.
    const QByteArray before = itemBytes();
    trigger(u"mnuItemSort"_s);
    editor->lvwList_ColumnClick(1);
    selectRow(1);
    trigger(u"mnuItemRemove"_s);
    // The rename does ask for a name, since an answer left in the queue would fail the test at
    // TearDown; it is the write that must not follow.
    inputs = {u"Filters"_s};
    trigger(u"mnuCtgEdit"_s);
    click(u"Oil"_s);
    EXPECT_EQ(itemBytes(), before);
}

TEST_F(EditorTest, WindowPlaceReadBackUnchangedIsWrittenUnchanged)
{
    const QString ini = ItemEditorIniFile;
    // These numbers are not whole pixels. Left=1507 is 100 pixels and a bit, and 100 pixels turned
    // back into twips would give 1500. For an unmoved window the editor therefore has to write the
    // number it read, not one worked out from the geometry.
    testsupport::writeCp932(ini, u"[Window]\r\nMAXIMIZE=False\r\nLeft=1507\r\nTop=1493\r\nHeight=10003\r\n"
                                 u"Width=12001\r\nTopMost=False\r\n"_s);
    open();
    EXPECT_FALSE(editor->EditorTopMost());
    EXPECT_FALSE(editor->findChild<QAction*>(u"TopMost"_s)->isChecked());
    editor->close();
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"Left"_s, QString(), ini), u"1507"_s);
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"Top"_s, QString(), ini), u"1493"_s);
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"Width"_s, QString(), ini), u"12001"_s);
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"Height"_s, QString(), ini), u"10003"_s);
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"TopMost"_s, QString(), ini), u"False"_s);
}

TEST_F(EditorTest, AStoredPlaceNoScreenShowsIsBoundedAndWrittenBackSo)
{
    const QString ini = ItemEditorIniFile;
    // Far beyond any screen: a width of 250000000 twips is about 16.7 million pixels. The size is
    // cut down to the available screen area and the window is brought back to where part of it
    // shows.
    testsupport::writeCp932(ini, u"[Window]\r\nLeft=-2000000000\r\nTop=300\r\nHeight=100000000\r\n"
                                 u"Width=250000000\r\n"_s);
    open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(editor->size(), screen.size());
    EXPECT_TRUE(screen.intersects(editor->frameGeometry()));
    // The bounded size replaces the stored one, so the ini file ends up with the screen's size in
    // twips and not with the numbers read.
    editor->close();
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"Width"_s, QString(), ini),
              QString::number(PixelsToTwips(screen.width())));
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"Height"_s, QString(), ini),
              QString::number(PixelsToTwips(screen.height())));
}

TEST_F(EditorTest, WindowOverTheFootOfTheScreenOpensWhollyOnIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // 120 pixels above the foot of the screen: room for its title bar only.
    const int top = screen.bottom() - 120;
    testsupport::writeCp932(ItemEditorIniFile, u"[Window]\r\nLeft=1500\r\nTop="_s +
                                                   QString::number(PixelsToTwips(top)) +
                                                   u"\r\nHeight=6200\r\nWidth=10530\r\n"_s);
    open();
    // Left=1500 is 100 pixels and stays as it is; the window moves upwards alone. At about 413
    // pixels high it would otherwise reach some 290 pixels below the screen.
    EXPECT_EQ(editor->x(), 100);
    EXPECT_LT(editor->y(), top);
    EXPECT_LE(editor->geometry().bottom(), screen.bottom()) << "the foot of the window is off the screen";
    EXPECT_GE(editor->y(), screen.top());
}

TEST_F(EditorTest, ClosedMaximisedKeepsTheNormalPlace)
{
    const QString ini = ItemEditorIniFile;
    testsupport::writeCp932(ini, u"[Window]\r\nLeft=1500\r\nTop=1500\r\nHeight=10005\r\nWidth=12000\r\n"_s);
    open();
    editor->showMaximized();
    // The window system may finish maximising after the call has returned, so the test waits for
    // the state before it closes the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isMaximized(); }, testsupport::kPatience));
    editor->close();
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"MAXIMIZE"_s, QString(), ini), u"True"_s);
    // The flag records the maximised state, while the four numbers still describe the normal
    // window. Storing the maximised size here would lose the place to restore to.
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"Width"_s, QString(), ini), u"12000"_s);
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"Height"_s, QString(), ini), u"10005"_s);
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"Left"_s, QString(), ini), u"1500"_s);

    // The next opening maximises again.
    open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->isMaximized(); }, testsupport::kPatience));
}

TEST_F(EditorTest, ToolbarTakesTheSkinIcons)
{
    // SetUp points the skin folder into the temporary program folder; this test needs real icons
    // and takes them from the source tree.
    mRovana::SkinImagesFolder = QStringLiteral(ROVANA_SOURCE_DIR) + u"/resources/Skin/Default/images/"_s;
    open();
    auto* toolbar = editor->findChild<QToolBar*>(u"tlbItem"_s);
    EXPECT_EQ(toolbar->iconSize(), QSize(16, 16));
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    for (const QString& key : {u"FileOpen"_s, u"CtgSubAdd"_s, u"ItemSort"_s, u"TopMost"_s}) {
        EXPECT_FALSE(editor->findChild<QAction*>(key)->icon().isNull()) << key.toStdString();
    }
}

TEST_F(EditorTest, AnIconSizeWithoutIconsStillShowsTheCatalogue)
{
    mRovana::SkinSize = 20;
    open();
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(treeText().size(), 3);
    // Missing icons raise no message and cost no buttons. QToolBar counts separators among its
    // actions, so adding one changes this number as well.
    EXPECT_EQ(editor->findChild<QToolBar*>(u"tlbItem"_s)->actions().size(), 15);
}

// ---- Writes by the input forms while the editor is open ----------------------------

TEST_F(EditorTest, RegistrationByAFormFlushesPendingRowsAndReloads)
{
    // Uses the shared window that ShowItemEditor makes, so the pointers that open() would fill are
    // set by hand and no model testers are attached.
    ShowItemEditor(nullptr);
    editor = ItemEditorWindow();
    ASSERT_NE(editor, nullptr);
    list = editor->findChild<QTreeWidget*>(u"lvwList"_s);
    tree = editor->findChild<QTreeWidget*>(u"tvwSection"_s);
    click(u"ガソリンスタンド"_s);
    selectRow(1);
    ui->answerNextMessage(MsgResult::Yes);
    trigger(u"mnuItemRemove"_s); // ENEOS gone, the section has a gap

    // The fill-up form registers a station: the editor's rows go to the file
    // first, so the new entry cannot take a key another item still holds.
    EXPECT_TRUE(ItemAdd(u"ショップ"_s, u"ガソリンスタンド"_s, {}, u"Idemitsu"_s, 0, {}, 0, {}, true));
    // After the removal the file holds Item2 and Item3. Writing the rows back turns them into
    // Item1 and Item2, which frees Item3 for Idemitsu.
    EXPECT_EQ(names(u"ガソリンスタンド"_s), (QStringList{u"Shell"_s, u"Cosmo"_s, u"Idemitsu"_s}));
    EXPECT_FALSE(editor->ListModified());
    EXPECT_EQ(column(1), (QStringList{u"Shell"_s, u"Cosmo"_s, u"Idemitsu"_s}));

    // A count registered for a shown row shows at once and survives leaving.
    EXPECT_TRUE(ItemAdd(u"ショップ"_s, u"ガソリンスタンド"_s, {}, u"Shell"_s, 0, {}, 0, {}, true));
    // A name that is already there gets its count raised, from 10 to 11, and no second row.
    EXPECT_EQ(column(5).value(0), u"11"_s);
    click(u"Oil"_s);
    // Had the shown row kept the old count, leaving the sub-category could have put 10 back into
    // the file.
    EXPECT_EQ(value(u"ガソリンスタンド"_s, u"Item1"_s).split(u"<>"_s).value(5), u"11"_s);
    CloseItemEditor();
    // No event loop runs in the test, so an object marked by deleteLater() would stay alive.
    // Sending the deferred deletions by hand lets the next line see the window gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ItemEditorWindow(), nullptr);
}

TEST_F(EditorTest, FollowsTheMainWindowsItemFileSwitch)
{
    // Both files have a section named Oil, so rows written to the wrong file would show up there
    // as changed names.
    const QString other = path(u"Other.dat"_s);
    testsupport::writeCp932(
        other, u"[Main]\r\nCategory=X\r\n[Category]\r\nX=Oil\r\n[Oil]\r\nItem1=a<>b<>1 [L]<>0<><>0\r\n"_s);
    open();
    click(u"Oil"_s);
    trigger(u"mnuItemSort"_s);
    // The path changes without a call to the editor, which has to notice the switch at its next
    // command.
    ItemFilePath = other;
    trigger(u"mnuItemSort"_s);
    // The pending order went to the file it came from; the tree shows the new file.
    EXPECT_EQ(names(u"Oil"_s), (QStringList{u"Zeta"_s, u"EDGE"_s, u"GTX"_s, u"One"_s}));
    EXPECT_EQ(treeText(), (QStringList{u"X:Oil"_s}));
    EXPECT_EQ(names(u"Oil"_s, other), (QStringList{u"b"_s}));
    EXPECT_EQ(editor->windowTitle(), u"Rovana ItemEditor - Other.dat"_s);
}

// ---- File commands ---------------------------------------------------------------

TEST_F(EditorTest, OpenWritesPendingRowsIntoTheFileBeingLeft)
{
    const QString other = path(u"Other.dat"_s);
    const QString otherText =
        u"[Main]\r\nCategory=X\r\n[Category]\r\nX=Oil\r\n[Column]\r\nX=1<>1<>1<>1<>1<>1\r\n"
        u"[Oil]\r\nItem1=a<>b<>1 [L]<>0<><>0\r\nItem2=a<>a<>1 [L]<>0<><>0\r\n"_s;
    testsupport::writeCp932(other, otherText);
    open();
    click(u"Oil"_s);
    trigger(u"mnuItemSort"_s);
    // The answer is set before the trigger because the file picker is asked from inside it.
    ui->answerNextFile(other);
    trigger(u"mnuFileOpen"_s);
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    EXPECT_EQ(ui->fileRequests[0].title, u"アイテムファイルを開く"_s);
    EXPECT_EQ(ui->fileRequests[0].filter, u"アイテムファイル(*.dat)|*.dat|"_s);
    EXPECT_FALSE(ui->fileRequests[0].save);
    EXPECT_EQ(names(u"Oil"_s), (QStringList{u"Zeta"_s, u"EDGE"_s, u"GTX"_s, u"One"_s}));
    // Oil holds b before a in this file, so a sort or write-back that hit the wrong file would
    // show in the text.
    EXPECT_EQ(testsupport::readCp932(other), otherText);
    EXPECT_EQ(ItemFilePath, other);
    EXPECT_EQ(editor->windowTitle(), u"Rovana ItemEditor - Other.dat"_s);
    EXPECT_EQ(treeText(), (QStringList{u"X:Oil"_s}));
}

TEST_F(EditorTest, OpenRefusesAFileTheTreeCannotShow)
{
    const QString bad = path(u"Bad.dat"_s);
    // The category A occurs twice, which the tree cannot show. The check has to come before the
    // switch, so that the old path and the old tree are still in place after the refusal.
    testsupport::writeCp932(bad, u"[Main]\r\nCategory=A<>A\r\n"_s);
    open();
    ui->answerNextFile(bad);
    trigger(u"mnuFileOpen"_s);
    EXPECT_EQ(ItemFilePath, itemFile());
    EXPECT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(treeText().size(), 3);

    // nullopt plays a picker that was cancelled; the current file stays.
    ui->answerNextFile(std::nullopt);
    trigger(u"mnuFileOpen"_s);
    EXPECT_EQ(ItemFilePath, itemFile());
}

TEST_F(EditorTest, OpenTakesAFileWithAnUnreadableItemAndKeepsThatSubCategoryReadOnly)
{
    const QString damaged = path(u"Damaged.dat"_s);
    // Item2 of Oil has an unreadable quantity, while Wax is sound. The category "X " ends in a
    // blank in both sections, and the tree shows it with that blank.
    const QString text = u"[Main]\r\nCategory=X <>Y\r\n[Category]\r\nX =Oil\r\nY=Wax\r\n"
                         u"[Oil]\r\nItem1=a<>b<>1 [L]<>0<><>0\r\nItem2=a<>c<>x [L]<>0<><>0\r\n"
                         u"[Wax]\r\nItem1=a<>w<>1 [L]<>0<><>0\r\n"_s;
    testsupport::writeCp932(damaged, text);
    open();
    ui->answerNextFile(damaged);
    trigger(u"mnuFileOpen"_s);
    // A damaged item is no reason to refuse the file. The error comes when Oil is clicked and its
    // rows are read.
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u"|"_s).toStdString();
    EXPECT_EQ(ItemFilePath, damaged);
    EXPECT_EQ(treeText(), (QStringList{u"X :Oil"_s, u"Y:Wax"_s}));

    click(u"Oil"_s);
    EXPECT_EQ(ui->messageTexts(), (QStringList{u"ItemEditor アイテムリスト取得エラー"_s}));
    EXPECT_EQ(column(1), (QStringList{u"b"_s}));
    EXPECT_FALSE(editor->findChild<QAction*>(u"ItemRemove"_s)->isEnabled());
    trigger(u"mnuItemSort"_s);
    click(u"Wax"_s);
    EXPECT_EQ(column(1), (QStringList{u"w"_s}));
    // Being read-only belongs to the sub-category shown and not to the file, so removal is enabled
    // again in Wax.
    EXPECT_TRUE(editor->findChild<QAction*>(u"ItemRemove"_s)->isEnabled());
    EXPECT_EQ(testsupport::readCp932(damaged), text);
}

TEST_F(EditorTest, SaveAsCopiesAndKeepsPendingRowsForTheCopy)
{
    open();
    click(u"Oil"_s);
    trigger(u"mnuItemSort"_s);
    const QByteArray before = itemBytes();
    const QString copy = path(u"Copy.dat"_s);
    // The target exists already. Its Category=Old has to be gone afterwards, so the copy replaces
    // the file and does not merge into it.
    testsupport::writeCp932(copy, u"[Main]\r\nCategory=Old\r\n"_s);
    ui->answerNextFile(copy);
    trigger(u"mnuFileSave"_s);
    EXPECT_TRUE(ui->fileRequests.at(0).save);
    EXPECT_EQ(ui->fileRequests.at(0).title, u"アイテムファイルの保存"_s);
    EXPECT_EQ(ItemFilePath, copy);
    EXPECT_EQ(editor->windowTitle(), u"Rovana ItemEditor - Copy.dat"_s);
    // The sort is still pending and now belongs to the copy: leaving Oil writes it there, while
    // the original keeps its bytes.
    EXPECT_TRUE(editor->ListModified());
    click(u"Filter"_s);
    EXPECT_EQ(itemBytes(), before);
    EXPECT_EQ(names(u"Oil"_s, copy), (QStringList{u"Zeta"_s, u"EDGE"_s, u"GTX"_s, u"One"_s}));
    EXPECT_EQ(Ini_GetString(u"Main"_s, u"Category"_s, QString(), copy), u"ショップ<>Other<>Parts"_s);
}

TEST_F(EditorTest, SaveAsThatFailsKeepsTheCurrentFile)
{
    open();
    // The parent folder does not exist, so the copy fails. Path and title may change after a
    // successful copy alone, or the editor would point at a file that is not there.
    ui->answerNextFile(path(u"missing/folder/Copy.dat"_s));
    trigger(u"mnuFileSave"_s);
    EXPECT_EQ(ui->messageTexts(), (QStringList{u"保存に失敗しました。"_s}));
    EXPECT_EQ(ItemFilePath, itemFile());
    EXPECT_EQ(editor->windowTitle(), u"Rovana ItemEditor - Items.dat"_s);
}

// One version that the merge refuses. A null version leaves the key out, while an empty string
// writes "Version=" without a value; the two are separate cases.
struct UnionCase {
    const char* name;
    const char16_t* version; // nullptr: no Version key
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UnionCase.
void PrintTo(const UnionCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class EditorUnionRefusal : public EditorTest, public ::testing::WithParamInterface<UnionCase>
{
};

TEST_P(EditorUnionRefusal, AFileOfAnotherFormatIsNotMerged)
{
    const QString other = path(u"Merge.dat"_s);
    QString text = u"[Main]\r\n"_s;
    if (GetParam().version != nullptr) {
        text += u"Version="_s + QString::fromUtf16(GetParam().version) + u"\r\n"_s;
    }
    text += u"Category=New\r\n[Category]\r\nNew=NS\r\n[NS]\r\nItem1=a<>b<>1 [L]<>0<><>0\r\n"_s;
    testsupport::writeCp932(other, text);
    open();
    const QByteArray before = itemBytes();
    ui->answerNextFile(other);
    trigger(u"mnuFileUnion"_s);
    EXPECT_EQ(ui->fileRequests.at(0).title, u"アイテムファイルの併合"_s);
    EXPECT_EQ(ui->fileRequests.at(0).initDir, path(u"Data"_s));
    EXPECT_EQ(ui->messageTexts(),
              (QStringList{u"アイテムファイルの形式が違う為、ファイルの併合ができません。"_s}));
    EXPECT_EQ(ui->messages.at(0).icon, platform::MsgIcon::Critical);
    // The refusal comes before anything is written, so not even the new category may have reached
    // the current file.
    EXPECT_EQ(itemBytes(), before);
}

// "1.0" is refused although it equals 1.00 as a number, so the version has to match as text. The
// row names become part of the test names, which GoogleTest requires to be unique and made of
// plain letters and digits.
INSTANTIATE_TEST_SUITE_P(Versions, EditorUnionRefusal,
                         ::testing::Values(UnionCase{"Missing", nullptr}, UnionCase{"OnePointZero", u"1.0"},
                                           UnionCase{"Empty", u""}, UnionCase{"Later", u"2.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, UnionFlushesFirstAndRebuildsTheTree)
{
    const QString other = path(u"Merge.dat"_s);
    testsupport::writeCp932(other,
                            u"[Main]\r\nVersion=1.00\r\nCategory=Parts<>New\r\n[Category]\r\nParts=Oil\r\n"
                            u"New=NS\r\n[Oil]\r\nItem1=Castrol<>EDGE<>4 [L]<>5000<><>7\r\n"
                            u"Item2=Wako<>Pro<>1 [L]<>0<><>1\r\n[NS]\r\nItem1=a<>b<>1 [L]<>0<><>0\r\n"
                            u"Item2=a<>c<>1 [L]<>0<><>0\r\n"_s);
    open();
    click(u"Oil"_s);
    trigger(u"mnuItemSort"_s);
    ui->answerNextFile(other);
    ui->answerNextMessage(MsgResult::Yes);
    trigger(u"mnuFileUnion"_s);
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[0].text, u"併合ファイル：    "_s + other + u"　を\r\n\r\nアイテムファイル："_s +
                                        itemFile() + u"\r\n\r\nに取り込みます。よろしいですか？"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);
    // The other file holds four items. Castrol EDGE 4 [L] is in Oil already, so three are taken
    // over: Pro into Oil, and b and c into the new NS.
    EXPECT_EQ(ui->messages[1].text, u"3件　取り込み完了！"_s);
    // The pending sort is written before the merge, so Pro lands behind the four rows in their
    // sorted order.
    EXPECT_EQ(names(u"Oil"_s), (QStringList{u"Zeta"_s, u"EDGE"_s, u"GTX"_s, u"One"_s, u"Pro"_s}));
    EXPECT_EQ(treeText().last(), u"New:NS"_s);
    // The nodes are new after the rebuild, and the first category is open again as it is after
    // open().
    EXPECT_EQ(editor->CurrentNode()->text(0), u"ショップ"_s);
    EXPECT_FALSE(editor->ListModified());
}

TEST_F(EditorTest, CountResetAsksThenZeroesEveryCount)
{
    open();
    ui->answerNextMessage(MsgResult::No);
    trigger(u"mnuCountAllReset"_s);
    EXPECT_EQ(
        ui->messages.at(0).text,
        u"[Items.dat] の使用回数を全て０にリセットします。\r\n"
        u"０にするとガソリンスタンドなどのリストが使用頻度の高い順に並ばなくなります。\r\nよろしいですか？"_s);
    // After the answer No the count of EDGE is still 2.
    EXPECT_EQ(value(u"Oil"_s, u"Item1"_s).split(u"<>"_s).value(5), u"2"_s);
    ui->answerNextMessage(MsgResult::Yes);
    trigger(u"mnuCountAllReset"_s);
    click(u"Oil"_s);
    // Oil is opened after the reset, so these zeros are read from the file and replace 2, 0, 1 and
    // 3.
    EXPECT_EQ(column(5), (QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
}

// ---- Category commands -------------------------------------------------------------

TEST_F(EditorTest, ProtectedNamesCannotBeEditedOrRemoved)
{
    open();
    click(u"ガソリン"_s);
    // F2 and Delete are the tree's keys for edit and remove. ガソリン is refused for both and Other
    // for removal. The refusal has to come before any input box, since an unscripted one would
    // fail the test.
    QTest::keyClick(tree, Qt::Key_F2);
    QTest::keyClick(tree, Qt::Key_Delete);
    click(u"Other"_s);
    trigger(u"mnuCtgRemove"_s);
    EXPECT_EQ(ui->messageTexts(),
              (QStringList{u"このカテゴリーは編集できません。"_s, u"このカテゴリーは削除できません。"_s,
                           u"このカテゴリーは削除できません。"_s}));
    EXPECT_NE(editor->FindNode(u"ガソリン"_s), nullptr);
}

TEST_F(EditorTest, SubCategoryAddGoesUnderTheOpenCategoryAndIsOpened)
{
    open();
    click(u"Parts"_s);
    EXPECT_FALSE(editor->findChild<QAction*>(u"ItemAdd"_s)->isEnabled());
    inputs = {u"Wiper"_s};
    trigger(u"mnuCtgSubAdd"_s);
    EXPECT_EQ(inputPrompts.value(0), u"サブカテゴリー追加|サブカテゴリー名を入力してください。|"_s);
    EXPECT_EQ(value(u"Category"_s, u"Parts"_s), u"Oil<>Filter<>Wiper"_s);
    EXPECT_EQ(treeText().last(), u"Parts:Oil,Filter,Wiper"_s);
    // The new sub-category is selected and open: its first item can be added.
    EXPECT_EQ(editor->CurrentNode()->text(0), u"Wiper"_s);
    EXPECT_EQ(tree->currentItem(), editor->FindNode(u"Wiper"_s));
    EXPECT_TRUE(editor->findChild<QAction*>(u"ItemAdd"_s)->isEnabled());
    click(u"Oil"_s);

    // "Oil " would share the keys of "Oil" in the file, ";Oil" become a comment.
    inputs = {u"Oil"_s, u"Parts"_s, u"  "_s, u"a=b"_s, u"Oil "_s, u";Oil"_s};
    for (int i = 0; i < 6; ++i) {
        trigger(u"mnuCtgSubAdd"_s);
    }
    // Six answers but five messages: the one of two blanks is dropped without a word. The others
    // are refused for a name taken by a sub-category, a name taken by a category, a character the
    // file cannot hold, a blank at the edge and a leading semicolon.
    ASSERT_EQ(ui->messages.size(), 5u);
    EXPECT_EQ(ui->messages[0].text, u"サブカテゴリー [Oil] は、すでにカテゴリー[Parts] に存在しています。"_s);
    EXPECT_EQ(ui->messages[1].text,
              u"サブカテゴリー [Parts] は、すでにカテゴリーとして存在していますので追加できません。"_s);
    EXPECT_TRUE(ui->messages[2].text.contains(u"a=b"_s));
    EXPECT_EQ(ui->messages[3].text, u"サブカテゴリー名「Oil 」の前後に空白は使えません。"_s);
    EXPECT_EQ(ui->messages[4].text, u"サブカテゴリー名「;Oil」は「;」で始めることはできません。"_s);
    // The list still ends with Wiper, so none of the six answers reached the file.
    EXPECT_EQ(value(u"Category"_s, u"Parts"_s), u"Oil<>Filter<>Wiper"_s);
}

TEST_F(EditorTest, SubCategoryRenameMovesItsItemsInTheShownOrder)
{
    open();
    click(u"Oil"_s);
    trigger(u"mnuItemSort"_s);
    inputs = {u"EngineOil"_s};
    trigger(u"mnuCtgEdit"_s);
    EXPECT_EQ(inputPrompts.value(0), u"サブカテゴリー編集|サブカテゴリー名を入力してください。|Oil"_s);
    EXPECT_TRUE(keys(u"Oil"_s).isEmpty());
    // The sort was pending when the rename was asked for. The new section has the sorted order, so
    // the rows shown are what moves and not the old state of the file.
    EXPECT_EQ(names(u"EngineOil"_s), (QStringList{u"Zeta"_s, u"EDGE"_s, u"GTX"_s, u"One"_s}));
    EXPECT_EQ(value(u"Category"_s, u"Parts"_s), u"EngineOil<>Filter"_s);
    EXPECT_NE(editor->FindNode(u"EngineOil"_s), nullptr);

    // Letter case alone is the same section to the item file: the items stay.
    inputs = {u"ENGINEOIL"_s};
    trigger(u"mnuCtgEdit"_s);
    // Old and new name mean one section here. Copying the items and then deleting the old section
    // would wipe them out.
    EXPECT_EQ(names(u"ENGINEOIL"_s), (QStringList{u"Zeta"_s, u"EDGE"_s, u"GTX"_s, u"One"_s}));
    EXPECT_EQ(value(u"Category"_s, u"Parts"_s), u"ENGINEOIL<>Filter"_s);

    // Filter exists already, so this answer is refused with a message.
    inputs = {u"Filter"_s};
    trigger(u"mnuCtgEdit"_s);
    EXPECT_EQ(ui->messageTexts(), (QStringList{u"サブカテゴリー名が重複しています"_s}));
}

TEST_F(EditorTest, RemovingSubCategoryAndCategory)
{
    open();
    click(u"Filter"_s);
    ui->answerNextMessage(MsgResult::Yes);
    trigger(u"mnuCtgRemove"_s);
    EXPECT_EQ(
        ui->messages.at(0).text,
        u"サブカテゴリー [Filter] を削除します。\r\n削除すると [Filter] のアイテムも削除されます。よろしいですか？"_s);
    EXPECT_EQ(ui->messages.at(0).icon, platform::MsgIcon::Question);
    EXPECT_TRUE(keys(u"Filter"_s).isEmpty());
    EXPECT_EQ(value(u"Category"_s, u"Parts"_s), u"Oil"_s);
    // No other node takes the place of the removed one. The item command that follows must not
    // open a dialog, which would fail as unscripted.
    EXPECT_EQ(editor->CurrentNode(), nullptr);
    trigger(u"mnuItemAdd"_s); // nothing open: nothing happens

    click(u"Parts"_s);
    ui->answerNextMessage(MsgResult::Yes);
    trigger(u"mnuCtgRemove"_s);
    // Removing Parts takes its remaining sub-category Oil along, items included, together with its
    // column flags and its name in Main.
    EXPECT_TRUE(keys(u"Oil"_s).isEmpty());
    EXPECT_EQ(value(u"Column"_s, u"Parts"_s), QString());
    EXPECT_EQ(value(u"Category"_s, u"Parts"_s), QString());
    EXPECT_EQ(value(u"Main"_s, u"Category"_s), u"ショップ<>Other"_s);
    EXPECT_EQ(editor->FindNode(u"Oil"_s), nullptr);
    EXPECT_EQ(editor->CurrentNode(), nullptr);
}

// ---- Category dialog -------------------------------------------------------------------

TEST_F(EditorTest, CategoryDialogValidatesThenAddsWithItsFlags)
{
    open();
    const QByteArray before = itemBytes();
    // The script takes locals by reference. That holds because it runs inside the trigger below,
    // before the test body ends.
    dialogs.push_back([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"カテゴリー追加"_s);
        EXPECT_TRUE(child<QPushButton>(d, u"cmdCtgEdit"_s)->isHidden());
        // Three refusals in a row: no name, the name of a category and the name of a sub-category.
        // The bytes are compared after them and before the valid name.
        press(d, u"cmdCtgAdd"_s);
        setText(d, u"txtCategory"_s, u"Parts"_s);
        press(d, u"cmdCtgAdd"_s);
        setText(d, u"txtCategory"_s, u"Oil"_s);
        press(d, u"cmdCtgAdd"_s);
        EXPECT_EQ(itemBytes(), before);
        setText(d, u"txtCategory"_s, u"Care"_s);
        child<QCheckBox>(d, u"chkColumn2"_s)->setChecked(false);
        child<QCheckBox>(d, u"chkColumn3"_s)->setChecked(false);
        child<QCheckBox>(d, u"chkColumn5"_s)->setChecked(false);
        press(d, u"cmdCtgAdd"_s);
        // result() is what accept or reject stored in the dialog, so the editor receives the value
        // that a real modal run would give it.
        return d.result();
    });
    trigger(u"mnuCtgAdd"_s);
    const QStringList texts = ui->messageTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], u"カテゴリー名を入力してください"_s);
    EXPECT_EQ(texts[1], u"カテゴリー名が重複しています"_s);
    EXPECT_TRUE(texts[2].contains(u"Oil"_s)) << texts[2].toStdString();
    // The boxes count from 0 as the flags do: clearing 2, 3 and 5 gives zeros at those places.
    EXPECT_EQ(value(u"Column"_s, u"Care"_s), u"1<>1<>0<>0<>1<>0"_s);
    EXPECT_EQ(value(u"Main"_s, u"Category"_s), u"ショップ<>Other<>Parts<>Care"_s);
    // Without sub-categories the new category gets no key in the Category section.
    EXPECT_TRUE(keys(u"Category"_s).filter(u"Care"_s).isEmpty());
    EXPECT_EQ(treeText().last(), u"Care:"_s);
    // The new category is the one selected, opened and in sight.
    ASSERT_NE(editor->CurrentNode(), nullptr);
    EXPECT_EQ(editor->CurrentNode()->text(0), u"Care"_s);
    EXPECT_EQ(tree->currentItem(), editor->CurrentNode());
    EXPECT_TRUE(tree->currentItem()->isSelected());
}

TEST_F(EditorTest, NewCategoryAtTheFootOfALongTreeIsScrolledTo)
{
    QString text = u"[Main]\r\nVersion=1.00\r\nCategory="_s;
    // Sixty rows do not fit into a window 420 pixels high, so a node added at the end starts out
    // of sight.
    for (int i = 0; i < 60; ++i) {
        text += (i > 0 ? u"<>"_s : u""_s) + u"C"_s + QString::number(i);
    }
    writeItems(text + u"\r\n"_s);
    open();
    editor->resize(700, 420);
    editor->show();
    // Item rectangles mean something once the view is laid out, so the test waits until the window
    // is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor, testsupport::kPatience));
    dialogs.push_back([&](QDialog& d) {
        setText(d, u"txtCategory"_s, u"Care"_s);
        press(d, u"cmdCtgAdd"_s);
        return d.result();
    });
    trigger(u"mnuCtgAdd"_s);
    QTreeWidgetItem* added = editor->FindNode(u"Care"_s);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualItemRect(added)));
}

TEST_F(EditorTest, CategoryDialogRenamesAndKeepsSubCategories)
{
    open();
    click(u"Parts"_s);
    dialogs.push_back([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"カテゴリー編集"_s);
        EXPECT_EQ(child<QLineEdit>(d, u"txtCategory"_s)->text(), u"Parts"_s);
        EXPECT_TRUE(child<QCheckBox>(d, u"chkColumn3"_s)->isChecked());
        // Other is a category and Filter a sub-category. Either is taken, and both lead to the
        // same message while the dialog's script goes on.
        setText(d, u"txtCategory"_s, u"Other"_s);
        press(d, u"cmdCtgEdit"_s);
        setText(d, u"txtCategory"_s, u"Filter"_s);
        press(d, u"cmdCtgEdit"_s);
        setText(d, u"txtCategory"_s, u"Goods"_s);
        child<QCheckBox>(d, u"chkColumn3"_s)->setChecked(false);
        press(d, u"cmdCtgEdit"_s);
        return d.result();
    });
    trigger(u"mnuCtgEdit"_s);
    EXPECT_EQ(ui->messageTexts(), (QStringList{u"このカテゴリー名は、他で使用されています"_s,
                                               u"このカテゴリー名は、他で使用されています"_s}));
    // The new name takes the old one's place in Main, and its keys in Category and Column move
    // with it. The item sections are named after the sub-categories and so need no change.
    EXPECT_EQ(value(u"Main"_s, u"Category"_s), u"ショップ<>Other<>Goods"_s);
    EXPECT_EQ(value(u"Category"_s, u"Goods"_s), u"Oil<>Filter"_s);
    EXPECT_EQ(value(u"Column"_s, u"Goods"_s), u"1<>1<>1<>0<>1<>1"_s);
    EXPECT_EQ(value(u"Column"_s, u"Parts"_s), QString());
    EXPECT_EQ(names(u"Oil"_s).size(), 4);
    EXPECT_EQ(treeText().last(), u"Goods:Oil,Filter"_s);
}

// ---- Item dialog ---------------------------------------------------------------------

struct ItemValidationCase {
    const char* name;
    const char16_t* maker;
    const char16_t* itemName;
    const char16_t* quantity;
    const char16_t* unit;
    const char16_t* price;
    // The whole text of the one message expected. A second message from a later field would fail
    // the comparison.
    const char16_t* message;
};

void PrintTo(const ItemValidationCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class EditorItemValidation : public EditorTest, public ::testing::WithParamInterface<ItemValidationCase>
{
};

TEST_P(EditorItemValidation, RefusesBeforeWriting)
{
    const ItemValidationCase& c = GetParam();
    open();
    click(u"Oil"_s);
    // Taken after the click on Oil, so that a write caused by opening the sub-category cannot be
    // blamed on the dialog.
    const QByteArray before = itemBytes();
    dialogs.push_back([&](QDialog& d) {
        // Shown as the editor shows it, so that a refusal can be seen to
        // leave it open.
        d.show();
        setText(d, u"txtMaker"_s, QString::fromUtf16(c.maker));
        setText(d, u"txtName"_s, QString::fromUtf16(c.itemName));
        setText(d, u"txtQuantity"_s, QString::fromUtf16(c.quantity));
        child<QComboBox>(d, u"cmbUnit"_s)->setEditText(QString::fromUtf16(c.unit));
        setText(d, u"txtPrice"_s, QString::fromUtf16(c.price));
        press(d, u"cmdItemAdd"_s);
        EXPECT_TRUE(d.isVisible()) << "a refused item closes the dialog";
        d.hide();
        return 0;
    });
    trigger(u"mnuItemAdd"_s);
    EXPECT_EQ(ui->messageTexts(), (QStringList{QString::fromUtf16(c.message)}));
    EXPECT_EQ(itemBytes(), before);
    EXPECT_EQ(list->topLevelItemCount(), 4);
}

// A single blank counts as empty for maker and unit. "4.0" matches the stored "4 [L]", so
// quantities are compared by value and not by spelling. A blank behind the name is refused and not
// trimmed away. 2147483648 is one more than the largest signed 32-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Fields, EditorItemValidation,
    ::testing::Values(
        ItemValidationCase{"MakerEmpty", u" ", u"N", u"1", u"L", u"", u"メーカーを入力してください"},
        ItemValidationCase{"NameEmpty", u"M", u"", u"1", u"L", u"", u"名前を入力してください"},
        ItemValidationCase{"QuantityEmpty", u"M", u"N", u"", u"L", u"", u"内容量を入力してください"},
        ItemValidationCase{"UnitEmpty", u"M", u"N", u"1", u" ", u"", u"単位を入力してください"},
        ItemValidationCase{"QuantityTwoPoints", u"M", u"N", u"1.2.3", u"L", u"", u"アイテム追加エラー"},
        ItemValidationCase{"Duplicate", u"Castrol", u"EDGE", u"4.0", u"L", u"", u"アイテムが重複しています"},
        ItemValidationCase{"NameWithSeparator", u"M", u"a<>b", u"1", u"L", u"",
                           u"アイテム名「a<>b」には「<>」「=」「[」「]」や改行は使えません。"},
        ItemValidationCase{"UnitWithBlank", u"M", u"N", u"1", u"k g", u"",
                           u"単位「k g」には空白は使えません。"},
        ItemValidationCase{"NameWithTrailingBlank", u"M", u"EDGE ", u"4", u"L", u"",
                           u"アイテム名「EDGE 」の前後に空白は使えません。"},
        ItemValidationCase{"PriceTooLarge", u"M", u"N", u"1", u"L", u"2147483648",
                           u"標準価格は 0 から 2147483647 までの整数で入力してください"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, ItemTooLongToReadBackIsRefusedBeforeWriting)
{
    open();
    click(u"Oil"_s);
    const QByteArray before = itemBytes();
    dialogs.push_back([&](QDialog& d) {
        setText(d, u"txtMaker"_s, u"M"_s);
        setText(d, u"txtName"_s, u"N"_s);
        setText(d, u"txtQuantity"_s, u"1"_s);
        // The address alone is 19 + 1000 = 1019 characters long, which together with the other
        // fields is more than an entry may hold.
        setText(d, u"txtURI"_s, u"https://example.jp/"_s + QString(1000, u'a'));
        press(d, u"cmdItemAdd"_s);
        press(d, u"cmdCancel"_s);
        return d.result();
    });
    trigger(u"mnuItemAdd"_s);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.startsWith(u"アイテムが長すぎます"_s))
        << ui->messages[0].text.toStdString();
    EXPECT_EQ(itemBytes(), before);
    EXPECT_EQ(list->topLevelItemCount(), 4);
}

TEST_F(EditorTest, ItemAddWritesTheNextEntryAndAppendsItsRow)
{
    open();
    click(u"Oil"_s);
    dialogs.push_back([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"アイテム追加"_s);
        EXPECT_TRUE(child<QPushButton>(d, u"cmdItemEdit"_s)->isHidden());
        EXPECT_EQ(child<QComboBox>(d, u"cmbUnit"_s)->currentText(), u"L"_s);
        // With this box set the dialog stays open after an item is added, clears its fields and
        // reports the success in its title, so one script can add two items.
        child<QCheckBox>(d, u"chkContinue"_s)->setChecked(true);
        setText(d, u"txtMaker"_s, u"Wako"_s);
        setText(d, u"txtName"_s, u"Pro"_s);
        setText(d, u"txtQuantity"_s, u"1.50"_s);
        press(d, u"cmdItemAdd"_s);
        EXPECT_EQ(d.windowTitle(), u"Oilにアイテムを追加しました"_s);
        EXPECT_TRUE(child<QLineEdit>(d, u"txtMaker"_s)->text().isEmpty());
        setText(d, u"txtMaker"_s, u"Wako"_s);
        setText(d, u"txtName"_s, u"Eco"_s);
        setText(d, u"txtQuantity"_s, u"4"_s);
        // The unit is free text: one that is typed in is taken like one from the list.
        child<QComboBox>(d, u"cmbUnit"_s)->setEditText(u"缶"_s);
        setText(d, u"txtPrice"_s, u"980"_s);
        press(d, u"cmdItemAdd"_s);
        press(d, u"cmdCancel"_s);
        return d.result();
    });
    trigger(u"mnuItemAdd"_s);
    EXPECT_TRUE(ui->messages.empty());
    // The quantity is stored as typed, 1.50 and not 1.5. An empty price stays an empty field and
    // does not become 0, while the count starts at 0.
    EXPECT_EQ(value(u"Oil"_s, u"Item5"_s), u"Wako<>Pro<>1.50 [L]<><><>0"_s);
    EXPECT_EQ(value(u"Oil"_s, u"Item6"_s), u"Wako<>Eco<>4 [缶]<>980<><>0"_s);
    EXPECT_EQ(column(1).mid(4), (QStringList{u"Pro"_s, u"Eco"_s}));
    EXPECT_EQ(column(2).mid(4), (QStringList{u"1.50 [L]"_s, u"4 [缶]"_s}));
}

TEST_F(EditorTest, ANumberingGapInTheFileNeverShiftsAWriteOntoAnotherItem)
{
    QString text = kItems;
    text.replace(u"Item1=Bosch<>F1<>1 [個]<>800<><>0\n"_s,
                 u"Item1=Bosch<>F1<>1 [個]<>800<><>0\nItem3=Bosch<>F3<>1 [個]<>900<><>0\n"_s);
    writeItems(text);
    open();
    click(u"Filter"_s);
    dialogs.push_back([&](QDialog& d) {
        setText(d, u"txtMaker"_s, u"Bosch"_s);
        setText(d, u"txtName"_s, u"F4"_s);
        setText(d, u"txtQuantity"_s, u"1"_s);
        press(d, u"cmdItemAdd"_s);
        return d.result();
    });
    trigger(u"mnuItemAdd"_s);
    // The new key goes past the highest number in use. Counting the two rows and adding one would
    // give Item3 and overwrite F3.
    EXPECT_EQ(keys(u"Filter"_s), (QStringList{u"Item1"_s, u"Item3"_s, u"Item4"_s}));
    EXPECT_EQ(names(u"Filter"_s), (QStringList{u"F1"_s, u"F3"_s, u"F4"_s}));

    selectRow(2);
    ui->answerNextMessage(MsgResult::Yes);
    trigger(u"mnuItemRemove"_s);
    // Row 2 shows F3, whose number in the file was 3 and not 2. The removal has to hit the item in
    // the row, whatever its number.
    EXPECT_EQ(names(u"Filter"_s), (QStringList{u"F1"_s, u"F4"_s}));
}

TEST_F(EditorTest, ItemAddInACategoryWithUnusedFields)
{
    open();
    click(u"ガソリンスタンド"_s);
    dialogs.push_back([&](QDialog& d) {
        // The flags of ショップ switch off quantity and price, and the unit goes with the quantity.
        // Empty values in these fields must not stop the item from being added.
        EXPECT_FALSE(child<QLineEdit>(d, u"txtQuantity"_s)->isEnabled());
        EXPECT_FALSE(child<QComboBox>(d, u"cmbUnit"_s)->isEnabled());
        EXPECT_FALSE(child<QLineEdit>(d, u"txtPrice"_s)->isEnabled());
        setText(d, u"txtMaker"_s, u"M"_s);
        setText(d, u"txtName"_s, u"Apollo"_s);
        setText(d, u"txtURI"_s, u"https://example.com"_s);
        press(d, u"cmdItemAdd"_s);
        return d.result();
    });
    trigger(u"mnuItemAdd"_s);
    // An unused quantity is stored as an empty field, without the brackets that otherwise hold the
    // unit.
    EXPECT_EQ(value(u"ガソリンスタンド"_s, u"Item4"_s), u"M<>Apollo<><><>https://example.com<>0"_s);
    EXPECT_EQ(column(2).value(3), QString());
}

TEST_F(EditorTest, ItemEditAfterAHeaderSortRewritesTheRowItShows)
{
    open();
    click(u"Oil"_s);
    editor->lvwList_ColumnClick(5); // counts descending: Zeta, EDGE, GTX, One
    selectRow(1);
    dialogs.push_back([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"アイテム編集"_s);
        EXPECT_TRUE(child<QPushButton>(d, u"cmdItemAdd"_s)->isHidden());
        EXPECT_TRUE(child<QCheckBox>(d, u"chkContinue"_s)->isHidden());
        EXPECT_EQ(child<QLineEdit>(d, u"txtName"_s)->text(), u"Zeta"_s);
        EXPECT_EQ(child<QLineEdit>(d, u"txtQuantity"_s)->text(), u"1"_s);
        EXPECT_EQ(child<QComboBox>(d, u"cmbUnit"_s)->currentText(), u"L"_s);
        EXPECT_EQ(child<QLabel>(d, u"lblCount"_s)->text(), u"3"_s);
        setText(d, u"txtPrice"_s, u"120"_s);
        press(d, u"cmdCountReset"_s);
        press(d, u"cmdItemEdit"_s);
        return d.result();
    });
    trigger(u"mnuItemEdit"_s);
    EXPECT_FALSE(editor->ListModified());
    // Zeta was Item4 when the header sort moved it to row 1. The edit has to write the pending
    // order first; replacing Item1 without that would overwrite EDGE. The three blanks of the URI
    // come through unchanged.
    EXPECT_EQ(value(u"Oil"_s, u"Item1"_s), u"AAA<>Zeta<>1 [L]<>120<>   <>0"_s);
    EXPECT_EQ(names(u"Oil"_s), (QStringList{u"Zeta"_s, u"EDGE"_s, u"GTX"_s, u"One"_s}));
    EXPECT_EQ(column(3).value(0), u"120"_s);
    EXPECT_EQ(column(5).value(0), u"0"_s);
}

TEST_F(EditorTest, ItemEditCancelledWritesNothing)
{
    open();
    click(u"Oil"_s);
    selectRow(2);
    const QByteArray before = itemBytes();
    dialogs.push_back([&](QDialog& d) {
        // The reset changes the count within the dialog and reaches the file on confirmation, so
        // cancelling leaves the bytes alone.
        press(d, u"cmdCountReset"_s);
        press(d, u"cmdCancel"_s);
        return d.result();
    });
    // The fixture sets OptionDoubleClick to 0, with which a double click opens the edit dialog.
    editor->lvwList_DblClick();
    EXPECT_EQ(itemBytes(), before);
}

// ---- URI and options ---------------------------------------------------------------

TEST_F(EditorTest, OnlyWebAddressesOpen)
{
    open();
    click(u"Oil"_s);
    selectRow(1);
    trigger(u"mnuItemURI"_s);
    ASSERT_EQ(ui->opened.size(), 1u);
    EXPECT_EQ(ui->opened[0], QUrl(u"http://example.com/edge"_s));

    selectRow(3); // file:///etc/passwd
    trigger(u"mnuItemURI"_s);
    // The file: address is not passed on: the number of opened pages stays at one and a message
    // appears instead.
    EXPECT_EQ(ui->opened.size(), 1u);
    EXPECT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);

    selectRow(4); // blanks only
    trigger(u"mnuItemURI"_s);
    EXPECT_EQ(ui->opened.size(), 1u);
    // A URI of blanks counts as none, so there is neither a page nor a further message.
    EXPECT_EQ(ui->messages.size(), 1u);

    // The double click opens the URI when so set, in the main window's
    // browser when so chosen; without a help tab in the system browser.
    OptionDoubleClick = 1;
    OptionBrowser = 1;
    QStringList builtIn;
    // The callback returns true on its first call, meaning that the page was taken, and false on
    // the second. After false the editor turns to the system browser, which is why opened grows to
    // two.
    SetItemEditorHost({[&](const QString& uri) {
        builtIn << uri;
        return builtIn.size() == 1;
    }});
    selectRow(1);
    editor->lvwList_DblClick();
    EXPECT_EQ(builtIn, (QStringList{u"http://example.com/edge"_s}));
    EXPECT_EQ(ui->opened.size(), 1u);
    editor->lvwList_DblClick();
    EXPECT_EQ(ui->opened.size(), 2u);
    // The callback refers to the local builtIn, which is gone before TearDown runs, so it is
    // cleared here.
    SetItemEditorHost({});
}

TEST_F(EditorTest, OptionsDialogShowsAndSetsTheTwoOptions)
{
    OptionDoubleClick = 1;
    OptionBrowser = 0;
    open();
    dialogs.push_back([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"ItemEditor Option"_s);
        EXPECT_TRUE(child<QRadioButton>(d, u"optWClick1"_s)->isChecked());
        EXPECT_TRUE(child<QRadioButton>(d, u"optBrowser0"_s)->isChecked());
        child<QRadioButton>(d, u"optWClick0"_s)->setChecked(true);
        child<QRadioButton>(d, u"optBrowser1"_s)->setChecked(true);
        // Both options were switched in the dialog, but cancelling has to leave the globals as
        // they were.
        press(d, u"cmdCancel"_s);
        return d.result();
    });
    trigger(u"mnuOption"_s);
    EXPECT_EQ(OptionDoubleClick, 1);
    EXPECT_EQ(OptionBrowser, 0);

    dialogs.push_back([&](QDialog& d) {
        child<QRadioButton>(d, u"optWClick0"_s)->setChecked(true);
        child<QRadioButton>(d, u"optBrowser1"_s)->setChecked(true);
        press(d, u"cmdOK"_s);
        return d.result();
    });
    // The same command by way of the toolbar handler, which picks it by its key.
    editor->tlbItem_ButtonClick(u"Option"_s);
    EXPECT_EQ(OptionDoubleClick, 0);
    EXPECT_EQ(OptionBrowser, 1);
}

TEST_F(EditorTest, OptionsDialogWithAStoredValueWithoutAButton)
{
    // There is no button for 5, so neither of the two is checked when the dialog opens.
    OptionDoubleClick = 5;
    open();
    dialogs.push_back([&](QDialog& d) {
        EXPECT_FALSE(child<QRadioButton>(d, u"optWClick0"_s)->isChecked());
        EXPECT_FALSE(child<QRadioButton>(d, u"optWClick1"_s)->isChecked());
        press(d, u"cmdOK"_s);
        return d.result();
    });
    trigger(u"mnuOption"_s);
    // The single bad value leads to three messages: one about loading the window and one for each
    // option group, the browser group included although OptionBrowser is 0.
    EXPECT_EQ(ui->messageTexts(),
              (QStringList{u"ItemEditor　オプションウィンドウ読込エラー"_s,
                           u"アイテムダブルクリック時の動作エラー"_s, u"関連URIを開くブラウザのエラー"_s}));
    // Without a checked button there is nothing to store, so the old value stays and no default
    // replaces it.
    EXPECT_EQ(OptionDoubleClick, 5);
}

TEST_F(EditorTest, TopMostToggleIsSavedAtClose)
{
    open();
    // The editor starts on top when the ini file has no entry, so this one click turns it off. The
    // menu entry and the toolbar button are two actions for one state and have to change together.
    editor->tlbItem_ButtonClick(u"TopMost"_s);
    EXPECT_FALSE(editor->EditorTopMost());
    EXPECT_FALSE(editor->findChild<QAction*>(u"mnuTopMost"_s)->isChecked());
    EXPECT_FALSE(editor->findChild<QAction*>(u"TopMost"_s)->isChecked());
    editor->close();
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"TopMost"_s, QString(), ItemEditorIniFile), u"False"_s);
    EXPECT_TRUE(ui->messages.empty());
}

} // namespace
