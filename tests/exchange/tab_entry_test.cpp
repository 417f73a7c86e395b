// Entries entered, changed and removed through the exchange tab itself: its
// toolbar, its list and the real input form, up to the part's log file and
// its due message in the ticker.
#include "form_fixture.h"
#include "tab_fixture.h"

#include "exchange/ui/fExchange.h"
#include "shell/ui/ListBook.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

using namespace Qt::StringLiterals;
using exchangeform::FakePicker;
using exchangeform::FakePurchase;
using exchangeform::Purchase;

namespace
{

const QString kOilDue = u"エンジンオイルの交換時期です。(前回の交換から6000ｋｍ経過)"_s;

/// The exchange tab with a purchase list of the purchases A and B, pickers
/// the test fills, and an item file with the shops of the kind ディーラー.
/// The fill-ups read 21000 km: the engine oil, last changed at 15000 km, is
/// due.
class ExchangeTabEntries : public extab::ExchangeTab
{
protected:
    void SetUp() override
    {
        ExchangeTab::SetUp();
        exchangeform::UseItemFile(path(u"Data/test.dat"_s), exchangeform::kShopsAndOil);
        shell::Books().purchase = [this](shell::MainWindowHost& h) {
            auto p = std::make_unique<FakePurchase>(h);
            p->used = {{u"A"_s, 0}, {u"B"_s, 0}};
            p->booking.file = path(u"Data/Car/Purchase.log"_s);
            purchase = p.get();
            return p;
        };
        exchangeform::RegisterPickers(pickers);
        extab::FakeMileage::lastOd = 21000;
    }
    void TearDown() override
    {
        ExchangeTab::TearDown();
        mItemEditor::ItemFilePath.clear();
    }

    /// Chooses entry `index` of the parts combo as the user does.
    void selectPart(int index)
    {
        parts()->setCurrentIndex(index);
        Q_EMIT parts()->activated(index);
    }
    /// Presses toolbar button `index` (1-based).
    void press(int index)
    {
        auto* button =
            qobject_cast<QAbstractButton*>(window->tlbMain->widgetForAction(window->toolAction(index)));
        ASSERT_NE(button, nullptr);
        button->click();
    }
    QTreeWidgetItem* rowOf(const QString& key) const
    {
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            if (shell::ListBook::RowKey(list()->topLevelItem(i)) == key) {
                return list()->topLevelItem(i);
            }
        }
        ADD_FAILURE() << "no row " << key.toStdString();
        return nullptr;
    }
    QPoint centreOf(const QString& key) const
    {
        QTreeWidgetItem* row = rowOf(key);
        return row != nullptr ? list()->visualItemRect(row).center() : QPoint();
    }
    void clickRow(const QString& key)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, centreOf(key));
    }
    QString cell(const QString& key, const QString& column) const
    {
        QTreeWidgetItem* row = rowOf(key);
        return row != nullptr ? row->text(columnOf(column)) : QString();
    }
    QStringList keys() const
    {
        QStringList k;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            k << shell::ListBook::RowKey(list()->topLevelItem(i));
        }
        return k;
    }
    QByteArray oilLog() const
    {
        QFile f(path(u"Data/Car/EngineOil_Log.xml"_s));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    /// The picker of `slot` (0 the item, 1 to 3 the extend slots) of the form last opened.
    FakePicker& picker(size_t slot) const { return *pickers.at(pickers.size() - fExchange::kSlots + slot); }
    /// Chooses "一覧から選択" in `combo`; the picker gives back `picked`.
    void pickInto(fExchange& form, QComboBox* combo, size_t slot, const UsedItemRecord& picked)
    {
        picker(slot).candidates = {picked};
        combo->setCurrentIndex(fExchange::kPick);
        Q_EMIT combo->activated(fExchange::kPick);
        EXPECT_EQ(combo->currentIndex(), fExchange::kChosen) << form.windowTitle().toStdString();
    }

    FakePurchase* purchase = nullptr;
    std::vector<FakePicker*> pickers;
};

TEST_F(ExchangeTabEntries, AnOilChangeEnteredAtTheCurrentReadingIsListedLoggedBookedAndNoLongerDue)
{
    load();
    ASSERT_EQ(ticker().slots, QStringList{kOilDue});
    selectPart(1);
    ASSERT_TRUE(window->toolButton(1).Enabled);
    // Newest first: the new entry must be sorted in, not appended.
    book()->mctllvwLog_ColumnClick(columnOf(u"Date"_s) + 1);
    ASSERT_EQ(keys(), (QStringList{u"k3"_s, u"k1"_s, u"k2"_s}));

    QString caption;
    QStringList extendLabels;
    testsupport::whenModal<fExchange>([&](fExchange& d) {
        caption = d.windowTitle();
        extendLabels = {d.lblExtendItem[0]->text(), d.lblExtendItem[1]->text()};
        EXPECT_FALSE(d.cmbExtendItem[2]->isEnabled());
        EXPECT_EQ(d.dtpDate->date(), QDate(2024, 5, 20));
        d.txtOd->setText(u"21000"_s);
        pickInto(d, d.cmbItem, 0, Purchase(u"A"_s, 4, true));
        pickInto(d, d.cmbExtendItem[0], 1, Purchase(u"B"_s, 1, true));
        EXPECT_EQ(d.cmbPlaceCategory->currentText(), u"ディーラー"_s);
        EXPECT_EQ(d.cmbPlace->currentText(), u"D2"_s); // the shop used most
        d.txtPrice->setText(u"1500"_s);
        QTest::mouseClick(d.cmdInput, Qt::LeftButton);
    });
    press(1);

    EXPECT_EQ(caption, u"エンジンオイル交換の入力"_s);
    EXPECT_EQ(extendLabels, (QStringList{u"オイル添加剤"_s, u"フラッシング"_s}));
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    ASSERT_EQ(list()->topLevelItemCount(), 4);
    const QString added = shell::ListBook::RowKey(list()->topLevelItem(0));
    EXPECT_EQ(keys().mid(1), (QStringList{u"k3"_s, u"k1"_s, u"k2"_s}));
    EXPECT_EQ(cell(added, u"Date"_s), u"2024/05/20"_s);
    EXPECT_EQ(cell(added, u"Od"_s), u"21000"_s);
    EXPECT_EQ(cell(added, u"Item"_s), u"[MA] NA [4L]"_s);
    EXPECT_EQ(cell(added, u"ExtendItem1"_s), u"[MB] NB [1L]"_s);
    EXPECT_EQ(cell(added, u"Place"_s), u"D2"_s);
    EXPECT_EQ(book()->bar()->lblExLogTP->text(), u"¥4,600"_s);

    const QByteArray log = oilLog();
    EXPECT_TRUE(log.contains("<Od>21000</Od>")) << log.toStdString();
    EXPECT_TRUE(log.contains("MA&lt;&gt;NA&lt;&gt;4&lt;&gt;L&lt;&gt;A&lt;&gt;True")) << log.toStdString();
    EXPECT_TRUE(log.contains("MB&lt;&gt;NB&lt;&gt;1&lt;&gt;L&lt;&gt;B&lt;&gt;True")) << log.toStdString();
    EXPECT_EQ(purchase->calls, (QStringList{u"Used A 4"_s, u"Used B 1"_s}));

    // Changed at the current reading: the oil's message has gone.
    EXPECT_FALSE(ticker().slots.contains(kOilDue));
    EXPECT_EQ(ticker().slots.join(QString()), QString());
}

TEST_F(ExchangeTabEntries, CancellingTheFormChangesNothingAndTheAllPartsViewOpensNoForm)
{
    load();
    press(1); // all parts: the button is disabled and nothing opens
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    selectPart(1);
    testsupport::whenModal<fExchange>([&](fExchange& d) {
        d.txtOd->setText(u"21000"_s);
        pickInto(d, d.cmbItem, 0, Purchase(u"A"_s, 4, true));
        d.txtPrice->setText(u"1500"_s);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    press(1);
    EXPECT_EQ(list()->topLevelItemCount(), 3);
    EXPECT_TRUE(purchase->calls.isEmpty());
    EXPECT_EQ(ticker().slots, QStringList{kOilDue});
    EXPECT_FALSE(oilLog().contains("<Od>21000</Od>"));

    // The tab's cancel flag does not stay up for the next input.
    testsupport::whenModal<fExchange>([&](fExchange& d) {
        d.txtOd->setText(u"21000"_s);
        pickInto(d, d.cmbItem, 0, Purchase(u"A"_s, 4, true));
        d.txtPrice->setText(u"1500"_s);
        QTest::mouseClick(d.cmdInput, Qt::LeftButton);
    });
    press(1);
    EXPECT_EQ(list()->topLevelItemCount(), 4);
}

/// The ways to open the edit form on the clicked row.
struct EditStart {
    const char* name;
    std::function<void(ExchangeTabEntries&)> start;
};

class ExchangeTabEdit : public ExchangeTabEntries, public testing::WithParamInterface<EditStart>
{
public:
    void pressEdit() { press(2); }
    void doubleClick(const QString& key)
    {
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, centreOf(key));
    }
    void pressF2() { QTest::keyClick(list(), Qt::Key_F2); }
};

TEST_P(ExchangeTabEdit, ChangesTheClickedEntryAfterAColumnSortByItsKey)
{
    load();
    selectPart(1);
    clickRow(u"k1"_s); // 2023/12/10, 10000 km, at position 2 when sorted by date
    // Descending by the odometer text: k2 (5000), k3 (15000), k1 (10000).
    book()->mctllvwLog_ColumnClick(columnOf(u"Od"_s) + 1);
    ASSERT_EQ(keys(), (QStringList{u"k2"_s, u"k3"_s, u"k1"_s}));

    QString od;
    QString item;
    QString button;
    testsupport::whenModal<fExchange>([&](fExchange& d) {
        od = d.txtOd->text();
        item = d.cmbItem->currentText();
        button = d.cmdInput->text();
        d.txtPrice->setText(u"2000"_s);
        QTest::mouseClick(d.cmdInput, Qt::LeftButton);
    });
    GetParam().start(*this);

    EXPECT_EQ(od, u"10000"_s);
    EXPECT_EQ(item, u"[カストロール] EDGE 5W-30 [4L]"_s);
    EXPECT_EQ(button, u"編集"_s);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(cell(u"k1"_s, u"Price"_s), u"2000"_s);
    EXPECT_EQ(cell(u"k2"_s, u"Price"_s), u"900"_s);
    EXPECT_EQ(cell(u"k3"_s, u"Price"_s), u"1100"_s);
    EXPECT_EQ(book()->bar()->lblExLogTP->text(), u"¥4,000"_s);
    EXPECT_EQ(keys(), (QStringList{u"k2"_s, u"k3"_s, u"k1"_s})); // still by the odometer
    EXPECT_TRUE(oilLog().contains("<Price>2000</Price>"));
    // Nothing was picked again: nothing is booked.
    EXPECT_TRUE(purchase->calls.isEmpty());
    // The change does not touch the latest exchange: still due.
    EXPECT_EQ(ticker().slots.join(QString()), kOilDue);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ExchangeTabEdit,
    testing::Values(
        EditStart{"Toolbar", [](ExchangeTabEntries& t) { static_cast<ExchangeTabEdit&>(t).pressEdit(); }},
        EditStart{"DoubleClick",
                  [](ExchangeTabEntries& t) { static_cast<ExchangeTabEdit&>(t).doubleClick(u"k1"_s); }},
        EditStart{"F2", [](ExchangeTabEntries& t) { static_cast<ExchangeTabEdit&>(t).pressF2(); }}),
    [](const testing::TestParamInfo<EditStart>& info) { return std::string(info.param.name); });

TEST_F(ExchangeTabEntries, RemovingTheLatestChangeAsksFirstAndMeasuresFromTheOneBefore)
{
    extab::FakeMileage::lastOd = 15500; // 500 km after the latest change: not due
    load();
    ASSERT_TRUE(ticker().slots.isEmpty());
    selectPart(1);
    book()->mctllvwLog_ColumnClick(columnOf(u"Date"_s) + 1);
    clickRow(u"k3"_s);

    ui->answerNextMessage(platform::MsgResult::No);
    press(3);
    ASSERT_EQ(ui->messageTexts(), QStringList{u"[エンジンオイル] 2024/04/30のログを削除しますか？"_s});
    EXPECT_EQ(ui->messages[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(keys(), (QStringList{u"k3"_s, u"k1"_s, u"k2"_s}));
    EXPECT_TRUE(book()->CurrentKey().isEmpty()); // the press forgets the row, answered or not

    ui->clear();
    clickRow(u"k3"_s);
    ui->answerNextMessage(platform::MsgResult::Yes);
    press(3);
    EXPECT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(keys(), (QStringList{u"k1"_s, u"k2"_s}));
    EXPECT_EQ(book()->bar()->lblExLogTP->text(), u"¥2,000"_s);
    EXPECT_FALSE(oilLog().contains("<Key>k3</Key>"));
    EXPECT_TRUE(oilLog().contains("<Key>k1</Key>"));
    // Measured from k1 (10000 km) now.
    EXPECT_EQ(ticker().slots, QStringList{u"エンジンオイルの交換時期です。(前回の交換から5500ｋｍ経過)"_s});

    // Pressed again without a click: nothing is asked.
    press(3);
    EXPECT_EQ(ui->messages.size(), 1u);
}

} // namespace
