#include "four_books.h"
#include "support/Modal.h"
#include "support/RowName.h"

#include "exchange/ui/cExchange.h"
#include "exchange/ui/fExchange.h"
#include "notes/ui/fNote.h"
#include "purchase/ui/cExtractItem.h"
#include "purchase/ui/fPurchase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

// A vehicle copied from Windows keeps the letter case Windows gave it, and
// the history names it as the Windows program stored it: every save of the
// four forms goes into the files the folder already has, whatever their case,
// and a book's first record into the folder the copy has.

namespace
{

enum class Book { Fuel, Exchange, Purchase, Notes };

/// Where the copy differs from the names the program asks for.
struct Layout {
    const char* name;
    const char16_t* vehicle;  ///< the vehicle folder as copied, under the program folder
    const char16_t* carFile;  ///< the vehicle data file's name there
    const char16_t* history;  ///< the vehicle data file as the history names it
    bool upperCaseLogs;       ///< the logs named as "MILEAGE.LOG", "ENGINEOIL_LOG.XML"
    const char16_t* dataFrom; ///< a data folder copied in another case ("DATA"), or nothing
};

struct SaveCase {
    std::string name;
    Book book;
    Layout layout;
    /// The book's log is not there yet: the save makes it (the first note).
    bool first = false;
};
void PrintTo(const SaveCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class WindowsCaseSave : public listbooks::FourBooksTest, public ::testing::WithParamInterface<SaveCase>
{
protected:
    void SetUp() override
    {
        FourBooksTest::SetUp();
        writeThree();
        const auto purchase = [](const QString& s, const QString& category, const QString& sub,
                                 const QString& goods) -> QString {
            return u"["_s + s + u"]\nDate=2009/01/01\nCategory="_s + category + u"\nSubCategory="_s + sub +
                   u"\nMaker=ワコーズ\nGoods="_s + goods +
                   u"\nQuantity=300\nUnit=ml\nPlace=[カー用品] オートバックス\nPrice=1000\nNumber=1\nUsed=0\n"
                   u"Photo=\nMemo=\n"_s;
        };
        testsupport::writeCp932(path(u"Data/Car/Purchase.log"_s),
                                purchase(u"p1"_s, u"ケミカル"_s, u"燃料添加剤"_s, u"フューエルワン"_s) +
                                    purchase(u"p2"_s, u"消耗品"_s, u"エンジンオイル"_s, u"GTX"_s));
        testsupport::writeCp932(path(u"Data/Car/Note.log"_s),
                                u"[n1]\nDate=2009/01/01\nAssortment=オイル\nContent=オイル交換\n"
                                u"Place=[ディーラー] 市内店\nPrice=3000\nOD=12000\nPhotoNum=0\nMemo=\n"_s);
        writeBytes(u"Data/Car/EngineOil_Log.xml"_s,
                   extab::Log(u"EngineOil"_s, 6, 5000,
                              extab::Entry(u"k1"_s, u"2009/01/10"_s, 10000, u"不明"_s, 900)));
        if (GetParam().first) {
            ASSERT_TRUE(QFile::remove(path(u"Data/Car/"_s + logOf(GetParam().book))));
        }
        copyAsFromWindows();
    }

    const Layout& layout() const { return GetParam().layout; }
    /// The file a record of the book goes into, as the program names it.
    static QString logOf(Book book)
    {
        switch (book) {
        case Book::Fuel:
            return u"Mileage.log"_s;
        case Book::Exchange:
            return u"EngineOil_Log.xml"_s;
        case Book::Purchase:
            return u"Purchase.log"_s;
        case Book::Notes:
            break;
        }
        return u"Note.log"_s;
    }

    /// Renames what was written as Data/Car into the layout of the copy.
    void copyAsFromWindows()
    {
        const QString vehicle = QString::fromUtf16(layout().vehicle);
        if (vehicle != u"Data/Car"_s) {
            ASSERT_TRUE(QDir().rename(path(u"Data/Car"_s), path(vehicle)));
        }
        const QString carFile = QString::fromUtf16(layout().carFile);
        if (carFile != u"Car.rvd"_s) {
            ASSERT_TRUE(QFile::rename(path(vehicle + u"/Car.rvd"_s), path(vehicle + u'/' + carFile)));
        }
        if (layout().upperCaseLogs) {
            for (const QString& log :
                 {u"Mileage.log"_s, u"Purchase.log"_s, u"Note.log"_s, u"EngineOil_Log.xml"_s}) {
                if (GetParam().first && log == logOf(GetParam().book)) {
                    continue; // not there yet
                }
                ASSERT_TRUE(QFile::rename(path(vehicle + u'/' + log), path(vehicle + u'/' + log.toUpper())));
            }
        }
        if (layout().dataFrom != nullptr) {
            ASSERT_TRUE(QDir().rename(path(u"Data"_s), path(QString::fromUtf16(layout().dataFrom))));
        }
        car = path(QString::fromUtf16(layout().history));
        m_folder = vehicleFolder();
        m_before = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    /// The vehicle folder as it is on the disk.
    QString vehicleFolder() const
    {
        QString vehicle = QString::fromUtf16(layout().vehicle);
        if (layout().dataFrom != nullptr) {
            vehicle.replace(0, 4, QString::fromUtf16(layout().dataFrom));
        }
        return path(vehicle);
    }
    /// A file of the vehicle folder as the copy names it; the one the save
    /// made as the program names it.
    QString stored(const QString& name) const
    {
        const bool made = GetParam().first && name == logOf(GetParam().book);
        return m_folder + u'/' +
               (layout().upperCaseLogs && !name.endsWith(u".rvd"_s) && !made ? name.toUpper() : name);
    }
    int sectionCount(const QString& log) const
    {
        QStringList names;
        mIniFile::Ini_EnumSection(names, stored(log));
        return static_cast<int>(names.size());
    }
    QString used(const QString& section) const
    {
        return mIniFile::Ini_GetString(section, u"Used"_s, {}, stored(u"Purchase.log"_s));
    }

    /// Ticks the first purchase the picker lists and uses `amount` of it.
    static void pickFirst(const QString& amount)
    {
        testsupport::whenModal<fExtractItem>([amount](fExtractItem& w) {
            ASSERT_GE(w.lvwExtract->topLevelItemCount(), 1);
            QTreeWidgetItem* row = w.lvwExtract->topLevelItem(0);
            row->setCheckState(0, Qt::Checked);
            w.lvwExtract->setCurrentItem(row);
            w.txtUse->setText(amount);
            w.cmdInput->click();
        });
    }

    /// A new record through the book's form, as the driver makes it.
    void saveThroughTheForm()
    {
        switch (GetParam().book) {
        case Book::Fuel:
            load(u"燃費ログ"_s);
            testsupport::whenModal<fMileage>([](fMileage& f) {
                f.dtpDate->setDate(QDate(2009, 4, 1));
                f.cmbDistance->setCurrentIndex(0);
                f.cmbDistance_Click();
                f.cmbPrice->setCurrentIndex(1);
                f.cmbPrice_Click();
                f.txtOd->setText(u"11600"_s);
                f.txtAmount->setText(u"32"_s);
                f.txtPrice[0]->setText(u"4160"_s);
                pickFirst(u"50"_s);
                f.cmdFuelAdd_Click();
                f.cmdInput_Click();
            });
            window->tlbMain_ButtonClick(1);
            break;
        case Book::Exchange: {
            load(u"交換ログ"_s);
            auto* book = dynamic_cast<cExchange*>(mRovana::gobjExchange.get());
            ASSERT_NE(book, nullptr);
            QComboBox* parts = book->bar()->cmbExParts;
            parts->setCurrentIndex(parts->findText(u"エンジンオイル"_s));
            Q_EMIT parts->activated(parts->currentIndex());
            testsupport::whenModal<fExchange>([](fExchange& d) {
                d.txtOd->setText(u"15000"_s);
                pickFirst(u"4"_s);
                d.ItemField_Click(0, fExchange::kPick);
                d.txtPrice->setText(u"1500"_s);
                QTest::mouseClick(d.cmdInput, Qt::LeftButton);
            });
            window->tlbMain_ButtonClick(1);
            break;
        }
        case Book::Purchase:
            load(u"購入リスト"_s);
            testsupport::whenModal<fPurchase>([](fPurchase& f) {
                f.cmbCategory->setCurrentIndex(f.cmbCategory->findText(u"ケミカル"_s));
                Q_EMIT f.cmbCategory->activated(f.cmbCategory->currentIndex());
                f.txtNumber->setText(u"2"_s);
                f.txtUsed->setText(u"0"_s);
                f.cmdInput->click();
            });
            window->tlbMain_ButtonClick(1);
            break;
        case Book::Notes:
            load(u"整備ノート"_s);
            testsupport::whenModal<QDialog>([](QDialog& dialog) {
                auto& f = dynamic_cast<fNote&>(dialog);
                f.dtpDate->setDate(QDate(2009, 2, 1));
                f.cmbAssortment->setCurrentText(u"オイル"_s);
                f.cmbContent->setCurrentText(u"エレメント交換"_s);
                f.cmbPlace->setCurrentText(u"[ディーラー] 市内店"_s);
                f.txtPrice->setText(u"5000"_s);
                f.txtOd->setText(u"13000"_s);
                f.cmdInput_Click();
            });
            window->tlbMain_ButtonClick(1);
            break;
        }
    }

    QString m_folder;
    QStringList m_before;
};

TEST_P(WindowsCaseSave, GoesIntoTheFilesTheCopyHas)
{
    ASSERT_NO_FATAL_FAILURE(saveThroughTheForm());
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    const int earlier = GetParam().first ? 0 : 1;
    switch (GetParam().book) {
    case Book::Fuel:
        EXPECT_EQ(sectionCount(u"Mileage.log"_s), 1 + earlier * 3);
        EXPECT_EQ(used(u"p1"_s), u"50"_s) << "the additive is booked";
        break;
    case Book::Exchange:
        EXPECT_TRUE(testsupport::readBytes(stored(u"EngineOil_Log.xml"_s)).contains("<Od>15000</Od>"));
        EXPECT_EQ(used(u"p2"_s), u"4"_s) << "the oil is booked";
        break;
    case Book::Purchase:
        EXPECT_EQ(sectionCount(u"Purchase.log"_s), 1 + earlier * 2);
        break;
    case Book::Notes:
        EXPECT_EQ(sectionCount(u"Note.log"_s), 1 + earlier);
        break;
    }
    // No second file beside one the copy has, the first one in the folder
    // the copy has, no folder in the case asked for.
    QStringList now = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    now.removeAll(u"Booking.journal"_s);
    QStringList expected = m_before;
    if (GetParam().first) {
        expected.append(logOf(GetParam().book));
        expected.sort();
        now.sort();
    }
    EXPECT_EQ(now, expected);
    const QString asked = QFileInfo(car).absolutePath();
    if (asked != m_folder) {
        EXPECT_FALSE(QFileInfo::exists(asked)) << asked.toStdString();
    }
    EXPECT_TRUE(testsupport::leftoverTemps(m_folder).isEmpty());
}

constexpr Layout kExact{"ExactNames", u"Data/Car", u"Car.rvd", u"Data/Car/Car.rvd", false, nullptr};
// [History] File1=.\data\Car1\CAR1.rvd for Data/CAR1, its logs as Windows listed them.
constexpr Layout kVehicleFolder{"VehicleFolderCAR1",   u"Data/CAR1", u"CAR1.rvd",
                                u"data/Car1/CAR1.rvd", true,         nullptr};
constexpr Layout kDataFolder{"DataFolderDATA", u"Data/Car", u"Car.rvd", u"Data/Car/Car.rvd", false, u"DATA"};
constexpr Layout kLegacy{"VehicleFolderLEGACY",  u"Data/LEGACY", u"Car.rvd",
                         u"Data/Legacy/Car.rvd", false,          nullptr};

std::vector<SaveCase> Cases()
{
    std::vector<SaveCase> all;
    const std::pair<const char*, Book> books[] = {{"FillUp", Book::Fuel},
                                                  {"Exchange", Book::Exchange},
                                                  {"Purchase", Book::Purchase},
                                                  {"Note", Book::Notes}};
    for (const Layout& l : {kExact, kVehicleFolder, kDataFolder, kLegacy}) {
        for (const auto& [name, book] : books) {
            all.push_back({std::string(name) + "In" + l.name, book, l});
        }
    }
    // The first record of a book into a folder copied in another case.
    for (const Layout& l : {kVehicleFolder, kDataFolder, kLegacy}) {
        for (const auto& [name, book] : books) {
            all.push_back({"First" + std::string(name) + "In" + l.name, book, l, true});
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Saves, WindowsCaseSave, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
