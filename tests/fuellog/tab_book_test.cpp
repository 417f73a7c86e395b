/*
 * Drives the fuel log tab the way a driver would: files are written first, load() opens the window
 * on them, then clicks and keys go to the real widgets. Results are read from the list, the
 * labels, the page shown last and the stored files. A form is served by a callback registered with
 * whenModal before the action that opens it, because that action does not return until the form
 * closes; answers to message boxes are queued beforehand for the same reason. The current row,
 * counted from 1, decides which record the commands act on, so many tests check it after every
 * change.
 */
#include "tab_fixture.h"

#include "common/text/Twips.h"
#include "shell/ui/UpDown.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::whenModal;

namespace
{

using platform::MsgResult;

// Adds what the tests below share: finding a column by its key, because positions shift as soon as
// a column is hidden, and working the list and the fill-up form as the user does.
class FuelLogTab : public tabtest::TabTest
{
protected:
    /// The 0-based list column whose key is `key`; -1 when not shown.
    int columnOf(const QString& key) const
    {
        // Each header cell carries its key as user data. The caption would not do for the search,
        // since the settings can change it.
        const QTreeWidgetItem* header = list()->headerItem();
        for (int c = 0; c < list()->columnCount(); ++c) {
            if (header->data(c, Qt::UserRole).toString() == key) {
                return c;
            }
        }
        return -1;
    }

    /// Clicks row `row` (1-based) as the user does.
    void clickRow(int row)
    {
        // Rows count from 1 as in CurrentRow(), while the widget's items count from 0.
        QTreeWidgetItem* item = list()->topLevelItem(row - 1);
        ASSERT_NE(item, nullptr);
        const QRect r = list()->visualItemRect(item);
        // visualItemRect() answers in viewport coordinates, so the click has to go to the viewport
        // and not to the list itself.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(list(), k, modifiers); }

    /// A new fill-up through the form: odometer, litres and total typed.
    static void typeFillUp(fMileage& f, const QString& od, const QString& amount, const QString& total)
    {
        // The two modes are chosen before anything is typed: entry 0 takes the distance as an
        // odometer reading, entry 1 the price as a total, which is how the texts below are meant.
        f.cmbDistance->setCurrentIndex(0);
        f.cmbDistance_Click();
        f.cmbPrice->setCurrentIndex(1);
        f.cmbPrice_Click();
        f.txtOd->setText(od);
        f.txtAmount->setText(amount);
        f.txtPrice[0]->setText(total);
        f.cmdInput_Click();
    }

    /// The three fill-ups loaded on the log tab, and a fourth of `date`
    /// saved through the input button.
    void loadThreeAndAdd(const QDate& date)
    {
        writeThree();
        load();
        whenModal<fMileage>([date](fMileage& f) {
            f.dtpDate->setDate(date);
            typeFillUp(f, u"11600"_s, u"32"_s, u"4160"_s);
        });
        clickButton(1);
    }

    QString stored(const QString& section, const QString& key) const
    {
        // The fallback text is one that no record stores, so a deleted key can be told from an
        // empty value.
        return Ini_GetString(section, key, u"<missing>"_s, logFile());
    }
};

// ---- List set-up -------------------------------------------------------------------------

TEST_F(FuelLogTab, DefaultColumnsAreTheElevenShownOnesWithTheirWidthsAndAlignment)
{
    load();
    // Eleven of fifteen columns are shown; FuelAdd2 to FuelAdd5 are hidden by default. No log is
    // written here, so the columns do not depend on there being records.
    ASSERT_EQ(list()->columnCount(), 11);
    QStringList captions;
    for (int c = 0; c < 11; ++c) {
        captions << list()->headerItem()->text(c);
    }
    EXPECT_EQ(captions, (QStringList{u"給油日"_s, u"総走行距離"_s, u"区間走行距離"_s, u"給油量"_s, u"燃費"_s,
                                     u"燃料添加剤①"_s, u"ガソリン単価"_s, u"価格"_s, u"ガソリンスタンド"_s,
                                     u"ガソリン種類"_s, u"メモ"_s}));
    EXPECT_EQ(list()->header()->sectionSize(0), TwipsToPixels(1200));
    EXPECT_EQ(list()->header()->sectionSize(5), TwipsToPixels(4050));
    EXPECT_EQ(columnOf(u"FuelAdd2"_s), -1);
    // The window's width does not stretch the last column.
    EXPECT_EQ(list()->header()->sectionSize(10), TwipsToPixels(4050));
    EXPECT_TRUE(list()->headerItem()->textAlignment(1) & Qt::AlignRight);
    EXPECT_TRUE(list()->headerItem()->textAlignment(0) & Qt::AlignLeft);
}

TEST_F(FuelLogTab, RowsComeInDateOrderWithTheirCellTextsAndTheLabels)
{
    writeThree();
    load();
    EXPECT_EQ(column(0), (QStringList{u"2009/01/01"_s, u"2009/02/01"_s, u"2009/03/01"_s}));
    EXPECT_EQ(column(columnOf(u"Od"_s)), (QStringList{u"10400"_s, u"10800"_s, u"11200"_s}));
    EXPECT_EQ(column(columnOf(u"Amount"_s)), (QStringList{u"30.50"_s, u"32.00"_s, u"31.00"_s}));
    // The two lines of the memo run together in the cell, with nothing in place of the line break.
    EXPECT_EQ(list()->topLevelItem(0)->text(columnOf(u"Memo"_s)), u"一行目二行目"_s);
    EXPECT_TRUE(list()->topLevelItem(0)->textAlignment(columnOf(u"Price"_s)) & Qt::AlignRight);
    EXPECT_EQ(bar().lblMileageTP->text(), u"¥12,155"_s);
    EXPECT_EQ(bar().lblAverageMile->text(), u"12.50"_s);
    EXPECT_EQ(book()->LogCount(), 3);
    EXPECT_FLOAT_EQ(book()->Od(2), 11200.0f);
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(list()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

// The parameter is the caption of the tab the window starts on.
class DamagedAdditive : public FuelLogTab, public ::testing::WithParamInterface<const char16_t*>
{
};

// Said while the log opens, also when the fuel log's tab is not the one
// selected (its rows then wait for the tab).
TEST_P(DamagedAdditive, FailsItsRowOnceWhileTheLogOpensAndTheOthersAreListed)
{
    // The additive of record a stops after three fields where that of record b has six. Only the
    // short one may fail.
    testsupport::writeCp932(logFile(),
                            record(u"a"_s, u"2009/01/01"_s, u"10400"_s, u"400"_s, u"30"_s, u"3900"_s,
                                   u"FuelAdd1=KURE<>パワーアップ<>50\n"_s) +
                                record(u"b"_s, u"2009/02/01"_s, u"10800"_s, u"400"_s, u"30"_s, u"3900"_s,
                                       u"FuelAdd1=KURE<>パワーアップ<>50<>ml<>p<>True\n"_s));
    load(QString::fromUtf16(GetParam()));
    EXPECT_EQ(ui->messageTexts(), QStringList{u"燃費ログ リスト追加エラー"_s});
    // Showing the tab may not report the damage a second time, whichever tab was open first.
    select(u"燃費ログ"_s);
    EXPECT_EQ(ui->messageTexts(), QStringList{u"燃費ログ リスト追加エラー"_s});
    // The damaged record keeps its row with the date in it; the failure costs neither that row nor
    // the next record.
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(list()->topLevelItem(0)->text(0), u"2009/01/01"_s);
    EXPECT_EQ(list()->topLevelItem(1)->text(columnOf(u"FuelAdd1"_s)), u"KURE パワーアップ 50ml"_s);
}

// googletest allows no Japanese captions in test names, so the names are chosen by index and have
// to follow the order of the values.
INSTANTIATE_TEST_SUITE_P(StartTabs, DamagedAdditive, ::testing::Values(u"燃費ログ", u"スペック"),
                         [](const auto& info) { return info.index == 0 ? "FuelLog" : "Spec"; });

TEST_F(FuelLogTab, ShortColumnListStopsTheSetUpAtItsEndAndTheLogStillLoads)
{
    writeThree();
    // Three flags where fifteen are needed. The two columns marked True are set up before the list
    // runs out, and those two remain.
    testsupport::writeCp932(iniFile(), u"[Mileage]\nCheck=True<>True<>False\n"_s);
    load();
    // The file and what is wrong with it stand under the message.
    EXPECT_EQ(ui->messageTexts(),
              QStringList{u"燃費ログリスト初期化エラー\n"_s + iniFile() +
                          u"\n列の設定 Check の項目が 3 個しかありません（15 個必要です）。"_s});
    ASSERT_EQ(list()->columnCount(), 2);
    EXPECT_EQ(column(1), (QStringList{u"10400"_s, u"10800"_s, u"11200"_s}));
    // Said once a run: opening the vehicle again only logs it.
    mRovana::SetDataFile(car, -1);
    EXPECT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(FuelLogTab, HiddenDateColumnStillListsEveryRecord)
{
    writeThree();
    // Fifteen flags in the default column order: Date is off and so are FuelAdd2 to FuelAdd5,
    // which leaves ten columns with the odometer in front.
    testsupport::writeCp932(
        iniFile(),
        u"[Mileage]\nCheck=False<>True<>True<>True<>True<>True<>False<>False<>False<>False<>True<>True<>True<>True<>True\n"_s);
    load();
    ASSERT_EQ(list()->columnCount(), 10);
    EXPECT_EQ(column(0), (QStringList{u"10400"_s, u"10800"_s, u"11200"_s}));
    clickRow(3);
    // The row still leads to its record although the date is not on display.
    EXPECT_EQ(book()->CurrentRecord().Section, u"s3"_s);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(FuelLogTab, ListLooksAsTheListViewSettingsSay)
{
    mRovana::ListViewFontSize = 14;
    mRovana::ListViewFontBold = true;
    mRovana::ListViewBackColor = 0x00FFEEDD; // red DD, green EE, blue FF
    load();
    EXPECT_EQ(list()->font().pointSize(), 14);
    EXPECT_TRUE(list()->font().bold());
    EXPECT_EQ(list()->palette().color(QPalette::Base), QColor(0xDD, 0xEE, 0xFF));
    // The marked row keeps its colour when the list loses the focus.
    EXPECT_EQ(list()->palette().color(QPalette::Inactive, QPalette::Highlight),
              list()->palette().color(QPalette::Active, QPalette::Highlight));
}

// ---- Tabs and toolbar ------------------------------------------------------------------------

TEST_F(FuelLogTab, TabsKeyTheToolbarAndShowTheirOwnControls)
{
    load(u"燃費ログ"_s);
    EXPECT_EQ(window->tabCaption(2), u"燃費ログ"_s);
    EXPECT_EQ(window->tabCaption(3), u"燃費グラフ"_s);
    EXPECT_EQ(mRovana::TabIndex, 2);
    // The order matters for the whole file: clickButton(1) enters, 2 edits, 3 deletes and 4
    // recalculates.
    const QStringList keys{u"MileInput"_s, u"MileEdit"_s, u"MileRemove"_s, u"MileCalculate"_s};
    const QStringList tips{u"燃費ログ入力"_s, u"燃費ログ編集"_s, u"燃費ログ削除"_s, u"燃費再計算"_s};
    // Toolbar buttons count from 1, the two lists from 0.
    for (int i = 1; i <= 4; ++i) {
        const shell::ToolButton b = window->toolButton(i);
        EXPECT_EQ(b.Key, keys[i - 1]);
        EXPECT_EQ(b.ToolTipText, tips[i - 1]);
        EXPECT_TRUE(b.Enabled);
    }
    EXPECT_TRUE(bar().frame.data()->isVisible());
    EXPECT_FALSE(chart().fraMileGraph.data()->isVisible());

    select(u"燃費グラフ"_s);
    EXPECT_EQ(mRovana::TabIndex, 3);
    for (int i = 1; i <= 4; ++i) {
        const shell::ToolButton b = window->toolButton(i);
        EXPECT_EQ(b.Key, keys[i - 1]); // left on the disabled buttons
        EXPECT_EQ(b.ToolTipText, QString());
        EXPECT_FALSE(b.Enabled);
    }
    EXPECT_FALSE(bar().frame.data()->isVisible());
    EXPECT_TRUE(chart().fraMileGraph.data()->isVisible());
    EXPECT_TRUE(chart().chMileageChart.data()->isVisible());
    EXPECT_FALSE(list()->isVisible());

    // Coming back has to restore both what the graph tab took away: the enabled state and the tool
    // tip.
    select(u"燃費ログ"_s);
    EXPECT_TRUE(window->toolButton(3).Enabled);
    EXPECT_EQ(window->toolButton(3).ToolTipText, u"燃費ログ削除"_s);

    select(u"スペック"_s);
    EXPECT_EQ(mRovana::TabIndex, 1);
    // The casts give the list one common element type, without which it could not be deduced. None
    // of these widgets may stay visible here, or it would lie over another tab's content.
    for (QWidget* w :
         {static_cast<QWidget*>(bar().frame.data()), static_cast<QWidget*>(chart().fraMileGraph.data()),
          static_cast<QWidget*>(list()), static_cast<QWidget*>(chart().chMileageChart.data()),
          static_cast<QWidget*>(book()->brwMileage())}) {
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
}

TEST_F(FuelLogTab, PanelIsBuiltInTheWindowsContainersUnderItsNames)
{
    load();
    QWidget* side = window->sideBar();
    QWidget* content = window->contentHost();
    for (const char16_t* name :
         {u"fraMileBar", u"cmbMileage", u"lblMileageTP", u"lblAverageMile", u"lblAverageAmount",
          u"lblAverageUnit", u"udMileageLog", u"fraMileGraph", u"cmbChartType", u"numChartDay", u"cmdPrev",
          u"cmdNext", u"fraMileageItem", u"chkSeries1", u"chkSeries2", u"chkSeries3", u"chkSeries4"}) {
        // findChild() searches all levels, so a control may sit inside a frame and need not be a
        // direct child of the side bar.
        EXPECT_NE(side->findChild<QWidget*>(QString::fromUtf16(name)), nullptr)
            << QString::fromUtf16(name).toStdString();
    }
    for (QWidget* w : {static_cast<QWidget*>(list()), static_cast<QWidget*>(chart().chMileageChart.data()),
                       static_cast<QWidget*>(book()->brwMileage())}) {
        // Here the direct parent is compared: these three lie straight in the content area and
        // share it with the other tabs.
        EXPECT_EQ(w->parentWidget(), content) << w->objectName().toStdString();
    }
    EXPECT_EQ(list()->objectName(), u"lvwMileage"_s);
    EXPECT_EQ(chart().chMileageChart->objectName(), u"chMileageChart"_s);
    EXPECT_EQ(book()->brwMileage()->objectName(), u"brwMileage"_s);
    // Placed in twips inside the frame.
    EXPECT_EQ(bar().cmbMileage->geometry(), TwipsRectToPixels(TwipsRect{120, 60, 1635, 315}));
    EXPECT_EQ(bar().udMileageLog->geometry(), TwipsRectToPixels(TwipsRect{120, 3600, 1665, 315}));
    // The mask is needed because alignment() also returns vertical flags.
    EXPECT_EQ(bar().lblMileageTP->alignment() & Qt::AlignRight, Qt::AlignRight);
}

TEST_F(FuelLogTab, BookMadeAfterTheLastResizePlacesItsPanel)
{
    load();
    window->resize(1100, 750);
    // A reopening creates the book anew without a resize.
    mRovana::SetDataFile(car, -1);
    // list() is asked again after the reopening, since the new book brings its own widgets. They
    // have to take their place when they are made, with no resize event to do it for them.
    EXPECT_EQ(list()->geometry(), TwipsRectToPixels(mRovana::ContentArea));
    EXPECT_EQ(bar().frame->size(), window->picSideBar->size());
}

TEST_F(FuelLogTab, ResizeOnAnotherTabStillPlacesTheList)
{
    // Starting on another tab leaves the list hidden while the window is resized. It has to be
    // placed all the same, or it would appear at its old size when its tab is selected.
    load(u"スペック"_s);
    window->resize(1200, 800);
    EXPECT_EQ(list()->geometry(), TwipsRectToPixels(mRovana::ContentArea));
    EXPECT_EQ(book()->brwMileage()->geometry(), TwipsRectToPixels(mRovana::ContentArea));
    EXPECT_EQ(bar().frame.data()->size(), window->picSideBar->size());
}

TEST_F(FuelLogTab, CommandsDoNothingWithoutAVehicle)
{
    // With the first history entry empty, the window opens without a vehicle. load() is not used
    // here for that reason.
    mRovana::HistoryFiles[0].clear();
    window = std::make_unique<fMain>();
    ASSERT_TRUE(window->Form_Load());
    ASSERT_NE(book(), nullptr);
    EXPECT_EQ(book()->FileName(), QString());
    const NoFormGuard guard;
    for (const QString& k : {u"MileInput"_s, u"MileEdit"_s, u"MileRemove"_s, u"MileCalculate"_s}) {
        // The handler is called directly with a button made up for each key, so the result does
        // not hang on which toolbar buttons are enabled.
        book()->mctltlbMain_ButtonClick(shell::ToolButton{1, k, {}, true});
    }
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    // The commands may not leave a log file behind when no vehicle is open.
    EXPECT_FALSE(QFile::exists(logFile()));
}

// ---- Record commands ---------------------------------------------------------------------------

TEST_F(FuelLogTab, NewFillUpIsAppendedBecomesCurrentAndShowsItsPage)
{
    loadThreeAndAdd(QDate(2008, 12, 1)); // before every other fill-up
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    ASSERT_EQ(list()->topLevelItemCount(), 4);
    EXPECT_EQ(list()->topLevelItem(3)->text(0), u"2008/12/01"_s); // at the end, until a rebuild
    EXPECT_EQ(book()->LogCount(), 4);
    // The list row is 4 because the record was appended, while the page calls it 1/4 because the
    // page counts by date. The two numbers agree again only after a rebuild.
    EXPECT_EQ(book()->CurrentRow(), 4);
    EXPECT_TRUE(list()->topLevelItem(3)->isSelected());
    EXPECT_EQ(lastPage(), mRovana::DataFolder + u"/Mileage.html"_s);
    // Its own page: first by date of four.
    EXPECT_TRUE(testsupport::readCp932(lastPage()).contains(u"1/4 2008/12/01"_s));
    // The labels are worked out again after saving: 12,155 + 4,160 = 16,315.
    EXPECT_EQ(bar().lblMileageTP->text(), u"¥16,315"_s);

    // The recalculation rebuilds the list in date order.
    clickButton(4);
    EXPECT_EQ(column(0), (QStringList{u"2008/12/01"_s, u"2009/01/01"_s, u"2009/02/01"_s, u"2009/03/01"_s}));
}

// The chart of a tab not shown is drawn when the tab is first shown, with
// what the log holds then: a fill-up saved while it was hidden included.
TEST_F(FuelLogTab, ChartFirstShownDrawsTheFillUpsSavedWhileItWasHidden)
{
    loadThreeAndAdd(QDate(2009, 4, 1)); // after every other fill-up
    ASSERT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();

    select(u"燃費グラフ"_s);
    // Read from the view as the driver sees it, nothing asked of the book.
    QChart* shown = chart().chMileageChart->chart();
    // value(0) gives a null pointer when there is no horizontal axis, and the cast gives one for
    // an axis of another kind; the check below catches both.
    auto* axis = qobject_cast<QBarCategoryAxis*>(shown->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    // Checked first because last() may not be called on an empty list.
    ASSERT_FALSE(axis->categories().isEmpty());
    EXPECT_EQ(axis->categories().last(), u"2009/04/01"_s);
    EXPECT_FALSE(shown->series().isEmpty());
}

TEST_F(FuelLogTab, CancelledFillUpChangesNothing)
{
    writeThree();
    load();
    clickRow(2);
    // The raw bytes are compared, so even a rewrite with the same values but other line breaks
    // would be noticed.
    const QByteArray before = testsupport::readBytes(logFile());
    whenModal<fMileage>([](fMileage& f) {
        // Something is typed before the cancel, so that there is a value that could wrongly be
        // kept.
        f.txtOd->setText(u"99999"_s);
        f.cmdCancel_Click();
    });
    clickButton(1);
    EXPECT_EQ(testsupport::readBytes(logFile()), before);
    EXPECT_EQ(list()->topLevelItemCount(), 3);
    EXPECT_EQ(book()->CurrentRow(), 2);
    // The cancel mark may not stay set, or it could be taken for the outcome of the next form.
    EXPECT_FALSE(book()->FormCancel());
    // Neither the click on a row nor the cancelled form shows a page; in the list view that comes
    // with a saved or deleted record.
    EXPECT_EQ(lastPage(), QString());
}

TEST_F(FuelLogTab, F2EditsTheClickedRowInPlace)
{
    writeThree();
    load();
    clickRow(2);
    EXPECT_EQ(book()->CurrentRow(), 2);
    EXPECT_EQ(book()->CurrentRecord().Section, u"s2"_s);
    QString caption;
    QString shownOd;
    // The texts are copied while the form is open, because they are needed after it has closed.
    whenModal<fMileage>([&](fMileage& f) {
        caption = f.windowTitle();
        shownOd = f.txtOd->text();
        f.txtAmount->setText(u"40"_s);
        f.cmdInput_Click();
    });
    key(Qt::Key_F2);
    EXPECT_EQ(caption, u"燃費修正"_s);
    EXPECT_EQ(shownOd, u"10800"_s);
    // The log keeps the number as it was typed, 40, while the list cell shows it with two decimals
    // as 40.00.
    EXPECT_EQ(stored(u"s2"_s, u"Amount"_s), u"40"_s);
    EXPECT_EQ(list()->topLevelItem(1)->text(columnOf(u"Amount"_s)), u"40.00"_s);
    EXPECT_EQ(list()->topLevelItemCount(), 3);
    EXPECT_EQ(book()->CurrentRow(), 2);
    EXPECT_TRUE(testsupport::readCp932(lastPage()).contains(u"2/3 2009/02/01"_s));
}

TEST_F(FuelLogTab, EditHandsTheFormTheStoredRecordUnrounded)
{
    // Distance=Trip makes the form show the trip, 345.6, and not the odometer. FuelAdd1 has all
    // six fields, FuelAdd2 only four.
    testsupport::writeCp932(
        logFile(),
        u"[t]\nDate=2009/01/01\nOd=10345.6\nTrip=345.6\nDistance=Trip\nAmount=30\n"
        u"Price=3900\nUnitPrice=130\nInputPrice=Total\nDecimal=Intact\n"
        u"FuelAdd1=KURE<>パワーアップ<>50<>ml<>p1<>True\nFuelAdd2=STP<>トリートメント<>30<>ml\n"_s);
    load();
    clickRow(1);
    QString distance;
    // Starts at -1 so that a form that never opened cannot pass for one with a valid count.
    int additives = -1;
    whenModal<fMileage>([&](fMileage& f) {
        distance = f.txtOd->text();
        additives = f.lvwFuelAdd->topLevelItemCount();
        f.cmdCancel_Click();
    });
    clickButton(2);
    EXPECT_EQ(distance, u"345.6"_s);
    // The damaged additive is left out of the form and the whole one kept; the message warns that
    // the edit may not be complete.
    EXPECT_EQ(additives, 1);
    EXPECT_EQ(ui->messageTexts(),
              QStringList{u"燃料添加剤のデータが破損している為、正しく編集できない可能性があります。"_s});
}

TEST_F(FuelLogTab, ArrowKeysMoveTheRowTheCommandsActOn)
{
    writeThree();
    load();
    clickRow(1);
    list()->setFocus();
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(book()->CurrentRow(), 3);
    EXPECT_EQ(book()->CurrentRecord().Section, u"s3"_s);
    // From row 1, two steps down and one up end on row 2, so the question below has to name
    // 2009/02/01. This shows that the keyboard moves the commands' target and not just the
    // highlight.
    key(Qt::Key_Up);
    ui->answerNextMessage(MsgResult::No);
    key(Qt::Key_Delete);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"2009/02/01のログを削除しますか？"_s);
}

TEST_F(FuelLogTab, RecordTheFormCannotShowReportsTheEditError)
{
    // Written by hand: no Date, so it sorts first and is no date for the form.
    testsupport::writeCp932(logFile(),
                            u"[odd]\nOd=10400\nAmount=30\n"_s +
                                record(u"s1"_s, u"2009/01/01"_s, u"10800"_s, u"400"_s, u"30"_s, u"3900"_s));
    load();
    clickRow(1);
    const NoFormGuard guard;
    clickButton(2);
    EXPECT_EQ(ui->messageTexts(), QStringList{u"燃費ログ 編集エラー"_s});
    // The error has to come without leaving a half-filled form open, and both rows stay in the
    // list.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(list()->topLevelItemCount(), 2);
}

TEST_F(FuelLogTab, DoubleClickEditsTheRow)
{
    writeThree();
    load();
    QString section;
    whenModal<fMileage>([&](fMileage& f) {
        // The caption 修正 on the input button shows that the form was opened to edit a record.
        section = f.cmdInput->text();
        f.cmdCancel_Click();
    });
    const QRect r = list()->visualItemRect(list()->topLevelItem(2));
    // A plain click goes first, as with a real mouse, so the row is already current when the
    // double click arrives.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(section, u"修正"_s);
    EXPECT_EQ(book()->CurrentRow(), 3);
}

TEST_F(FuelLogTab, ShiftF2AndShiftDeleteDoNothingCtrlF2Edits)
{
    writeThree();
    load();
    clickRow(1);
    {
        // The guard lives only in this block, because the Ctrl+F2 further down is meant to open
        // the form.
        const NoFormGuard guard;
        key(Qt::Key_F2, Qt::ShiftModifier);
        key(Qt::Key_Delete, Qt::ShiftModifier);
        // Shift blocks the key even together with Ctrl, while Ctrl alone, tested below, does not.
        key(Qt::Key_F2, Qt::ShiftModifier | Qt::ControlModifier);
    }
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(list()->topLevelItemCount(), 3);

    bool opened = false;
    whenModal<fMileage>([&](fMileage& f) {
        opened = true;
        f.cmdCancel_Click();
    });
    key(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(opened);
}

TEST_F(FuelLogTab, DeleteAsksAndRemovesTheRecordAndItsRow)
{
    writeThree();
    load();
    clickRow(2);
    ui->answerNextMessage(MsgResult::Yes);
    key(Qt::Key_Delete);
    ASSERT_EQ(ui->messages.size(), 1u);
    const platform::MessageRequest& ask = ui->messages[0];
    // The question names the date of the record and not its section name, here s2.
    EXPECT_EQ(ask.text, u"2009/02/01のログを削除しますか？"_s);
    EXPECT_EQ(ask.title, u"燃費ログ削除"_s);
    EXPECT_EQ(ask.buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(ask.icon, platform::MsgIcon::Exclamation);
    // The fallback text coming back proves that the section is gone from the file, not just the
    // row from the list.
    EXPECT_EQ(stored(u"s2"_s, u"Date"_s), u"<missing>"_s);
    EXPECT_EQ(column(0), (QStringList{u"2009/01/01"_s, u"2009/03/01"_s}));
    EXPECT_EQ(book()->LogCount(), 2);
    // The row above becomes current and its page is shown.
    EXPECT_EQ(book()->CurrentRow(), 1);
    // The page counts from the shortened log: 1/2, not 1/3.
    EXPECT_TRUE(testsupport::readCp932(lastPage()).contains(u"1/2 2009/01/01"_s));
}

TEST_F(FuelLogTab, DeleteAnsweredNoKeepsEverything)
{
    writeThree();
    load();
    clickRow(3);
    ui->answerNextMessage(MsgResult::No);
    clickButton(3);
    EXPECT_EQ(stored(u"s3"_s, u"Date"_s), u"2009/03/01"_s);
    EXPECT_EQ(list()->topLevelItemCount(), 3);
    EXPECT_EQ(book()->CurrentRow(), 3);
}

TEST_F(FuelLogTab, DeleteThatCannotRewriteTheLogKeepsRecordRowAndCurrentRow)
{
    writeThree();
    load();
    clickRow(2);
    // Read-only: the INI layer refuses to replace it.
    ASSERT_TRUE(QFile::setPermissions(logFile(), QFileDevice::ReadOwner));
    ui->answerNextMessage(MsgResult::Yes);
    clickButton(3);
    // The permission is given back before the first check, so that a failing ASSERT does not leave
    // a read-only log behind.
    QFile::setPermissions(logFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_FALSE(ui->messages.empty());
    // The last message is the one to look at, since the question came before it.
    const platform::MessageRequest& said = ui->messages.back();
    EXPECT_EQ(said.text, u"2009/02/01の燃費ログを削除できません。エラーコード：0"_s);
    EXPECT_EQ(said.icon, platform::MsgIcon::Critical);
    // The file decides: as long as it still holds the record, the row, the current row and the
    // count have to stay as they were.
    EXPECT_EQ(stored(u"s2"_s, u"Date"_s), u"2009/02/01"_s);
    EXPECT_EQ(list()->topLevelItemCount(), 3);
    EXPECT_EQ(book()->CurrentRow(), 2);
    EXPECT_EQ(book()->LogCount(), 3);
}

TEST_F(FuelLogTab, CurrentRecordGoneFromARebuiltListFallsOnTheRowThereAndMarksIt)
{
    writeThree();
    load();
    clickRow(3);
    // Two records removed behind the program's back, then a recalculation.
    testsupport::writeCp932(logFile(),
                            record(u"s1"_s, u"2009/01/01"_s, u"10400"_s, u"400"_s, u"30.5"_s, u"3965"_s));
    // The current row was 3 and the rebuilt list has one row, so the old number points past its
    // end.
    clickButton(4);
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    // The commands act on the row that is marked, never on one past the list.
    EXPECT_EQ(book()->CurrentRow(), 1);
    EXPECT_TRUE(list()->topLevelItem(0)->isSelected());
    // The question is only wanted for its text, which shows the record the command would act on;
    // answering No keeps the record for the checks that follow.
    ui->answerNextMessage(MsgResult::No);
    clickButton(3);
    EXPECT_EQ(ui->messageTexts(), QStringList{u"2009/01/01のログを削除しますか？"_s});
    // The single-record view shows that row.
    bar().cmbMileage->setCurrentIndex(1);
    book()->mctlcmbLogType_Click();
    EXPECT_EQ(book()->CurrentRow(), 1);
    EXPECT_TRUE(testsupport::readCp932(lastPage()).contains(u"1/1 2009/01/01"_s));
}

TEST_F(FuelLogTab, ARecalculationKeepsTheMarkedFillUpCurrentWhereverItMoves)
{
    writeThree();
    load();
    // A fill-up dated before the others is appended at the end, then put in
    // date order by the recalculation.
    whenModal<fMileage>([](fMileage& f) {
        f.dtpDate->setDate(QDate(2008, 12, 1));
        typeFillUp(f, u"10100"_s, u"32"_s, u"4160"_s);
    });
    clickButton(1);
    ASSERT_EQ(book()->CurrentRow(), 4);
    clickButton(4);
    EXPECT_EQ(column(0).first(), u"2008/12/01"_s);
    // The row number changes from 4 to 1 because the current record is followed, not its position.
    // Keeping the 4 would have made 2009/03/01 current, and the deletion below would have asked
    // for that one.
    EXPECT_EQ(book()->CurrentRow(), 1);
    EXPECT_TRUE(list()->topLevelItem(0)->isSelected());
    ui->answerNextMessage(MsgResult::No);
    key(Qt::Key_Delete);
    EXPECT_EQ(ui->messageTexts(), QStringList{u"2008/12/01のログを削除しますか？"_s});
}

TEST_F(FuelLogTab, DeletingTheOnlyRecordLeavesTheEmptyLogPage)
{
    testsupport::writeCp932(logFile(),
                            record(u"only"_s, u"2009/01/01"_s, u"10400"_s, u"400"_s, u"30"_s, u"3900"_s));
    load();
    clickRow(1);
    ui->answerNextMessage(MsgResult::Yes);
    clickButton(3);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    // Rows count from 1, so 0 means that no record is current.
    EXPECT_EQ(book()->CurrentRow(), 0);
    EXPECT_EQ(book()->LogCount(), 0);
    // An empty log is shown with a fixed page from the template folder, not with the generated
    // Mileage.html.
    EXPECT_EQ(lastPage(), mRovana::SkinTemplateFolder + u"nothing.html"_s);
    EXPECT_EQ(bar().lblMileageTP->text(), QString());
}

// ---- Sorting -----------------------------------------------------------------------------------

TEST_F(FuelLogTab, HeaderClicksSortOnceEachWayAndDeleteFollowsTheMarkedRow)
{
    writeThree();
    load();
    clickRow(1); // 2009/01/01, 30.5 litres
    QHeaderView* header = list()->header();
    const int amount = columnOf(u"Amount"_s);
    // sectionViewportPosition() takes scrolling into account. The 5 pixels keep the click off the
    // edge of the section, where it could be taken for a resize.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(amount) + 5, header->height() / 2));
    // The first click sorts downwards, the second upwards.
    EXPECT_EQ(column(amount), (QStringList{u"32.00"_s, u"31.00"_s, u"30.50"_s}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(amount) + 5, header->height() / 2));
    EXPECT_EQ(column(amount), (QStringList{u"30.50"_s, u"31.00"_s, u"32.00"_s}));
    // Another column goes on from the last order.
    book()->mctllvwLog_ColumnClick(1);
    EXPECT_EQ(column(0), (QStringList{u"2009/03/01"_s, u"2009/02/01"_s, u"2009/01/01"_s}));

    // The marked record is still the current one.
    EXPECT_EQ(book()->CurrentRow(), 3);
    // Row 1 now shows s3, while the first record by date is s1. The deletion has to go by the
    // record behind the row; taking the row number as a place in the log would remove the wrong
    // one.
    clickRow(1);
    ui->answerNextMessage(MsgResult::Yes);
    key(Qt::Key_Delete);
    EXPECT_EQ(ui->messages.at(0).text, u"2009/03/01のログを削除しますか？"_s);
    EXPECT_EQ(stored(u"s3"_s, u"Date"_s), u"<missing>"_s);
    EXPECT_EQ(column(0), (QStringList{u"2009/02/01"_s, u"2009/01/01"_s}));
}

// ---- View switch and stepping -----------------------------------------------------------------

TEST_F(FuelLogTab, SingleRecordViewStepsWithinTheLog)
{
    writeThree();
    load();
    bar().cmbMileage->setCurrentIndex(1);
    book()->mctlcmbLogType_Click();
    EXPECT_FALSE(list()->isVisible());
    EXPECT_TRUE(book()->brwMileage()->isVisible());
    EXPECT_TRUE(bar().udMileageLog->isVisible());
    // No row has been clicked yet, and the single-record view begins with the first record.
    EXPECT_EQ(book()->CurrentRow(), 1);
    EXPECT_TRUE(testsupport::readCp932(lastPage()).contains(u"1/3 2009/01/01"_s));

    book()->mctludLog_DownClick(); // at the first: nothing
    EXPECT_EQ(book()->CurrentRow(), 1);
    // Sent as the control's own signal, which also checks that it is connected to the book; the
    // other steps call the handlers directly. Two steps from row 1 give row 3.
    Q_EMIT bar().udMileageLog->UpClick();
    Q_EMIT bar().udMileageLog->UpClick();
    EXPECT_EQ(book()->CurrentRow(), 3);
    EXPECT_TRUE(testsupport::readCp932(lastPage()).contains(u"3/3 2009/03/01"_s));
    book()->mctludLog_UpClick(); // at the last: nothing
    EXPECT_EQ(book()->CurrentRow(), 3);
    book()->mctludLog_DownClick();
    EXPECT_EQ(book()->CurrentRow(), 2);

    bar().cmbMileage->setCurrentIndex(0);
    book()->mctlcmbLogType_Click();
    EXPECT_TRUE(list()->isVisible());
    EXPECT_FALSE(bar().udMileageLog->isVisible());
    // The chosen view is kept in the settings, 0 for the list, and from there it is written to the
    // INI file on release.
    EXPECT_EQ(book()->settings().LogType(), 0);
}

TEST_F(FuelLogTab, EmptyLogShowsTheEmptyPageAndStepsNowhere)
{
    load();
    bar().cmbMileage->setCurrentIndex(1);
    book()->mctlcmbLogType_Click();
    EXPECT_EQ(lastPage(), mRovana::SkinTemplateFolder + u"nothing.html"_s);
    // Both steps have to stop at once: with no records there is neither a next nor a previous one,
    // and the current row stays at 0.
    book()->mctludLog_UpClick();
    book()->mctludLog_DownClick();
    EXPECT_EQ(book()->CurrentRow(), 0);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(FuelLogTab, StoredSingleRecordViewIsSelectedWhenTheVehicleOpens)
{
    writeThree();
    // 1 is the second entry of the combo box, the single-record view; the opening has to apply it
    // without any click.
    testsupport::writeCp932(iniFile(), u"[Mileage]\nLogType=1\n"_s);
    load();
    EXPECT_EQ(bar().cmbMileage->currentText(), u"個別表示"_s);
    EXPECT_TRUE(book()->brwMileage()->isVisible());
    EXPECT_FALSE(list()->isVisible());
}

TEST_F(FuelLogTab, StoredViewTheComboLacksIsReportedAfterTheLoad)
{
    writeThree();
    // The combo box has no entry 5. The failed selection is reported, but the records are loaded
    // and listed all the same.
    testsupport::writeCp932(iniFile(), u"[Mileage]\nLogType=5\n"_s);
    load();
    EXPECT_EQ(ui->messageTexts(), QStringList{u"燃費ログ　データファイル設定エラー"_s});
    EXPECT_EQ(list()->topLevelItemCount(), 3);
}

// ---- Release ----------------------------------------------------------------------------------------

TEST_F(FuelLogTab, ReleaseStoresLiveWidthsUnderTheMatchingKey)
{
    // Od and Trip swapped in the lists; Amount's 800 twips is no whole pixel.
    testsupport::writeCp932(
        iniFile(),
        u"[Mileage]\n"
        u"Key=Date<>Trip<>Od<>Amount<>Mileage<>FuelAdd1<>FuelAdd2<>FuelAdd3<>FuelAdd4<>FuelAdd5<>UnitPrice<>"
        u"Price<>GS<>Gas<>Memo\n"
        u"Text=給油日<>区間走行距離<>総走行距離<>給油量<>燃費<>燃料添加剤①<>燃料添加剤②<>燃料添加剤③<>"
        u"燃料添加剤④<>燃料添加剤⑤<>ガソリン単価<>価格<>ガソリンスタンド<>ガソリン種類<>メモ\n"
        u"Width=1200<>1365<>1245<>800<>860<>4050<>4050<>4050<>4050<>4050<>1230<>705<>1635<>1275<>4050\n"_s);
    load();
    EXPECT_EQ(list()->headerItem()->text(1), u"区間走行距離"_s);
    list()->header()->resizeSection(1, 150); // Trip, by the driver
    // A QPointer turns null when its widget is destroyed, which the last two checks rely on; a
    // plain pointer would be left dangling.
    const QPointer<QTreeWidget> released = list();
    const QPointer<QFrame> frame = bar().frame;
    mRovana::ReleaseBooks();
    const QStringList widths = Ini_GetString(u"Mileage"_s, u"Width"_s, {}, iniFile()).split(u"<>"_s);
    // All fifteen widths are stored, the hidden columns included, so that each width stays at the
    // position of its key.
    ASSERT_EQ(widths.size(), 15);
    // 150 pixels at 15 twips each are 2250. The value stands second because Trip does so in this
    // file's Key list, although the default order has Od there.
    EXPECT_EQ(widths[1], u"2250"_s);
    EXPECT_EQ(widths[2], u"1245"_s);
    // 800 twips are 53.3 pixels. Storing the measured 53 pixels would give 795, so a column that
    // was not dragged keeps its stored number; otherwise its width would shrink without anyone
    // touching it.
    EXPECT_EQ(widths[3], u"800"_s);
    EXPECT_EQ(widths[6], u"4050"_s); // hidden: kept
    EXPECT_EQ(Ini_GetString(u"Mileage"_s, u"LogType"_s, {}, iniFile()), u"0"_s);
    // An empty log keeps the window size (here the default).
    EXPECT_EQ(Ini_GetString(u"Chart"_s, u"ChartDay"_s, {}, iniFile()), u"1"_s);
    // Released: the panel went with the book, so nothing stands over another tab.
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(released.isNull());
}

TEST_F(FuelLogTab, ColumnListsLetByTheOptionsReachTheListAtTheNextOpening)
{
    writeThree();
    load();
    shell::IMileage* mileage = mRovana::gobjMileage.get();
    EXPECT_EQ(mileage->DefColumnCount(), 15);
    // No Check entry is stored, so the list in force is the default one.
    EXPECT_EQ(mileage->ColumnCheck(), mileage->DefColumnCheck());
    // Each setting is one text with fifteen parts. It is split, changed in one place and joined
    // again, because a shorter list would stop the column set-up.
    QStringList check = mileage->ColumnCheck().split(u"<>"_s);
    check[2] = u"False"_s; // Trip
    mileage->setColumnCheck(check.join(u"<>"_s));
    mileage->setColumnText(mileage->DefColumnText().replace(u"給油量"_s, u"量"_s));
    QStringList width = mileage->ColumnWidth().split(u"<>"_s);
    width[1] = u"2000"_s; // Od, shown and not dragged: the typed width wins
    mileage->setColumnWidth(width.join(u"<>"_s));
    EXPECT_EQ(list()->columnCount(), 11); // only at the next set-up

    // The options dialog's close reopens the vehicle.
    mRovana::SetDataFile(car, -1);
    select(u"燃費ログ"_s);
    // Eleven default columns less Trip.
    EXPECT_EQ(list()->columnCount(), 10);
    EXPECT_EQ(columnOf(u"Trip"_s), -1);
    EXPECT_EQ(list()->headerItem()->text(columnOf(u"Amount"_s)), u"量"_s);
    // 2000 twips are no whole number of pixels, so this exact value also shows that the typed
    // width was written and not one measured from the list.
    EXPECT_EQ(Ini_GetString(u"Mileage"_s, u"Width"_s, {}, iniFile()).split(u"<>"_s).value(1), u"2000"_s);
    // Trip is hidden from now on and keeps the width it had.
    EXPECT_EQ(Ini_GetString(u"Mileage"_s, u"Width"_s, {}, iniFile()).split(u"<>"_s).value(2), u"1365"_s);
}

TEST_F(FuelLogTab, ViewSwitchWithoutAVehicleKeepsTheStoredView)
{
    testsupport::writeCp932(iniFile(), u"[Mileage]\nLogType=1\n"_s);
    mRovana::HistoryFiles[0].clear();
    window = std::make_unique<fMain>();
    ASSERT_TRUE(window->Form_Load());
    // Tab 2 is the fuel log, so its controls have been shown before the release.
    window->selectTab(2);
    mRovana::ReleaseBooks();
    // With a vehicle open, the release writes the current view to the INI file. Without one, the
    // stored 1 has to survive, or the next vehicle would open in a view nobody chose.
    EXPECT_EQ(Ini_GetString(u"Mileage"_s, u"LogType"_s, {}, iniFile()), u"1"_s);
}

} // namespace
