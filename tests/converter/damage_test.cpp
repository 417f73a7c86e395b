#include "ConverterFixture.h"
#include "common/cp932.h"
#include "common/mIniFile.h"
#include "support/RowName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace mVantorm;
using namespace Qt::StringLiterals;

namespace
{

enum class Damage {
    Cut,
    CutInACharacter,
    CutRecord,
    NoLastLineBreak,
    Utf8WithBom,
    Binary,
    Empty,
    Folder,
    Fifo
};

struct DamageRow {
    const char* name;
    /// The old file damaged, in the source folder.
    QString file;
    Damage damage;
    /// Words of the reason on the file's status line; empty: not damaged.
    QString reason;
    /// The records the line says were read; -1: no count (a vehicle file).
    int read;
};
void PrintTo(const DamageRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

/// 44 fill-ups of the old layout, CR LF line ends.
QString OldFuelLog()
{
    QString text;
    for (int k = 1; k <= 44; ++k) {
        text += u"[2009/01/"_s + QString::number(k % 28 + 1).rightJustified(2, u'0') + u" "_s +
                QString::number(k) + u"]\r\nOd="_s + QString::number(10000 + k * 400) +
                u"\r\nAmount=30\r\nTax=税込\r\nPrice=3900\r\nGas=レギュラー\r\nGS=駅前\r\n"_s;
    }
    return text;
}

class DamagedOldFile : public ConverterTest, public ::testing::WithParamInterface<DamageRow>
{
protected:
    void writeDamaged() const
    {
        const QString file = oldFile(GetParam().file);
        QFile::remove(file);
        const QByteArray log = cp932::encode(OldFuelLog());
        switch (GetParam().damage) {
        case Damage::Cut:
            // Cut inside the 19th record's name: 18 whole records remain.
            testsupport::writeBytes(file, log.left(log.indexOf("[2009/01/20 19]") + 6));
            break;
        case Damage::CutInACharacter:
            // Inside the 19th record's "駅前": its keys are read up to "GS".
            testsupport::writeBytes(file, log.left(log.indexOf("GS=", log.indexOf("[2009/01/20 19]")) + 4));
            break;
        case Damage::CutRecord:
            // After the 19th record's "Amount=30": it lacks what the others have.
            testsupport::writeBytes(file, log.left(log.indexOf("Tax=", log.indexOf("[2009/01/20 19]")) - 2));
            break;
        case Damage::NoLastLineBreak:
            // As Notepad saves a hand-edited file: whole.
            testsupport::writeBytes(file, log.chopped(2));
            break;
        case Damage::Utf8WithBom:
            testsupport::writeBytes(file, "\xEF\xBB\xBF" + OldFuelLog().toUtf8());
            break;
        case Damage::Binary:
            testsupport::writeBytes(file, QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x01\x02", 20));
            break;
        case Damage::Empty:
            testsupport::writeBytes(file, QByteArray());
            break;
        case Damage::Folder:
            ASSERT_TRUE(QDir().mkpath(file));
            break;
        case Damage::Fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
            break;
        }
    }
    /// The file as the run names it: the source folder as the disk has it.
    QString named() const { return QDir(oldFolder()).canonicalPath() + u'/' + GetParam().file; }
};

TEST_P(DamagedOldFile, IsNamedWithWhatIsWrongAndTheRunSaysSo)
{
    const DamageRow& row = GetParam();
    writeDamaged();
    const bool vehicleFile = row.file.endsWith(u".rvd"_s);
    const Kinds kinds{true, true, false, false};
    const RunResult result = LogChange(oldFolder(), newFolder(), kinds, collector());
    const QString all = lines.join(u'|');
    if (row.reason.isEmpty()) {
        // Nothing is damaged; an empty log holds no record, and says so.
        EXPECT_EQ(result, RunResult::Completed) << all.toStdString();
        EXPECT_TRUE(lines.filter(u" は壊れています："_s).isEmpty()) << all.toStdString();
        EXPECT_EQ(all.contains(named() + u" は空のファイルです。"_s), row.read == 0) << all.toStdString();
        EXPECT_EQ(lines.last(), u"ログの変換が完了しました。"_s);
        if (row.read > 0) {
            QStringList sections;
            EXPECT_EQ(Ini_EnumSection(sections, newFile(u"Car1/Mileage.log"_s)), row.read);
        }
        return;
    }
    const QStringList said = lines.filter(named() + u" は壊れています："_s);
    ASSERT_EQ(said.size(), 1) << all.toStdString();
    EXPECT_TRUE(said[0].contains(row.reason)) << said[0].toStdString();
    if (row.read >= 0) {
        EXPECT_TRUE(said[0].endsWith(u"読み込めた記録は "_s + QString::number(row.read) + u" 件です。"_s))
            << said[0].toStdString();
    }
    EXPECT_EQ(result, RunResult::WithFailures);
    EXPECT_TRUE(lines.last().contains(u"壊れていたファイル"_s)) << lines.last().toStdString();
    EXPECT_TRUE(lines.filter(u"ログの変換が完了しました。"_s).isEmpty());

    if (vehicleFile) {
        // Left unconverted with the reason; the other vehicle is converted.
        EXPECT_TRUE(all.contains(u"Car1のログは変換しません"_s)) << all.toStdString();
        EXPECT_FALSE(QFileInfo::exists(newFile(u"Car1"_s)));
        EXPECT_TRUE(QFile::exists(newFile(u"Car2/Car2.rvd"_s)));
    } else if (row.read > 0) {
        // What could be read is converted.
        QStringList sections;
        EXPECT_EQ(Ini_EnumSection(sections, newFile(u"Car1/Mileage.log"_s)), row.read);
    } else {
        EXPECT_FALSE(QFileInfo::exists(newFile(u"Car1/Mileage.log"_s)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedOldFile,
    ::testing::Values(
        DamageRow{"CutFuelLog", u"Car1/Mileage.log"_s, Damage::Cut, u"途中で切れて"_s, 18},
        DamageRow{"FuelLogCutInACharacter", u"Car1/Mileage.log"_s, Damage::CutInACharacter, u"途中で切れて"_s,
                  19},
        DamageRow{"FuelLogCutInARecord", u"Car1/Mileage.log"_s, Damage::CutRecord, u"途中で切れて"_s, 19},
        DamageRow{"FuelLogWithoutLastLineBreak", u"Car1/Mileage.log"_s, Damage::NoLastLineBreak, QString(),
                  44},
        DamageRow{"Utf8FuelLogWithBom", u"Car1/Mileage.log"_s, Damage::Utf8WithBom, u"UTF-8"_s, 43},
        DamageRow{"BinaryFuelLog", u"Car1/Mileage.log"_s, Damage::Binary, u"テキストではない"_s, 0},
        DamageRow{"EmptyFuelLog", u"Car1/Mileage.log"_s, Damage::Empty, QString(), 0},
        DamageRow{"FolderForTheFuelLog", u"Car1/Mileage.log"_s, Damage::Folder, u"フォルダー"_s, 0},
        DamageRow{"FifoForTheFuelLog", u"Car1/Mileage.log"_s, Damage::Fifo, u"普通のファイルではない"_s, 0},
        DamageRow{"BinaryVehicleFile", u"Car1/Car1.rvd"_s, Damage::Binary, u"テキストではない"_s, -1},
        DamageRow{"Utf8VehicleFile", u"Car1/Car1.rvd"_s, Damage::Utf8WithBom, u"UTF-8"_s, -1},
        DamageRow{"CutVehicleFile", u"Car1/Car1.rvd"_s, Damage::Cut, u"途中で切れて"_s, -1},
        DamageRow{"VehicleFileCutInACharacter", u"Car1/Car1.rvd"_s, Damage::CutInACharacter,
                  u"途中で切れて"_s, -1},
        DamageRow{"FolderForTheVehicleFile", u"Car1/Car1.rvd"_s, Damage::Folder, u"フォルダー"_s, -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct WordRow {
    std::string name;
    /// The old file whose only text outside ASCII is the word.
    QString file;
    QString word;
    bool utf8;
};
void PrintTo(const WordRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class OldFileWithAWord : public ConverterTest, public ::testing::WithParamInterface<WordRow>
{
};

// Half-width katakana in code page 932 are often valid UTF-8 too ("ﾚｷﾞｭﾗｰ"
// is DA B7 DE AD D7 B0): such a file is converted, and only one in UTF-8 is
// said to be damaged.
TEST_P(OldFileWithAWord, IsConvertedUnlessItIsUtf8)
{
    const WordRow& row = GetParam();
    QString text;
    const bool vehicleFile = row.file.endsWith(u".rvd"_s);
    if (vehicleFile) {
        text = u"[SPEC]\r\nDealer=Toyota\r\nModel=Car1\r\nForm=E-AE100\r\nYear=1995\r\nDisplacement=1500\r\n"
               u"Gear=MT\r\nTurbo=NA\r\nGas="_s +
               row.word + u"\r\nDeliveryIndex=1\r\nDelivery=12000\r\nPhoto=C:\\Photo\\car.jpg\r\n"_s;
    } else {
        for (int k = 1; k <= 3; ++k) {
            text += u"[2009/01/0"_s + QString::number(k) + u" "_s + QString::number(k) + u"]\r\nOd="_s +
                    QString::number(10000 + k * 400) + u"\r\nAmount=30\r\nPrice=3900\r\nGas="_s + row.word +
                    u"\r\nGS=Eki\r\n"_s;
        }
    }
    testsupport::writeBytes(oldFile(row.file), row.utf8 ? text.toUtf8() : cp932::encode(text));
    const RunResult result =
        LogChange(oldFolder(), newFolder(), Kinds{true, !vehicleFile, false, false}, collector());
    const QString all = lines.join(u'|');
    const QStringList said = lines.filter(u" は壊れています："_s);
    if (!row.utf8) {
        EXPECT_EQ(result, RunResult::Completed) << all.toStdString();
        EXPECT_TRUE(said.isEmpty()) << all.toStdString();
        EXPECT_TRUE(QFile::exists(newFile(u"Car1/Car1.rvd"_s)));
        return;
    }
    ASSERT_EQ(said.size(), 1) << all.toStdString();
    EXPECT_TRUE(said[0].contains(u"UTF-8"_s)) << said[0].toStdString();
    EXPECT_EQ(result, RunResult::WithFailures);
}

std::vector<WordRow> WordRows()
{
    const std::pair<const char*, const char16_t*> words[] = {
        {"HalfWidthRegular", u"ﾚｷﾞｭﾗｰ"},    {"HalfWidthHighOctane", u"ﾊｲｵｸ"}, {"HalfWidthEneos", u"ｴﾈｵｽ"},
        {"HalfWidthAutobacs", u"ｵｰﾄﾊﾞｯｸｽ"}, {"Regular", u"レギュラー"},       {"Autobacs", u"オートバックス"},
    };
    const std::pair<const char*, QString> files[] = {
        {"FuelLog", u"Car1/Mileage.log"_s},
        {"VehicleFile", u"Car1/Car1.rvd"_s},
    };
    std::vector<WordRow> rows;
    for (const auto& [fileName, file] : files) {
        for (const auto& [wordName, word] : words) {
            rows.push_back({std::string(fileName) + wordName, file, QString::fromUtf16(word), false});
            rows.push_back(
                {std::string(fileName) + wordName + "InUtf8", file, QString::fromUtf16(word), true});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Words, OldFileWithAWord, ::testing::ValuesIn(WordRows()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ConverterTest, APartLogThatIsDamagedIsNamedAmongTheParts)
{
    testsupport::writeBytes(oldFile(u"Car1/Battery.log"_s), QByteArray("[2009/01/01]\r\nOd=1\x00\r\n", 21));
    const RunResult result =
        LogChange(oldFolder(), newFolder(), Kinds{false, false, false, true}, collector());
    const QString battery = QDir(oldFolder()).canonicalPath() + u"/Car1/Battery.log"_s;
    const QStringList said = lines.filter(battery + u" は壊れています："_s);
    ASSERT_EQ(said.size(), 1) << lines.join(u'|').toStdString();
    EXPECT_TRUE(said[0].startsWith(u"バッテリーログ "_s)) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(u"読み込めた記録は 1 件です。"_s)) << said[0].toStdString();
    EXPECT_EQ(result, RunResult::WithFailures);
    EXPECT_TRUE(QFile::exists(newFile(u"Car1/Battery_Log.xml"_s)));
}

} // namespace
