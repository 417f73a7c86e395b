/*
 * Checks the exchange tab through the real main window: its views, sorting, removal, stored
 * settings, error messages and the due messages in the ticker. A test first changes files,
 * readings or factories, then calls load(), which reads them, and then drives the tab by mouse, by
 * keys or by calling the book's handlers. Results are read from the list, the toolbar, the
 * recorded message boxes, the ticker's slots and the files on disk. Several tests open the window
 * or the vehicle a second time to see what is kept and what starts afresh.
 */
#include "tab_fixture.h"

#include "common/ini/mIniFile.h"
#include "exchange/ui/fExchangeCycle.h"
#include "shell/ExchangeRecheck.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/ListBook.h"
#include "shell/ui/UpDown.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using extab::ExchangeTab;

namespace
{

TEST_F(ExchangeTab, AllPartsViewListsEveryEntryWithThePartsColumnAndTheTotal)
{
    load();
    ASSERT_NE(book(), nullptr);
    // The message boxes are recorded by the test's ui object, so an unexpected error at the
    // opening shows up here with its text.
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(book()->bar()->frame->isVisible());
    EXPECT_EQ(book()->bar()->frame->objectName(), u"fraExchangeBar"_s);
    EXPECT_TRUE(list()->isVisible());
    EXPECT_FALSE(book()->bar()->udExchangeLog->isVisible());
    EXPECT_FALSE(book()->brwExchange()->isVisible());
    EXPECT_EQ(book()->bar()->cmdExchangeCycle->text(), u"交換サイクル設定"_s);
    QStringList entries;
    for (int i = 0; i < parts()->count(); ++i) {
        entries << parts()->itemText(i);
    }
    EXPECT_EQ(entries, (QStringList{u"すべて"_s, u"エンジンオイル"_s, u"バッテリー"_s}));
    EXPECT_EQ(parts()->currentIndex(), 0);

    // Sorted by the date text, all parts together.
    EXPECT_EQ(cells(u"Date"_s),
              (QStringList{u"2023/04/01"_s, u"2023/06/01"_s, u"2023/12/10"_s, u"2024/04/30"_s}));
    EXPECT_EQ(cells(u"Parts"_s),
              (QStringList{u"バッテリー"_s, u"エンジンオイル"_s, u"エンジンオイル"_s, u"エンジンオイル"_s}));
    // An item stored as maker, name, amount and unit is put together for display:
    // パナソニック<>caos<>1<>個 becomes [パナソニック] caos [1個]. The plain 不明 has no separators and is shown
    // as it is.
    EXPECT_EQ(cells(u"Item"_s),
              (QStringList{u"[パナソニック] caos [1個]"_s, u"不明"_s, u"[カストロール] EDGE 5W-30 [4L]"_s,
                           u"[モービル1] 0W-20 [4L]"_s}));
    // The stored <> between the memo's two lines becomes a space, since a row has one line.
    EXPECT_EQ(cells(u"Memo"_s).first(), u"一行目 二行目"_s);
    EXPECT_TRUE(shown(u"Parts"_s));
    for (const QString& key : {u"ExtendItem1"_s, u"ExtendItem2"_s, u"ExtendItem3"_s}) {
        EXPECT_FALSE(shown(key)) << key.toStdString();
    }
    // 1100 + 900 + 1100 for the oil and 0 for the battery.
    EXPECT_EQ(book()->bar()->lblExLogTP->text(), u"¥3,100"_s);

    // Input, edit and removal need a single part.
    for (int32_t b = 1; b <= 3; ++b) {
        EXPECT_FALSE(window->toolButton(b).Enabled) << b;
    }
    EXPECT_EQ(window->toolButton(1).Key, u"ExInput"_s);
    EXPECT_EQ(window->toolButton(2).ToolTipText, u"交換ログ編集"_s);
    EXPECT_EQ(window->toolButton(3).Key, u"ExRemove"_s);
    EXPECT_FALSE(window->toolButton(4).Enabled);
}

TEST_F(ExchangeTab, OnePartViewShowsItsExtendColumnsByKeyAndItsOwnTotal)
{
    load();
    choose(1);
    // The battery's entry is gone from the list. Its price is 0, so the total below stays at
    // ¥3,100 and the count is what tells the two views apart.
    EXPECT_EQ(list()->topLevelItemCount(), 3);
    EXPECT_FALSE(shown(u"Parts"_s));
    EXPECT_TRUE(shown(u"ExtendItem1"_s));
    EXPECT_TRUE(shown(u"ExtendItem2"_s));
    EXPECT_FALSE(shown(u"ExtendItem3"_s));
    EXPECT_EQ(header(u"ExtendItem1"_s), u"オイル添加剤"_s);
    EXPECT_EQ(header(u"ExtendItem2"_s), u"フラッシング"_s);
    // The width comes from the part's definition, 1800 twips, and not from the column settings.
    EXPECT_EQ(list()->header()->sectionSize(columnOf(u"ExtendItem1"_s)), TwipsToPixels(1800));
    // Rows in date order are k2, k1, k3, and k1 alone has an additive.
    EXPECT_EQ(cells(u"ExtendItem1"_s),
              (QStringList{QString(), u"[ワコーズ] スーパーフォアビークル [1本]"_s, QString()}));
    EXPECT_EQ(book()->bar()->lblExLogTP->text(), u"¥3,100"_s);
    for (int32_t b = 1; b <= 3; ++b) {
        EXPECT_TRUE(window->toolButton(b).Enabled) << b;
    }

    // A part whose definition says Default hides the extend columns.
    choose(2);
    EXPECT_EQ(cells(u"Date"_s), QStringList{u"2023/04/01"_s});
    for (const QString& key : {u"ExtendItem1"_s, u"ExtendItem2"_s, u"ExtendItem3"_s}) {
        EXPECT_FALSE(shown(key)) << key.toStdString();
    }
    EXPECT_EQ(book()->bar()->lblExLogTP->text(), u"¥0"_s);

    // A column switched off in the settings leaves the others on their keys.
    window.reset();
    // The flags follow the order of the column keys, so the second one, False, takes out Od. The
    // window is released before this because its release writes the settings and would overwrite
    // the change.
    mIniFile::Ini_SetString(u"Exchange"_s, u"Check"_s,
                            u"True<>False<>True<>True<>True<>True<>True<>True<>True<>True"_s,
                            path(u"Exchange.ini"_s));
    load();
    choose(1);
    // A column switched off is not in the list at all, unlike a hidden one, which keeps its index.
    EXPECT_EQ(columnOf(u"Od"_s), -1);
    // With Od gone the later columns move up by one. The prices still stand under their key, so
    // cells are not filled by a fixed position.
    EXPECT_EQ(cells(u"Price"_s), (QStringList{u"900"_s, u"1100"_s, u"1100"_s}));
    EXPECT_EQ(header(u"ExtendItem1"_s), u"オイル添加剤"_s);
}

TEST_F(ExchangeTab, TheRememberedEntryFollowsItsRowAcrossSorts)
{
    load();
    choose(1);
    // Second in date order: k2 of 2023/06/01 comes before k1 of 2023/12/10.
    QTreeWidgetItem* row = list()->topLevelItem(1);
    ASSERT_EQ(shell::ListBook::RowKey(row), u"k1"_s);
    const QRect r = list()->visualItemRect(row);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(book()->CurrentKey(), u"k1"_s);

    // Descending by the odometer text: "5000" sorts above "15000" and "10000".
    book()->mctllvwLog_ColumnClick(columnOf(u"Od"_s) + 1);
    // The click turned the ascending order of the start into a descending one. k1 has moved from
    // the second row to the last, so a remembered row number would now point at k3.
    EXPECT_EQ(cells(u"Od"_s), (QStringList{u"5000"_s, u"15000"_s, u"10000"_s}));
    EXPECT_EQ(book()->CurrentKey(), u"k1"_s);
    EXPECT_EQ(shell::ListBook::RowKey(list()->currentItem()), u"k1"_s);
    EXPECT_TRUE(list()->currentItem()->isSelected());

    // Another view forgets it.
    choose(0);
    // A key kept from the oil's view could let an edit or removal act on an entry the user has not
    // chosen in this view.
    EXPECT_TRUE(book()->CurrentKey().isEmpty());
    EXPECT_TRUE(list()->selectedItems().isEmpty());
}

TEST_F(ExchangeTab, DeleteActsOnceOnTheClickedEntryAndNeverInTheAllPartsView)
{
    load();
    // Making a row current is enough to set the key; no mouse click is needed. The first row is
    // the battery's entry, the oldest of the four.
    list()->setCurrentItem(list()->topLevelItem(0));
    EXPECT_EQ(book()->CurrentKey(), u"b1"_s);
    // All parts: F2, Delete and the toolbar do nothing.
    QTest::keyClick(list(), Qt::Key_Delete);
    QTest::keyClick(list(), Qt::Key_F2);
    // Button 3 is disabled in this view, so a real click would not arrive. Calling the handler
    // directly shows that it refuses by itself.
    book()->mctltlbMain_ButtonClick(window->toolButton(3));
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(list()->topLevelItemCount(), 4);

    // Shift+Delete never removes, nor asks.
    choose(1);
    list()->setCurrentItem(list()->topLevelItem(0));
    // Kept to show below that Shift+Delete leaves the remembered entry alone as well as the row.
    const QString first = book()->CurrentKey();
    ASSERT_FALSE(first.isEmpty());
    QTest::keyClick(list(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(list()->topLevelItemCount(), 3);
    EXPECT_EQ(book()->CurrentKey(), first);

    choose(2);
    list()->setCurrentItem(list()->topLevelItem(0));
    ASSERT_EQ(book()->CurrentKey(), u"b1"_s);
    // The removal asks once about the clicked entry and removes it.
    ui->answerNextMessage(platform::MsgResult::Yes);
    // The answer is queued before the key press, because the question comes up and is answered
    // while the key is being handled.
    QTest::keyClick(list(), Qt::Key_Delete);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"[バッテリー] 2023/04/01のログを削除しますか？"_s);
    EXPECT_EQ(ui->messages[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_TRUE(book()->CurrentKey().isEmpty());
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    QFile log(path(u"Data/Car/Battery_Log.xml"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Read while the window is still open: the removal itself writes the log, without waiting for
    // the release.
    EXPECT_FALSE(log.readAll().contains("<Key>b1</Key>"));
    // The second press has no entry to act on: nothing is asked.
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(ui->messages.size(), 1u);
}

TEST_F(ExchangeTab, ReleaseWritesTheSettingsWithDraggedWidthsAndHiddenColumnsKept)
{
    load();
    choose(1); // the parts column is hidden here
    list()->header()->resizeSection(columnOf(u"Date"_s), TwipsToPixels(2100));
    // The release is what writes the settings, so the file is read after it.
    window.reset();
    const QString ini = path(u"Exchange.ini"_s);
    // Date has the dragged 2100. Parts, hidden in this view, keeps its 1500 instead of a width of
    // 0, and the extend columns keep 2000 although the oil's view shows them at 1800 and 1500:
    // widths taken from a definition do not get into the settings.
    EXPECT_EQ(mIniFile::Ini_GetString(u"Exchange"_s, u"Width"_s, {}, ini),
              u"2100<>1300<>1500<>2000<>2000<>2000<>2000<>1300<>700<>1300"_s);
    EXPECT_EQ(mIniFile::Ini_GetString(u"Exchange"_s, u"Key"_s, {}, ini),
              u"Date<>Od<>Parts<>Item<>ExtendItem1<>ExtendItem2<>ExtendItem3<>Place<>Price<>Memo"_s);
    EXPECT_EQ(mIniFile::Ini_GetString(u"Exchange"_s, u"Align"_s, {}, ini), u"0<>1<>0<>0<>0<>0<>0<>0<>1<>0"_s);
    EXPECT_EQ(mIniFile::Ini_GetString(u"Exchange"_s, u"LogType"_s, {}, ini), u"0"_s);
    EXPECT_TRUE(
        mIniFile::Ini_GetString(u"Exchange"_s, u"Text"_s, {}, ini).startsWith(u"交換日<>総走行距離"_s));
    // The logs were written back too.
    EXPECT_TRUE(QFile::exists(path(u"Data/Car/Battery_Log.xml"_s)));

    // The next opening starts from the stored width.
    load();
    EXPECT_EQ(list()->header()->sectionSize(columnOf(u"Date"_s)), TwipsToPixels(2100));
}

TEST_F(ExchangeTab, AMissingPartFolderSaysWhereAndLoadsNothing)
{
    // SetUp has created the folder, so it is taken away before load() looks for it.
    ASSERT_TRUE(QDir(path(u"xml/ExchangeParts"_s)).removeRecursively());
    load();
    ASSERT_EQ(ui->messages.size(), 1u);
    const QStringList lines = ui->messages[0].text.split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(u"/xml/ExchangeParts/"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].startsWith(folder())) << lines[0].toStdString();
    EXPECT_EQ(lines[1], u"が存在しないのでパーツファイルを取得できません。"_s);
    EXPECT_EQ(lines[2], u"その為、交換ログを読み込めませんでした。"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(book()->PartsCount(), 0);
    // The entry for all parts remains, so the combo is not empty even without a part.
    EXPECT_EQ(parts()->count(), 1);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    for (int32_t b = 1; b <= 3; ++b) {
        EXPECT_FALSE(window->toolButton(b).Enabled) << b;
    }
}

TEST_F(ExchangeTab, ABrokenDefinitionIsReportedListedByItsFileAndRefusedByTheCycleDialog)
{
    // The root element is not closed, so the XML cannot be read to its end.
    write(u"xml/ExchangeParts/03_broken.xml"_s, "<PartDefinition><Title>x</Title>");
    load();
    ASSERT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(ui->messages[0].text.startsWith(u"交換パーツ　03_broken.xml読込エラー\n"_s))
        << ui->messages[0].text.toStdString();
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    // The title could not be taken over, so the file name stands in the combo. The part still
    // counts and keeps its place, which holds the combo index and the part number together.
    EXPECT_EQ(parts()->itemText(3), u"03_broken.xml"_s);
    EXPECT_EQ(book()->PartsCount(), 3);
    choose(3);
    EXPECT_EQ(list()->topLevelItemCount(), 0);

    QStringList listed;
    // Set up before the click, since the modal dialog keeps the handler from returning. The
    // reject() at the end closes it; without that the test would hang.
    testsupport::whenModal<fExchangeCycle>([&](fExchangeCycle& d) {
        for (int i = 0; i < d.lstParts->count(); ++i) {
            listed << d.lstParts->item(i)->text();
        }
        d.reject();
    });
    book()->mctlcmdCycle_Click();
    // The broken part has no cycle to set and is left out, so rows of this list need not match the
    // part numbers of the book.
    EXPECT_EQ(listed, (QStringList{u"エンジンオイル"_s, u"バッテリー"_s}));
}

TEST_F(ExchangeTab, MessagesAboutALogNameItsFileAndABrokenDefinitionLogsWhy)
{
    // The reading of b1 becomes the word none. The entry is still loaded, with 0 for the reading,
    // and the message names the log's file.
    write(u"Data/Car/Battery_Log.xml"_s,
          extab::Log(u"Battery"_s, 36, 0, extab::Entry(u"b1"_s, u"2023/04/01"_s, 1000, u"x"_s, 0))
              .replace("<Od>1000</Od>", "<Od>none</Od>"));
    write(u"xml/ExchangeParts/03_broken.xml"_s, "<PartDefinition><Title>x</Title>");
    load();
    const QStringList shown = ui->messageTexts();
    ASSERT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(
        u"交換パーツ　バッテリーログに数値として読めない値があります。0として読み込みました。\n"
        u"Data/Car/Battery_Log.xml"_s))
        << shown.join(u'|').toStdString();
    // The message and Error.log say what the definition's reader found.
    QString reason;
    // The definitions are read once more to get the reader's own words, so the test does not
    // depend on how the XML error is phrased.
    for (const exchange::DefinitionResult& d : exchange::readPartDefinitions(path(u"xml/ExchangeParts/"_s))) {
        if (!d.ok()) {
            reason = d.error;
        }
    }
    ASSERT_FALSE(reason.isEmpty());
    EXPECT_TRUE(shown.contains(u"交換パーツ　03_broken.xml読込エラー\n"_s + reason))
        << shown.join(u'|').toStdString();
    EXPECT_TRUE(testsupport::readCp932(path(u"Error.log"_s)).contains(reason)) << reason.toStdString();
}

TEST_F(ExchangeTab, TheSortStaysWhenTheVehicleIsOpenedAgain)
{
    load();
    book()->mctllvwLog_ColumnClick(columnOf(u"Od"_s) + 1);
    const QStringList sorted = cells(u"Od"_s);
    // Compared as text from the first character: 5 sorts above 1, and 1000 below 10000 because it
    // is its beginning.
    ASSERT_EQ(sorted, (QStringList{u"5000"_s, u"15000"_s, u"10000"_s, u"1000"_s})); // descending by text

    // Reopened as the options dialog's close does: a new book, the same window.
    mRovana::SetDataFile(car, -1);
    // The tab is selected again for the new book. The helpers fetch that book at each call, so the
    // order seen next has outlived the old one.
    ASSERT_TRUE(testsupport::SelectTabByCaption(*window, u"交換ログ"_s));
    EXPECT_EQ(cells(u"Od"_s), sorted);
    // The next click goes on from the kept order.
    book()->mctllvwLog_ColumnClick(columnOf(u"Od"_s) + 1);
    // The second click on the same column turns the order round to ascending.
    EXPECT_EQ(cells(u"Od"_s), (QStringList{u"1000"_s, u"10000"_s, u"15000"_s, u"5000"_s}));

    // A new main window (the next start) begins ascending by date again.
    load();
    EXPECT_EQ(cells(u"Date"_s),
              (QStringList{u"2023/04/01"_s, u"2023/06/01"_s, u"2023/12/10"_s, u"2024/04/30"_s}));
}

TEST_F(ExchangeTab, CycleButtonCancelLeavesMessagesAndOkRechecksWithTheTickerRunningAfter)
{
    // Without entries the battery counts from the purchase date, and its 36 months are not over on
    // 2024/05/20.
    write(u"Data/Car/Battery_Log.xml"_s, extab::Log(u"Battery"_s, 36, 0, {}));
    delivery = 0;
    load();
    // The battery has no entry: measured from the purchase date 2023/04/01.
    EXPECT_EQ(ticker().slots, QStringList());
    // Drops the calls made at the opening, so that the next comparison sees those of the dialog
    // alone.
    ticker().calls.clear();

    testsupport::whenModal<fExchangeCycle>([](fExchangeCycle& d) {
        d.txtKM->setText(u"400"_s);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    book()->mctlcmdCycle_Click();
    // The ticker is stopped while the dialog is open and started after it. Nothing is removed,
    // arranged or added in between, so a cancel does no recheck.
    EXPECT_EQ(ticker().calls, (QStringList{u"stop"_s, u"start"_s}));
    EXPECT_EQ(window->tag(), QString());
    EXPECT_EQ(book()->PartsItem(1).part().cycleKm(), 5000);

    ticker().calls.clear();
    testsupport::whenModal<fExchangeCycle>([](fExchangeCycle& d) {
        d.txtKM->setText(u"400"_s); // the oil, listed first
        // Changing the row must not lose the 400 typed for the oil: one Return accepts the values
        // of both parts.
        d.lstParts->setCurrentRow(1);
        d.txtMonth->setText(u"12"_s);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    book()->mctlcmdCycle_Click();
    EXPECT_EQ(book()->PartsItem(1).part().cycleKm(), 400);
    EXPECT_EQ(book()->PartsItem(2).part().cycleMonth(), 12);
    EXPECT_EQ(ticker().calls.first(), u"stop"_s);
    EXPECT_EQ(ticker().calls.last(), u"start"_s);
    EXPECT_TRUE(ticker().calls.contains(u"arrange"_s));
    // The oil is 15500 - 15000 = 500 km past its change, over the new 400. The battery's twelve
    // months from 2023/04/01 ended on 2024/04/01, before the fixed day.
    EXPECT_EQ(ticker().slots, (QStringList{u"エンジンオイルの交換時期です。(前回の交換から500ｋｍ経過)"_s,
                                           u"バッテリーの交換時期です。(前回の交換日　2023/04/01)"_s}));
    EXPECT_TRUE(ticker().run);
    // The log keeps the new cycle.
    QFile log(path(u"Data/Car/EngineOil_Log.xml"_s));
    // The window is still open, so the new cycle was saved when the dialog was accepted.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("<KM>400</KM>"));
}

TEST_F(ExchangeTab, TheSpecEditWalkRechecksTheRealParts)
{
    // The oil is due at the opening, in slot 0.
    extab::FakeMileage::lastOd = 20001;
    load();
    // 20001 - 15000 = 5001 km, just past the cycle of 5000.
    ASSERT_EQ(ticker().slots, QStringList{u"エンジンオイルの交換時期です。(前回の交換から5001ｋｍ経過)"_s});
    shell::IExchange& exchange = *mRovana::gobjExchange;
    // Part numbers run from 1 to PartsCount(); 0 and 3 lie just outside and throw.
    ASSERT_EQ(exchange.PartsCount(), 2);
    EXPECT_THROW(exchange.PartsItem(0), std::exception);
    EXPECT_THROW(exchange.PartsItem(3), std::exception);

    // The recheck the spec edit runs (cSpec calls this pair): every message
    // out, the ticker compacted, every part checked again, with the ticker
    // stopped around it.
    extab::FakeMileage::lastOd = 20002;
    ticker().calls.clear();
    {
        // The constructor stops the ticker and the destructor starts it. The block ends before the
        // calls are compared, or the last start would be missing.
        const shell::TickerStopped stopped;
        shell::RecheckExchangeParts(exchange);
    }
    // A single removal and a single message: the battery has no slot to clear and is not due. The
    // new distance is 20002 - 15000 = 5002 km.
    EXPECT_EQ(ticker().calls,
              (QStringList{u"stop"_s, u"remove 0"_s, u"arrange"_s,
                           u"add エンジンオイルの交換時期です。(前回の交換から5002ｋｍ経過)"_s, u"start"_s}));
    EXPECT_EQ(ticker().slots, QStringList{u"エンジンオイルの交換時期です。(前回の交換から5002ｋｍ経過)"_s});
    // The part holds the slot of its message, which the next recheck uses to remove it.
    EXPECT_EQ(book()->PartsItem(1).part().tickerIndex(), 0);
    EXPECT_TRUE(ticker().run);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(ExchangeTab, TheRecheckStartsTheTickerAgainAfterAFailedCheck)
{
    // The battery's only entry has a date that is no date: its check fails
    // and says so.
    write(u"Data/Car/Battery_Log.xml"_s,
          extab::Log(u"Battery"_s, 36, 0, extab::Entry(u"b1"_s, u"そのうち"_s, 1000, u"不明"_s, 0)));
    load();
    // The opening checks the parts too and has reported the same failure, so the messages are
    // cleared to see what the recheck says.
    ui->clear();
    ticker().calls.clear();
    {
        const shell::TickerStopped stopped;
        shell::RecheckExchangeParts(*mRovana::gobjExchange);
    }
    EXPECT_EQ(ui->messageTexts(), QStringList{u"交換パーツ　バッテリー交換サイクルチェックエラー"_s});
    // The start comes from the end of the block above, so a check that fails in between does not
    // leave the ticker standing.
    EXPECT_EQ(ticker().calls.last(), u"start"_s);
    EXPECT_TRUE(ticker().run);
}

TEST_F(ExchangeTab, APurchaseDateThatIsNoDateIsSaidOnceAndNeverCountedFromToday)
{
    // The battery without entries is measured from the purchase, whose date
    // reads as none; the oil has entries of its own.
    write(u"Data/Car/Battery_Log.xml"_s, extab::Log(u"Battery"_s, 36, 0, {}));
    // Replaces the factory of SetUp, which gives a valid date. It must be in place before load()
    // builds the sheet.
    shell::Books().spec = [this](shell::MainWindowHost& h) {
        auto sheet = std::make_unique<testsupport::FakeSpecSheet>(h, delivery);
        sheet->purchaseDate = u"去年の春"_s;
        return sheet;
    };
    load();
    ASSERT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
    // The message quotes the text as it was entered, so the user can find it in the spec sheet.
    EXPECT_TRUE(ui->messages[0].text.contains(u"「去年の春」"_s)) << ui->messages[0].text.toStdString();
    // With no date to measure from, the battery gets no due message at all.
    EXPECT_FALSE(ticker().slots.join(u'|').contains(u"バッテリー"_s))
        << ticker().slots.join(u'|').toStdString();

    // Checked again (a cycle or spec edit): said already.
    ui->clear();
    {
        // The same pair as after a spec edit. The unreadable date is met again, but the earlier
        // message is remembered and not repeated.
        const shell::TickerStopped stopped;
        shell::RecheckExchangeParts(*mRovana::gobjExchange);
    }
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(ticker().run);
}

TEST_F(ExchangeTab, WithoutTheFuelLogTheDeliveryOdometerIsTheCurrentReading)
{
    // With no factory the shell has no fuel log to ask for a reading.
    shell::Books().mileage = nullptr;
    // No entries, so the oil is measured from the delivery. The 0 months leave the distance as the
    // only cycle to check.
    write(u"Data/Car/EngineOil_Log.xml"_s, extab::Log(u"EngineOil"_s, 0, 5000, {}));
    delivery = 7000;
    load();
    // Measured from the delivery: no distance, and no error box.
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    // Delivery and current reading are both 7000 km, a distance of 0 against the cycle of 5000.
    EXPECT_TRUE(ticker().slots.isEmpty());
}

} // namespace
