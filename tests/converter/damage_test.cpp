#include "ConverterFixture.h"
#include "common/ini/TextDamage.h"
#include "common/ini/mIniFile.h"
#include "common/text/cp932.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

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
    Fifo,
    HeaderOnly,
    CutAfterAHeader,
    LinkLoop,
    DanglingLink,
};

/// Makes `file` a link that leads round to itself through a second one, or
/// to a file that is not there.
void MakeBrokenLink(const QString& file, bool loop)
{
    if (loop) {
        testsupport::makeLinkLoop(file, file + u".other"_s);
    } else {
        ASSERT_TRUE(QFile::link(file + u".gone"_s, file));
    }
}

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
            ASSERT_NO_FATAL_FAILURE(testsupport::makeFifo(file));
            break;
        case Damage::HeaderOnly:
            testsupport::writeBytes(file, file.endsWith(u".rvd"_s) ? "[SPEC]\r\n" : "[2009/01/01]\r\n");
            break;
        case Damage::CutAfterAHeader:
            // Right after the 19th record's name and its line break.
            testsupport::writeBytes(file, log.left(log.indexOf("[2009/01/20 19]") + 17));
            break;
        case Damage::LinkLoop:
        case Damage::DanglingLink:
            MakeBrokenLink(file, GetParam().damage == Damage::LinkLoop);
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
        DamageRow{"EmptyFuelLog", u"Car1/Mileage.log"_s, Damage::Empty, u"空のファイル"_s, 0},
        DamageRow{"FuelLogOfAHeaderOnly", u"Car1/Mileage.log"_s, Damage::HeaderOnly, u"項目がありません"_s,
                  0},
        // The record whose keys were lost is not converted as one of defaults.
        DamageRow{"FuelLogCutAfterAHeader", u"Car1/Mileage.log"_s, Damage::CutAfterAHeader, u"途中で切れて"_s,
                  18},
        DamageRow{"FuelLogLinkLoop", u"Car1/Mileage.log"_s, Damage::LinkLoop, u"輪になって"_s, 0},
        DamageRow{"FuelLogLinkToNothing", u"Car1/Mileage.log"_s, Damage::DanglingLink, u"リンク先"_s, 0},
        DamageRow{"EmptyVehicleFile", u"Car1/Car1.rvd"_s, Damage::Empty, u"空のファイル"_s, -1},
        DamageRow{"VehicleFileOfAHeaderOnly", u"Car1/Car1.rvd"_s, Damage::HeaderOnly, u"[SPEC] の項目"_s, -1},
        DamageRow{"VehicleFileLinkLoop", u"Car1/Car1.rvd"_s, Damage::LinkLoop, u"輪になって"_s, -1},
        DamageRow{"VehicleFileLinkToNothing", u"Car1/Car1.rvd"_s, Damage::DanglingLink, u"リンク先"_s, -1},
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

TEST_F(ConverterTest, ANulInARecordsNameIsLeftOutOfTheConvertedNameAndTheRecordKept)
{
    // A crash left a NUL in the second record's name, as in "2008/03/12\0 8:29:51".
    const QByteArray fuel =
        cp932::encode(u"[2008/03/01 9:00:00]\r\nOd=100\r\nAmount=20\r\nTax=税込\r\nPrice=2400\r\n"
                      u"[2008/03/12\u0000 8:29:51]\r\nOd=400\r\nAmount=30\r\nTax=税込\r\nPrice=3600\r\n"_s);
    const QByteArray note =
        cp932::encode(u"[2008/03/12\u0000 8:29:51]\r\nAssortment=洗車\r\nPlaceNum=0\r\n"_s);
    testsupport::writeBytes(path(u"Mileage.log"_s), fuel);
    testsupport::writeBytes(path(u"Note.log"_s), note);
    QDir().mkpath(path(u"new"_s));

    EXPECT_EQ(MileageChange(path(u"Mileage.log"_s), path(u"new/Mileage.log"_s), collector()),
              Outcome::DamagedConverted);
    EXPECT_EQ(NoteChange(path(u"Note.log"_s), path(u"new/Note.log"_s), collector()),
              Outcome::DamagedConverted);
    for (const QString& log : {path(u"new/Mileage.log"_s), path(u"new/Note.log"_s)}) {
        const QByteArray bytes = testsupport::readBytes(log);
        EXPECT_FALSE(bytes.contains('\0')) << log.toStdString();
        EXPECT_TRUE(TextDamage::Of(log, TextDamage::Layout::Records).isEmpty()) << log.toStdString();
    }
    QStringList sections;
    ASSERT_EQ(Ini_EnumSection(sections, path(u"new/Mileage.log"_s)), 2);
    EXPECT_EQ(sections.at(1), u"(2) 2008/03/12 8:29:51"_s);
    EXPECT_EQ(Ini_GetString(sections.at(1), u"Od"_s, QString(), path(u"new/Mileage.log"_s)), u"400"_s);
    EXPECT_EQ(Ini_GetString(u"(1) 2008/03/12 8:29:51"_s, u"Assortment"_s, QString(), path(u"new/Note.log"_s)),
              u"洗車"_s);
    // Said, with the name as written now.
    EXPECT_EQ(lines.filter(u"[2008/03/12 8:29:51] の見出しにあった"_s).size(), 2)
        << lines.join(u'|').toStdString();
}

TEST_F(ConverterTest, WholeFilesWithoutALastLineBreakAreConverted)
{
    // As Notepad saves them: every key there, no line break after the last.
    const QByteArray vehicle = testsupport::readBytes(oldFile(u"Car1/Car1.rvd"_s));
    ASSERT_TRUE(vehicle.endsWith("\r\n"));
    testsupport::writeBytes(oldFile(u"Car1/Car1.rvd"_s), vehicle.chopped(2));
    testsupport::writeBytes(
        oldFile(u"Car2/Coolant.log"_s),
        cp932::encode(u"[2008/12/24]\r\nOd=50000\r\nUse=LLC\r\nPlace=駅前\r\nPlaceNum=1\r\n"
                      u"Price=2000\r\nMemo=2年ごと"_s));
    LogChange(oldFolder(), newFolder(), Kinds{true, false, false, true}, collector());
    EXPECT_TRUE(lines.filter(u" は壊れています："_s).isEmpty()) << lines.join(u'|').toStdString();
    EXPECT_EQ(Ini_GetString(u"SPEC"_s, u"Brand"_s, QString(), newFile(u"Car1/Car1.rvd"_s)), u"トヨタ"_s);
    EXPECT_TRUE(testsupport::readBytes(newFile(u"Car2/LLC_Log.xml"_s)).contains("2年ごと"));
}

// ---- Over a destination converted before ----------------------------------------------

struct OverRow {
    const char* name;
    /// The old file damaged, in the source folder.
    QString file;
    /// Its damaged bytes, made of its whole bytes; null for a broken link.
    QByteArray (*damaged)(const QByteArray& whole);
    /// For a broken link: whether it leads round in a loop.
    bool loop;
    /// Words of the reason on the file's status line.
    QString reason;
    /// What must stay byte for byte, in the destination: the vehicle's
    /// folder for its vehicle file, else the log converted from the file.
    QString kept;
};
void PrintTo(const OverRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

/// The bytes up to the given text and `more` bytes beyond its start.
template <std::size_t N> QByteArray UpTo(const QByteArray& whole, const char (&text)[N], int more)
{
    const qsizetype at = whole.indexOf(cp932::encode(QString::fromUtf8(text)));
    EXPECT_GE(at, 0) << text;
    return whole.left(at + more);
}

class OverAConvertedDestination : public ConverterTest, public ::testing::WithParamInterface<OverRow>
{
};

TEST_P(OverAConvertedDestination, StaysAsItWasAndTheRunNamesTheFile)
{
    const OverRow& row = GetParam();
    const Kinds all{true, true, true, true};
    ASSERT_NE(LogChange(oldFolder(), newFolder(), all, collector()), RunResult::NotStarted);
    const QString file = oldFile(row.file);
    if (row.damaged != nullptr) {
        testsupport::writeBytes(file, row.damaged(testsupport::readBytes(file)));
    } else {
        QFile::remove(file);
        MakeBrokenLink(file, row.loop);
    }
    const QString kept = newFile(row.kept);
    const auto keptNow = [&] {
        return QFileInfo(kept).isDir() ? Snapshot(kept)
                                       : QMap<QString, QByteArray>{{row.kept, testsupport::readBytes(kept)}};
    };
    const QMap<QString, QByteArray> before = keptNow();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(before.first().isEmpty());

    lines.clear();
    EXPECT_EQ(LogChange(oldFolder(), newFolder(), all, collector()), RunResult::WithFailures);
    EXPECT_EQ(keptNow(), before);
    const QString everything = lines.join(u'|');
    const QStringList said =
        lines.filter(QDir(oldFolder()).canonicalPath() + u'/' + row.file + u" は壊れています："_s);
    ASSERT_EQ(said.size(), 1) << everything.toStdString();
    EXPECT_TRUE(said[0].contains(row.reason)) << said[0].toStdString();
    // The fixture's other logs hold records that cannot be converted: the
    // last line may name those too.
    EXPECT_TRUE(lines.last().startsWith(u"ログの変換が終わりましたが、壊れていたファイル"_s))
        << everything.toStdString();
    EXPECT_TRUE(lines.filter(u"ログの変換が完了しました。"_s).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OverAConvertedDestination,
    ::testing::Values(
        OverRow{"EmptyVehicleFile", u"Car1/Car1.rvd"_s, [](const QByteArray&) { return QByteArray(); }, false,
                u"空のファイル"_s, u"Car1"_s},
        OverRow{"VehicleFileOfItsHeaderOnly", u"Car1/Car1.rvd"_s,
                [](const QByteArray& w) { return UpTo(w, "Dealer", 0); }, false, u"[SPEC] の項目"_s,
                u"Car1"_s},
        OverRow{"VehicleFileCutAfterItsHeader", u"Car1/Car1.rvd"_s,
                [](const QByteArray& w) { return UpTo(w, "[SPEC]", 6); }, false, u"[SPEC] の項目"_s,
                u"Car1"_s},
        OverRow{"VehicleFileCutInAKey", u"Car1/Car1.rvd"_s,
                [](const QByteArray& w) { return UpTo(w, "Dealer", 3); }, false, u"途中で切れて"_s,
                u"Car1"_s},
        OverRow{"VehicleFileCutInACharacter", u"Car1/Car1.rvd"_s,
                [](const QByteArray& w) { return UpTo(w, "Dealer", 8); }, false, u"途中で切れて"_s,
                u"Car1"_s},
        OverRow{"VehicleFileCutInALine", u"Car1/Car1.rvd"_s,
                [](const QByteArray& w) { return UpTo(w, "Form=", 7); }, false, u"途中で切れて"_s, u"Car1"_s},
        OverRow{"VehicleFileLinkLoop", u"Car1/Car1.rvd"_s, nullptr, true, u"輪になって"_s, u"Car1"_s},
        OverRow{"VehicleFileLinkToNothing", u"Car1/Car1.rvd"_s, nullptr, false, u"リンク先"_s, u"Car1"_s},
        OverRow{"BinaryVehicleFile", u"Car1/Car1.rvd"_s,
                [](const QByteArray& w) -> QByteArray { return w.left(12) + QByteArray(4, '\0'); }, false,
                u"テキストではない"_s, u"Car1"_s},
        OverRow{"EngineOilLogCutInACharacter", u"Car1/EOil.log"_s,
                [](const QByteArray& w) { return UpTo(w, "Use=", 5); }, false, u"途中で切れて"_s,
                u"Car1/EngineOil_Log.xml"_s},
        OverRow{"EngineOilLogCutAfterAHeader", u"Car1/EOil.log"_s,
                [](const QByteArray& w) { return UpTo(w, "[2009/02/15]", 14); }, false, u"項目がありません"_s,
                u"Car1/EngineOil_Log.xml"_s},
        OverRow{"BatteryLogCutInARecord", u"Car1/Battery.log"_s,
                [](const QByteArray& w) { return UpTo(w, "Od=12630", 6); }, false, u"途中で切れて"_s,
                u"Car1/Battery_Log.xml"_s},
        // Of one record, cut in the middle of a name: nothing else shows it.
        OverRow{"BatteryLogOfOneRecordCutInALine", u"Car1/Battery.log"_s,
                [](const QByteArray& w) { return UpTo(w, "Use=", 10); }, false, u"途中で切れて"_s,
                u"Car1/Battery_Log.xml"_s},
        OverRow{"EmptyFuelLog", u"Car1/Mileage.log"_s, [](const QByteArray&) { return QByteArray(); }, false,
                u"空のファイル"_s, u"Car1/Mileage.log"_s},
        OverRow{"NoteLogLinkLoop", u"Car1/Note.log"_s, nullptr, true, u"輪になって"_s, u"Car1/Note.log"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- An old vehicle file cut at a line end --------------------------------------

// Cut at each of its line ends over a converted destination, the vehicle
// file either converts to what its whole file gives or leaves the vehicle's
// destination byte for byte, naming the file: no cut blanks a value. Its
// last line, the photo, is written only for a vehicle that has one: a file
// without it is whole.
TEST_F(ConverterTest, AVehicleFileCutAtALineEndNeverBlanksTheDestination)
{
    const QString file = oldFile(u"Car1/Car1.rvd"_s);
    const QString named = QDir(oldFolder()).canonicalPath() + u"/Car1/Car1.rvd"_s;
    const QByteArray whole = testsupport::readBytes(file);
    ASSERT_TRUE(whole.endsWith("\r\n"));
    const qsizetype photoLine = whole.lastIndexOf("\r\nPhoto=") + 2;
    ASSERT_GT(photoLine, 2);
    const Kinds spec{true, false, false, false};
    ASSERT_NE(LogChange(oldFolder(), newFolder(), Kinds{true, true, true, true}, collector()),
              RunResult::NotStarted);
    const QString converted = newFile(u"Car1/Car1.rvd"_s);
    const QByteArray fromWhole = testsupport::readBytes(converted);
    QByteArray withoutPhoto = fromWhole;
    withoutPhoto.replace("File1=C:\\Photo\\car.jpg\r\n", "File1=\r\n");
    ASSERT_NE(withoutPhoto, fromWhole);

    for (qsizetype end = whole.indexOf("\r\n") + 2; end > 1; end = whole.indexOf("\r\n", end) + 2) {
        const QByteArray cut = whole.left(end);
        SCOPED_TRACE(cut.mid(cut.lastIndexOf("\r\n", end - 3) + 2).trimmed().toStdString());
        testsupport::writeBytes(file, cut);
        const QMap<QString, QByteArray> before = Snapshot(newFile(u"Car1"_s));
        lines.clear();
        const RunResult result = LogChange(oldFolder(), newFolder(), spec, collector());
        const QString all = lines.join(u'|');
        const QStringList said = lines.filter(named + u" は壊れています："_s);
        if (end >= photoLine) {
            EXPECT_EQ(result, RunResult::Completed) << all.toStdString();
            EXPECT_TRUE(said.isEmpty()) << all.toStdString();
            EXPECT_EQ(testsupport::readBytes(converted), end == photoLine ? withoutPhoto : fromWhole);
            EXPECT_EQ(lines.last(), u"ログの変換が完了しました。"_s);
            continue;
        }
        EXPECT_EQ(result, RunResult::WithFailures) << all.toStdString();
        ASSERT_EQ(said.size(), 1) << all.toStdString();
        if (cut != "[SPEC]\r\n") {
            EXPECT_TRUE(said[0].contains(u"途中で切れて"_s)) << said[0].toStdString();
        }
        EXPECT_TRUE(all.contains(u"Car1のログは変換しません"_s)) << all.toStdString();
        EXPECT_EQ(Snapshot(newFile(u"Car1"_s)), before);
        EXPECT_TRUE(lines.last().startsWith(u"ログの変換が終わりましたが、壊れていたファイル"_s))
            << all.toStdString();
    }
}

// ---- An old log of nothing but blank lines --------------------------------------

struct BlankRow {
    const char* name;
    QByteArray bytes;
    /// True for the file of no bytes, which lost what it held.
    bool damaged;
};
void PrintTo(const BlankRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class BlankOldLog : public ConverterTest, public ::testing::WithParamInterface<BlankRow>
{
};

// A log of a line break, as the sample data has for a part never
// exchanged, holds no record. Only one of no bytes is said to be damaged.
// Either way the targets there stay.
TEST_P(BlankOldLog, HoldsNoRecordsUnlessItHoldsNoBytes)
{
    const BlankRow& row = GetParam();
    const QByteArray kept = "[keep]\r\nDate=2008/01/01\r\n";
    const auto convert = [this](const QString& kind, const QString& oldLog, const QString& newLog) {
        KeyRegistry keys;
        if (kind == u"燃費ログ"_s) {
            return MileageChange(oldLog, newLog, collector());
        }
        if (kind == u"整備ノートログ"_s) {
            return NoteChange(oldLog, newLog, collector());
        }
        return PartsConvert(oldLog, newLog, Parts().at(1), keys, collector());
    };
    for (const QString& kind : {u"燃費ログ"_s, u"整備ノートログ"_s, u"バッテリーログ"_s}) {
        SCOPED_TRACE(kind.toStdString());
        const QString oldLog = path(u"old.log"_s);
        const QString newLog = path(u"new.log"_s);
        testsupport::writeBytes(oldLog, row.bytes);
        testsupport::writeBytes(newLog, kept);
        lines.clear();
        const Outcome outcome = convert(kind, oldLog, newLog);
        EXPECT_EQ(testsupport::readBytes(newLog), kept);
        const QStringList said = lines.filter(u" は壊れています："_s);
        if (row.damaged) {
            EXPECT_EQ(outcome, Outcome::DamagedUnread);
            ASSERT_EQ(said.size(), 1) << lines.join(u'|').toStdString();
            EXPECT_TRUE(said[0].contains(u"空のファイル"_s)) << said[0].toStdString();
        } else {
            EXPECT_EQ(outcome, Outcome::NoSource);
            EXPECT_TRUE(said.isEmpty()) << lines.join(u'|').toStdString();
            EXPECT_EQ(lines.filter(kind + u"に記録がありません"_s).size(), 1)
                << lines.join(u'|').toStdString();
        }
    }
    EXPECT_TRUE(ui->messageTexts().isEmpty()) << ui->messageTexts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, BlankOldLog,
                         ::testing::Values(BlankRow{"NoBytes", QByteArray(), true},
                                           BlankRow{"CrLf", "\r\n", false}, BlankRow{"Lf", "\n", false},
                                           BlankRow{"Cr", "\r", false},
                                           BlankRow{"CrLfs", "\r\n\r\n\r\n", false},
                                           BlankRow{"Blanks", " \t ", false},
                                           BlankRow{"BlankLines", "  \r\n\t\r\n \n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
