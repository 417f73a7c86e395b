/*
 * Checks the conversion between stored Windows-style paths and native absolute ones, and the
 * lookup of files whose names differ in letter case. Two tables drive the conversion, one per
 * direction. Their rows are built before a fixture exists, so they name the program folder by
 * placeholders that expand() fills in during the test. The write table also reads each accepted
 * result back, which ties the two directions together. The Resolver tests work on real files that
 * SetUp() creates instead.
 */
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using testsupport::writeBytes;

namespace
{

/// "{P}" stands for the program folder, "{UP}" for the folder above it.
QString expand(const QString& text, const QString& programFolder)
{
    QString out = text;
    out.replace(u"{UP}"_s, QFileInfo(programFolder).path());
    out.replace(u"{P}"_s, programFolder);
    return out;
}

struct ReadCase {
    const char* name;
    QString stored;
    // Holds placeholders for expand(); empty when the stored text has no native form.
    QString native;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class StoredPathRead : public testsupport::ProgramFolderTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(StoredPathRead, JoinsWithTheProgramFolderAndResolvesLexically)
{
    EXPECT_EQ(StoredPath::toNative(GetParam().stored), expand(GetParam().native, folder()));
}

// A single leading "/" is a native absolute path, while a leading "\", a drive letter with or
// without a separator, and a double slash of either kind all give an empty result. NeverAboveRoot
// yields "/x" only while the row has at least as many ".." steps as the program folder has levels.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredPathRead,
    ::testing::Values(ReadCase{"Dot", u"."_s, u"{P}"_s}, ReadCase{"DotData", u".\\Data"_s, u"{P}/Data"_s},
                      ReadCase{"TrailingBackslash", u".\\Data\\"_s, u"{P}/Data"_s},
                      ReadCase{"Sibling", u"..\\CarData\\Car.rvd"_s, u"{UP}/CarData/Car.rvd"_s},
                      ReadCase{"Slashes", u"./Data/Car.rvd"_s, u"{P}/Data/Car.rvd"_s},
                      ReadCase{"Bare", u"Data"_s, u"{P}/Data"_s},
                      ReadCase{"InnerDotDot", u".\\a\\..\\b\\.\\c"_s, u"{P}/b/c"_s},
                      ReadCase{"NeverAboveRoot", u"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\x"_s, u"/x"_s},
                      ReadCase{"NativeAbsolute", u"/opt/x/../Data"_s, u"/opt/Data"_s},
                      ReadCase{"WindowsDrive", u"C:\\Data"_s, QString()},
                      ReadCase{"WindowsDriveRelative", u"c:Data"_s, QString()},
                      ReadCase{"WindowsUnc", u"\\\\server\\share\\Data"_s, QString()},
                      ReadCase{"UncWithSlashes", u"//server/share"_s, QString()},
                      ReadCase{"WindowsDriveRoot", u"\\Data"_s, QString()},
                      ReadCase{"Empty", QString(), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
    const char* name;
    QString native;
    QString stored;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class StoredPathWrite : public testsupport::ProgramFolderTest, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(StoredPathWrite, RelativeWindowsFormThatReadsBack)
{
    const QString native = expand(GetParam().native, folder());
    const QString stored = StoredPath::toStored(native);
    EXPECT_EQ(stored, GetParam().stored);
    // An empty result means the path was refused, so there is nothing to read back. cleanPath()
    // drops a trailing slash: "{P}/Data/" is stored as ".\Data" and comes back as "{P}/Data".
    if (!stored.isEmpty()) {
        EXPECT_EQ(StoredPath::toNative(stored), QDir::cleanPath(native));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredPathWrite,
    ::testing::Values(WriteCase{"ProgramFolder", u"{P}"_s, u"."_s},
                      WriteCase{"Data", u"{P}/Data"_s, u".\\Data"_s},
                      WriteCase{"DataTrailingSlash", u"{P}/Data/"_s, u".\\Data"_s},
                      WriteCase{"DeepFile", u"{P}/Data/Car/Car.rvd"_s, u".\\Data\\Car\\Car.rvd"_s},
                      WriteCase{"Sibling", u"{UP}/Other"_s, u"..\\Other"_s},
                      WriteCase{"NotAbsolute", u"Data/Car"_s, QString()},
                      WriteCase{"Empty", QString(), QString()},
                      WriteCase{"TooLongForWindows", u"{P}/"_s + QString(300, u'a'), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

class StoredPathFixture : public testsupport::ProgramFolderTest
{
};

TEST_F(StoredPathFixture, RootIsReachedByOneDotDotPerFolder)
{
    // Skipping empty parts drops the piece before the leading slash: "/tmp/a" counts 2 and gives
    // "..\..\etc". The expected text holds only while the program folder is not itself under /etc.
    const int depth = static_cast<int>(folder().split(u'/', Qt::SkipEmptyParts).size());
    QStringList ups;
    for (int i = 0; i < depth; ++i) {
        ups.append(u".."_s);
    }
    EXPECT_EQ(StoredPath::toStored(u"/etc"_s), ups.join(u'\\') + u"\\etc"_s);
    EXPECT_EQ(StoredPath::toNative(StoredPath::toStored(u"/etc"_s)), u"/etc"_s);
}

// The test creates no /base: both directions work on the text of the path.
TEST_F(StoredPathFixture, ExplicitBaseFolderWinsOverTheProgramFolder)
{
    EXPECT_EQ(StoredPath::toNative(u".\\x"_s, u"/base"_s), u"/base/x"_s);
    EXPECT_EQ(StoredPath::toStored(u"/base/x/y"_s, u"/base"_s), u".\\x\\y"_s);
}

TEST_F(StoredPathFixture, WindowsAbsolutePathReadsAsMissing)
{
    // toNative() gives an empty path for a drive letter, and FileExists() has to answer false for
    // it.
    EXPECT_FALSE(mFileOperation::FileExists(StoredPath::toNative(u"C:\\Program Files\\Data"_s)));
}

// ---- Case-insensitive resolver -------------------------------------------

class Resolver : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        writeBytes(path(u"Data/CarA/Car.rvd"_s), "x");
        // These two folders differ only in case, so the fixture needs a case-sensitive file
        // system; elsewhere both writes would reach one file and nothing would be ambiguous.
        writeBytes(path(u"Dup/x"_s), "1");
        writeBytes(path(u"DUP/x"_s), "2");
    }
};

TEST_F(Resolver, ExactPathIsReturnedAsItIs)
{
    EXPECT_EQ(ResolvePath(path(u"Data/CarA/Car.rvd"_s)), path(u"Data/CarA/Car.rvd"_s));
}

TEST_F(Resolver, EveryComponentMayDifferInCase)
{
    EXPECT_EQ(ResolvePath(path(u"data/cara/CAR.RVD"_s)), path(u"Data/CarA/Car.rvd"_s));
    EXPECT_TRUE(mFileOperation::FileExists(path(u"DATA/CARA/car.rvd"_s)));
    EXPECT_TRUE(mFileOperation::FolderExists(path(u"data/cara"_s)));
    // The name resolves to Car.rvd, but that is a file, so it does not count as a folder.
    EXPECT_FALSE(mFileOperation::FolderExists(path(u"data/cara/car.rvd"_s)));
}

TEST_F(Resolver, AmbiguousOrMissingGivesTheInputUnchanged)
{
    // "dup" matches both Dup and DUP and equals neither, so no choice is made.
    EXPECT_EQ(ResolvePath(path(u"dup/x"_s)), path(u"dup/x"_s));
    EXPECT_FALSE(mFileOperation::FileExists(path(u"dup/x"_s)));
    // The exact name is taken before any case-insensitive search.
    EXPECT_EQ(ResolvePath(path(u"DUP/x"_s)), path(u"DUP/x"_s));
    // One missing component leaves the whole input alone: even "data/cara" is not corrected to
    // "Data/CarA".
    EXPECT_EQ(ResolvePath(path(u"data/cara/none.rvd"_s)), path(u"data/cara/none.rvd"_s));
}

// Unlike ResolvePath(), the existing leading folders take their case from the disk, and everything
// from the first missing component on stays as given.
TEST_F(Resolver, WriteTargetKeepsTheMissingTail)
{
    EXPECT_EQ(ResolvePathForWrite(path(u"data/cara/New.rvd"_s)), path(u"Data/CarA/New.rvd"_s));
    EXPECT_EQ(ResolvePathForWrite(path(u"data/NewCar/New.rvd"_s)), path(u"Data/NewCar/New.rvd"_s));
}

} // namespace
