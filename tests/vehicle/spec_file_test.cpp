/*
 * Tests reading a vehicle data file into a SpecRecord and writing it back. Reading tests store
 * CP932 text and compare members with what GetSpecData returns; writing tests check the result of
 * WriteSpecData, the bytes on disk and that no temporary file is left. The last argument of
 * WriteSpecData chooses between a new file, which must not exist yet, and an edit, which changes
 * values inside the existing lines. Several tests join both halves by reading back what was saved.
 */
#include "VehicleTestEnv.h"
#include "common/files/AtomicFile.h"
#include "common/text/cp932.h"
#include "support/RowName.h"
#include "support/TestEnv.h"
#include "vehicle/SpecRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::readCp932;
using testsupport::writeCp932;

namespace
{

class SpecFileTest : public testsupport::ProgramFolderTest
{
protected:
    // Only a path: tests that save to a file not there yet create its folder with mkpath first.
    QString rvd() const { return path(u"Data/Alpha/Alpha.rvd"_s); }

    static SpecRecord filled() { return vehicletest::FilledRecord(); }
};

TEST_F(SpecFileTest, FileWithoutKeysReadsAsTheDefaults)
{
    writeCp932(rvd(), u"[SPEC]\n"_s);
    const SpecRecord r = mSpecFile::GetSpecData(rvd());

    // Whole records are compared, so this also proves that members other than these four keep
    // their constructed values.
    SpecRecord expected;
    expected.Gear = u"AT"_s;
    expected.Turbo = u"ターボなし"_s;
    expected.Gasoline = u"レギュラー"_s;
    expected.PurchaseDate = u"2009/03/15"_s; // the fixed clock's day
    EXPECT_EQ(r, expected);
    EXPECT_TRUE(ui->messages.empty());
}

// A file that does not exist gives the same defaults as one without keys, and the user is not
// told.
TEST_F(SpecFileTest, MissingFileReadsAsTheDefaultsWithoutAMessage)
{
    const SpecRecord r = mSpecFile::GetSpecData(path(u"Data/None/None.rvd"_s));
    EXPECT_EQ(r.Gasoline, u"レギュラー"_s);
    EXPECT_EQ(r.DeliveryMile, 0);
    EXPECT_TRUE(ui->messages.empty());
}

// One stored line and what the record makes of it.
struct KeyCase {
    const char* name;
    const char16_t* content;
    // Turns the member under test into text, so one table can cover strings, numbers and pairs
    // joined with a bar.
    std::function<QString(const SpecRecord&)> member;
    const char16_t* expected;
};

// Without this overload GoogleTest would print a failing row as raw bytes.
void PrintTo(const KeyCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// Takes only the parameter interface, since SpecFileTest already brings the ::testing::Test base.
class SpecKeyTest : public SpecFileTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(SpecKeyTest, ReadsTheStoredValue)
{
    const KeyCase& c = GetParam();
    writeCp932(rvd(), QString::fromUtf16(c.content));
    EXPECT_EQ(c.member(mSpecFile::GetSpecData(rvd())), QString::fromUtf16(c.expected));
}

QString mile(const SpecRecord& r)
{
    return QString::number(r.DeliveryMile);
}

// An empty value counts as a missing one for gear, turbo and purchase date. The mileage number
// comes from the leading digits, so 12a gives 12 and abc gives 0, while Delivery keeps the text as
// stored: 007 stays 007 beside the number 7. A purchase date is never checked or reformatted; any
// stored text is kept, and only an empty one becomes today.
INSTANTIATE_TEST_SUITE_P(
    Keys, SpecKeyTest,
    ::testing::Values(
        KeyCase{"EmptyGearIsAT", u"[SPEC]\nGear=\n", [](const SpecRecord& r) -> QString { return r.Gear; },
                u"AT"},
        KeyCase{"StoredGear", u"[SPEC]\nGear=MT\n", [](const SpecRecord& r) -> QString { return r.Gear; },
                u"MT"},
        KeyCase{"EmptyTurbo", u"[SPEC]\nTurbo=\n", [](const SpecRecord& r) -> QString { return r.Turbo; },
                u"ターボなし"},
        KeyCase{"StoredGasoline", u"[SPEC]\nGasoline=軽油\n",
                [](const SpecRecord& r) -> QString { return r.Gasoline; }, u"軽油"},
        KeyCase{"DeliveryLeadingDigits", u"[SPEC]\nDelivery=12a\n", mile, u"12"},
        KeyCase{"DeliveryNotANumber", u"[SPEC]\nDelivery=abc\n", mile, u"0"},
        KeyCase{"DeliveryNegative", u"[SPEC]\nDelivery=-40\n", mile, u"-40"},
        KeyCase{"DeliveryIndex", u"[SPEC]\nDeliveryIndex=1\n",
                [](const SpecRecord& r) -> QString { return QString::number(r.DeliveryIndex); }, u"1"},
        KeyCase{"StoredPurchaseDate", u"[SPEC]\nPurchaseDate=2001/02/03\n",
                [](const SpecRecord& r) -> QString { return r.PurchaseDate; }, u"2001/02/03"},
        KeyCase{"EmptyPurchaseDateIsToday", u"[SPEC]\nPurchaseDate=\n",
                [](const SpecRecord& r) -> QString { return r.PurchaseDate; }, u"2009/03/15"},
        KeyCase{"PurchaseDateThatIsNoDateIsKept", u"[SPEC]\nPurchaseDate=去年の春\n",
                [](const SpecRecord& r) -> QString { return r.PurchaseDate; }, u"去年の春"},
        KeyCase{"EraPurchaseDateIsKept", u"[SPEC]\nPurchaseDate=H21/03/15\n",
                [](const SpecRecord& r) -> QString { return r.PurchaseDate; }, u"H21/03/15"},
        KeyCase{"DeliveryKeepsItsDigits", u"[SPEC]\nDelivery=007\n",
                [](const SpecRecord& r) -> QString { return r.Delivery + u'|' + mile(r); }, u"007|7"},
        KeyCase{"PurchaseDateWithoutLeadingZeros", u"[SPEC]\nPurchaseDate=2001/2/3\n",
                [](const SpecRecord& r) -> QString { return r.PurchaseDate; }, u"2001/2/3"},
        KeyCase{"KeysIgnoreLetterCase", u"[spec]\nbrand=Subaru\n",
                [](const SpecRecord& r) -> QString { return r.Brand; }, u"Subaru"},
        KeyCase{"Cp932Memo", u"[SPEC]\nMemo=①～<>髙\n", [](const SpecRecord& r) -> QString { return r.Memo; },
                u"①～<>髙"},
        KeyCase{"SixthPhoto", u"[PHOTO]\nFile6=C:\\car\\6.jpg\nTitle6=後ろ\n",
                [](const SpecRecord& r) -> QString { return r.PhotoFile[5] + u'|' + r.PhotoTitle[5]; },
                u"C:\\car\\6.jpg|後ろ"},
        KeyCase{"WinterWheel", u"[WinterWheel]\nMaker=Weds\nRearSize=15x6\n",
                [](const SpecRecord& r) -> QString {
                    // Both values go into one string, so a mix-up of the wheel's keys or of its
                    // group shows in a single comparison.
                    return r.tires(TireGroup::WinterWheel).Maker + u'|' +
                           r.tires(TireGroup::WinterWheel).RearSize;
                },
                u"Weds|15x6"},
        KeyCase{"SummerTireNotWinter", u"[SummerTire]\nType=Potenza\n",
                [](const SpecRecord& r) -> QString {
                    // Nothing is expected after the bar: the winter group must stay empty when
                    // only the summer section is stored.
                    return r.tires(TireGroup::SummerTire).Type + u'|' + r.tires(TireGroup::WinterTire).Type;
                },
                u"Potenza|"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(SpecFileTest, NewFileGetsEveryKeyInTheFormsOrder)
{
    QDir().mkpath(path(u"Data/Alpha"_s));
    const auto result = mSpecFile::WriteSpecData(filled(), rvd(), true);
    ASSERT_TRUE(result.ok());

    const QString text = readCp932(rvd());
    QStringList keys;
    // A section header has no equals sign, so taking the text before the first one returns the
    // header whole. The list therefore checks the order of sections as well as of keys.
    for (const QString& line : text.split(u"\r\n"_s, Qt::SkipEmptyParts)) {
        keys.append(line.section(u'=', 0, 0));
    }
    EXPECT_EQ(keys.join(u','),
              u"[SPEC],Brand,Model,Series,ProductionYear,EngineCapacity,Gear,Turbo,Gasoline,Delivery,"
              u"DeliveryIndex,PurchaseDate,Prefecture,Memo,"
              u"[PHOTO],File1,Title1,File2,Title2,File3,Title3,File4,Title4,File5,Title5,File6,Title6,"
              u"[SummerTire],Maker,Type,FrontSize,RearSize,[SummerWheel],Maker,Type,FrontSize,RearSize,"
              u"[WinterTire],Maker,Type,FrontSize,RearSize,[WinterWheel],Maker,Type,FrontSize,RearSize"_s);
    EXPECT_TRUE(text.contains(u"\r\nDelivery=12345\r\nDeliveryIndex=1\r\n"_s));
    // Reading the new file must give back an equal record, so no member is lost or altered by
    // being written.
    EXPECT_EQ(mSpecFile::GetSpecData(rvd()), filled());
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"Data/Alpha"_s)).isEmpty());
}

TEST_F(SpecFileTest, ASaveOfWhatWasReadLeavesTheFileAsItIs)
{
    // Hand-written lines, a purchase date that is no date, digits with leading zeros.
    const QByteArray bytes = cp932::encode(u"[SPEC]\nBrand = スバル\nDelivery=007\nPurchaseDate=去年の春\n"
                                           u"Memo=\"一行目\"\n[PHOTO]\nFile1=C:\\car\\1.jpg\n"_s);
    testsupport::writeBytes(rvd(), bytes);
    ASSERT_TRUE(mSpecFile::WriteSpecData(mSpecFile::GetSpecData(rvd()), rvd(), false).ok());
    // Keys the file lacks are added; none of its own lines changes.
    const QByteArray after = testsupport::readBytes(rvd());
    // The hand-written lines end in a bare LF, and one has spaces around its equals sign; both
    // must survive. Requiring everything before [PHOTO] as an unbroken start also means that
    // missing keys of [SPEC] go after its last line, not between the existing ones.
    EXPECT_TRUE(after.startsWith(bytes.left(bytes.indexOf("[PHOTO]")))) << after.toStdString();
    // Checked on its own, because the keys added to [SPEC] move this line further down.
    EXPECT_TRUE(after.contains("File1=C:\\car\\1.jpg\n")) << after.toStdString();

    // Saved again: nothing to change, and the file is not replaced either.
    const QDateTime written = QFileInfo(rvd()).lastModified();
    // A replaced file can be given its old modification time again, but the system sets the
    // metadata change time itself. Both staying the same shows that the second save left the file
    // untouched.
    const QDateTime changed = QFileInfo(rvd()).fileTime(QFileDevice::FileMetadataChangeTime);
    ASSERT_TRUE(mSpecFile::WriteSpecData(mSpecFile::GetSpecData(rvd()), rvd(), false).ok());
    EXPECT_EQ(testsupport::readBytes(rvd()), after);
    EXPECT_EQ(QFileInfo(rvd()).lastModified(), written);
    EXPECT_EQ(QFileInfo(rvd()).fileTime(QFileDevice::FileMetadataChangeTime), changed);
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"Data/Alpha"_s)).isEmpty());
}

// The typed text is written as long as it still reads as DeliveryMile. So 007 is kept while the
// number is 7, gives way to 8 once the number is 8, and 12a is kept for 12. An empty text does not
// read as 12, so the number is written.
TEST_F(SpecFileTest, DeliveryIsWrittenAsTypedWhileItReadsAsItsNumber)
{
    SpecRecord r = filled();
    r.Delivery = u"007"_s;
    r.DeliveryMile = 7;
    EXPECT_EQ(mSpecFile::DeliveryText(r), u"007"_s);
    r.DeliveryMile = 8; // the number changed since
    EXPECT_EQ(mSpecFile::DeliveryText(r), u"8"_s);
    r.Delivery = u"12a"_s;
    r.DeliveryMile = 12;
    EXPECT_EQ(mSpecFile::DeliveryText(r), u"12a"_s);
    r.Delivery.clear();
    EXPECT_EQ(mSpecFile::DeliveryText(r), u"12"_s);
}

TEST_F(SpecFileTest, EditRewritesTheValuesAndKeepsOtherLines)
{
    // Holds a comment, an unknown key and an unknown section, none of which has a place in
    // SpecRecord; an edit must carry them over from the file itself.
    writeCp932(rvd(), u"; written by hand\n[SPEC]\nBrand=Old\nExtra=keep me\n[Other]\nA=1\n"_s);
    SpecRecord r = filled();
    r.Memo.clear(); // an empty memo clears the earlier one
    ASSERT_TRUE(mSpecFile::WriteSpecData(r, rvd(), false).ok());

    const QString text = readCp932(rvd());
    EXPECT_TRUE(text.startsWith(u"; written by hand\r\n"_s));
    EXPECT_TRUE(text.contains(u"Extra=keep me\r\n"_s));
    EXPECT_TRUE(text.contains(u"[Other]\r\nA=1\r\n"_s));
    EXPECT_EQ(mSpecFile::GetSpecData(rvd()), r);
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"Data/Alpha"_s)).isEmpty());
}

// The INI reader hands a value back without a pair of enclosing quotes of
// either kind; such a value is stored all the same, and the save goes on.
TEST_F(SpecFileTest, ValuesInQuotesOfEitherKindAreSaved)
{
    SpecRecord r = filled();
    r.Brand = u"'Mazda'"_s;
    r.Series = u"\"GH-1\""_s;
    // A pair of quotes with nothing between them, which the reader hands back as an empty string.
    r.PhotoTitle[0] = u"''"_s;
    QDir().mkpath(path(u"Data/Alpha"_s));
    const auto result = mSpecFile::WriteSpecData(r, rvd(), true);
    EXPECT_TRUE(result.ok()) << result.section.toStdString() << "/" << result.key.toStdString();
    // The raw text is checked because reading back would give Mazda without its quotes. For the
    // same reason a save must not count as failed when the value read differs from the value
    // given.
    EXPECT_TRUE(readCp932(rvd()).contains(u"Brand='Mazda'\r\n"_s));
    EXPECT_TRUE(ui->messages.empty());
}

// Saving as a new vehicle onto an existing path must fail with Exists before a single byte
// changes, even though the record itself is complete.
TEST_F(SpecFileTest, NewVehicleNeverReplacesAnExistingFile)
{
    writeCp932(rvd(), u"[SPEC]\nBrand=First\n"_s);
    const QByteArray before = testsupport::readBytes(rvd());
    const auto result = mSpecFile::WriteSpecData(filled(), rvd(), true);
    EXPECT_EQ(result.failure, mSpecFile::WriteResult::Failure::Exists);
    EXPECT_EQ(testsupport::readBytes(rvd()), before);
}

TEST_F(SpecFileTest, FailedWriteStopsAtTheFirstKeyAndLeavesNoFile)
{
    QDir().mkpath(path(u"Data/Alpha"_s));
    // The working copy cannot be written.
    AtomicFile::failNextSaves(1);
    const auto result = mSpecFile::WriteSpecData(filled(), rvd(), true);

    EXPECT_EQ(result.failure, mSpecFile::WriteResult::Failure::Key);
    EXPECT_EQ(result.section, u"SPEC"_s);
    EXPECT_EQ(result.key, u"Brand"_s);
    EXPECT_FALSE(QFile::exists(rvd()));
    // Why, for the form to say: the save did not go on key by key.
    EXPECT_EQ(result.reason, u"ディスクの空きが足りません。"_s);
    EXPECT_TRUE(ui->messages.empty());
}

// The same failure during an edit: the old content must remain whole, with none of the new values
// in it.
TEST_F(SpecFileTest, FailedEditLeavesTheFileAsItWas)
{
    writeCp932(rvd(), u"[SPEC]\nBrand=Old\n"_s);
    const QByteArray before = testsupport::readBytes(rvd());
    AtomicFile::failNextSaves(1);
    const auto result = mSpecFile::WriteSpecData(filled(), rvd(), false);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(testsupport::readBytes(rvd()), before);
}

// Root may replace any file: the mode bits keep a read-only vehicle file.
TEST_F(SpecFileTest, AReadOnlyFileIsNotEdited)
{
    testsupport::writeCp932(rvd(), u"[SPEC]\nBrand=元\n"_s);
    const QByteArray before = testsupport::readBytes(rvd());
    // Takes away write permission for everyone, which is what the save has to look at, since the
    // folder still allows files in it to be replaced.
    ASSERT_TRUE(QFile::setPermissions(rvd(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const auto result = mSpecFile::WriteSpecData(filled(), rvd(), false);
    // The failure is Prepare and not the Key that a failed save reports, so no section or key is
    // to blame here.
    EXPECT_EQ(result.failure, mSpecFile::WriteResult::Failure::Prepare);
    EXPECT_EQ(testsupport::readBytes(rvd()), before);
    EXPECT_TRUE(testsupport::leftoverTemps(QFileInfo(rvd()).absolutePath()).isEmpty());
}

// Saving by replacing the file at the given path would put a plain file where the link was and
// leave the target old. The link must therefore be followed first, and the target is then read by
// its own path to prove it was changed.
TEST_F(SpecFileTest, EditThroughALinkRewritesItsTarget)
{
    const QString real = path(u"Elsewhere/Alpha.rvd"_s);
    writeCp932(real, u"[SPEC]\nBrand=Old\n"_s);
    // The link's folder has to exist before symlink can create an entry in it.
    QDir().mkpath(path(u"Data/Alpha"_s));
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(rvd()).constData()), 0);
    ASSERT_TRUE(mSpecFile::WriteSpecData(filled(), rvd(), false).ok());
    EXPECT_TRUE(QFileInfo(rvd()).isSymLink());
    EXPECT_EQ(mSpecFile::GetSpecData(real).Brand, filled().Brand);
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"Data/Alpha"_s)).isEmpty());
    // Both folders are searched, since a working copy could be left beside the link or beside its
    // target.
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"Elsewhere"_s)).isEmpty());
}

} // namespace
