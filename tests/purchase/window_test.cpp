/*
 * Drives the purchase list through the real main window: side bar, list, page, input form, item
 * picker, and the fill-up form that books an additive. The fixture writes the catalogue, the page
 * template and three purchases, and load() then opens a tab on them, so a test that needs other
 * data changes the log file before load(). Modal windows block their caller, so the steps to take
 * inside one are registered with whenModal() before the call that opens it. Checks look at the
 * widgets and often also at the log on disk.
 */
#include "fuellog/tab_fixture.h"
#include "purchase_fixture.h"

#include "common/failure/mDebug.h"
#include "common/text/Clock.h"
#include "common/text/Twips.h"
#include "common/ui/ProgramStart.h"
#include "common/ui/cTransparency.h"
#include "purchase/ui/RegisterPurchaseBook.h"
#include "purchase/ui/cExtractItem.h"
#include "purchase/ui/cPurchase.h"
#include "purchase/ui/fPurchase.h"
#include "shell/ui/ListBook.h"
#include "shell/ui/UpDown.h"
#include "support/Modal.h"
#include "support/RowName.h"
#include "support/ShellFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

/// A click on a row's check box, as the driver ticks it.
void clickCheckBox(QTreeWidget* list, QTreeWidgetItem* row)
{
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the tree widget itself.
    const QRect r = list->visualItemRect(row);
    // Half the indicator's width plus a small margin lands inside the box. A click at the row's
    // centre would choose the row without ticking it.
    const int indicator = list->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(r.left() + indicator / 2 + 4, r.center().y()));
}

/// The real main window with the fuel log and the purchase list: three
/// purchases (two fuel additives of category ケミカル, one oil), a catalogue
/// with those categories and a shop, and the skin's purchase page.
class PurchaseWindowTest : public tabtest::TabTest
{
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        RegisterPurchaseBook();
        // The catalogue also has the groups ショップ and Other, which the input form does not offer as
        // categories. The shop entry supplies the form's place text instead.
        testsupport::writeCp932(
            path(u"Data/user.dat"_s),
            u"[Main]\nVersion=1.00\nCategory=ショップ<>ケミカル<>オイル<>Other\n[Category]\nショップ="
            u"カー用品\nケミカル=燃料添加剤\nオイル=エンジンオイル\nOther=ガソリン\n[ガソリン]\nItem1=<>"
            u"レギュラー<><><><>3\n"
            u"[カー用品]\nItem1=<>オートバックス<><><><>2\n[燃料添加剤]\nItem1=ワコーズ<>フューエルワン<>300 "
            u"[ml]<>1800<><>1\n[エンジンオイル]\n"_s);
        // The short template makes the whole page one line, so tests compare it completely: row,
        // count and goods.
        testsupport::writeCp932(mRovana::SkinTemplateFolder + u"Purchase.html"_s,
                                u"<p>{purchase_index}/{purchase_count} {purchase_goods}</p>\n"_s);
        // The prices 1200, 900 and 3000 add up to the 5,100 seen in the tests. The photo of p3
        // names a file that does not exist, so clicking its row gives a message.
        writePurchases(
            purchasetest::Purchase(u"p1"_s, u"フューエルワン"_s, u"300"_s, u"1"_s, u"0"_s) +
            purchasetest::Purchase(u"p2"_s, u"パワーショット"_s, u"275"_s, u"2"_s, u"0"_s, u"2009/02/10"_s,
                                   u"900"_s) +
            u"[p3]\nDate=2009/03/01\nCategory=オイル\nSubCategory=エンジンオイル\nMaker=カストロール\n"
            u"Goods=GTX\nQuantity=4\nUnit=L\nPlace=[カー用品] オートバックス\nPrice=3000\nNumber=1\n"
            u"Used=0\nPhoto=/nowhere/oil.jpg\nMemo=一行目<>二行目\n"_s);
    }

    QString purchaseLog() const { return path(u"Data/Car/Purchase.log"_s); }
    void writePurchases(const QString& text) const { testsupport::writeCp932(purchaseLog(), text); }
    QString stored(const QString& section, const QString& key) const
    {
        return mIniFile::Ini_GetString(section, key, u"<none>"_s, purchaseLog());
    }

    // Null as long as no purchase book stands in the global pointer. side() and rows() use the
    // result unchecked, so they may be called only after load() has brought up the purchase list.
    cPurchase* shop() const { return dynamic_cast<cPurchase*>(mRovana::gobjPurchase.get()); }
    const PurchaseBar& side() const { return *shop()->bar(); }
    QTreeWidget* rows() const { return shop()->lvwPurchase(); }
    // Columns follow the key order that the release test finds in the ini file: 4 is Goods, 5
    // Quantity, 7 Price and 10 Memo.
    QStringList cells(int column) const
    {
        QStringList texts;
        for (int i = 0; i < rows()->topLevelItemCount(); ++i) {
            texts << rows()->topLevelItem(i)->text(column);
        }
        return texts;
    }
    static QStringList entries(const QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i) {
            texts << combo->itemText(i);
        }
        return texts;
    }
    static void choose(QComboBox* combo, const QString& text)
    {
        combo->setCurrentIndex(combo->findText(text));
        // Qt sends activated() only for a choice made by the user, not for setCurrentIndex(), so
        // it is emitted here by hand.
        Q_EMIT combo->activated(combo->currentIndex());
    }
};

TEST_F(PurchaseWindowTest, SideBarListsFiltersAndTotalsThePurchases)
{
    load(u"購入リスト"_s);
    ASSERT_NE(shop(), nullptr);
    EXPECT_TRUE(side().frame->isVisible());
    EXPECT_EQ(side().frame->objectName(), u"fraPurchaseBar"_s);
    EXPECT_EQ(entries(side().cmbPurchase), (QStringList{u"一覧表示"_s, u"個別表示"_s}));
    // 1200 + 900 + 3000. The 900 of p2 counts once although its Number is 2: a price is for the
    // whole purchase.
    EXPECT_EQ(side().lblPurchaseTP->text(), u"¥5,100"_s);
    // Each category appears once, although two purchases share ケミカル.
    EXPECT_EQ(entries(side().cmbPurchaseExtract), (QStringList{u"すべて"_s, u"ケミカル"_s, u"オイル"_s}));
    EXPECT_EQ(cells(4), (QStringList{u"フューエルワン"_s, u"パワーショット"_s, u"GTX"_s}));
    EXPECT_EQ(cells(5), (QStringList{u"300 [ml]"_s, u"275 [ml]"_s, u"4 [L]"_s}));
    // The cell has a single line, so the "<>" between the memo's lines is left out.
    EXPECT_EQ(cells(10).last(), u"一行目二行目"_s);
    EXPECT_TRUE(rows()->isVisible());
    EXPECT_FALSE(side().udPurchaseLog->isVisible());
    EXPECT_TRUE(side().imgPurchasePhoto->isVisible());
    // The thumbnail keeps 4:3 at the frame's foot.
    const QRect thumb = side().imgPurchasePhoto->geometry();
    // The products are compared to avoid fractions. One pixel of rounding shifts them by 3 or 4,
    // which the tolerance of 8 absorbs.
    EXPECT_NEAR(thumb.height() * 4, thumb.width() * 3, 8);
    EXPECT_LE(thumb.bottom(), side().frame->height());

    choose(side().cmbPurchaseExtract, u"ケミカル"_s);
    EXPECT_EQ(cells(4), (QStringList{u"フューエルワン"_s, u"パワーショット"_s}));
    // The total is of every purchase, whatever the filter.
    EXPECT_EQ(side().lblPurchaseTP->text(), u"¥5,100"_s);

    choose(side().cmbPurchase, u"個別表示"_s);
    EXPECT_FALSE(rows()->isVisible());
    EXPECT_TRUE(shop()->brwPurchase()->isVisible());
    EXPECT_TRUE(side().udPurchaseLog->isVisible());
    // The filter cannot be changed in this view but stays in force: the stepper moves among the
    // two rows of ケミカル.
    EXPECT_FALSE(side().cmbPurchaseExtract->isEnabled());
    EXPECT_EQ(shop()->CurrentRow(), 1);
    shop()->mctludLog_UpClick();
    shop()->mctludLog_UpClick(); // beyond the two listed rows: stays
    EXPECT_EQ(shop()->CurrentRow(), 2);
    // 2 is the row within the filtered list, 3 the number of all purchases in the log.
    EXPECT_EQ(testsupport::readCp932(path(u"Data/Purchase.html"_s)), u"<p>2/3 パワーショット</p>\r\n"_s);
}

TEST_F(PurchaseWindowTest, ExistingPhotoShowsAsTheThumbnail)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString photo = path(u"Data/Car/oil.jpg"_s);
    ASSERT_TRUE(picture.save(photo, "JPG"));
    // The path goes into the log file before load(), which reads it.
    mIniFile::Ini_SetString(u"p3"_s, u"Photo"_s, photo, purchaseLog());
    load(u"購入リスト"_s);
    // Messages from loading are dropped, so the check below sees only those of the click.
    ui->clear();
    shop()->mctllvwLog_ItemClick(rows()->topLevelItem(2));
    const QPixmap shown = side().imgPurchasePhoto->pixmap();
    ASSERT_FALSE(shown.isNull());
    // The picture is shown in its own size, so its 40 × 30 pixels identify it.
    EXPECT_EQ(shown.size(), QSize(40, 30)) << "the photo itself, not an empty picture";
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(PurchaseWindowTest, PhotoThatIsNoPictureIsReportedByTheRowClick)
{
    const QString fake = path(u"Data/Car/fake.jpg"_s);
    // The file exists and has a picture's name, but its three bytes cannot be decoded. This is a
    // different case from a missing photo.
    testsupport::writeBytes(fake, QByteArray("\xff\xd8\xff", 3));
    mIniFile::Ini_SetString(u"p3"_s, u"Photo"_s, fake, purchaseLog());
    load(u"購入リスト"_s);
    ui->clear();
    // Making the row current is enough to run the click handler; no mouse event is needed.
    rows()->setCurrentItem(rows()->topLevelItem(2));
    EXPECT_TRUE(side().imgPurchasePhoto->pixmap().isNull());
    EXPECT_EQ(ui->messageTexts(), QStringList{u"購入リスト　アイテムクリックエラー"_s});
    EXPECT_EQ(ui->messages.at(0).icon, platform::MsgIcon::Critical);
    // The message box shows only a general text, while the error log names the method that failed.
    EXPECT_TRUE(testsupport::readBytes(mDebug::ErrorLogPath()).contains("cPurchase.mctllvwLog_ItemClick"));
    EXPECT_EQ(shop()->CurrentRow(), 3) << "the row is still the one the driver clicked";
}

TEST_F(PurchaseWindowTest, PhotoThatIsNoPictureIsNamedWhenTheStepperReachesIt)
{
    const QString fake = path(u"Data/Car/fake.jpg"_s);
    testsupport::writeBytes(fake, QByteArray("\xff\xd8\xff", 3));
    // p2 is the second row, so one step from row 1 reaches it.
    mIniFile::Ini_SetString(u"p2"_s, u"Photo"_s, fake, purchaseLog());
    load(u"購入リスト"_s);
    choose(side().cmbPurchase, u"個別表示"_s);
    ASSERT_EQ(shop()->CurrentRow(), 1);
    ui->clear();
    // Emitting the signal also tests its connection to the book, which a direct call of the
    // handler would bypass.
    Q_EMIT side().udPurchaseLog->UpClick(); // ▶, as the driver presses it
    EXPECT_EQ(shop()->CurrentRow(), 2);
    EXPECT_TRUE(side().imgPurchasePhoto->pixmap().isNull());
    // Here the message names the file, whereas a click on such a row in the list gives the general
    // error text.
    EXPECT_EQ(ui->messageTexts(),
              QStringList{fake + u"\nは画像として読み込めないのでサムネイル表示できません。"_s});
    EXPECT_EQ(testsupport::readCp932(path(u"Data/Purchase.html"_s)), u"<p>2/3 パワーショット</p>\r\n"_s)
        << "the page still follows";
}

TEST_F(PurchaseWindowTest, ThePageFollowsAMaximiseAtOnce)
{
    load(u"購入リスト"_s);
    choose(side().cmbPurchase, u"個別表示"_s);
    // A known small size first, so that maximising is sure to widen the window on a larger screen.
    window->resize(800, 600);
    QWidget* page = shop()->brwPurchase();
    const int before = page->width();
    window->showMaximized();
    // As soon as the window has its new size, the page has its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() > 800; }, testsupport::kPatience));
    EXPECT_GT(page->width(), before);
    // ContentArea is kept in twips and has to be converted before it is compared with a widget's
    // geometry.
    EXPECT_EQ(page->geometry(), TwipsRectToPixels(mRovana::ContentArea));
    // 2000 twips of the central widget's width do not belong to the page.
    EXPECT_EQ(PixelsToTwips(window->centralWidget()->width()) - 2000, mRovana::ContentArea.Width);
}

TEST_F(PurchaseWindowTest, MissingPhotoIsReportedInTheListOnly)
{
    load(u"購入リスト"_s);
    ui->clear();
    shop()->mctllvwLog_ItemClick(rows()->topLevelItem(2));
    EXPECT_TRUE(side().imgPurchasePhoto->pixmap().isNull());
    EXPECT_EQ(ui->messageTexts(),
              QStringList{u"/nowhere/oil.jpg\nが存在しないのでサムネイル表示できません。"_s});
    // Cleared again, so that the message of the list click cannot be taken for one from the
    // stepper.
    ui->clear();
    choose(side().cmbPurchase, u"個別表示"_s);
    shop()->mctludLog_UpClick();
    EXPECT_TRUE(ui->messageTexts().isEmpty());
}

TEST_F(PurchaseWindowTest, ReleaseWritesTheViewAndDeleteAsksFirst)
{
    load(u"購入リスト"_s);
    shop()->mctllvwLog_ItemClick(rows()->topLevelItem(0));
    // The answer is queued before the key press, because the question is asked and answered within
    // that call.
    ui->answerNextMessage(platform::MsgResult::No);
    shop()->mctllvwLog_KeyDown(shell::kKeyCodeDelete, 0);
    EXPECT_EQ(rows()->topLevelItemCount(), 3);
    EXPECT_EQ(ui->messageTexts().last(), u"ケミカル 燃料添加剤 フューエルワンのログを削除しますか？"_s);
    // With Shift held the key is expected to delete nothing. The Yes queued below is then used by
    // LogDelete(), and only p1 is gone.
    shop()->mctllvwLog_KeyDown(shell::kKeyCodeDelete, shell::kShiftMask);
    ui->answerNextMessage(platform::MsgResult::Yes);
    shop()->LogDelete();
    EXPECT_EQ(cells(4), (QStringList{u"パワーショット"_s, u"GTX"_s}));
    EXPECT_EQ(stored(u"p1"_s, u"Goods"_s), u"<none>"_s);
    // 5,100 less the 1,200 of p1.
    EXPECT_EQ(side().lblPurchaseTP->text(), u"¥3,900"_s);

    choose(side().cmbPurchase, u"個別表示"_s);
    // The view is written when the window is destroyed, so the ini file can be read only after
    // this.
    window.reset();
    const QString ini = path(u"Purchase.ini"_s);
    // 1 is the index of 個別表示 in the view combo.
    EXPECT_EQ(mIniFile::Ini_GetString(u"Purchase"_s, u"LogType"_s, {}, ini), u"1"_s);
    // Unit and Photo are missing here since they have no column of their own: the unit stands in
    // the quantity cell, the photo in the thumbnail.
    EXPECT_EQ(mIniFile::Ini_GetString(u"Purchase"_s, u"Key"_s, {}, ini),
              u"Date<>Category<>SubCategory<>Maker<>Goods<>Quantity<>Place<>Price<>Number<>Used<>Memo"_s);
}

// ---- The input form ------------------------------------------------------------------------

struct FormCase {
    const char* name;
    // Applied after fill(), so the spoilt box is the one reason for a refusal.
    std::function<void(fPurchase&)> spoil;
    QString message;
    // Object name of the box that gets the focus, or null where the test does not check it.
    const char* focus;
};

void PrintTo(const FormCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class PurchaseFormChecks : public PurchaseWindowTest, public testing::WithParamInterface<FormCase>
{
protected:
    /// A purchase as the catalogue proposes it, with a price and one piece.
    static void fill(fPurchase& f)
    {
        // Choosing the category makes the form propose sub-category, goods, quantity and price.
        // The number of pieces and the used amount are set by hand.
        choose(f.cmbCategory, u"ケミカル"_s);
        f.txtNumber->setText(u"1"_s);
        f.txtUsed->setText(u"0"_s);
    }
};

TEST_P(PurchaseFormChecks, RefusesInScreenOrderAndWritesNothing)
{
    load(u"購入リスト"_s);
    fPurchase form(*shop(), window.get());
    // The form is shown because the focus is part of what is checked.
    form.show();
    fill(form);
    GetParam().spoil(form);
    ui->clear();
    // The whole file is kept for comparison, so a change to any section would be noticed.
    const QString before = testsupport::readCp932(purchaseLog());
    form.cmdInput_Click();
    // Exactly one message is expected: a refused box ends the input, and no second complaint
    // follows.
    EXPECT_EQ(ui->messageTexts(), QStringList{GetParam().message});
    if (GetParam().focus != nullptr) {
        // An editable combo's focus lands in its line edit.
        const QWidget* focus = form.focusWidget();
        // The line edit inside a combo is recognised by its empty object name, and its parent is
        // the combo the table names.
        if (focus != nullptr && focus->objectName().isEmpty()) {
            focus = focus->parentWidget();
        }
        EXPECT_EQ(focus ? focus->objectName() : QString(), QString::fromUtf8(GetParam().focus));
    }
    EXPECT_EQ(testsupport::readCp932(purchaseLog()), before);
}

// A lone blank counts as no category. "00" is a number but means zero pieces, so it gets a message
// of its own and not that of an empty box.
INSTANTIATE_TEST_SUITE_P(
    Boxes, PurchaseFormChecks,
    testing::Values(FormCase{"Category", [](fPurchase& f) { f.cmbCategory->setEditText(u" "_s); },
                             u"カテゴリーを入力してください。"_s, "cmbCategory"},
                    FormCase{"Goods", [](fPurchase& f) { f.cmbGoods->setEditText({}); },
                             u"商品名を入力してください。"_s, "cmbGoods"},
                    FormCase{"Quantity", [](fPurchase& f) { f.txtQuantity->clear(); },
                             u"内容量を入力してください。"_s, "txtQuantity"},
                    FormCase{"Price", [](fPurchase& f) { f.txtPrice->clear(); },
                             u"金額を入力してください。"_s, "txtPrice"},
                    FormCase{"NoPieces", [](fPurchase& f) { f.txtNumber->setText(u"00"_s); },
                             u"個数は1以上を入力してください。"_s, nullptr},
                    FormCase{"Used", [](fPurchase& f) { f.txtUsed->clear(); },
                             u"使用内容量を入力してください。"_s, "txtUsed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchaseWindowTest, FormProposesFromTheCatalogueAndSavesANewRow)
{
    load(u"購入リスト"_s);
    // The list is set to oil first, so that the ケミカル purchase saved below falls outside the
    // filter.
    choose(side().cmbPurchaseExtract, u"オイル"_s);
    testsupport::whenModal<fPurchase>([](fPurchase& f) {
        EXPECT_EQ(entries(f.cmbCategory), (QStringList{u"ケミカル"_s, u"オイル"_s}));
        EXPECT_EQ(f.cmbPlace->currentText(), u"[カー用品] オートバックス"_s);
        choose(f.cmbCategory, u"ケミカル"_s);
        // The one catalogue item of this sub-category, フューエルワン with 300 [ml] and 1800, fills the
        // remaining boxes.
        EXPECT_EQ(f.cmbSubCategory->currentText(), u"燃料添加剤"_s);
        EXPECT_EQ(f.cmbGoods->currentText(), u"フューエルワン"_s);
        EXPECT_EQ(f.txtQuantity->text(), u"300"_s);
        EXPECT_EQ(f.txtPrice->text(), u"1800"_s);
        f.txtNumber->setText(u"2"_s);
        f.txtUsed->setText(u"0"_s);
        f.cmdInput->click();
    });
    shop()->LogInput();
    // Saved, but the filter shows another category: not listed.
    EXPECT_EQ(cells(4), QStringList{u"GTX"_s});
    // 5,100 + 1,800. The two pieces do not double the price.
    EXPECT_EQ(side().lblPurchaseTP->text(), u"¥6,900"_s);
    EXPECT_EQ(entries(side().cmbPurchaseExtract), (QStringList{u"すべて"_s, u"ケミカル"_s, u"オイル"_s}));
    // LogCount() ignores the filter: the three purchases of the fixture and the new one.
    EXPECT_EQ(shop()->log().LogCount(), 4);
}

TEST_F(PurchaseWindowTest, FormLockedToACategoryAndEditKeepsTheSection)
{
    load(u"購入リスト"_s);
    {
        // The block destroys this form before the edit below opens another, so the locked boxes
        // cannot affect it.
        fPurchase form(*shop(), window.get());
        form.LockCategory(u"オイル"_s, u"エンジンオイル"_s);
        EXPECT_EQ(form.cmbCategory->currentText(), u"オイル"_s);
        EXPECT_FALSE(form.cmbCategory->isEnabled());
        EXPECT_FALSE(form.cmbSubCategory->isEnabled());
    }
    // LogEdit() works on the current row, so p3 has to be chosen first.
    shop()->mctllvwLog_ItemClick(rows()->topLevelItem(2));
    testsupport::whenModal<fPurchase>([](fPurchase& f) {
        EXPECT_EQ(f.windowTitle(), u"購入リスト修正"_s);
        // The memo's "<>" becomes a line break in the box.
        EXPECT_EQ(f.txtMemo->toPlainText(), u"一行目\n二行目"_s);
        EXPECT_TRUE(f.cmdPhotoClear->isVisibleTo(&f));
        // The stored shop shows from its start, not scrolled to its end.
        EXPECT_EQ(f.cmbPlace->currentText(), u"[カー用品] オートバックス"_s);
        EXPECT_EQ(f.cmbPlace->lineEdit()->cursorPosition(), 0);
        f.cmdPhotoClear->click();
        f.txtPrice->setText(u"2800"_s);
        f.cmdInput->click();
    });
    shop()->LogEdit();
    // The value is looked up under p3, which shows that the edit wrote to the old section and did
    // not add a new one.
    EXPECT_EQ(stored(u"p3"_s, u"Price"_s), u"2800"_s);
    // Positions in the log count from 0, so 2 is p3.
    EXPECT_TRUE(shop()->log().Photo(2).isEmpty());
    EXPECT_EQ(cells(7).last(), u"2800"_s);
    // 5,100 less the 200 by which the price of p3 was lowered.
    EXPECT_EQ(side().lblPurchaseTP->text(), u"¥4,900"_s);
}

/// A stored purchase date as the edit finds it, and what a save without
/// touching the date (or after choosing one) writes back.
struct StoredDateCase {
    const char* name;
    const char16_t* stored;
    const char16_t* shown; ///< the picker's date when it shows the stored one
    bool kept;             ///< the form says it keeps the stored text
    bool choose;           ///< the user picks 2009/02/20 before saving
    // The Date text expected in the log after the save.
    const char16_t* written;
};
void PrintTo(const StoredDateCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class PurchaseFormStoredDate : public PurchaseWindowTest, public testing::WithParamInterface<StoredDateCase>
{
};

TEST_P(PurchaseFormStoredDate, EditKeepsTheStoredDateUnlessTheUserChoosesOne)
{
    const StoredDateCase& c = GetParam();
    // The date is replaced on disk before load(), so the book and the form both start from it.
    mIniFile::Ini_SetString(u"p3"_s, u"Date"_s, QString::fromUtf16(c.stored), purchaseLog());
    load(u"購入リスト"_s);
    fPurchase form(*shop(), window.get());
    form.PrepareEdit(purchase::ReadRecord(purchaseLog(), u"p3"_s, Clock::today()),
                     LoadedRecord::Read(purchaseLog(), u"p3"_s));
    // A kept date cannot be shown by the picker, so its date is not compared and the table leaves
    // `shown` empty.
    if (!c.kept) {
        EXPECT_EQ(form.dtpDate->date().toString(u"yyyy/MM/dd"_s), QString::fromUtf16(c.shown));
    }
    // isHidden() is used because the form is never shown: isVisible() would be false for every
    // child, whatever the form had set.
    EXPECT_EQ(!form.lblDateKept->isHidden(), c.kept);
    if (c.kept) {
        // Said in red, with the stored text.
        EXPECT_TRUE(form.lblDateKept->text().contains(QString::fromUtf16(c.stored)));
        EXPECT_TRUE(form.lblDateKept->styleSheet().contains(u"color"_s));
    }
    if (c.choose) {
        // A chosen date replaces the stored text, so the notice that it is kept has to go.
        form.dtpDate->setDate(QDate(2009, 2, 20));
        EXPECT_TRUE(form.lblDateKept->isHidden());
    }
    form.cmdInput_Click();
    EXPECT_EQ(stored(u"p3"_s, u"Date"_s), QString::fromUtf16(c.written));
    // Another key is checked as well, since the save must not damage the rest of the section.
    EXPECT_EQ(stored(u"p3"_s, u"Goods"_s), u"GTX"_s);
}

// 2009/1/5 can be read and is written back as 2009/01/05. 2009/02/30 has the right form but is no
// day of the calendar, so it is treated like text that cannot be read.
INSTANTIATE_TEST_SUITE_P(
    Table, PurchaseFormStoredDate,
    testing::Values(
        StoredDateCase{"Readable", u"2009/03/01", u"2009/03/01", false, false, u"2009/03/01"},
        StoredDateCase{"ShortFormIsWrittenInFull", u"2009/1/5", u"2009/01/05", false, false, u"2009/01/05"},
        StoredDateCase{"UnreadableIsKept", u"不明", u"", true, false, u"不明"},
        StoredDateCase{"ImpossibleIsKept", u"2009/02/30", u"", true, false, u"2009/02/30"},
        StoredDateCase{"UnreadableReplacedByTheChosenDate", u"不明", u"", true, true, u"2009/02/20"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The item picker -----------------------------------------------------------------------

struct LimitCase {
    const char* name;
    QString subCategory;
    // One more than `limit`, so that the last tick is the one refused.
    int purchases;
    QString message;
    int limit;
};

void PrintTo(const LimitCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class PickerLimits : public PurchaseWindowTest, public testing::WithParamInterface<LimitCase>
{
};

TEST_P(PickerLimits, ATickBeyondTheLimitIsTakenBack)
{
    const LimitCase& c = GetParam();
    QString text;
    for (int i = 0; i < c.purchases; ++i) {
        // Nothing of these purchases is used, so all of them are offered. The goods are numbered,
        // which lets a message show the row it means.
        text += u"[q"_s + QString::number(i) + u"]\nCategory=ケミカル\nSubCategory="_s + c.subCategory +
                u"\nMaker=M\nGoods=G"_s + QString::number(i) +
                u"\nQuantity=100\nUnit=ml\nNumber=1\nUsed=0\n"_s;
    }
    writePurchases(text);
    load(u"購入リスト"_s);
    // The picker gets a pointer to the book's own log, so the book has to exist while the picker
    // is in use.
    cExtractItem picker(window.get(), &shop()->log());
    testsupport::whenModal<fExtractItem>([&](fExtractItem& w) {
        EXPECT_EQ(w.windowTitle(), c.subCategory);
        ASSERT_EQ(w.lvwExtract->topLevelItemCount(), c.purchases);
        for (int i = 0; i < c.purchases; ++i) {
            // Changing the check state from code runs the same check as a tick by the driver. The
            // ticks up to the limit pass in silence.
            w.lvwExtract->topLevelItem(i)->setCheckState(0, Qt::Checked);
        }
        EXPECT_EQ(ui->messageTexts(), QStringList{c.message});
        EXPECT_EQ(w.lvwExtract->topLevelItem(c.purchases - 1)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(picker.CheckCount(), c.limit);
        // Ticked rows need an amount before OK.
        ui->clear();
        w.cmdInput->click();
        // All ticked rows lack an amount, and the message names the first of them.
        EXPECT_EQ(ui->messageTexts(), QStringList{u"M G0の使用内容量は、1以上を入力してください。"_s});
        // The refused OK left the window open. Without this click SetItem() would not return.
        w.cmdCancel->click();
    });
    picker.SetItem(c.subCategory, {});
    EXPECT_TRUE(picker.Cancel());
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, PickerLimits,
    testing::Values(LimitCase{"FuelAdditive", u"燃料添加剤"_s, 6, u"入力可能なアイテムは５個までです。"_s, 5},
                    LimitCase{"OtherPart", u"ワイパー"_s, 2, u"入力可能なアイテムは１個です。"_s, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchaseWindowTest, PickerRefusesMoreThanTheContent)
{
    load(u"購入リスト"_s);
    cExtractItem picker(window.get(), &shop()->log());
    testsupport::whenModal<fExtractItem>([&](fExtractItem& w) {
        // The amount box belongs to the current row, so a row has to be chosen before anything is
        // entered.
        w.lvwExtract->setCurrentItem(w.lvwExtract->topLevelItem(0));
        EXPECT_EQ(w.lblQuantity->text(), u"300"_s);
        EXPECT_EQ(w.lblUnit[2]->text(), u"ml"_s);
        // The purchase holds 300 × 1 with nothing used, so 301 is one too many.
        w.txtUse->setText(u"301"_s);
        EXPECT_EQ(
            ui->messageTexts(),
            QStringList{
                u"ワコーズ フューエルワンの使用済内容量と使用内容量が不正な値です。再入力してください。"_s});
        // The refused amount is removed, so that it is not taken for an accepted one.
        EXPECT_TRUE(w.txtUse->text().isEmpty());
        w.cmdCancel->click();
    });
    picker.SetItem(u"燃料添加剤"_s, {});
}

// ---- Captions and their boxes -----------------------------------------------------------------

/// The captions (texts ending in "：") whose text runs into the box beside
/// them: the nearest widget to the right on the same row.
QStringList CaptionsOverBoxes(const QWidget& form)
{
    QStringList overlapping;
    // Direct children share the form's coordinates, so their positions can be compared without
    // conversion.
    const QList<QWidget*> widgets = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* w : widgets) {
        const auto* label = qobject_cast<const QLabel*>(w);
        if (label == nullptr || !label->text().endsWith(u"："_s)) {
            continue;
        }
        // The size hint is the room the text needs. The label's own width could be smaller and
        // would hide an overlap.
        const QRect caption(label->pos(), label->sizeHint());
        const QWidget* box = nullptr;
        for (const QWidget* other : widgets) {
            const QRect g = other->geometry();
            // Two widgets are on the same row when their vertical ranges overlap; their top edges
            // need not be equal.
            const bool sameRow = g.top() < caption.bottom() && g.bottom() > caption.top();
            // Of all widgets that start further right, the one with the smallest left edge is
            // kept.
            if (other != w && sameRow && g.left() > caption.left() && (!box || g.left() < box->x())) {
                box = other;
            }
        }
        // right() is the last pixel inside the caption. A caption at 10 that is 50 wide ends at
        // 59, so a box at 60 passes and one at 59 is reported.
        if (box != nullptr && caption.right() >= box->x()) {
            overlapping << label->text();
        }
    }
    return overlapping;
}

struct CaptionCase {
    const char* name;
    // Returns the form as a plain QWidget, so that one test serves forms whose constructors
    // differ.
    std::function<std::unique_ptr<QWidget>(cPurchase&, QWidget*)> make;
};

void PrintTo(const CaptionCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class CaptionRoom : public PurchaseWindowTest, public testing::WithParamInterface<CaptionCase>
{
protected:
    void SetUp() override
    {
        PurchaseWindowTest::SetUp();
        // The look the programs give their forms at start.
        m_font = QApplication::font();
        programstart::InstallFontSubstitutes();
    }
    void TearDown() override
    {
        QApplication::setFont(m_font);
        PurchaseWindowTest::TearDown();
    }
    QFont m_font;
};

TEST_P(CaptionRoom, EveryCaptionEndsBeforeItsBox)
{
    load(u"購入リスト"_s);
    // The form is measured without being shown, since geometry and size hints exist once it is
    // built.
    const std::unique_ptr<QWidget> form = GetParam().make(*shop(), window.get());
    const QStringList overlapping = CaptionsOverBoxes(*form);
    EXPECT_TRUE(overlapping.isEmpty()) << overlapping.join(u", "_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CaptionRoom,
    testing::Values(CaptionCase{"PurchaseForm",
                                [](cPurchase& book, QWidget* owner) -> std::unique_ptr<QWidget> {
                                    return std::make_unique<fPurchase>(book, owner);
                                }},
                    CaptionCase{"ItemPicker",
                                [](cPurchase&, QWidget* owner) -> std::unique_ptr<QWidget> {
                                    // The picker's window needs no book, so that argument stays
                                    // unnamed.
                                    return std::make_unique<fExtractItem>(owner);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchaseWindowTest, PickerHasTheWindowLookSizeAndSectionColumn)
{
    // Set before the form is built, because the form has its opacity and its place on top right
    // after construction.
    const testsupport::WindowLook look(true, 60, 0, true);
    {
        fExtractItem w(window.get());
        // Qt gives the opacity as a fraction from 0 to 1. Scaled to 255 and rounded, it can be
        // compared with the alpha value.
        EXPECT_EQ(qRound(w.windowOpacity() * 255), cTransparency::AlphaOf(60));
        EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(w.width(), TwipsToPixels(5790));
        EXPECT_EQ(w.windowTitle(), u"アイテム抽出"_s);
        EXPECT_EQ(w.lvwExtract->headerItem()->text(2), u"セクション"_s);
        // A child reaching over the form's edge would be cut off, so each one has to lie
        // completely inside.
        for (const QWidget* child : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            EXPECT_TRUE(w.rect().contains(child->geometry())) << child->objectName().toStdString();
        }
    }
}

TEST_F(PurchaseWindowTest, PickerWithoutAPurchaseListReportsItsLoadAndLoadsAgainNextTime)
{
    // With no log to read, the loading fails, but the window still opens, with an empty list.
    cExtractItem picker(window.get(), nullptr);
    // Two showings with the same arguments: a failed load must not count as done, or the second
    // one would skip it and report nothing.
    for (int showing = 1; showing <= 2; ++showing) {
        testsupport::whenModal<fExtractItem>([](fExtractItem& w) {
            EXPECT_EQ(w.lvwExtract->topLevelItemCount(), 0);
            w.cmdCancel->click();
        });
        picker.SetItem(u"燃料添加剤"_s, {});
        EXPECT_FALSE(picker.Readed());
        EXPECT_EQ(picker.ItemCount(), 0);
    }
    EXPECT_EQ(ui->messageTexts(), QStringList(2, u"燃料添加剤抽出ウィンドウ　購入リスト取得エラー"_s))
        << "every loading tries and says so";
    EXPECT_EQ(ui->messages.at(0).icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(testsupport::readBytes(mDebug::ErrorLogPath()).contains("fExtractItem.GetPurchaseItem"));
}

TEST_F(PurchaseWindowTest, PickerOpensWithNoRowCurrentAndAnAmountGoesToTheRowTicked)
{
    load(u"購入リスト"_s);
    cExtractItem picker(window.get(), &shop()->log());
    testsupport::whenModal<fExtractItem>([&](fExtractItem& w) {
        // The two fuel additives are listed; the oil of the fixture belongs to another
        // sub-category.
        ASSERT_EQ(w.lvwExtract->topLevelItemCount(), 2);
        // Focus that arrives by keyboard can make an item view choose a row by itself. If it did,
        // an amount could go to a purchase nobody had picked.
        w.lvwExtract->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.lvwExtract->currentItem(), nullptr) << "the list's focus chose a row";
        for (const QLabel* label : {w.lblQuantity, w.lblCount, w.lblUsed, w.lblUnit[2]}) {
            EXPECT_TRUE(label->text().isEmpty()) << label->objectName().toStdString();
        }
        // The second purchase ticked by its box, with the mouse.
        QTreeWidgetItem* second = w.lvwExtract->topLevelItem(1);
        // A real mouse click ticks the box and also makes the row current, which setCheckState()
        // alone would not show.
        clickCheckBox(w.lvwExtract, second);
        ASSERT_EQ(second->checkState(0), Qt::Checked);
        EXPECT_EQ(w.lvwExtract->currentItem(), second);
        EXPECT_EQ(w.lblQuantity->text(), u"275"_s);
        w.txtUse->setText(u"50"_s);
        w.cmdInput->click();
    });
    picker.SetItem(u"燃料添加剤"_s, {});
    ASSERT_FALSE(picker.Cancel());
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    ASSERT_EQ(picker.ItemCount(), 2);
    // The first purchase must stay at 0: the amount went to the ticked row and not to the top one.
    EXPECT_EQ(picker.Item(0).Use, 0.0F);
    EXPECT_EQ(picker.Item(1).Use, 50.0F);
}

// Ticking a row shows its amount, 0: a click in the box and an amount typed
// replace it, as in every number box of the forms.
TEST_F(PurchaseWindowTest, PickerAmountTypedOverTheTickedRowsZeroReplacesIt)
{
    load(u"購入リスト"_s);
    cExtractItem picker(window.get(), &shop()->log());
    testsupport::whenModal<fExtractItem>([&](fExtractItem& w) {
        w.activateWindow();
        // A widget gets the keyboard focus only in the active window, so the test waits for
        // activation before it clicks the box.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w, testsupport::kPatience));
        QTreeWidgetItem* second = w.lvwExtract->topLevelItem(1);
        clickCheckBox(w.lvwExtract, second);
        ASSERT_EQ(second->checkState(0), Qt::Checked);
        ASSERT_EQ(w.txtUse->text(), u"0"_s);
        QTest::mouseClick(w.txtUse, Qt::LeftButton, {}, w.txtUse->rect().center());
        ASSERT_TRUE(w.txtUse->hasFocus());
        // The selection follows the click that placed the cursor.
        QCoreApplication::processEvents();
        EXPECT_EQ(w.txtUse->selectedText(), u"0"_s);
        // The key replaces the selected 0. Without the selection the box would read 04 or 40.
        QTest::keyClicks(w.txtUse, u"4"_s);
        EXPECT_EQ(w.txtUse->text(), u"4"_s);
        EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
        w.cmdInput->click();
    });
    picker.SetItem(u"燃料添加剤"_s, {});
    ASSERT_FALSE(picker.Cancel());
    ASSERT_EQ(picker.ItemCount(), 2);
    EXPECT_EQ(picker.Item(1).Use, 4.0F);
}

TEST_F(PurchaseWindowTest, PickerAmountBoxTakesTypingOnlyForAChosenRow)
{
    load(u"購入リスト"_s);
    cExtractItem picker(window.get(), &shop()->log());
    testsupport::whenModal<fExtractItem>([&](fExtractItem& w) {
        ui->clear();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w, testsupport::kPatience));
        w.txtUse->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.txtUse->hasFocus(); }, testsupport::kPatience));
        // The keys are sent straight to the box, so what keeps it empty is the missing row and not
        // a missing focus.
        QTest::keyClicks(w.txtUse, u"5"_s);
        EXPECT_EQ(w.txtUse->text(), QString()) << "an amount before any row was chosen";
        EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();

        // A row the driver chose (the second, clicked): typing goes to it.
        QTreeWidgetItem* second = w.lvwExtract->topLevelItem(1);
        // The centre of the row lies outside the check box: the row becomes current but is not
        // ticked.
        QTest::mouseClick(w.lvwExtract->viewport(), Qt::LeftButton, {},
                          w.lvwExtract->visualItemRect(second).center());
        ASSERT_EQ(w.lvwExtract->currentItem(), second);
        w.txtUse->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.txtUse->hasFocus(); }, testsupport::kPatience));
        // The text already in the box is selected, so that 50 replaces it and is not added to it.
        w.txtUse->selectAll();
        QTest::keyClicks(w.txtUse, u"50"_s);
        EXPECT_EQ(w.txtUse->text(), u"50"_s);

        // No row chosen again: the box is emptied and takes no typing.
        w.lvwExtract->setCurrentItem(nullptr);
        EXPECT_EQ(w.txtUse->text(), QString());
        QTest::keyClicks(w.txtUse, u"7"_s);
        EXPECT_EQ(w.txtUse->text(), QString());
        EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
        w.cmdCancel->click();
    });
    picker.SetItem(u"燃料添加剤"_s, {});
    ASSERT_EQ(picker.ItemCount(), 2);
    EXPECT_EQ(picker.Item(0).Use, 0.0F);
    // Neither emptying the box when no row was current nor cancelling the window took back the 50
    // entered before.
    EXPECT_EQ(picker.Item(1).Use, 50.0F);
}

TEST_F(PurchaseWindowTest, PickerAmountCaptionIsItsBoxsAccessKey)
{
    fExtractItem w(window.get());
    const QList<QLabel*> labels = w.findChildren<QLabel*>();
    // The label is found by its raw text, in which the & of the access key is still present. A
    // label treats & as an access key only when it has a buddy.
    const auto caption = std::find_if(labels.begin(), labels.end(),
                                      [](const QLabel* l) { return l->text() == u"使用内容量(&Q)："_s; });
    ASSERT_NE(caption, labels.end());
    EXPECT_EQ((*caption)->buddy(), w.txtUse); // shown as 使用内容量(Q), not with a literal "&"
}

// ---- The fill-up form books a real additive ------------------------------------------------------

TEST_F(PurchaseWindowTest, FillUpBooksAnAdditiveInThePurchaseList)
{
    // This test starts on the fuel log tab. The purchase list is reached through the fill-up form.
    load(u"燃費ログ"_s);
    testsupport::whenModal<fMileage>([](fMileage& f) {
        ASSERT_TRUE(f.cmdFuelAdd->isEnabled());
        f.cmbDistance->setCurrentIndex(0);
        f.cmbPrice->setCurrentIndex(0);
        f.txtOd->setText(u"10400"_s);
        f.txtAmount->setText(u"30"_s);
        f.txtPrice[0]->setText(u"138"_s);
        // Registered inside the first modal window and before the click on cmdFuelAdd, because
        // that click does not return until the picker has closed.
        testsupport::whenModal<fExtractItem>([](fExtractItem& w) {
            QTreeWidgetItem* row = w.lvwExtract->topLevelItem(1);
            ASSERT_EQ(row->text(1), u"パワーショット"_s);
            row->setCheckState(0, Qt::Checked);
            w.lvwExtract->setCurrentItem(row);
            // p2 holds 275 × 2 = 550 with nothing used, so 275 fits.
            w.txtUse->setText(u"275"_s);
            w.cmdInput->click();
        });
        f.cmdFuelAdd->click();
        ASSERT_EQ(f.lvwFuelAdd->topLevelItemCount(), 1);
        f.cmdInput->click();
    });
    book()->LogInput();
    // The booking writes to the purchase log on disk: Used goes from 0 to 275.
    EXPECT_EQ(stored(u"p2"_s, u"Used"_s), u"275"_s);
    QStringList sections;
    // The section name of the new record is not known beforehand, so it is taken from the file.
    mIniFile::Ini_EnumSection(sections, logFile());
    ASSERT_EQ(sections.size(), 1);
    // Maker, goods, amount, unit, section and flag, the same layout MarkStored() reads back. The
    // section p2 ties the record to its purchase.
    EXPECT_EQ(mIniFile::Ini_GetString(sections.first(), u"FuelAdd1"_s, {}, logFile()),
              u"ワコーズ<>パワーショット<>275<>ml<>p2<>True"_s);
    // The purchase tab follows the booking.
    EXPECT_EQ(shop()->log().Used(1), 275.0F);
}

} // namespace
