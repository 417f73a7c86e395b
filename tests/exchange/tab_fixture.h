/*
 * Builds a small program folder with one vehicle and opens the main window on it, so that tests
 * can work on the exchange tab with known dates, readings and prices. SetUp writes the files and
 * registers factories for the spec sheet, the fuel log and the ticker, but opens nothing. A test
 * therefore rewrites files or swaps a factory before it calls load(). After that the accessors
 * reach the live book and ticker through the shell's globals, and the list helpers address columns
 * by key.
 */
#pragma once

#include "support/Modal.h"
#include "support/ShellFixture.h"
#include "support/SlotTicker.h"
#include "support/TestEnv.h"

#include "common/files/mFileOperation.h"
#include "common/text/Clock.h"
#include "exchange/ui/RegisterExchangeBook.h"
#include "exchange/ui/cExchange.h"
#include "shell/BookRegistry.h"
#include "shell/ShellServices.h"
#include "shell/mRovana.h"
#include "shell/ui/fMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace extab
{

using namespace Qt::StringLiterals;

/// A fuel log of one fill-up at `lastOd`.
class FakeMileage final : public shell::IMileage
{
public:
    explicit FakeMileage(shell::MainWindowHost& host) : IMileage(host) {}
    void setFileName(const QString&) override {}
    QString FileName() const override { return {}; }
    int32_t LogCount() const override { return 1; }
    float Od(int32_t) const override { return lastOd; }
    int32_t DefColumnCount() const override { return 0; }
    QString DefColumnWidth() const override { return {}; }
    QString DefColumnText() const override { return {}; }
    QString DefColumnCheck() const override { return {}; }
    QString DefColumnKey() const override { return {}; }
    QString DefColumnAlign() const override { return {}; }
    QString ColumnWidth() const override { return {}; }
    QString ColumnText() const override { return {}; }
    QString ColumnCheck() const override { return {}; }
    QString ColumnKey() const override { return {}; }
    QString ColumnAlign() const override { return {}; }
    void setColumnWidth(const QString&) override {}
    void setColumnText(const QString&) override {}
    void setColumnCheck(const QString&) override {}
    void setColumnKey(const QString&) override {}
    void setColumnAlign(const QString&) override {}

    // Static, since the mileage factory hands its object to the shell and keeps no pointer to it.
    // A test can move the odometer before load() or between two rechecks; SetUp puts 15500 back.
    static inline float lastOd = 0;
};

/// A part definition; `extends` are (tag, text, width) triples.
inline QByteArray Definition(const QString& title, const QString& root, int month, int km, bool isDefault,
                             const QList<std::tuple<QString, QString, int>>& extends = {})
{
    // The root tag also names the log: EngineOil gives EngineOil_Log.xml, the name under which
    // SetUp writes it. Title and texts go in unescaped and must hold no markup.
    QString x = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PartDefinition><Title>"_s + title +
                u"</Title><Category>消耗品</Category><SubCategory>"_s + title + u"</SubCategory><RootTag>"_s +
                root + u"</RootTag><LogFile>"_s + root + u"_Log.xml</LogFile><CycleMonth>"_s +
                QString::number(month) + u"</CycleMonth><CycleKilometer>"_s + QString::number(km) +
                u"</CycleKilometer><HeaderCount>8</HeaderCount><Default>"_s +
                (isDefault ? u"True"_s : u"False"_s) + u"</Default><ExtendItem>"_s +
                (extends.isEmpty() ? u"False"_s : u"True"_s) + u"</ExtendItem><ExtendItemCount>"_s +
                QString::number(extends.size()) + u"</ExtendItemCount>"_s;
    // The order of the list decides the column: the first triple becomes ExtendItem1, the second
    // ExtendItem2. Widths are in twips.
    for (const auto& [tag, text, width] : extends) {
        x += u"<ExtendHeader><Key>k</Key><Tag>"_s + tag + u"</Tag><Category>c</Category><SubCategory>s"_s +
             u"</SubCategory><Text>"_s + text + u"</Text><Width>"_s + QString::number(width) +
             u"</Width></ExtendHeader>"_s;
    }
    return (x + u"</PartDefinition>\n"_s).toUtf8();
}

/// One entry of a log: key, date, odometer, item, price and the extend elements.
inline QString Entry(const QString& key, const QString& date, int od, const QString& item, int price,
                     const QString& extend = {})
{
    // The item is escaped here, so callers put a plain <> between its fields. `extend` goes in as
    // it is and must already be well-formed XML.
    return u"<Log><Key>"_s + key + u"</Key><Date>"_s + date + u"</Date><Od>"_s + QString::number(od) +
           u"</Od><Item>"_s + item.toHtmlEscaped() + u"</Item><Price>"_s + QString::number(price) +
           u"</Price><Place>オートバックス</Place><PlaceCategory>カー用品店</PlaceCategory><Memo>"_s +
           u"一行目&lt;&gt;二行目</Memo>"_s + extend + u"</Log>"_s;
}

inline QByteArray Log(const QString& root, int month, int km, const QString& entries)
{
    // The cycle written here counts over the one in the definition: an oil log with 0 months
    // switches off the six months of its part.
    return (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<"_s + root +
            u"><Version><Major>1</Major><Minor>1</Minor></Version><Cycle><Month>"_s + QString::number(month) +
            u"</Month><KM>"_s + QString::number(km) + u"</KM></Cycle>"_s + entries + u"</"_s + root + u">"_s)
        .toUtf8();
}

/// The real main window offscreen with the exchange book, a recording
/// ticker and two parts: the engine oil (two extend items, 5000 km or six
/// months, three entries) and the battery (no extend columns, 36 months,
/// one entry). Today is 2024/05/20.
class ExchangeTab : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        testsupport::ResetShellState();
        // A fixed day keeps the month checks stable: the oil's latest change is 20 days old, and
        // the battery's 36 months from 2023/04/01 run into 2026.
        Clock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(12, 0)));
        mRovana::SettingsFile = path(u"Rovana.ini"_s);
        mRovana::DataFolder = path(u"Data"_s);
        mRovana::SkinFolder = path(u"Skin/"_s);
        mRovana::SkinImagesFolder = path(u"Skin/Default/images/"_s);
        mRovana::SkinTemplateFolder = path(u"Skin/Default/Template/"_s);
        mRovana::MainTopMost = false;
        QDir().mkpath(path(u"Skin/Default/images"_s));
        testsupport::writeCp932(mRovana::SkinTemplateFolder + u"welcome.html"_s, u"<p>ようこそ</p>\n"_s);
        QDir().mkpath(path(u"xml/ExchangeParts"_s));
        write(u"xml/ExchangeParts/01_oil.xml"_s,
              Definition(u"エンジンオイル"_s, u"EngineOil"_s, 6, 5000, false,
                         {{u"OilAdditive"_s, u"オイル添加剤"_s, 1800},
                          {u"FlushingOil"_s, u"フラッシング"_s, 1500}}));
        write(u"xml/ExchangeParts/02_battery.xml"_s, Definition(u"バッテリー"_s, u"Battery"_s, 36, 0, true));
        car = path(u"Data/Car/Car.rvd"_s);
        testsupport::writeCp932(car, u"[SPEC]\n"_s);
        const QString ext = u"<OilAdditive></OilAdditive><FlushingOil></FlushingOil>"_s;
        // The entries stand out of date order, so a list that reads k2, k1, k3 shows that the tab
        // sorted them.
        write(u"Data/Car/EngineOil_Log.xml"_s,
              Log(u"EngineOil"_s, 6, 5000,
                  Entry(u"k1"_s, u"2023/12/10"_s, 10000, u"カストロール<>EDGE 5W-30<>4<>L<>s1<>True"_s, 1100,
                        u"<OilAdditive>ワコーズ&lt;&gt;スーパーフォアビークル&lt;&gt;1&lt;&gt;本&lt;&gt;s2&"
                        u"lt;&gt;True</OilAdditive>"
                        u"<FlushingOil></FlushingOil>"_s) +
                      Entry(u"k2"_s, u"2023/06/01"_s, 5000, u"不明"_s, 900, ext) +
                      Entry(u"k3"_s, u"2024/04/30"_s, 15000, u"モービル1<>0W-20<>4<>L<>s3<>True"_s, 1100,
                            ext)));
        write(u"Data/Car/Battery_Log.xml"_s,
              Log(u"Battery"_s, 36, 0,
                  Entry(u"b1"_s, u"2023/04/01"_s, 1000, u"パナソニック<>caos<>1<>個<>s4<>True"_s, 0)));
        // 500 km after k3 at 15000 km, inside the 5000 km cycle: neither part is due until a test
        // changes a reading, a cycle or a log.
        FakeMileage::lastOd = 15500;
        // Runs when the shell builds the sheet and reads `delivery` then, so a value set before
        // load() counts.
        shell::Books().spec = [this](shell::MainWindowHost& h) {
            auto sheet = std::make_unique<testsupport::FakeSpecSheet>(h, delivery);
            sheet->purchaseDate = u"2023/04/01"_s;
            return sheet;
        };
        shell::Books().mileage = [](shell::MainWindowHost& h) { return std::make_unique<FakeMileage>(h); };
        shell::Services().ticker = [](shell::MainWindowHost&) {
            return std::make_unique<testsupport::SlotTicker>();
        };
        RegisterExchangeBook();
    }

    void TearDown() override
    {
        // The window goes first: its release still writes Exchange.ini and the logs, which needs
        // the paths and the program folder in place.
        window.reset();
        testsupport::ReleaseShellState();
        Clock::setFixed(QDateTime());
        ProgramFolderTest::TearDown();
    }

    // Replaces an existing file whole. A failed open ends this method alone; the test goes on with
    // the failure recorded.
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    void load()
    {
        mRovana::HistoryFiles[0] = car;
        // The new window is built before the assignment destroys the old one. A test that needs
        // the old one's settings on disk first, or wants to change them, calls window.reset()
        // beforehand.
        window = std::make_unique<fMain>();
        ASSERT_TRUE(window->Form_Load());
        // Shown at a real size, the rows have rectangles to click and isVisible() can be true.
        window->resize(1100, 700);
        window->show();
        EXPECT_TRUE(testsupport::SelectTabByCaption(*window, u"交換ログ"_s));
    }

    // Looked up at each call, because reopening the vehicle replaces the book.
    cExchange* book() const { return dynamic_cast<cExchange*>(mRovana::gobjExchange.get()); }
    testsupport::SlotTicker& ticker() const
    {
        // The unchecked cast relies on the ticker factory of SetUp, and the ticker must exist:
        // call this after load().
        return *static_cast<testsupport::SlotTicker*>(mRovana::gobjTicker.get());
    }
    QTreeWidget* list() const { return book()->lvwExchange(); }
    QComboBox* parts() const { return book()->bar()->cmbExParts; }
    void choose(int index)
    {
        // setCurrentIndex() does not emit activated(), the signal of a user's choice, so the
        // handler is called directly. Index 0 is all parts; the parts follow from 1.
        parts()->setCurrentIndex(index);
        book()->mctlcmbParts_Click();
    }
    int columnOf(const QString& key) const
    {
        for (int c = 0; c < list()->columnCount(); ++c) {
            // The key sits in the header's user role, apart from the caption, which changes with
            // the part. The result counts from 0, while the book's column click counts from 1.
            if (list()->headerItem()->data(c, Qt::UserRole).toString() == key) {
                return c;
            }
        }
        return -1;
    }
    QStringList cells(const QString& key) const
    {
        QStringList texts;
        const int c = columnOf(key);
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            texts << list()->topLevelItem(i)->text(c);
        }
        return texts;
    }
    bool shown(const QString& key) const { return !list()->isColumnHidden(columnOf(key)); }
    QString header(const QString& key) const { return list()->headerItem()->text(columnOf(key)); }

    std::unique_ptr<fMain> window;
    QString car;
    /// The spec sheet's delivery odometer at the next load.
    int32_t delivery = 1000;
};

} // namespace extab
