#pragma once

#include "support/Modal.h"
#include "support/ShellFixture.h"
#include "support/TestEnv.h"

#include "catalog/mItemEditor.h"
#include "common/files/mFileOperation.h"
#include "common/ini/mIniFile.h"
#include "fuellog/ui/MileageBar.h"
#include "fuellog/ui/MileageChart.h"
#include "fuellog/ui/RegisterFuelLogBook.h"
#include "fuellog/ui/cMileage.h"
#include "fuellog/ui/fMileage.h"
#include "shell/BookRegistry.h"
#include "shell/mRovana.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/fMain.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tabtest
{

using namespace Qt::StringLiterals;

/// A program folder with a skin whose fuel log page shows its position and
/// date, an item file with fuel kinds and stations, and the vehicle
/// Data/Car/Car.rvd (delivery odometer 10000). The real main window is
/// loaded offscreen by load(), with the fake spec sheet and the fuel log
/// registered.
class TabTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        testsupport::ResetShellState();
        mRovana::SettingsFile = path(u"Rovana.ini"_s);
        mRovana::DataFolder = path(u"Data"_s);
        mRovana::SkinFolder = path(u"Skin/"_s);
        mRovana::SkinImagesFolder = path(u"Skin/Default/images/"_s);
        mRovana::SkinTemplateFolder = path(u"Skin/Default/Template/"_s);
        mRovana::MainTopMost = false;
        QDir().mkpath(path(u"Skin/Default/images"_s));
        testsupport::writeCp932(mRovana::SkinTemplateFolder + u"mileage.html"_s,
                                u"<p>{mileage_index}/{mileage_count} {mileage_date}</p>\n"_s);
        testsupport::writeCp932(mRovana::SkinTemplateFolder + u"nothing.html"_s, u"<p>なし</p>\n"_s);
        testsupport::writeCp932(mRovana::SkinTemplateFolder + u"welcome.html"_s, u"<p>ようこそ</p>\n"_s);
        testsupport::writeCp932(
            path(u"Data/user.dat"_s),
            u"[Main]\nVersion=1.00\nCategory=ショップ<>Other\n[Category]\nショップ=ガソリンスタンド\nOther="
            u"ガソリン\n"
            u"[ガソリン]\nItem1=<>レギュラー<><><><>3\n[ガソリンスタンド]\nItem1=<>駅前SS<><><><>2\n"_s);
        mItemEditor::ItemFilePath = path(u"Data/user.dat"_s);
        mItemEditor::ItemEditorIniFile = path(u"ItemEditor.ini"_s);
        car = path(u"Data/Car/Car.rvd"_s);
        testsupport::writeCp932(car, u"[SPEC]\nDelivery=10000\n"_s);
        shell::Books().spec = [](shell::MainWindowHost& h) {
            return std::make_unique<testsupport::FakeSpecSheet>(h, 10000);
        };
        RegisterFuelLogBook();
    }

    void TearDown() override
    {
        window.reset();
        testsupport::ReleaseShellState();
        mItemEditor::ItemFilePath.clear();
        ProgramFolderTest::TearDown();
    }

    QString logFile() const { return path(u"Data/Car/Mileage.log"_s); }
    QString iniFile() const { return path(u"Mileage.ini"_s); }

    /// One record of Mileage.log as the fill-up form writes it (odometer typed, total typed).
    static QString record(const QString& section, const QString& date, const QString& od, const QString& trip,
                          const QString& amount, const QString& price, const QString& extra = {})
    {
        return u"["_s + section + u"]\nDate="_s + date + u"\nAmount="_s + amount + u"\nOd="_s + od +
               u"\nTrip="_s + trip + u"\nDistance=Od\nMileage=12.5\nUnitPrice=130\nPrice="_s + price +
               u"\nInputPrice=Total\nDecimal=Intact\nGas=レギュラー\nGS=駅前SS\n"_s + extra;
    }

    /// Three fill-ups, saved out of date order.
    void writeThree()
    {
        testsupport::writeCp932(
            logFile(), record(u"s2"_s, u"2009/02/01"_s, u"10800"_s, u"400"_s, u"32"_s, u"4160"_s) +
                           record(u"s1"_s, u"2009/01/01"_s, u"10400"_s, u"400"_s, u"30.5"_s, u"3965"_s,
                                  u"Memo=一行目<>二行目\n"_s) +
                           record(u"s3"_s, u"2009/03/01"_s, u"11200"_s, u"400"_s, u"31"_s, u"4030"_s));
    }

    /// Loads the main window with the vehicle as the last one opened, as
    /// start-up does, and selects the tab with the given caption (none for
    /// an empty one).
    void load(const QString& tab = u"燃費ログ"_s)
    {
        mRovana::HistoryFiles[0] = car;
        window = std::make_unique<fMain>();
        ASSERT_TRUE(window->Form_Load());
        window->resize(1000, 700);
        window->show();
        if (!tab.isEmpty()) {
            select(tab);
        }
    }

    void select(const QString& caption)
    {
        EXPECT_TRUE(testsupport::SelectTabByCaption(*window, caption)) << "no tab " << caption.toStdString();
    }

    cMileage* book() const { return dynamic_cast<cMileage*>(mRovana::gobjMileage.get()); }
    QTreeWidget* list() const { return book()->lvwMileage(); }
    const fuellog::MileageBar& bar() const { return *book()->bar(); }
    fuellog::MileageChart& chart() const { return *book()->chart(); }

    /// The text of column `column` of every row, top to bottom.
    QStringList column(int column) const
    {
        QStringList texts;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            texts << list()->topLevelItem(i)->text(column);
        }
        return texts;
    }

    QString lastPage() const
    {
        return static_cast<shell::RecordingBrowser*>(book()->brwMileage())->LocationURL();
    }

    /// Clicks toolbar button `index` (1-4) as the user does.
    void clickButton(int index) { window->tlbMain_ButtonClick(index); }

    /// Fails the test, and closes the form, if a fill-up form opens while the
    /// guard lives (commands that must do nothing).
    class NoFormGuard
    {
    public:
        NoFormGuard()
        {
            m_timer.setInterval(5);
            QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [] {
                if (auto* form = qobject_cast<fMileage*>(QApplication::activeModalWidget())) {
                    ADD_FAILURE() << "the fill-up form was opened";
                    form->reject();
                }
            });
            m_timer.start();
        }

    private:
        QTimer m_timer;
    };

    std::unique_ptr<fMain> window;
    QString car;
};

} // namespace tabtest
