#include "fuellog/tab_fixture.h"
#include "support/RowName.h"

#include "common/text/cp932.h"
#include "notes/ui/RegisterNotesBook.h"
#include "notes/ui/cNote.h"
#include "purchase/ui/RegisterPurchaseBook.h"
#include "purchase/ui/cPurchase.h"
#include "vehicle/ui/RegisterVehicleBook.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace
{

/// The stored files a damaged copy is said of.
enum class Target { Vehicle, Mileage, Purchase, Notes };
enum class Damage {
    Binary,
    Nul,
    Utf8,
    Utf16,
    CutInACharacter,
    CutInAHeader,
    NoLastLineBreak,
    ShortLastSection,
    Folder,
    Unreadable,
    Empty,
    /// A vehicle file as the vehicle form writes it: whole, or cut at a line end.
    WrittenWhole,
    CutAtALineEnd,
    CutBetweenSections,
    TextInANumber,
    /// A file whose only text outside ASCII is `word`, in code page 932 or in UTF-8.
    Cp932Word,
    Utf8Word,
};

struct DamageRow {
    std::string name;
    Target target;
    Damage damage;
    /// Rows the target's list shows: what could be read (-1: no list).
    int rows;
    /// Words of the reason shown under the file; empty: read silently.
    QString reason;
    QString word = {};
};
void PrintTo(const DamageRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

/// The main window with the vehicle book, the fuel log, the purchase list
/// and the notes, over one stored file that cannot be read as written.
class DamagedFile : public tabtest::TabTest, public ::testing::WithParamInterface<DamageRow>
{
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        RegisterVehicleBook();
        RegisterPurchaseBook();
        RegisterNotesBook();
        testsupport::writeCp932(mRovana::SkinTemplateFolder + u"spec.html"_s, u"<p>{spec_brand}</p>\n"_s);
        testsupport::writeCp932(iniFile(), u"[Chart]\nChartDay=5\n"_s);
    }

    QString file() const
    {
        switch (GetParam().target) {
        case Target::Vehicle:
            return car;
        case Target::Mileage:
            return logFile();
        case Target::Purchase:
            return path(u"Data/Car/Purchase.log"_s);
        case Target::Notes:
            return path(u"Data/Car/Note.log"_s);
        }
        return {};
    }
    /// The file as the system writes it, CR LF line ends, `number` as a
    /// value read as a number.
    QString good(const QString& number) const
    {
        switch (GetParam().target) {
        case Target::Vehicle:
            return u"[SPEC]\r\nBrand=スバル\r\nModel=Car\r\nDelivery="_s + number + u"\r\nMemo=一行目\r\n"_s;
        case Target::Mileage:
            return u"[m1]\r\nDate=2009/01/01\r\nAmount=30\r\nOd="_s + number +
                   u"\r\nTrip=400\r\nDistance=Od\r\nPrice=3900\r\nGas=レギュラー\r\nGS=駅前SS\r\n"_s;
        case Target::Purchase:
            return u"[p1]\r\nDate=2009/01/"
                   u"01\r\nCategory=ケミカル\r\nSubCategory=燃料添加剤\r\nMaker=ワコーズ\r\n"
                   u"Goods=フューエルワン\r\nQuantity="_s +
                   number + u"\r\nUnit=ml\r\nPrice=1800\r\nNumber=1\r\nUsed=0\r\nMemo=一行目\r\n"_s;
        case Target::Notes:
            return u"[n1]\r\nDate=2009/01/01\r\nAssortment=オイル\r\nContent=交換\r\nPlace=市内店\r\nPrice="_s +
                   number + u"\r\nOD=12000\r\nPhotoNum=0\r\nMemo=一行目\r\n"_s;
        }
        return {};
    }
    /// The file as the system writes it with `word` as its only text outside ASCII.
    QString withWord(const QString& word) const
    {
        switch (GetParam().target) {
        case Target::Vehicle:
            return u"[SPEC]\r\nModel=Car\r\nGasoline="_s + word + u"\r\nDelivery=300\r\n"_s;
        case Target::Mileage:
            return u"[m1]\r\nDate=2009/01/01\r\nAmount=30\r\nOd=300\r\nTrip=400\r\nDistance=Od\r\n"
                   u"Price=3900\r\nGas="_s +
                   word + u"\r\nGS=Eki\r\n"_s;
        case Target::Purchase:
            return u"[p1]\r\nDate=2009/01/01\r\nCategory=Chemical\r\nSubCategory=Fuel\r\nMaker="_s + word +
                   u"\r\nGoods=One\r\nQuantity=300\r\nUnit=ml\r\nPrice=1800\r\nNumber=1\r\nUsed=0\r\n"_s;
        case Target::Notes:
            return u"[n1]\r\nDate=2009/01/01\r\nAssortment="_s + word +
                   u"\r\nContent=Oil\r\nPlace=Shop\r\nPrice=300\r\nOD=12000\r\nPhotoNum=0\r\n"_s;
        }
        return {};
    }
    /// A vehicle file with every key the vehicle form writes, in its order.
    static QString vehicleAsWritten()
    {
        QString text =
            u"[SPEC]\r\nBrand=スバル\r\nModel=Car\r\nSeries=GH\r\nProductionYear=2008\r\n"
            u"EngineCapacity=1500\r\nGear=AT\r\nTurbo=ターボなし\r\nGasoline=レギュラー\r\n"
            u"Delivery=300\r\nDeliveryIndex=0\r\nPurchaseDate=2008/04/01\r\nPrefecture=\r\nMemo=\r\n"
            u"[PHOTO]\r\n"_s;
        for (int n = 1; n <= 6; ++n) {
            text += u"File"_s + QString::number(n) + u"=\r\nTitle"_s + QString::number(n) + u"=\r\n"_s;
        }
        for (const char16_t* section : {u"SummerTire", u"SummerWheel", u"WinterTire", u"WinterWheel"}) {
            text += u"["_s + QString::fromUtf16(section) +
                    u"]\r\nMaker=BS\r\nType=X\r\nFrontSize=195/65R15\r\nRearSize=195/65R15\r\n"_s;
        }
        return text;
    }
    void writeDamaged() const
    {
        const QString text = good(u"300"_s);
        QFile::remove(file());
        QByteArray bytes;
        switch (GetParam().damage) {
        case Damage::Binary:
            bytes = cp932::encode(text) + QByteArray("\x00\x01\xff\xfe[x]\r\n", 9);
            break;
        case Damage::Nul:
            bytes = cp932::encode(text);
            bytes.insert(bytes.size() - 2, '\0');
            break;
        case Damage::Utf8:
            bytes = text.toUtf8();
            break;
        case Damage::Utf16:
            bytes = QByteArray("\xff\xfe") +
                    QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            break;
        case Damage::CutInACharacter:
            bytes = cp932::encode(text);
            bytes.chop(5);
            break;
        case Damage::CutInAHeader:
            bytes = cp932::encode(text + u"[2009/01/02 8:0"_s);
            break;
        case Damage::NoLastLineBreak:
            // As Notepad saves a hand-edited file.
            bytes = cp932::encode(text);
            bytes.chop(2);
            break;
        case Damage::ShortLastSection:
            // A section of one key after it, without a line break: a record
            // that lost its other keys, or a vehicle file's own section.
            bytes = cp932::encode(text + u"[2009/01/02 8:00:00]\r\nDate=2009/01/02"_s);
            break;
        case Damage::Folder:
            ASSERT_TRUE(QDir().mkpath(file()));
            return;
        case Damage::Unreadable:
            ASSERT_NO_FATAL_FAILURE(testsupport::makeUnreadable(file()));
            return;
        case Damage::Empty:
            break;
        case Damage::WrittenWhole:
            bytes = cp932::encode(vehicleAsWritten());
            break;
        case Damage::CutAtALineEnd: {
            const QString whole = vehicleAsWritten();
            bytes = cp932::encode(whole.left(whole.indexOf(u"File4="_s)));
            break;
        }
        case Damage::CutBetweenSections: {
            const QString whole = vehicleAsWritten();
            bytes = cp932::encode(whole.left(whole.indexOf(u"[WinterTire]"_s)));
            break;
        }
        case Damage::TextInANumber:
            bytes = cp932::encode(good(u"たくさん"_s));
            break;
        case Damage::Cp932Word:
            bytes = cp932::encode(withWord(GetParam().word));
            break;
        case Damage::Utf8Word:
            bytes = withWord(GetParam().word).toUtf8();
            break;
        }
        testsupport::writeBytes(file(), bytes);
    }
    /// What the file holds now: its bytes, or what stands in its place.
    QByteArray state() const
    {
        const QFileInfo info(file());
        if (info.isSymLink()) {
            return "link to " + info.symLinkTarget().toUtf8();
        }
        return info.isDir() ? QByteArray("folder") : testsupport::readBytes(file());
    }
    QString header() const
    {
        switch (GetParam().target) {
        case Target::Vehicle:
            return u"愛車情報取得エラー"_s;
        case Target::Mileage:
            return u"燃費ログ取得エラー"_s;
        case Target::Purchase:
            return u"購入リスト　ログ取得エラー"_s;
        case Target::Notes:
            return u"整備ノート　ログ取得エラー"_s;
        }
        return {};
    }
    QString tab() const
    {
        switch (GetParam().target) {
        case Target::Vehicle:
            return u"スペック"_s;
        case Target::Mileage:
            return u"燃費ログ"_s;
        case Target::Purchase:
            return u"購入リスト"_s;
        case Target::Notes:
            return u"整備ノート"_s;
        }
        return {};
    }
    QTreeWidget* rows() const
    {
        switch (GetParam().target) {
        case Target::Vehicle:
            return nullptr;
        case Target::Mileage:
            return list();
        case Target::Purchase:
            return dynamic_cast<cPurchase*>(mRovana::gobjPurchase.get())->lvwPurchase();
        case Target::Notes:
            return dynamic_cast<cNote*>(mRovana::gobjNote.get())->lvwNote();
        }
        return nullptr;
    }
    /// The chart's window of a log without a record to show (empty, or one
    /// that could not be read) is left as the driver chose it.
    void expectChartDayKept() const
    {
        if (GetParam().target == Target::Mileage && GetParam().rows == 0) {
            EXPECT_EQ(Ini_GetLng(u"Chart"_s, u"ChartDay"_s, 0, iniFile()), 5);
        }
    }
    /// Lists the records again as the book does after a change of its own.
    void reload() const
    {
        switch (GetParam().target) {
        case Target::Vehicle:
            break;
        case Target::Mileage:
            book()->LogRead();
            break;
        case Target::Purchase: {
            QComboBox* filter =
                dynamic_cast<cPurchase*>(mRovana::gobjPurchase.get())->bar()->cmbPurchaseExtract;
            Q_EMIT filter->activated(0);
            break;
        }
        case Target::Notes: {
            QComboBox* filter = dynamic_cast<cNote*>(mRovana::gobjNote.get())->cmbNoteExtract();
            Q_EMIT filter->activated(0);
            break;
        }
        }
    }
};

TEST_P(DamagedFile, IsSaidOnceWithItsReasonAndNothingIsWrittenBack)
{
    const DamageRow& row = GetParam();
    writeDamaged();
    const QByteArray before = state();
    // A vehicle file that is a folder leaves no vehicle open, and no tab to choose.
    load(row.target == Target::Vehicle && row.damage == Damage::Folder ? QString() : tab());
    if (row.reason.isEmpty()) {
        EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
        if (row.rows >= 0) {
            EXPECT_EQ(rows()->topLevelItemCount(), row.rows);
        }
        window.reset();
        EXPECT_EQ(state(), before);
        expectChartDayKept();
        return;
    }
    ASSERT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
    const QStringList lines = ui->messages[0].text.split(u'\n');
    ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], header());
    EXPECT_EQ(lines[1], file());
    EXPECT_TRUE(lines[2].contains(row.reason)) << lines[2].toStdString();
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    if (row.rows >= 0) {
        EXPECT_EQ(rows()->topLevelItemCount(), row.rows);
    }

    // Listed again: said already, not again.
    ui->clear();
    reload();
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();

    window.reset();
    EXPECT_EQ(state(), before);
    expectChartDayKept();
}

std::vector<DamageRow> Rows()
{
    struct Kind {
        const char* name;
        Damage damage;
        int rows;
        const char16_t* reason;
        /// What the vehicle file, whose sections have keys of their own, says instead.
        const char16_t* vehicleReason = reason;
    };
    const Kind kinds[] = {
        {"Binary", Damage::Binary, 1, u"テキストではない"},
        {"Nul", Damage::Nul, 1, u"テキストではない"},
        {"Utf8", Damage::Utf8, 1, u"UTF-8"},
        {"Utf16", Damage::Utf16, 0, u"UTF-16"},
        {"CutInACharacter", Damage::CutInACharacter, 1, u"途中で切れて"},
        {"CutInAHeader", Damage::CutInAHeader, 1, u"途中で切れて"},
        {"NoLastLineBreak", Damage::NoLastLineBreak, 1, u""},
        {"ShortLastSection", Damage::ShortLastSection, 2, u"途中で切れて", u""},
        {"Folder", Damage::Folder, 0, u"フォルダー"},
        {"Unreadable", Damage::Unreadable, 0, u"読み取れません"},
        // An empty log is an empty list; a vehicle file always holds its SPEC.
        {"Empty", Damage::Empty, 0, u"", u"空です"},
    };
    const std::pair<const char*, Target> targets[] = {
        {"Vehicle", Target::Vehicle},
        {"Mileage", Target::Mileage},
        {"Purchase", Target::Purchase},
        {"Notes", Target::Notes},
    };
    std::vector<DamageRow> rows;
    for (const auto& [targetName, target] : targets) {
        for (const Kind& k : kinds) {
            const bool vehicle = target == Target::Vehicle;
            rows.push_back({std::string(targetName) + k.name, target, k.damage, vehicle ? -1 : k.rows,
                            QString::fromUtf16(vehicle ? k.vehicleReason : k.reason)});
        }
    }
    // A vehicle file the form wrote ends with its winter wheels: one that
    // stops before them was cut at a line end.
    rows.push_back({"VehicleWrittenWhole", Target::Vehicle, Damage::WrittenWhole, -1, QString()});
    rows.push_back({"VehicleCutAtALineEnd", Target::Vehicle, Damage::CutAtALineEnd, -1, u"途中で切れて"_s});
    rows.push_back(
        {"VehicleCutBetweenSections", Target::Vehicle, Damage::CutBetweenSections, -1, u"途中で切れて"_s});
    // A stored number that is no number reads as 0, and is named.
    rows.push_back({"PurchaseTextInANumber", Target::Purchase, Damage::TextInANumber, 1, u"[p1] Quantity"_s});
    rows.push_back({"NotesTextInANumber", Target::Notes, Damage::TextInANumber, 1, u"[n1] Price"_s});
    // Half-width katakana in code page 932 are often valid UTF-8 too: the
    // file is read as code page 932, and only a UTF-8 one is said.
    const std::pair<const char*, const char16_t*> words[] = {
        {"HalfWidthRegular", u"ﾚｷﾞｭﾗｰ"},
        {"HalfWidthAutobacs", u"ｵｰﾄﾊﾞｯｸｽ"},
        {"Regular", u"レギュラー"},
    };
    for (const auto& [targetName, target] : targets) {
        for (const auto& [wordName, word] : words) {
            const int listed = target == Target::Vehicle ? -1 : 1;
            rows.push_back({std::string(targetName) + wordName, target, Damage::Cp932Word, listed, QString(),
                            QString::fromUtf16(word)});
            rows.push_back({std::string(targetName) + wordName + "InUtf8", target, Damage::Utf8Word, listed,
                            u"UTF-8"_s, QString::fromUtf16(word)});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedFile, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return info.param.name; });

} // namespace
