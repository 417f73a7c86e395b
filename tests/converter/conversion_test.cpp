/*
 * Tests the conversion of old vehicle data files, fuel logs, notes and part logs, first one
 * converter at a time and then through whole runs over generated sample data. Each test converts
 * from the fixture copy or from a small CP932 file it writes itself, then checks the returned
 * outcome, the target and the status lines gathered by collector(). Targets are read key by key,
 * through the program's own readers, or as raw bytes where layout or preservation matters. The
 * later tests cover targets that must survive a conversion unchanged.
 */
#include "ConverterFixture.h"
#include "common/files/AtomicFile.h"
#include "common/files/StoredPath.h"
#include "common/ini/mIniFile.h"
#include "common/xml/XmlTree.h"
#include "fuellog/MileageLog.h"
#include "support/RowName.h"
#include "vehicle/SpecRecord.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace mVantorm;
using namespace Qt::StringLiterals;

namespace
{

// Passed as the default when reading, so that an absent key can be told from a key written with an
// empty value.
const QString kNone = u"<none>"_s;

// Also gives kNone when the file itself is missing, so a test has to assert the conversion's
// outcome before it trusts a kNone result.
QString Value(const QString& file, const QString& section, const QString& key)
{
    return Ini_GetString(section, key, kNone, file);
}

// One expectation about a converted INI file: the value that one key of one section must have. The
// name labels the row in test output.
struct KeyRow {
    const char* name;
    QString section;
    QString key;
    QString expected; // kNone: the key is not written
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyRow.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const KeyRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// ---- Vehicle data file --------------------------------------------------

class SpecKeys : public ConverterTest, public ::testing::WithParamInterface<KeyRow>
{
};

// Every row converts again in a fresh fixture. The outcome is asserted first because rows
// expecting kNone would otherwise pass when no target was written at all.
TEST_P(SpecKeys, TakesTheOldKeyUnderItsNewName)
{
    const QString target = newFile(u"Car1.rvd"_s);
    ASSERT_EQ(SpecChange(oldFile(u"Car1/Car1.rvd"_s), target, collector()), Outcome::Converted);
    EXPECT_EQ(Value(target, GetParam().section, GetParam().key), GetParam().expected);
}

// The two kNone rows require that the key is left out, not written empty.
INSTANTIATE_TEST_SUITE_P(
    Converter, SpecKeys,
    ::testing::Values(KeyRow{"brand_from_dealer", u"SPEC"_s, u"Brand"_s, u"トヨタ"_s},
                      KeyRow{"series_from_form", u"SPEC"_s, u"Series"_s, u"E-AE100"_s},
                      KeyRow{"year_leading_digits", u"SPEC"_s, u"ProductionYear"_s, u"1995"_s},
                      KeyRow{"capacity", u"SPEC"_s, u"EngineCapacity"_s, u"1500"_s},
                      KeyRow{"fuel_from_gas", u"SPEC"_s, u"Gasoline"_s, u"ハイオク"_s},
                      KeyRow{"delivery_index", u"SPEC"_s, u"DeliveryIndex"_s, u"1"_s},
                      KeyRow{"photo_first", u"PHOTO"_s, u"File1"_s, u"C:\\Photo\\car.jpg"_s},
                      KeyRow{"no_second_photo", u"PHOTO"_s, u"File2"_s, kNone},
                      KeyRow{"title_six", u"PHOTO"_s, u"Title6"_s, u"左"_s},
                      KeyRow{"no_purchase_date", u"SPEC"_s, u"PurchaseDate"_s, kNone}));

// Reading through mSpecFile shows that the program accepts the converted file, which a check of
// single keys cannot. Car2 covers the other end: its target supplies no brand, and the reader
// still has to return usable values for gear, year and photo title.
TEST_F(ConverterTest, SpecReadsBackThroughTheSpecReaderAlsoWithoutAnOldFile)
{
    const QString target = newFile(u"Car1.rvd"_s);
    ASSERT_EQ(SpecChange(oldFile(u"Car1/Car1.rvd"_s), target, collector()), Outcome::Converted);
    const SpecRecord spec = mSpecFile::GetSpecData(target);
    EXPECT_EQ(spec.Brand, u"トヨタ"_s);
    EXPECT_EQ(spec.Gear, u"MT"_s);
    EXPECT_EQ(spec.DeliveryMile, 12000);
    EXPECT_EQ(spec.PhotoTitle[1], u"コクピット"_s);

    const QString bare = newFile(u"Car2.rvd"_s);
    ASSERT_EQ(SpecChange(oldFile(u"Car2/Car2.rvd"_s), bare, collector()), Outcome::Converted);
    const SpecRecord empty = mSpecFile::GetSpecData(bare);
    EXPECT_EQ(empty.Brand, QString());
    EXPECT_EQ(empty.Gear, u"AT"_s); // the reader's default for the empty value
    EXPECT_EQ(empty.ProductionYear, u"0"_s);
    EXPECT_EQ(empty.PhotoTitle[0], u"メイン"_s);
    // The collector appends to one list for the whole test, so two conversions must give two pairs
    // of start and end lines, in order and with nothing between them.
    EXPECT_EQ(lines, QStringList({u"愛車ファイルを変換中"_s, u"愛車ファイルの変換終了"_s,
                                  u"愛車ファイルを変換中"_s, u"愛車ファイルの変換終了"_s}));
}

// ---- Fuel log ---------------------------------------------------------------

class MileageKeys : public ConverterTest, public ::testing::WithParamInterface<KeyRow>
{
};

// Partial is the right outcome here, because the fixture log holds records that cannot be
// converted beside good ones. A skipped record must not stop those after it.
TEST_P(MileageKeys, ConvertsEachRecord)
{
    const QString target = newFile(u"Mileage.log"_s);
    ASSERT_EQ(MileageChange(oldFile(u"Car1/Mileage.log"_s), target, collector()), Outcome::Partial);
    EXPECT_EQ(Value(target, GetParam().section, GetParam().key), GetParam().expected);
}

// The number in a section name is the record's place in the old log, and skipped records keep
// theirs: 3 and 4 are missing, yet the next one is still (5). Record 1 shows the unit price as
// price divided by amount, 2400 / 20 = 120. In record 2 the price has five percent tax added, 1000
// * 1.05 = 1050. With an unknown tax kind no Price is written, but UnitPrice still is.
INSTANTIATE_TEST_SUITE_P(
    Converter, MileageKeys,
    ::testing::Values(
        KeyRow{"date_from_section", u"(1) 2009/01/10 10:00:00"_s, u"Date"_s, u"2009/01/10"_s},
        KeyRow{"tax_included_price", u"(1) 2009/01/10 10:00:00"_s, u"Price"_s, u"2400"_s},
        KeyRow{"unit_price_whole", u"(1) 2009/01/10 10:00:00"_s, u"UnitPrice"_s, u"120"_s},
        KeyRow{"memo_and_additive", u"(1) 2009/01/10 10:00:00"_s, u"Memo"_s,
               u"満タン<>燃料添加剤　ガステックス"_s},
        KeyRow{"tax_excluded_adds_five_percent", u"(2) 2009/02/01"_s, u"Price"_s, u"1050"_s},
        KeyRow{"no_memo_no_additive", u"(2) 2009/02/01"_s, u"Memo"_s, u"<>燃料添加剤　使用してない"_s},
        KeyRow{"gas_default", u"(2) 2009/02/01"_s, u"Gas"_s, u"不明"_s},
        KeyRow{"bad_date_skipped", u"(3) 2009/13/01"_s, u"Od"_s, kNone},
        KeyRow{"zero_amount_skipped", u"(4) 2009/03/01 8:00"_s, u"Od"_s, kNone},
        KeyRow{"other_tax_no_price", u"(5) 2009/01/20"_s, u"Price"_s, kNone},
        KeyRow{"other_tax_unit_from_old_price", u"(5) 2009/01/20"_s, u"UnitPrice"_s, u"117.5238"_s},
        KeyRow{"no_trip_written", u"(5) 2009/01/20"_s, u"Trip"_s, kNone}));

// Feeds the converted log to the program's own fuel log. Of the five old records two are skipped,
// which leaves the three counted below.
TEST_F(ConverterTest, FuelLogReadsBackInDateOrderAfterRecalculation)
{
    ASSERT_TRUE(QFile::copy(oldFile(u"Car1/Mileage.log"_s), path(u"Mileage.old"_s)));
    const QString target = newFile(u"Mileage.log"_s);
    ASSERT_EQ(MileageChange(path(u"Mileage.old"_s), target, collector()), Outcome::Partial);
    EXPECT_TRUE(lines.contains(u"燃費ログ変換終了"_s));
    // Each skipped record gets its own status line, while the user sees a single message for the
    // whole log.
    EXPECT_EQ(lines.filter(u"を変換できませんでした"_s).size(), 2);
    EXPECT_EQ(ui->messageTexts(), QStringList{u"燃費ログ変換エラー"_s});

    // 12000 is the same figure that the vehicle file test reads as Car1's DeliveryMile.
    fuellog::MileageLog log([] { return 12000; });
    // Bind takes the path of the vehicle file, and the log is then read from the same folder. The
    // target above therefore has to be called Mileage.log and lie beside Car1.rvd.
    log.Bind(newFile(u"Car1.rvd"_s));
    ASSERT_TRUE(log.LogGetData());
    ASSERT_EQ(log.LogCount(), 3);
    EXPECT_EQ(log.Dates(1), u"2009/01/20"_s); // sorted by date, not by file order
    // The trips are checked only after a recalculation and a second load, since the conversion
    // writes no Trip for a record that had none.
    ASSERT_TRUE(log.LogCalculate());
    ASSERT_TRUE(log.LogGetData());
    EXPECT_FLOAT_EQ(log.Trip(0), 500.0F);
    EXPECT_FLOAT_EQ(log.Trip(2), 200.0F);
    EXPECT_GT(log.Mileage(2), 0.0F);
}

// ---- Notes ------------------------------------------------------------------

class NoteKeys : public ConverterTest, public ::testing::WithParamInterface<KeyRow>
{
};

// The outcome is Partial because the third note of the fixture has a photo entry that cannot be
// split, and that refuses the whole note, not just the photo.
TEST_P(NoteKeys, ConvertsEachNote)
{
    const QString target = newFile(u"Note.log"_s);
    ASSERT_EQ(NoteChange(oldFile(u"Car1/Note.log"_s), target, collector()), Outcome::Partial);
    EXPECT_EQ(Value(target, GetParam().section, GetParam().key), GetParam().expected);
}

// Old photos count from 0 and hold the comment, a comma and the path. Converted ones count from 1
// and hold the path, $$ and the comment, so old Photo0 becomes Photo1. Memo lines are joined with
// <>, and the kind of shop goes in brackets before its name. A note without photos still gets
// PhotoNum=0, whereas a missing memo or odometer leaves its key out.
INSTANTIATE_TEST_SUITE_P(
    Converter, NoteKeys,
    ::testing::Values(
        KeyRow{"dealer_kind_in_front", u"(1) 2009/02/03 9:00:00"_s, u"Place"_s, u"[ディーラー] トヨタ店"_s},
        KeyRow{"photo_path_then_comment", u"(1) 2009/02/03 9:00:00"_s, u"Photo1"_s,
               u"C:\\Photo\\a.jpg$$エンジン"_s},
        KeyRow{"photos_count_from_one", u"(1) 2009/02/03 9:00:00"_s, u"Photo2"_s,
               u"C:\\Photo\\b.jpg$$下回り、錆"_s},
        KeyRow{"photo_count", u"(1) 2009/02/03 9:00:00"_s, u"PhotoNum"_s, u"2"_s},
        KeyRow{"memo_lines_joined", u"(1) 2009/02/03 9:00:00"_s, u"Memo"_s, u"一行目<>二行目<>三行目"_s},
        KeyRow{"no_odometer", u"(1) 2009/02/03 9:00:00"_s, u"OD"_s, kNone},
        KeyRow{"gas_station_unknown_shop", u"(2) 2009/02/04"_s, u"Place"_s, u"[ガソリンスタンド] 不明"_s},
        KeyRow{"no_memo_lines_no_memo", u"(2) 2009/02/04"_s, u"Memo"_s, kNone},
        KeyRow{"no_photos", u"(2) 2009/02/04"_s, u"PhotoNum"_s, u"0"_s},
        KeyRow{"photo_without_comma_skipped", u"(3) 2009/02/05"_s, u"Date"_s, kNone}));

// A PlaceNum without a known kind only drops the bracketed prefix. The note still counts as
// converted, so the outcome is not Partial.
TEST_F(ConverterTest, UnknownShopKindKeepsTheShopName)
{
    const QString old = path(u"Note.old"_s);
    testsupport::writeCp932(old, u"[2009/02/05]\nPlace=町工場\nPlaceNum=5\n"_s);
    const QString target = newFile(u"Note.log"_s);
    ASSERT_EQ(NoteChange(old, target, collector()), Outcome::Converted);
    EXPECT_EQ(Value(target, u"(1) 2009/02/05"_s, u"Place"_s), u"町工場"_s);
}

// The last comma divides comment from path, so earlier commas stay in the comment. A $$ inside a
// comment is removed, and a$$$b becomes a$b. A path cannot be altered without pointing elsewhere,
// so its note is refused. That includes a path ending in a single $: x$ followed by $$ gives x$$$,
// where the first $$ begins one character early and the path would be read back as x.
TEST_F(ConverterTest, ACommentKeepsItsCommasAndNoSeparatorAndAPathWithOneIsRefused)
{
    const QString old = path(u"Note.old"_s);
    testsupport::writeCp932(old, u"[2009/02/05]\nPhotoNum=2\nPhoto0=下回り, 錆,C:\\Photo\\b.jpg\n"
                                 u"Photo1=価格 a$$$b 円,C:\\Photo\\c.jpg\n"
                                 u"[2009/02/06]\nPhotoNum=1\nPhoto0=コメント,C:\\Photo\\x$$y.jpg\n"
                                 u"[2009/02/07]\nPhotoNum=1\nPhoto0=コメント,C:\\Photo\\x$\n"_s);
    const QString target = newFile(u"Note.log"_s);
    ASSERT_EQ(NoteChange(old, target, collector()), Outcome::Partial);
    EXPECT_EQ(Value(target, u"(1) 2009/02/05"_s, u"Photo1"_s), u"C:\\Photo\\b.jpg$$下回り, 錆"_s);
    const QString second = Value(target, u"(1) 2009/02/05"_s, u"Photo2"_s);
    EXPECT_EQ(second, u"C:\\Photo\\c.jpg$$価格 a$b 円"_s);
    // Exactly two parts means that the only $$ left is the one between path and comment.
    EXPECT_EQ(second.split(u"$$"_s).size(), 2);
    EXPECT_EQ(Value(target, u"(2) 2009/02/06"_s, u"Date"_s), kNone);
    EXPECT_EQ(Value(target, u"(3) 2009/02/07"_s, u"Date"_s), kNone);
    EXPECT_EQ(lines.filter(u"整備ノートに記録できません"_s).size(), 2) << lines.join(u'\n').toStdString();
}

// The count still fits a 32-bit integer, so it is read as a valid number and not rejected while
// parsing. A loop that trusted it would try two billion keys, although only Memo0 and Memo1 exist.
TEST_F(ConverterTest, ADamagedMemoCountReadsNoMoreLinesThanTheNoteHolds)
{
    const QString old = path(u"Note.old"_s);
    testsupport::writeCp932(old, u"[2009/02/05]\nMemoNum=2000000000\nMemo0=一\nMemo1=二\n"_s);
    const QString target = newFile(u"Note.log"_s);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(NoteChange(old, target, collector()), Outcome::Converted);
    // The time limit catches a loop that runs to the stated count, which could still end with the
    // right memo.
    EXPECT_LT(clock.elapsed(), testsupport::kPatience);
    EXPECT_EQ(Value(target, u"(1) 2009/02/05"_s, u"Memo"_s), u"一<>二"_s);
}

// The amounts are chosen around the limits of a float. 1E-50 is below the smallest value and
// becomes 0, and 1E+39 is above the largest, about 3.4E+38. 1E-38 can still be held, but the unit
// price 2400 / 1E-38 = 2.4E+41 cannot. All three records must be skipped, and the ordinary first
// one kept.
TEST_F(ConverterTest, AnAmountTheFuelLogCannotHoldIsSkippedAndTheLogReadsBackWhole)
{
    const QString old = path(u"Mileage.old"_s);
    testsupport::writeCp932(old, u"[2009/01/10]\nOd=1000\nAmount=20\nTax=税込\nPrice=2400\n"
                                 u"[2009/01/11]\nOd=1100\nAmount=1E-50\nTax=税込\nPrice=2400\n"
                                 u"[2009/01/12]\nOd=1200\nAmount=1E+39\nTax=税込\nPrice=2400\n"
                                 u"[2009/01/13]\nOd=1300\nAmount=1E-38\nTax=税込\nPrice=2400\n"_s);
    const QString target = newFile(u"Mileage.log"_s);
    ASSERT_EQ(MileageChange(old, target, collector()), Outcome::Partial);
    EXPECT_EQ(lines.filter(u"を変換できませんでした"_s).size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_EQ(Value(target, u"(1) 2009/01/10"_s, u"UnitPrice"_s), u"120"_s);
    for (const QString& section : {u"(2) 2009/01/11"_s, u"(3) 2009/01/12"_s, u"(4) 2009/01/13"_s}) {
        EXPECT_EQ(Value(target, section, u"Date"_s), kNone) << section.toStdString();
    }
    // Drops the messages of the partial conversion, so that the check at the end concerns only the
    // loading of the log.
    ui->messages.clear();
    fuellog::MileageLog log([] { return 0; });
    log.Bind(newFile(u"Car1.rvd"_s));
    ASSERT_TRUE(log.LogGetData());
    EXPECT_EQ(log.LogCount(), 1);
    EXPECT_TRUE(ui->messages.empty()); // the program reports no damaged log
}

// ---- Part logs --------------------------------------------------------------

struct PartLog {
    // Owns the whole tree. texts() uses it without a null check, so tests assert it first.
    std::unique_ptr<XmlTree::Element> root;
    // Gives one entry per element, also when its text is empty. An entry's position matches the
    // record's position only for elements that every record writes.
    QStringList texts(const QString& name) const
    {
        QStringList out;
        for (const XmlTree::Element* e : root->descendants(name)) {
            out.append(e->text());
        }
        return out;
    }
};

// Uses EXPECT because the ASSERT macros need a function returning void. A read error is therefore
// reported here, and the caller has to stop by checking root.
PartLog ReadPartLog(const QString& file)
{
    XmlTree::ReadResult r = XmlTree::readFile(file);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    return PartLog{std::move(r.root)};
}

// The second record lacks most values and shows what is filled in: a placeholder for item and
// shop, "not used" for the oil extras, and empty text for the shop kind and memo. The elements are
// written in every case, so both lists have two entries.
TEST_F(ConverterTest, EngineOilLogCarriesItsExtendItems)
{
    KeyRegistry keys;
    const QString target = newFile(u"EngineOil_Log.xml"_s);
    ASSERT_EQ(PartsConvert(oldFile(u"Car1/EOil.log"_s), target, Parts().at(0), keys, collector()),
              Outcome::Converted);
    const PartLog log = ReadPartLog(target);
    ASSERT_TRUE(log.root);
    EXPECT_EQ(log.root->name(), u"EngineOil"_s);
    EXPECT_EQ(log.texts(u"Minor"_s), QStringList{u"0"_s});
    EXPECT_TRUE(log.texts(u"Cycle"_s).isEmpty());
    EXPECT_EQ(log.texts(u"Date"_s), QStringList({u"2009/01/15"_s, u"2009/02/15"_s}));
    EXPECT_EQ(log.texts(u"Item"_s), QStringList({u"モービル1"_s, u"不明"_s}));
    EXPECT_EQ(log.texts(u"OilAdditive"_s), QStringList({u"使用"_s, u"未使用"_s}));
    EXPECT_EQ(log.texts(u"FlushingOil"_s), QStringList({u"未使用"_s, u"未使用"_s}));
    EXPECT_EQ(log.texts(u"Place"_s), QStringList({u"オートバックス"_s, u"不明"_s}));
    EXPECT_EQ(log.texts(u"PlaceCategory"_s), QStringList({u"カー用品店"_s, QString()}));
    EXPECT_EQ(log.texts(u"Memo"_s), QStringList({u"5W-30"_s, QString()}));
    // Only the beginning of the key is fixed: the date, a space and a number starting with 0. The
    // digits that follow are left open.
    EXPECT_TRUE(log.texts(u"Key"_s).at(0).startsWith(u"2009/01/15 0."_s));
    // Laid out as the program writes its own logs.
    const QByteArray bytes = testsupport::readBytes(target);
    // Compared as bytes because a parsed tree would not show the line ends. CRLF follows the
    // declaration and the root's end tag, while the lines between end in a lone CR.
    EXPECT_TRUE(
        bytes.startsWith("<?xml version=\"1.0\" encoding= \"UTF-8\" ?>\r\n<EngineOil>\r\t<Version>\r\t\t"
                         "<Major>1</Major>\r\t\t<Minor>0</Minor>\r\t</Version>\r\r\t<Log>\r\t\t<Key>"));
    EXPECT_TRUE(bytes.endsWith("</Memo>\r\t</Log>\r</EngineOil>\r\n"));
}

TEST_F(ConverterTest, PartLogKeysAreUniqueAcrossAVehiclesLogsAndKindsAreNotInherited)
{
    // The clock stands still, so every record of one date gets the same
    // seconds: the keys must still differ, within a log and across logs.
    KeyRegistry keys;
    // Both conversions below receive the same KeyRegistry. It is what links them, so that the
    // second log can avoid keys given out in the first.
    const QString battery = newFile(u"Battery_Log.xml"_s);
    const QString llc = newFile(u"LLC_Log.xml"_s);
    ASSERT_EQ(PartsConvert(oldFile(u"Car1/Battery.log"_s), battery, Parts().at(1), keys, collector()),
              Outcome::Converted);
    // Has the same date as the first battery record, so under a stopped clock the two keys would
    // be equal unless the registry tells them apart.
    testsupport::writeCp932(path(u"Coolant.log"_s), u"[2009/01/15]\nPlaceNum=1\n"_s);
    ASSERT_EQ(PartsConvert(path(u"Coolant.log"_s), llc, Parts().at(8), keys, collector()),
              Outcome::Converted);

    const PartLog b = ReadPartLog(battery);
    const PartLog c = ReadPartLog(llc);
    ASSERT_TRUE(b.root && c.root);
    // The fourth section repeats the first one's name, and reads as it.
    EXPECT_EQ(b.texts(u"PlaceCategory"_s),
              QStringList({u"カー用品店"_s, QString(), u"ガソリンスタンド"_s, u"カー用品店"_s}));
    // The additive element belongs to the engine oil log and must not appear for another part.
    EXPECT_TRUE(b.texts(u"OilAdditive"_s).isEmpty());
    QStringList all = b.texts(u"Key"_s) + c.texts(u"Key"_s);
    // Four battery records and one coolant record. The count is asserted before at(0) is used and
    // before duplicates are removed, so the second count of 5 proves that all keys differ.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.at(0), u"2009/01/15 29109"_s);
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 5);
    EXPECT_EQ(lines.first(), u"バッテリーログを変換中"_s);
}

// ---- What a conversion leaves alone -------------------------------------------

TEST_F(ConverterTest, ATargetWithNothingToReplaceItIsKept)
{
    // Stands for data already in the destination. The same text goes into both targets, so one
    // comparison between them and one with this text cover both.
    const QString kept = u"[keep]\nDate=2008/01/01\n"_s;
    const QString mileage = newFile(u"Mileage.log"_s);
    const QString oil = newFile(u"EngineOil_Log.xml"_s);
    testsupport::writeCp932(mileage, kept);
    testsupport::writeCp932(oil, kept);
    testsupport::writeCp932(path(u"empty.log"_s), u"; no records\n"_s);
    // This log does hold a record, but its section name is not a date, so nothing in it can be
    // converted.
    testsupport::writeCp932(path(u"allbad.log"_s), u"[no date]\nOd=1\nAmount=1\n"_s);
    KeyRegistry keys;

    // A missing log and a log without records both count as NoSource. Failed means that there were
    // records and none could be converted. The target has to survive in all of these cases.
    EXPECT_EQ(MileageChange(path(u"missing.log"_s), mileage, collector()), Outcome::NoSource);
    EXPECT_EQ(MileageChange(path(u"empty.log"_s), mileage, collector()), Outcome::NoSource);
    EXPECT_EQ(MileageChange(path(u"allbad.log"_s), mileage, collector()), Outcome::Failed);
    EXPECT_EQ(PartsConvert(path(u"missing.log"_s), oil, Parts().at(0), keys, collector()), Outcome::NoSource);
    EXPECT_EQ(PartsConvert(path(u"allbad.log"_s), oil, Parts().at(0), keys, collector()), Outcome::Failed);
    EXPECT_EQ(testsupport::readCp932(mileage), testsupport::readCp932(oil));
    // The helpers give the text back with CRLF line ends, so the expected text is changed in the
    // same way.
    EXPECT_EQ(testsupport::readCp932(mileage), QString(kept).replace(u"\n"_s, u"\r\n"_s));
    EXPECT_TRUE(lines.contains(u"燃費ログがありません（変換先の燃費ログはそのままです）"_s));
    EXPECT_TRUE(lines.contains(u"燃費ログに記録がありません（変換先の燃費ログはそのままです）"_s));
}

TEST_F(ConverterTest, AFailedWriteKeepsTheOldTargetAndLeavesNoTemporary)
{
    const QString target = newFile(u"Mileage.log"_s);
    testsupport::writeCp932(target, u"[keep]\nDate=2008/01/01\n"_s);
    // Taken before the conversion, as the comparison below has to be with the exact bytes on disk.
    const QByteArray before = testsupport::readBytes(target);
    // Makes just the next save fail. The source is the fixture log that otherwise converts with
    // Partial, so Failed can only come from the write.
    AtomicFile::failNextSaves(1);
    EXPECT_EQ(MileageChange(oldFile(u"Car1/Mileage.log"_s), target, collector()), Outcome::Failed);
    EXPECT_EQ(testsupport::readBytes(target), before);
    EXPECT_TRUE(testsupport::leftoverTemps(newFolder()).isEmpty());
    // The message has to name the target and the cause, so that the user knows which file was not
    // written.
    EXPECT_TRUE(ui->messageTexts().contains(u"INIファイル設定エラー\n"_s + target +
                                            u"\nディスクの空きが足りません。"_s))
        << ui->messageTexts().join(u'|').toStdString();
}

// Root may replace any file: the mode bits keep a read-only target, with
// the conversion's own message, and the source in another letter case is
// still found.
TEST_F(ConverterTest, AReadOnlyPartLogIsNotReplaced)
{
    KeyRegistry keys;
    const QString target = newFile(u"EngineOil_Log.xml"_s);
    testsupport::writeBytes(target, "<EngineOil/>");
    // The mode is changed only after the content is written, since a read-only file could not be
    // filled afterwards.
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // The conversion below still asks for EOil.log. If the renamed file were not found the outcome
    // would be NoSource, so Failed also proves that the lookup ignores letter case.
    ASSERT_TRUE(QFile::rename(oldFile(u"Car1/EOil.log"_s), oldFile(u"Car1/EOIL.LOG"_s)));
    EXPECT_EQ(PartsConvert(oldFile(u"Car1/EOil.log"_s), target, Parts().at(0), keys, collector()),
              Outcome::Failed);
    EXPECT_EQ(testsupport::readBytes(target), "<EngineOil/>");
    EXPECT_TRUE(ui->messageTexts().contains(u"エンジンオイルログ変換エラー"_s))
        << ui->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(testsupport::leftoverTemps(newFolder()).isEmpty());
}

/// Runs the README's sample data script, `make-sample-data.py old target`,
/// from the folder `workDir`.
void MakeSampleData(const QString& python, const QString& workDir, const QString& target)
{
    // The folder has to exist first, because a process cannot be started in a missing working
    // directory.
    QDir().mkpath(workDir);
    QProcess script;
    script.setWorkingDirectory(workDir);
    script.start(python,
                 {QStringLiteral(ROVANA_SOURCE_DIR "/scripts/make-sample-data.py"), u"old"_s, target});
    // Waits up to two minutes. False is also returned when the script could not be started, and
    // errorString() then gives the reason.
    ASSERT_TRUE(script.waitForFinished(120000)) << script.errorString().toStdString();
    // Checked before the exit code, which means nothing after a crash.
    ASSERT_EQ(script.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
}

TEST_F(ConverterTest, TheSampleDataWrittenIntoARelativeFolderConvertsToNotesWhosePhotosAreThere)
{
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    // Python is needed only to generate the data, so a machine without it skips the test instead
    // of failing it.
    if (python.isEmpty()) {
        GTEST_SKIP() << "python3 is not installed: the sample data script cannot run";
    }
    // Run from a folder that is not the program folder, with a relative target.
    ASSERT_NO_FATAL_FAILURE(MakeSampleData(python, path(u"elsewhere"_s), u"sample"_s));

    // Only the third kind is switched on, the notes, which are all this test reads. Their content
    // is checked below, so the result only has to show that the run started.
    ASSERT_NE(
        LogChange(path(u"elsewhere/sample"_s), newFolder(), Kinds{false, false, true, false}, collector()),
        RunResult::NotStarted);
    int photos = 0;
    for (const QString& vehicle : QDir(newFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString log = newFolder() + u'/' + vehicle + u"/Note.log"_s;
        QStringList notes;
        // A vehicle folder without any note stops the test, as the loops below would otherwise
        // pass without checking anything.
        ASSERT_GT(Ini_EnumSection(notes, log), 0) << log.toStdString();
        for (const QString& note : notes) {
            // Converted photos count from 1 up to and including PhotoNum. The default of 0 skips
            // the loop for a note without the key.
            const int32_t count = Ini_GetLng(note, u"PhotoNum"_s, 0, log);
            for (int32_t j = 1; j <= count; ++j) {
                const QString entry = Ini_GetString(note, u"Photo"_s + QString::number(j), QString(), log);
                // The path ends at the first $$. Without a separator indexOf() gives -1, and
                // left(-1) returns the whole entry.
                const QString stored = entry.left(entry.indexOf(u"$$"_s));
                // As the notes find a stored photo path: from the program folder.
                EXPECT_TRUE(QFileInfo(StoredPath::toNative(stored)).isFile()) << stored.toStdString();
                ++photos;
            }
        }
    }
    // Keeps the test from passing when no photo was met at all, for instance because the
    // destination has no vehicle folders.
    EXPECT_GT(photos, 0);
}

// As the README has the driver try it: every kind, into an empty data
// folder and again over what the first run wrote. A part never exchanged
// has a log of a line break, which holds no record.
TEST_F(ConverterTest, TheSampleDataConvertsWholeAndSaysSoPlainly)
{
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty()) {
        GTEST_SKIP() << "python3 is not installed: the sample data script cannot run";
    }
    // Here the target is an absolute path, unlike in the test before.
    ASSERT_NO_FATAL_FAILURE(MakeSampleData(python, path(u"elsewhere"_s), path(u"sample"_s)));
    const Kinds all{true, true, true, true};
    // The second pass converts onto existing files and must end as cleanly as the first.
    for (const char* run : {"into an empty destination", "over the converted destination"}) {
        SCOPED_TRACE(run);
        // Without this the second pass would also be judged by the status lines of the first.
        lines.clear();
        EXPECT_EQ(LogChange(path(u"sample"_s), newFolder(), all, collector()), RunResult::Completed)
            << lines.join(u'|').toStdString();
        EXPECT_EQ(lines.last(), u"ログの変換が完了しました。"_s) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines.filter(u" は壊れています："_s).isEmpty()) << lines.join(u'|').toStdString();
    }
    // The messages are not cleared between the passes, so this one check covers both.
    EXPECT_TRUE(ui->messageTexts().isEmpty()) << ui->messageTexts().join(u'|').toStdString();
    // The vehicles are listed from the source, so one that the conversion left out is noticed.
    for (const QString& vehicle : QDir(path(u"sample"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString spec = newFile(vehicle + u'/' + vehicle + u".rvd"_s);
        // A missing file or key gives the empty default and fails here just as an empty value
        // does.
        EXPECT_FALSE(Ini_GetString(u"SPEC"_s, u"Gear"_s, QString(), spec).isEmpty()) << spec.toStdString();
    }
}

} // namespace
