/*
 * Drives four list books of the real main window through the same checks, so that the marked row,
 * the record a command acts on and the thumbnail stay one record. Each test is parameterised by
 * book: the fixture writes the log files, opens the book's tab and then works it through clicks,
 * keys, toolbar commands and edit forms. A form runs in its own loop, so what happens inside it is
 * armed as a handler before the command that opens it. Expected texts come mostly from the stored
 * files, while the exchanges, kept as XML, are read from their rows. Other tests cover delayed
 * filling of the lists, closing the window under an open form, and records changed by another
 * program.
 */
#include "close_under_form.h"
#include "four_books.h"
#include "support/Modal.h"
#include "support/RowName.h"

#include "common/files/AtomicFile.h"
#include "common/ini/LoadedRecord.h"
#include "exchange/PartDefinition.h"
#include "exchange/PartLog.h"
#include "exchange/ui/cExchange.h"
#include "exchange/ui/fExchange.h"
#include "notes/ui/cNote.h"
#include "notes/ui/fNote.h"
#include "purchase/ui/cPurchase.h"
#include "purchase/ui/fPurchase.h"
#include "shell/ui/ListBook.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// The order matters: RowsWaitWhileTheVehicleOpensOnAnotherTab casts a Kind to an index into its
// array of widget names, from Fuel at 0 to Exchange at 3.
enum class Kind { Fuel, Purchase, Notes, Exchange };

// One test parameter. The name becomes the suffix of the generated test, and the tab caption is
// what load() and select() are given.
struct BookRow {
    const char* name;
    Kind kind;
    const char16_t* tab;
};
// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter, so it
// has to stay in the namespace of BookRow.
void PrintTo(const BookRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

/// The real main window with all four list books over one vehicle: three
/// fill-ups, three purchases (the first with its photo), three notes (the
/// first with its photo) and the engine oil's three exchanges.
class CurrentRecord : public listbooks::FourBooksTest, public ::testing::WithParamInterface<BookRow>
{
protected:
    /// Changes one field of the book's open edit form and presses its save.
    void changeAndSave(QDialog& form) const
    {
        // The casts are to references, so a form of another class throws std::bad_cast instead of
        // being edited by mistake. Whether the save succeeds is left to the caller, which looks at
        // the form afterwards.
        switch (kind()) {
        case Kind::Fuel:
            dynamic_cast<fMileage&>(form).txtAmount->setText(u"40"_s);
            dynamic_cast<fMileage&>(form).cmdInput_Click();
            break;
        case Kind::Purchase:
            dynamic_cast<fPurchase&>(form).txtPrice->setText(u"2800"_s);
            dynamic_cast<fPurchase&>(form).cmdInput->click();
            break;
        case Kind::Notes:
            dynamic_cast<fNote&>(form).txtPrice->setText(u"2800"_s);
            dynamic_cast<fNote&>(form).cmdInput_Click();
            break;
        case Kind::Exchange:
            dynamic_cast<fExchange&>(form).txtPrice->setText(u"2000"_s);
            dynamic_cast<fExchange&>(form).cmdInput->click();
            break;
        }
    }

    void SetUp() override
    {
        FourBooksTest::SetUp();
        photo = path(u"Data/Car/photo.jpg"_s);
        // A real picture is needed because expectOneRecord checks that the thumbnail's pixmap is
        // not null for a record with a photo. A failed ASSERT here ends SetUp, and GoogleTest then
        // skips the test body.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(photo, "JPG"));
        writeThree();
        // Builds one section of the purchase log; fields that no test tells apart are fixed. An
        // empty photoPath leaves "Photo=" without a value, which photoOf reads as no photo.
        const auto purchase = [](const QString& s, const QString& date, const QString& category,
                                 const QString& sub, const QString& goods,
                                 const QString& photoPath) -> QString {
            return u"["_s + s + u"]\nDate="_s + date + u"\nCategory="_s + category + u"\nSubCategory="_s +
                   sub + u"\nMaker=ワコーズ\nGoods="_s + goods +
                   u"\nQuantity=300\nUnit=ml\nPlace=[カー用品] オートバックス\nPrice=1000\nNumber=1\nUsed=0\n"
                   u"Photo="_s +
                   photoPath + u"\nMemo=\n"_s;
        };
        // The sections are stored as p2, p1, p3 while their dates run p1, p2, p3. A list that kept
        // the file order would therefore fail the order check in
        // RowsWaitWhileTheVehicleOpensOnAnotherTab.
        testsupport::writeCp932(
            path(u"Data/Car/Purchase.log"_s),
            purchase(u"p2"_s, u"2009/02/01"_s, u"ケミカル"_s, u"燃料添加剤"_s, u"パワーショット"_s, {}) +
                purchase(u"p1"_s, u"2009/01/01"_s, u"ケミカル"_s, u"燃料添加剤"_s, u"フューエルワン"_s,
                         photo) +
                purchase(u"p3"_s, u"2009/03/01"_s, u"オイル"_s, u"エンジンオイル"_s, u"GTX"_s, {}));
        // An empty photoEntry writes PhotoNum=0 and no photo line. Otherwise PhotoNum is 1 and
        // Photo1 holds the path and the description, joined by "$$" as in n1 below.
        const auto note = [](const QString& s, const QString& date, const QString& kind,
                             const QString& content, const QString& photoEntry) -> QString {
            return u"["_s + s + u"]\nDate="_s + date + u"\nAssortment="_s + kind + u"\nContent="_s + content +
                   u"\nPlace=[ディーラー] 市内店\nPrice=3000\nOD=12000\nPhotoNum="_s +
                   (photoEntry.isEmpty() ? u"0"_s : u"1\nPhoto1="_s + photoEntry) + u"\nMemo=\n"_s;
        };
        // Stored out of date order like the purchases: n2, n1, n3. The note with the photo, n1, is
        // the earliest.
        testsupport::writeCp932(
            path(u"Data/Car/Note.log"_s),
            note(u"n2"_s, u"2009/02/01"_s, u"タイヤ"_s, u"冬タイヤ"_s, {}) +
                note(u"n1"_s, u"2009/01/01"_s, u"オイル"_s, u"オイル交換"_s, photo + u"$$抜いた油"_s) +
                note(u"n3"_s, u"2009/03/01"_s, u"オイル"_s, u"フィルター交換"_s, {}));
        // By date the entries run k2, k1, k3, with odometer readings of 5000, 10000 and 15000. The
        // readings all differ, so the odometer alone tells probe() which entry the form opened.
        writeBytes(u"Data/Car/EngineOil_Log.xml"_s,
                   extab::Log(u"EngineOil"_s, 6, 5000,
                              extab::Entry(u"k1"_s, u"2023/12/10"_s, 10000, u"不明"_s, 1100) +
                                  extab::Entry(u"k2"_s, u"2023/06/01"_s, 5000, u"不明"_s, 900) +
                                  extab::Entry(u"k3"_s, u"2024/04/30"_s, 15000, u"不明"_s, 1100)));
    }

    Kind kind() const { return GetParam().kind; }
    // The pointer is null when the global holds no book or one of another class. The callers use
    // it without a check, so a vehicle has to be loaded first.
    cPurchase* shop() const { return dynamic_cast<cPurchase*>(mRovana::gobjPurchase.get()); }
    cNote* notes() const { return dynamic_cast<cNote*>(mRovana::gobjNote.get()); }
    cExchange* exchanges() const { return dynamic_cast<cExchange*>(mRovana::gobjExchange.get()); }

    // Looks the widget up through the live book on each call, so it can't be used before the load
    // or after the unload has released the books.
    QTreeWidget* rows() const
    {
        switch (kind()) {
        case Kind::Fuel:
            return book()->lvwMileage();
        case Kind::Purchase:
            return shop()->lvwPurchase();
        case Kind::Notes:
            return notes()->lvwNote();
        case Kind::Exchange:
            return exchanges()->lvwExchange();
        }
        return nullptr;
    }
    // Null for the fuel log and the exchanges; expectOneRecord takes that as having no picture to
    // compare.
    QLabel* thumbnail() const
    {
        switch (kind()) {
        case Kind::Purchase:
            return shop()->bar()->imgPurchasePhoto;
        case Kind::Notes:
            return notes()->imgNotePhoto();
        default:
            return nullptr;
        }
    }
    // Depends on the parameter and the program folder but on no book object, so it still works
    // after the window has unloaded.
    QString logFileOf() const
    {
        switch (kind()) {
        case Kind::Fuel:
            return path(u"Data/Car/Mileage.log"_s);
        case Kind::Purchase:
            return path(u"Data/Car/Purchase.log"_s);
        case Kind::Notes:
            return path(u"Data/Car/Note.log"_s);
        case Kind::Exchange:
            return path(u"Data/Car/EngineOil_Log.xml"_s);
        }
        return {};
    }
    // Takes the field from the log file and not from the row, so a list that shows or acts on the
    // wrong record can't supply its own expected text.
    QString value(const QString& section, const QString& key) const
    {
        return mIniFile::Ini_GetString(section, key, {}, logFileOf());
    }
    /// What the command on the record `section` names: the delete question,
    /// or for the exchanges the odometer the edit form shows.
    QString expectedFor(const QString& section) const
    {
        // For the purchase p1 this gives "ケミカル 燃料添加剤 フューエルワンのログを削除しますか？": category, subcategory
        // and goods separated by spaces, then the question.
        switch (kind()) {
        case Kind::Fuel:
            return value(section, u"Date"_s) + u"のログを削除しますか？"_s;
        case Kind::Purchase:
            return value(section, u"Category"_s) + u" "_s + value(section, u"SubCategory"_s) + u" "_s +
                   value(section, u"Goods"_s) + u"のログを削除しますか？"_s;
        case Kind::Notes:
            return value(section, u"Assortment"_s) + u" "_s + value(section, u"Content"_s) +
                   u"のログを削除しますか？"_s;
        case Kind::Exchange:
            for (int r = 0; r < rows()->topLevelItemCount(); ++r) {
                if (shell::ListBook::RowKey(rows()->topLevelItem(r)) == section) {
                    return rows()->topLevelItem(r)->text(columnOfKey(u"Od"_s));
                }
            }
        }
        // Reached for an exchange whose key no row carries.
        return {};
    }
    // The header items hold their column's key as user data, so the column is found whatever its
    // position or caption. Returns -1 when no column has the key.
    int columnOfKey(const QString& key) const
    {
        for (int c = 0; c < rows()->columnCount(); ++c) {
            if (rows()->headerItem()->data(c, Qt::UserRole).toString() == key) {
                return c;
            }
        }
        return -1;
    }
    /// What the command acts on now: Delete answered No, or F2 with the
    /// exchange form cancelled.
    QString probe()
    {
        // The handler is armed before the key press because F2 comes back only after the form has
        // ended. By then the handler has filled od and rejected the form, so nothing is saved.
        if (kind() == Kind::Exchange) {
            QString od;
            testsupport::whenModal<fExchange>([&](fExchange& d) {
                od = d.txtOd->text();
                d.reject();
            });
            QTest::keyClick(rows(), Qt::Key_F2);
            return od;
        }
        // Old messages are dropped first, so that the first text is the question of this Delete.
        // Answering No keeps the record, which lets the probe run between steps without changing
        // what is stored.
        ui->clear();
        ui->answerNextMessage(platform::MsgResult::No);
        QTest::keyClick(rows(), Qt::Key_Delete);
        const QStringList asked = ui->messageTexts();
        ui->clear();
        // value(0) gives an empty string when nothing was asked; the comparison in expectOneRecord
        // then fails without an out-of-range access.
        return asked.value(0);
    }
    // A purchase stores the path of its one photo, a note stores a count. The other two books have
    // no thumbnail, so expectOneRecord doesn't ask for them.
    bool photoOf(const QString& section) const
    {
        if (kind() == Kind::Purchase) {
            return !value(section, u"Photo"_s).isEmpty();
        }
        return value(section, u"PhotoNum"_s).toInt() > 0;
    }
    QStringList sections() const
    {
        // The exchange log is XML and has no ini sections, so its keys are taken from the rows
        // shown. For the other books the keys come from the file and include records that a filter
        // hides.
        QStringList names;
        if (kind() == Kind::Exchange) {
            for (int r = 0; r < rows()->topLevelItemCount(); ++r) {
                names << shell::ListBook::RowKey(rows()->topLevelItem(r));
            }
            return names;
        }
        mIniFile::Ini_EnumSection(names, logFileOf());
        return names;
    }

    /// The marked row, the record the commands act on and the thumbnail are
    /// one record; returns its key.
    QString expectOneRecord(const char* step)
    {
        // Puts the name of the step into each failure reported below, since the same checks run
        // after many steps of one test.
        SCOPED_TRACE(step);
        QTreeWidget* list = rows();
        const QList<QTreeWidgetItem*> marked = list->selectedItems();
        EXPECT_EQ(marked.size(), 1);
        // EXPECT_EQ doesn't stop the function, and first() on an empty list is not allowed. The
        // empty key returned here tells the caller that there is no single marked record.
        if (marked.size() != 1) {
            return {};
        }
        // Qt keeps the selection and the current item apart, so a row can look marked while
        // another one is current. Both are compared, and the probe then shows which record the
        // command really takes.
        EXPECT_EQ(list->currentItem(), marked.first());
        const QString key = shell::ListBook::RowKey(marked.first());
        EXPECT_EQ(probe(), expectedFor(key)) << "marked " << key.toStdString();
        if (QLabel* thumb = thumbnail()) {
            EXPECT_EQ(!thumb->pixmap().isNull(), photoOf(key)) << "marked " << key.toStdString();
        }
        return key;
    }

    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the tree widget itself.
    void clickRow(int row)
    {
        const QRect r = rows()->visualItemRect(rows()->topLevelItem(row));
        QTest::mouseClick(rows()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The point lies 5 pixels inside the left edge of the section. sectionViewportPosition already
    // allows for horizontal scrolling.
    void clickHeader(int column)
    {
        QHeaderView* header = rows()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }
    // setCurrentIndex does not emit activated, which Qt sends when a user picks an entry, so the
    // signal is emitted by hand. A text that is not in the box gives index -1, which clears the
    // choice.
    static void choose(QComboBox* combo, const QString& text)
    {
        combo->setCurrentIndex(combo->findText(text));
        Q_EMIT combo->activated(combo->currentIndex());
    }
    // The exchanges have no such box; the null makes expectViewSwitchKeeps skip them.
    QComboBox* viewCombo() const
    {
        switch (kind()) {
        case Kind::Fuel:
            return bar().cmbMileage;
        case Kind::Purchase:
            return shop()->bar()->cmbPurchase;
        case Kind::Notes:
            return notes()->cmbNote();
        case Kind::Exchange:
            return nullptr;
        }
        return nullptr;
    }
    // Null for the fuel log and the exchanges, for which the filter step does nothing.
    QComboBox* filterCombo() const
    {
        switch (kind()) {
        case Kind::Purchase:
            return shop()->bar()->cmbPurchaseExtract;
        case Kind::Notes:
            return notes()->cmbNoteExtract();
        default:
            return nullptr;
        }
    }
    // Each value fits two of the three records written by SetUp: the category of p1 and p2, and
    // the assortment of n1 and n3.
    QString filterValue() const { return kind() == Kind::Purchase ? u"ケミカル"_s : u"オイル"_s; }

    // Arms a handler that fills in and saves the form, then presses the toolbar's input button,
    // which opens that form. With the order reversed, the form would wait for a user.
    void addRecord()
    {
        switch (kind()) {
        case Kind::Fuel:
            testsupport::whenModal<fMileage>([](fMileage& f) {
                f.dtpDate->setDate(QDate(2008, 12, 1));
                // The click handlers are called directly because setting an index that is already
                // current makes the box emit no currentIndexChanged.
                f.cmbDistance->setCurrentIndex(0);
                f.cmbDistance_Click();
                f.cmbPrice->setCurrentIndex(1);
                f.cmbPrice_Click();
                f.txtOd->setText(u"11600"_s);
                f.txtAmount->setText(u"32"_s);
                f.txtPrice[0]->setText(u"4160"_s);
                f.cmdInput_Click();
            });
            break;
        case Kind::Purchase:
            testsupport::whenModal<fPurchase>([](fPurchase& f) {
                // The walk leaves its filter on this same category, so the new purchase belongs to
                // the filtered list and can be marked there.
                choose(f.cmbCategory, u"ケミカル"_s);
                f.txtNumber->setText(u"2"_s);
                f.txtUsed->setText(u"0"_s);
                f.cmdInput->click();
            });
            break;
        case Kind::Notes:
            // Dated before every other note: it is listed first, not last.
            testsupport::whenModal<QDialog>([this](QDialog& dialog) {
                auto& f = dynamic_cast<fNote&>(dialog);
                f.dtpDate->setDate(QDate(2008, 12, 1));
                // The same assortment as the filter value, so that the new note is not hidden by
                // the filter left on from the earlier step.
                f.cmbAssortment->setCurrentText(u"オイル"_s);
                f.cmbContent->setCurrentText(u"エレメント交換"_s);
                f.cmbPlace->setCurrentText(u"[ディーラー] 市内店"_s);
                f.txtPrice->setText(u"5000"_s);
                f.txtOd->setText(u"13000"_s);
                // Adds the photo straight to the form's list, with the path as user data of column
                // 0 and the description in column 2. The list given to the constructor owns the
                // item.
                auto* row = new QTreeWidgetItem(f.lvwPhoto);
                row->setData(0, Qt::UserRole, photo);
                row->setText(2, u"新しい写真"_s);
                f.cmdInput_Click();
            });
            break;
        case Kind::Exchange:
            // Returns before the toolbar press, because no handler is armed here that would close
            // a form.
            return;
        }
        window->tlbMain_ButtonClick(1);
    }

    // Edits whichever record is marked at the moment, so callers have to read its key beforehand
    // if they want to compare it.
    void editRecord()
    {
        switch (kind()) {
        case Kind::Fuel:
            testsupport::whenModal<fMileage>([](fMileage& f) {
                f.txtAmount->setText(u"40"_s);
                f.cmdInput_Click();
            });
            break;
        case Kind::Purchase:
            testsupport::whenModal<fPurchase>([](fPurchase& f) {
                f.txtPrice->setText(u"2800"_s);
                f.cmdInput->click();
            });
            break;
        case Kind::Notes:
            // The edit takes the note's photos away.
            testsupport::whenModal<QDialog>([](QDialog& dialog) {
                auto& f = dynamic_cast<fNote&>(dialog);
                // With no photos left the saved note should count none, so the thumbnail has to
                // become empty although the same note stays marked.
                f.lvwPhoto->clear();
                f.cmdInput_Click();
            });
            break;
        case Kind::Exchange:
            testsupport::whenModal<fExchange>([](fExchange& d) {
                d.txtPrice->setText(u"2000"_s);
                QTest::mouseClick(d.cmdInput, Qt::LeftButton);
            });
            // F2 keeps the entry remembered (the toolbar's edit forgets it).
            QTest::keyClick(rows(), Qt::Key_F2);
            return;
        }
        window->tlbMain_ButtonClick(2);
    }

    // ---- The steps of the walk through one book ------------------------------------

    /// The book's tab over the vehicle (for the exchanges, the engine oil's
    /// entries), its first row clicked; returns the clicked record.
    QString openAndClickFirstRow()
    {
        load(QString::fromUtf16(GetParam().tab));
        if (kind() == Kind::Exchange) {
            choose(exchanges()->bar()->cmbExParts, u"エンジンオイル"_s);
        }
        // An ASSERT can't be used in a function that returns a value, hence EXPECT followed by a
        // test of the same condition. The empty string makes the calling test stop.
        EXPECT_GE(rows()->topLevelItemCount(), 3);
        if (rows()->topLevelItemCount() < 3) {
            return {};
        }
        clickRow(0);
        return expectOneRecord("click");
    }

    /// A header sort moves the row; the marked record stays the current one.
    void expectSortKeeps(const QString& clicked)
    {
        // The sort runs on one column and then on another, so the rows are reordered twice before
        // the marked key is compared with the clicked one.
        clickHeader(1);
        clickHeader(0);
        EXPECT_EQ(expectOneRecord("sort"), clicked);
    }

    /// To the record page and back to the list.
    void expectViewSwitchKeeps(const QString& clicked)
    {
        // The record is compared after the return to the list and not on the record page.
        if (QComboBox* view = viewCombo()) {
            choose(view, u"個別表示"_s);
            choose(view, u"一覧表示"_s);
            EXPECT_EQ(expectOneRecord("view"), clicked);
        }
    }

    // The filter may hide the record marked before, so the key returned is not compared; one row
    // must be marked and the commands must agree with it. The filter is not reset, and the later
    // steps run on the filtered list.
    void expectFilterMarksOne()
    {
        if (QComboBox* filter = filterCombo()) {
            choose(filter, filterValue());
            expectOneRecord("filter");
        }
    }

    /// A new record through the toolbar's input: one more stored, and the
    /// new one is marked (the exchanges add none here).
    void expectNewRecordMarked()
    {
        if (kind() == Kind::Exchange) {
            return;
        }
        // Counted in the log file and not in the list, where the filter hides some of the records.
        const QStringList before = sections();
        addRecord();
        EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
        // This ASSERT leaves only this function, so the test wraps the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(sections().size(), before.size() + 1);
        const QString added = expectOneRecord("new");
        if (kind() == Kind::Notes) {
            // The new note, with its own photo, wherever its date lists it.
            EXPECT_FALSE(before.contains(added)) << added.toStdString();
            EXPECT_FALSE(thumbnail()->pixmap().isNull());
        }
    }

    /// An edit keeps the edited record the marked one; returns it.
    QString expectEditKeeps()
    {
        // Reads the key before the edit, and also proves that mark and command agree at that
        // point, so a later mismatch comes from the edit.
        const QString edited = expectOneRecord("before edit");
        editRecord();
        EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
        EXPECT_EQ(expectOneRecord("edit"), edited);
        if (kind() == Kind::Notes) {
            EXPECT_TRUE(thumbnail()->pixmap().isNull()) << "the photos went with the edit";
        }
        return edited;
    }

    /// The question Delete asks of `section`.
    QString deleteQuestionFor(const QString& section) const
    {
        // For an exchange expectedFor gives an odometer reading and not a question, so the
        // question is built here from the part's name and the text of the row's first column.
        if (kind() != Kind::Exchange) {
            return expectedFor(section);
        }
        for (int r = 0; r < rows()->topLevelItemCount(); ++r) {
            if (shell::ListBook::RowKey(rows()->topLevelItem(r)) == section) {
                return u"[エンジンオイル] "_s + rows()->topLevelItem(r)->text(0) +
                       u"のログを削除しますか？"_s;
            }
        }
        return {};
    }

    /// Delete removes the marked record and nothing else.
    void expectDeleteRemovesOnly(const QString& marked)
    {
        // Keys and question are taken before the key press, because the row that supplies an
        // exchange's question is gone afterwards.
        const QStringList stored = sections();
        const QString question = deleteQuestionFor(marked);
        ui->answerNextMessage(platform::MsgResult::Yes);
        QTest::keyClick(rows(), Qt::Key_Delete);
        // One message means that the question was asked and no error box followed it.
        ASSERT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
        EXPECT_EQ(ui->messages[0].text, question);
        ui->clear();
        // The expected rest is the old list without the marked key. Both lists are sorted, so a
        // log rewritten in another order still passes, while a second lost record does not.
        QStringList left = stored;
        left.removeOne(marked);
        QStringList now = sections();
        std::sort(now.begin(), now.end());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(now, left);
        if (kind() == Kind::Exchange) {
            // The removal forgets the entry: nothing looks marked.
            EXPECT_TRUE(rows()->selectedItems().isEmpty());
        } else {
            // In the other books the mark has to move to one of the remaining records, and the
            // commands have to follow it.
            expectOneRecord("delete");
        }
    }

    // Path of the JPEG that SetUp writes; p1, n1 and the note added by addRecord refer to it.
    QString photo;
};

TEST_P(CurrentRecord, TheMarkedRowIsTheShownAndActedOnRecordAfterEveryChange)
{
    // The steps build on each other: the clicked key holds up to the filter, which may move the
    // mark. From there on the record is whichever one is marked after the new one was added, and
    // that one is edited and deleted.
    const QString clicked = openAndClickFirstRow();
    ASSERT_FALSE(clicked.isEmpty());
    expectSortKeeps(clicked);
    expectViewSwitchKeeps(clicked);
    expectFilterMarksOne();
    ASSERT_NO_FATAL_FAILURE(expectNewRecordMarked());
    const QString edited = expectEditKeeps();
    expectDeleteRemovesOnly(edited);
}

// A vehicle opens on another tab: the book's rows wait until the window is
// idle (or the tab is selected first), nothing is said, and the tab shows
// them in their order.
TEST_P(CurrentRecord, RowsWaitWhileTheVehicleOpensOnAnotherTab)
{
    load(u"スペック"_s);
    // In the order of Kind, whose value is the index. The widget is found by its object name in
    // the window, so the check doesn't go through the book.
    const char* names[] = {"lvwMileage", "lvwPurchase", "lvwNote", "lvwExchange"};
    const auto* waiting = window->findChild<QTreeWidget*>(QLatin1String(names[static_cast<int>(kind())]));
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->topLevelItemCount(), 0);
    // qWaitFor runs the event loop while it waits, which gives the window the idle time it needs
    // to fill the list. It returns false when the time runs out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return waiting->topLevelItemCount() == 3; }, testsupport::kPatience));
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();

    select(QString::fromUtf16(GetParam().tab));
    EXPECT_EQ(waiting->topLevelItemCount(), 3);
    // The expected order is by ascending date, which differs from the stored order; for the
    // exchanges k2 of June 2023 comes before k1 of December 2023.
    const QStringList byDate = kind() == Kind::Fuel       ? QStringList{u"s1"_s, u"s2"_s, u"s3"_s}
                               : kind() == Kind::Purchase ? QStringList{u"p1"_s, u"p2"_s, u"p3"_s}
                               : kind() == Kind::Notes    ? QStringList{u"n1"_s, u"n2"_s, u"n3"_s}
                                                          : QStringList{u"k2"_s, u"k1"_s, u"k3"_s};
    QStringList listed;
    for (int r = 0; r < rows()->topLevelItemCount(); ++r) {
        listed << shell::ListBook::RowKey(rows()->topLevelItem(r));
    }
    EXPECT_EQ(listed, byDate);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

// The smoke exit, a log-out or SIGTERM closes the main window while the
// book's edit form is still open on a save that failed: the close cancels
// the form, then runs the normal unload; nothing stored changes.
TEST_P(CurrentRecord, ACloseWhileTheEditFormIsOpenOnAFailedSaveCancelsItAndUnloads)
{
    ASSERT_FALSE(openAndClickFirstRow().isEmpty());
    // Taken before the form opens, so that the comparison at the end covers the failed save and
    // the unload alike.
    const QByteArray stored = testsupport::readBytes(logFileOf());
    ui->clear();
    bool stayedOpen = false;
    const auto openEdit = [&] {
        if (kind() == Kind::Exchange) {
            QTest::keyClick(rows(), Qt::Key_F2);
        } else {
            window->tlbMain_ButtonClick(2);
        }
    };
    // CloseUnderForm waits until the form shows, runs this handler in it and then closes the main
    // window. Visibility has to be noted inside the handler, because the form is cancelled before
    // the call returns.
    EXPECT_TRUE(closetest::CloseUnderForm(*window, openEdit, [&](QDialog& form) {
        AtomicFile::failNextSaves(1000);
        changeAndSave(form);
        // Set back before the main window closes, so that the saves of the unload are not made to
        // fail too.
        AtomicFile::failNextSaves(0);
        stayedOpen = form.isVisible();
    }));
    EXPECT_TRUE(stayedOpen) << "the failed save left the form open";
    EXPECT_FALSE(ui->messages.empty()) << "the failed save was said";
    // The close may finish after the form's loop has ended, so the test keeps events running until
    // the window is hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, testsupport::kPatience))
        << "the close went through";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window->isUnloaded());
    EXPECT_EQ(mRovana::gobjMileage, nullptr) << "the unload released the books";
    EXPECT_EQ(mRovana::gobjPurchase, nullptr);
    EXPECT_EQ(testsupport::readBytes(logFileOf()), stored);
}

// Another program (a second program folder on the same data folder)
// changes the marked record while this one's edit form is open, and its
// list still shows the record as it was: the form's save and the list's
// delete are refused with the reason, and nothing is written; the edit
// opened again reads the record anew and saves.
TEST_P(CurrentRecord, ARecordAnotherProgramChangedSinceTheFormOrTheListReadItIsNeitherSavedNorDeleted)
{
    const QString clicked = openAndClickFirstRow();
    ASSERT_FALSE(clicked.isEmpty());
    // Changes the record in the file without going through the open window: a key added to the ini
    // section, or the memo of an exchange entry edited through a separately opened PartLog.
    const auto otherProgram = [&](const QString& value) {
        if (kind() != Kind::Exchange) {
            // A key of its own, which no form of this program knows.
            mIniFile::Ini_SetString(clicked, u"Tool"_s, value, logFileOf());
            return;
        }
        const exchange::DefinitionResult oil =
            exchange::readPartDefinition(path(u"xml/ExchangeParts/01_oil.xml"_s));
        ASSERT_TRUE(oil.ok());
        exchange::PartLog theirs = exchange::PartLog::open(*oil.definition, path(u"Data/Car"_s));
        // indexOf gives a negative number for an unknown key, which the cast to size_t below would
        // turn into a huge index. The ASSERT leaves only the lambda.
        ASSERT_GE(theirs.indexOf(clicked), 0);
        exchange::ExLogData entry = theirs.entries().at(static_cast<size_t>(theirs.indexOf(clicked)));
        entry.memo = value;
        ASSERT_TRUE(theirs.edit(clicked, entry)) << theirs.error().toStdString();
    };
    // The last title serves the notes. An exchange would get it as well but never uses it, since
    // its form is not tested here.
    const QString refusedEdit = kind() == Kind::Fuel       ? u"燃費ログ　入力・編集エラー"_s
                                : kind() == Kind::Purchase ? u"購入リスト　入力・編集エラー"_s
                                                           : u"整備ノート修正エラー"_s;
    // The reason is looked up in the error log, which is decoded from code page 932 before the
    // search.
    const auto saidWhy = [&](const QString& refusal) {
        return testsupport::readCp932(path(u"Error.log"_s)).contains(refusal);
    };
    // An exchange is changed while no form is open, so for this book only the refused delete is
    // checked.
    if (kind() == Kind::Exchange) {
        otherProgram(u"他のプログラム"_s);
    } else {
        QByteArray theirs;
        bool stayedOpen = false;
        testsupport::whenModal<QDialog>([&](QDialog& form) {
            // This must run inside the open form: the form has read the record by then, and the
            // change makes its copy out of date. Changed before the form opened, the record would
            // be read anew and the save accepted.
            otherProgram(u"他のプログラム"_s);
            // Taken after the other program's write, so equal bytes later mean that the form
            // neither wrote its own data nor undid that change.
            theirs = testsupport::readBytes(logFileOf());
            ui->clear();
            changeAndSave(form);
            stayedOpen = form.isVisible();
            // The refused save leaves the form open, so it has to be rejected here or the toolbar
            // call below would not return.
            form.reject();
        });
        window->tlbMain_ButtonClick(2);
        EXPECT_TRUE(stayedOpen) << "the refused save left the form open";
        EXPECT_EQ(testsupport::readBytes(logFileOf()), theirs) << "the form wrote nothing";
        ASSERT_FALSE(ui->messages.empty());
        EXPECT_TRUE(ui->messages.front().text.startsWith(refusedEdit))
            << ui->messages.front().text.toStdString();
        EXPECT_TRUE(saidWhy(StaleRecord::kChanged));
        // Empties the record of reasons, so that the later search can't find text left by the
        // refused save.
        QFile::remove(path(u"Error.log"_s));
    }

    // The list still shows the record as it read it before the change.
    const QByteArray theirs = testsupport::readBytes(logFileOf());
    const int listed = rows()->topLevelItemCount();
    ui->clear();
    // Yes is answered on purpose: the refusal has to come from the check of the record and not
    // from the user's answer.
    ui->answerNextMessage(platform::MsgResult::Yes);
    QTest::keyClick(rows(), Qt::Key_Delete);
    EXPECT_EQ(testsupport::readBytes(logFileOf()), theirs) << "the delete removed nothing";
    EXPECT_EQ(rows()->topLevelItemCount(), listed);
    // Two messages are expected, the delete question and the refusal.
    EXPECT_EQ(ui->messages.size(), 2U) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(saidWhy(StaleRecord::kChangedRemoval));
    // The size is tested again because the EXPECT above doesn't stop the test, and back() on an
    // empty container is undefined.
    EXPECT_TRUE(ui->messages.size() == 2U && ui->messages.back().text.contains(StaleRecord::kChangedRemoval))
        << "the box says the delete was refused";

    if (kind() != Kind::Exchange) {
        // Opened again, the form reads the record as it is now, and saves it.
        testsupport::whenModal<QDialog>([&](QDialog& form) { changeAndSave(form); });
        ui->clear();
        window->tlbMain_ButtonClick(2);
        EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
        // The key written by the other program is still there after the save, so the form updates
        // the section without dropping keys it doesn't know.
        EXPECT_EQ(value(clicked, u"Tool"_s), u"他のプログラム"_s);
        EXPECT_NE(testsupport::readBytes(logFileOf()), theirs);
    }
}

// The last argument turns the row's name into the test suffix. GoogleTest requires these names to
// be unique and made of letters, digits or underscores, so the Japanese tab captions are kept in a
// separate field.
INSTANTIATE_TEST_SUITE_P(Books, CurrentRecord,
                         ::testing::Values(BookRow{"FuelLog", Kind::Fuel, u"燃費ログ"},
                                           BookRow{"Purchases", Kind::Purchase, u"購入リスト"},
                                           BookRow{"Notes", Kind::Notes, u"整備ノート"},
                                           BookRow{"Exchanges", Kind::Exchange, u"交換ログ"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
