/*
 * Pins how the file, path, desktop and colour helpers behave when Windows conventions are kept on
 * a Linux file system. Pure functions are checked through tables, one row per named case, while
 * file operations run on real files below the fixture's program folder. Failures come back in
 * three ways that callers must keep apart: a Windows error code, a raised VbError, or an empty or
 * zero result. Names are looked up without regard to case, yet text functions such as
 * GetRelativePath do compare case. Opening a target goes no further than the fixture's `ui`, which
 * records the URL.
 */
#include "common/desktop/mFunction.h"
#include "common/failure/VbError.h"
#include "common/files/mFileOperation.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace
{

namespace code = mFileOperation::ErrorCode;

// Takes away the write bit. Linux lets a file be deleted or replaced when its folder is writable,
// whatever the file's own bits say, so the refusals expected below come from the helpers looking
// at this bit. The assertion leaves just this function when it fails; the calling test goes on.
void makeReadOnly(const QString& file)
{
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
}

// Gives the error number a call raised, or 0 when it returned normally. Other exception types pass
// through and fail the test.
int32_t raisedNumber(const std::function<void()>& call)
{
    try {
        call();
    } catch (const VbError& e) {
        return e.err().Number;
    }
    return 0;
}

// ---- Taking paths apart ----------------------------------------------------

using PathFunction = QString (*)(const QString&);

// Holds the function beside its input, so helpers of the same signature can share one table.
struct PathCase {
    const char* name;
    PathFunction function;
    QString input;
    QString expected;
};

// Found by the test library through the type's namespace, so it must stay in the same namespace as
// PathCase. The same holds for the other PrintTo functions below.
void PrintTo(const PathCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class PathParts : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(PathParts, Table)
{
    EXPECT_EQ(GetParam().function(GetParam().input), GetParam().expected);
}

// Only the slash separates, so the colon in "/a/C:x" is part of a name. The functions do not split
// a path into matching halves: for "/data/car/" the parent is "/data/car" while the name is
// "car/". RemoveExtension ignores a dot in a folder name, but GetExtension takes what follows the
// last dot anywhere, giving "b/c" for "/a.b/c". UnquotePath returns empty for text without quotes,
// not the text itself. GetCanonicalPath keeps a trailing slash and stops at the root when ".."
// would climb above it.
INSTANTIATE_TEST_SUITE_P(
    Table, PathParts,
    ::testing::Values(
        PathCase{"ParentOfFile", &GetParentFolder, u"/data/car/car.rvd"_s, u"/data/car"_s},
        PathCase{"ParentOfFileInRoot", &GetParentFolder, u"/x.jpg"_s, u"/"_s},
        PathCase{"ParentOfTrailingSlash", &GetParentFolder, u"/data/car/"_s, u"/data/car"_s},
        PathCase{"ParentOfBareName", &GetParentFolder, u"car.rvd"_s, QString()},
        PathCase{"ParentColonIsOrdinary", &GetParentFolder, u"/a/C:x"_s, u"/a"_s},
        PathCase{"ParentOfEmpty", &GetParentFolder, QString(), QString()},
        PathCase{"NameOfFile", &GetFileName, u"/data/car/car.rvd"_s, u"car.rvd"_s},
        PathCase{"NameOfFolderWithSlash", &GetFileName, u"/data/car/"_s, u"car/"_s},
        PathCase{"NameWithoutSeparators", &GetFileName, u"car.rvd"_s, u"car.rvd"_s},
        PathCase{"NameOfRoot", &GetFileName, u"/"_s, u"/"_s},
        PathCase{"RemoveExtension", &RemoveExtension, u"/a/Car.rvd"_s, u"/a/Car"_s},
        PathCase{"RemoveLastExtensionOnly", &RemoveExtension, u"/a/Car.bak.rvd"_s, u"/a/Car.bak"_s},
        PathCase{"RemoveNoExtension", &RemoveExtension, u"/a.b/Car"_s, u"/a.b/Car"_s},
        PathCase{"RemoveDotFollowedByBlank", &RemoveExtension, u"/a/v1. final"_s, u"/a/v1. final"_s},
        PathCase{"ExtensionPlain", &GetExtension, u"/a/Car.rvd"_s, u"rvd"_s},
        PathCase{"ExtensionInFolder", &GetExtension, u"/a.b/c"_s, u"b/c"_s},
        PathCase{"ExtensionNone", &GetExtension, u"/a/Car"_s, QString()},
        PathCase{"UnquoteQuoted", &UnquotePath, u"\"/usr/bin/my tool\""_s, u"/usr/bin/my tool"_s},
        PathCase{"UnquoteUnquotedIsEmpty", &UnquotePath, u"/usr/bin/tool"_s, QString()},
        PathCase{"UnquoteLoneQuote", &UnquotePath, u"\""_s, QString()},
        PathCase{"UnquoteEmptyQuotes", &UnquotePath, u"\"\""_s, QString()},
        PathCase{"CanonicalDot", &GetCanonicalPath, u"/app/./Data"_s, u"/app/Data"_s},
        PathCase{"CanonicalDotDot", &GetCanonicalPath, u"/app/../Other"_s, u"/Other"_s},
        PathCase{"CanonicalAboveRoot", &GetCanonicalPath, u"/../../x"_s, u"/x"_s},
        PathCase{"CanonicalDoubledSlash", &GetCanonicalPath, u"/app//Data/"_s, u"/app/Data/"_s},
        PathCase{"CanonicalEmpty", &GetCanonicalPath, QString(), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

struct CompactCase {
    const char* name;
    QString path;
    // Longest result allowed, in characters, the dots included; 0 means no limit.
    int32_t max;
    QString expected;
};

void PrintTo(const CompactCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class Compact : public ::testing::TestWithParam<CompactCase>
{
};

TEST_P(Compact, KeepsTheStartAndTheLastComponent)
{
    const QString result = CompactPath(GetParam().path, GetParam().max);
    EXPECT_EQ(result, GetParam().expected);
    // The row without a limit returns its path whole, so a length check would fail there.
    if (GetParam().max > 0) {
        EXPECT_LE(result.size(), std::max<qsizetype>(GetParam().max, 0));
    }
}

// The last component is kept as long as it fits after the dots, and the start fills what is left.
// With 20 allowed, "..." and "/Data" take 8, leaving 12 for "/home/user/D". With 8 allowed just
// ".../Data" fits. A name too long by itself loses its end: 7 characters and the dots make 10.
// Below three characters even the dots are cut. A path exactly as long as the limit is unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, Compact,
    ::testing::Values(
        CompactCase{"Fits", u"/home/user/Data"_s, 15, u"/home/user/Data"_s},
        CompactCase{"CutsInTheMiddle", u"/home/user/Documents/Rovana/Data"_s, 20, u"/home/user/D.../Data"_s},
        CompactCase{"OnlyTailFits", u"/home/user/Documents/Data"_s, 8, u".../Data"_s},
        CompactCase{"NameCut", u"/home/user/VeryLongFolderName"_s, 10, u"VeryLon..."_s},
        CompactCase{"TinyMax", u"/home/user/Data"_s, 2, u".."_s},
        CompactCase{"NoMax", u"/home/user/Data"_s, 0, u"/home/user/Data"_s},
        CompactCase{"OptionsDialogWidth", u"/home/someone/projects/rovana/build/stage/Data/Cars"_s, 43,
                    u"/home/someone/projects/rovana/build.../Cars"_s}),
    [](const auto& info) { return std::string(info.param.name); });

struct RelativeCase {
    const char* name;
    QString from;
    // 16 is FILE_ATTRIBUTE_DIRECTORY. With 0 the start is a file, and its name is dropped before
    // counting levels.
    int32_t fromAttributes;
    QString to;
    QString expected;
};

void PrintTo(const RelativeCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class Relative : public ::testing::TestWithParam<RelativeCase>
{
};

TEST_P(Relative, StoredWindowsForm)
{
    const RelativeCase& c = GetParam();
    // The target is passed as a folder in each row, even "/a/x/y.rvd".
    EXPECT_EQ(GetRelativePath(c.from, c.fromAttributes, c.to, FILE_ATTRIBUTE_DIRECTORY), c.expected);
}

// Slashes go in and backslashes come out, since this is the form that gets stored. From "/a/b/c"
// to "/a/x/y.rvd" the common part is "/a", so two steps up leave b and c, then "x\y.rvd" follows.
// Both paths are cleaned first: "/app/./x/.." counts as "/app". A path that is not absolute in the
// Linux sense, on either side, gives an empty result.
INSTANTIATE_TEST_SUITE_P(
    Table, Relative,
    ::testing::Values(RelativeCase{"Sub", u"/app"_s, 16, u"/app/Data"_s, u".\\Data"_s},
                      RelativeCase{"Sibling", u"/app"_s, 16, u"/Other"_s, u"..\\Other"_s},
                      RelativeCase{"Same", u"/app"_s, 16, u"/app"_s, u"."_s},
                      RelativeCase{"Up", u"/app/sub"_s, 16, u"/app"_s, u".."_s},
                      RelativeCase{"Across", u"/a/b/c"_s, 16, u"/a/x/y.rvd"_s, u"..\\..\\x\\y.rvd"_s},
                      RelativeCase{"FromFileDropsItsName", u"/app/Rovana.ini"_s, 0, u"/app/Data"_s,
                                   u".\\Data"_s},
                      RelativeCase{"CaseCounts", u"/app"_s, 16, u"/App/Data"_s, u"..\\App\\Data"_s},
                      RelativeCase{"Uncleaned", u"/app/./x/.."_s, 16, u"/app//Data/"_s, u".\\Data"_s},
                      RelativeCase{"FromRelative", u"app"_s, 16, u"/app/Data"_s, QString()},
                      RelativeCase{"ToWindowsDrive", u"/app"_s, 16, u"D:\\Data"_s, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Files and folders -------------------------------------------------------

class FileOps : public testsupport::ProgramFolderTest
{
};

TEST_F(FileOps, ExistsSeesFilesAndFoldersFolderExistsOnlyFolders)
{
    writeBytes(path(u"Data/a.rvd"_s), "x");
    EXPECT_TRUE(FileExists(path(u"Data/a.rvd"_s)));
    EXPECT_TRUE(FileExists(path(u"Data"_s)));
    EXPECT_TRUE(FolderExists(path(u"Data"_s)));
    EXPECT_FALSE(FolderExists(path(u"Data/a.rvd"_s)));
    EXPECT_FALSE(FileExists(path(u"Data/b.rvd"_s)));
    // An empty path names nothing; it must not be taken for the current folder.
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_FALSE(FolderExists(QString()));
}

TEST_F(FileOps, DeleteReturnsZeroOrTheWindowsCode)
{
    writeBytes(path(u"a.ini"_s), "x");
    writeBytes(path(u"Data/Mixed.LOG"_s), "x");
    writeBytes(path(u"ro.ini"_s), "x");
    makeReadOnly(path(u"ro.ini"_s));

    EXPECT_EQ(FileDelete(path(u"a.ini"_s)), 0);
    EXPECT_FALSE(QFileInfo::exists(path(u"a.ini"_s)));
    // The folder is there but the file is gone. When the folder is missing too, the code is
    // PathNotFound, as on the next line.
    EXPECT_EQ(FileDelete(path(u"a.ini"_s)), code::FileNotFound);
    EXPECT_EQ(FileDelete(path(u"NoFolder/a.ini"_s)), code::PathNotFound);
    EXPECT_EQ(FileDelete(path(u"ro.ini"_s)), code::AccessDenied);
    EXPECT_TRUE(QFileInfo::exists(path(u"ro.ini"_s)));
    // Folders are refused here; removing them is the job of FolderDelete.
    EXPECT_EQ(FileDelete(path(u"Data"_s)), code::AccessDenied);
    // Both the folder and the file name differ in case from what is on disk, so each part of the
    // path has to be matched.
    EXPECT_EQ(FileDelete(path(u"data/mixed.log"_s)), 0);
    EXPECT_FALSE(QFileInfo::exists(path(u"Data/Mixed.LOG"_s)));
}

TEST_F(FileOps, CopyOverwritesOnlyWhenAllowed)
{
    writeBytes(path(u"src.dat"_s), "new");
    writeBytes(path(u"dst.dat"_s), "old");

    // The last argument forbids overwriting when true; it does not allow it.
    EXPECT_EQ(FileCopy(path(u"src.dat"_s), path(u"dst.dat"_s), true), code::AlreadyExists);
    EXPECT_EQ(readBytes(path(u"dst.dat"_s)), "old");

    EXPECT_EQ(FileCopy(path(u"src.dat"_s), path(u"dst.dat"_s), false), 0);
    EXPECT_EQ(readBytes(path(u"dst.dat"_s)), "new");
    // A finished copy must leave no temporary file beside the destination.
    EXPECT_TRUE(testsupport::leftoverTemps(folder()).isEmpty());

    // Forbidding an overwrite does no harm when the destination does not exist yet.
    EXPECT_EQ(FileCopy(path(u"src.dat"_s), path(u"fresh.dat"_s), true), 0);
    EXPECT_EQ(readBytes(path(u"fresh.dat"_s)), "new");
}

TEST_F(FileOps, CopyFailuresLeaveTheDestinationAlone)
{
    writeBytes(path(u"src.dat"_s), "new");
    writeBytes(path(u"ro.dat"_s), "old");
    makeReadOnly(path(u"ro.dat"_s));
    QDir().mkpath(path(u"Folder"_s));

    EXPECT_EQ(FileCopy(path(u"missing.dat"_s), path(u"x.dat"_s), false), code::FileNotFound);
    EXPECT_EQ(FileCopy(path(u"NoFolder/missing.dat"_s), path(u"x.dat"_s), false), code::PathNotFound);
    // A missing destination folder is reported, not created.
    EXPECT_EQ(FileCopy(path(u"src.dat"_s), path(u"NoFolder/x.dat"_s), false), code::PathNotFound);
    // Overwriting is allowed by the argument, yet a read-only destination still refuses.
    EXPECT_EQ(FileCopy(path(u"src.dat"_s), path(u"ro.dat"_s), false), code::AccessDenied);
    EXPECT_EQ(readBytes(path(u"ro.dat"_s)), "old");
    EXPECT_EQ(FileCopy(path(u"Folder"_s), path(u"x.dat"_s), false), code::AccessDenied);
    EXPECT_EQ(FileCopy(path(u"src.dat"_s), path(u"Folder"_s), false), code::AccessDenied);
    // Three of the failed copies above aimed at this name, and none may leave even an empty file.
    EXPECT_FALSE(QFileInfo::exists(path(u"x.dat"_s)));
}

TEST_F(FileOps, CopyFindsSourceAndFolderInAnotherCase)
{
    writeBytes(path(u"Skin/Default/Style.CSS"_s), "css");
    // The new name must land in the existing Skin/Default; a second folder SKIN/DEFAULT would make
    // the read below fail.
    EXPECT_EQ(FileCopy(path(u"skin/default/style.css"_s), path(u"SKIN/DEFAULT/copy.css"_s), false), 0);
    EXPECT_EQ(readBytes(path(u"Skin/Default/copy.css"_s)), "css");
}

TEST_F(FileOps, FolderDeleteRemovesTheTree)
{
    writeBytes(path(u"Car/Data/a.log"_s), "x");
    writeBytes(path(u"Car/b.ini"_s), "x");
    // The second argument is needed just for read-only content, so false is enough here.
    FolderDelete(path(u"car"_s), false);
    EXPECT_FALSE(QFileInfo::exists(path(u"Car"_s)));
}

TEST_F(FileOps, FolderDeleteFailuresRaise)
{
    // Unlike FileDelete, this reports by raising. Forcing does not excuse a missing folder or an
    // empty path.
    EXPECT_EQ(raisedNumber([&] { FolderDelete(path(u"Missing"_s), true); }), vberr::PathNotFound);
    EXPECT_EQ(raisedNumber([&] { FolderDelete(QString(), true); }), vberr::PathNotFound);

    writeBytes(path(u"Car/a.log"_s), "x");
    writeBytes(path(u"Car/Sub/ro.log"_s), "x");
    // Placed one level down, so a check of the top folder alone would miss it.
    makeReadOnly(path(u"Car/Sub/ro.log"_s));
    // The whole tree is looked through before the first removal, so a refusal leaves it complete.
    EXPECT_EQ(raisedNumber([&] { FolderDelete(path(u"Car"_s), false); }), vberr::PermissionDenied);
    // Nothing was removed before the refusal.
    EXPECT_TRUE(QFileInfo::exists(path(u"Car/a.log"_s)));

    // Forcing removes the same tree, read-only file included.
    FolderDelete(path(u"Car"_s), true);
    EXPECT_FALSE(QFileInfo::exists(path(u"Car"_s)));
}

TEST_F(FileOps, FolderDeleteOfALinkKeepsWhatItPointsAt)
{
    writeBytes(path(u"Real/keep.log"_s), "x");
    ASSERT_TRUE(QFile::link(path(u"Real"_s), path(u"Link"_s)));
    FolderDelete(path(u"Link"_s), true);
    // Asks about the link itself; an existence check would follow it to the target.
    EXPECT_FALSE(QFileInfo(path(u"Link"_s)).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(path(u"Real/keep.log"_s)));
}

TEST_F(FileOps, MakeFolderCreatesTheChainAndAppendsASlash)
{
    // MakeFolder changes the variable it is given, so the paths are kept in variables and compared
    // afterwards.
    QString target = path(u"A/B/C"_s);
    EXPECT_TRUE(MakeFolder(target));
    EXPECT_EQ(target, path(u"A/B/C/"_s));
    EXPECT_TRUE(QFileInfo(path(u"A/B/C"_s)).isDir());

    // The path now ends in a slash, and a second call must not add another.
    EXPECT_TRUE(MakeFolder(target)); // already there
    EXPECT_EQ(target, path(u"A/B/C/"_s));

    // "a/b" has to be recognised as the existing "A/B", so that only D is new.
    QString otherCase = path(u"a/b/D"_s);
    EXPECT_TRUE(MakeFolder(otherCase));
    EXPECT_TRUE(QFileInfo(path(u"A/B/D"_s)).isDir());
    EXPECT_FALSE(QFileInfo::exists(path(u"a"_s)));

    // A file standing where a folder is needed makes the call return false.
    writeBytes(path(u"file"_s), "x");
    QString blocked = path(u"file/sub"_s);
    EXPECT_FALSE(MakeFolder(blocked));
}

TEST_F(FileOps, FileListHasNormalMatchingFilesOrOneEmptyElement)
{
    writeBytes(path(u"xml/a.xml"_s), "x");
    writeBytes(path(u"xml/B.XML"_s), "x");
    // Hidden files are left out, even for "*.*".
    writeBytes(path(u"xml/.hidden.xml"_s), "x");
    writeBytes(path(u"xml/c.txt"_s), "x");
    writeBytes(path(u"xml/noext"_s), "x");
    // A folder whose name matches the pattern, to show that just files are listed.
    QDir().mkpath(path(u"xml/folder.xml"_s));

    QStringList xml = GetFileList(path(u"xml/"_s), u"*.xml"_s);
    // Sorted because the order of the list is not promised. Capitals sort first, hence "B.XML"
    // before "a.xml".
    xml.sort();
    EXPECT_EQ(xml, (QStringList{u"B.XML"_s, u"a.xml"_s}));

    // "*.*" matches every visible file as on Windows, so "noext" counts although it has no dot.
    QStringList all = GetFileList(path(u"XML/"_s), u"*.*"_s);
    all.sort();
    EXPECT_EQ(all, (QStringList{u"B.XML"_s, u"a.xml"_s, u"c.txt"_s, u"noext"_s}));

    EXPECT_EQ(GetFileList(path(u"xml/"_s), u"?.txt"_s), QStringList{u"c.txt"_s});
    // No match gives a list with one empty string, not an empty list, and a missing folder gives
    // the same. Callers have to test the element, not the size.
    EXPECT_EQ(GetFileList(path(u"xml/"_s), u"*.html"_s), QStringList{QString()});
    EXPECT_EQ(GetFileList(path(u"missing/"_s), u"*.xml"_s), QStringList{QString()});
    // Brackets are ordinary characters in a pattern. Read as a set, this one would match "a.xml".
    EXPECT_EQ(GetFileList(path(u"xml/"_s), u"[ab].xml"_s), QStringList{QString()});
}

// ---- Opening a target ----------------------------------------------------------

struct OpenCase {
    const char* name;
    QString target; // "{P}" is the program folder
    // In these rows 42 goes with a target that was opened and 0 with one that was not.
    int32_t result;
    QString opened; // the URL handed to the desktop, empty when none
};

void PrintTo(const OpenCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class Open : public testsupport::ProgramFolderTest, public ::testing::WithParamInterface<OpenCase>
{
protected:
    void SetUp() override
    {
        // Has to run first, because the paths below lie in the program folder it sets up.
        ProgramFolderTest::SetUp();
        writeBytes(path(u"Help/index.html"_s), "x");
        writeBytes(path(u"tool/run"_s), "#!/bin/sh\n");
        // The execute bit is what makes this script a program; its name has no extension to tell
        // by.
        QFile::setPermissions(path(u"tool/run"_s),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // This launcher and the .EXE below are given no execute bit here, so the refusal cannot
        // rest on that bit alone.
        writeBytes(path(u"tool/start.desktop"_s), "[Desktop Entry]\n");
        writeBytes(path(u"tool/setup.EXE"_s), "MZ");
    }
    // Takes a copy, because replace changes the string in place. It serves both the target and the
    // expected URL.
    QString expand(QString text) const { return text.replace(u"{P}"_s, folder()); }
};

TEST_P(Open, OpensDocumentsFoldersAndWebLinksOnly)
{
    const OpenCase& c = GetParam();
    EXPECT_EQ(ShellOpen(expand(c.target)), c.result);
    // A refused target must not reach the desktop at all; a result of 0 alone would not show that.
    if (c.opened.isEmpty()) {
        EXPECT_TRUE(ui->opened.empty());
    } else {
        ASSERT_EQ(ui->opened.size(), 1u);
        EXPECT_EQ(ui->opened.front().toString(), expand(c.opened));
    }
}

// A document or folder is given as a plain path and handed on as a file URL in the spelling found
// on disk, so "help/INDEX.html" opens "Help/index.html". The same kind of URL given as input is
// refused, as are other schemes, links with a blank and links without a host.
INSTANTIATE_TEST_SUITE_P(
    Table, Open,
    ::testing::Values(OpenCase{"Http", u"http://example.com/a?b=1"_s, 42, u"http://example.com/a?b=1"_s},
                      OpenCase{"Https", u"https://example.com/"_s, 42, u"https://example.com/"_s},
                      OpenCase{"HttpsJapanesePath", u"https://ja.example.com/wiki/自動車"_s, 42,
                               u"https://ja.example.com/wiki/自動車"_s},
                      OpenCase{"LinkWithBlank", u"https://example.com/a b"_s, 0, QString()},
                      OpenCase{"LinkWithoutHost", u"http:foo"_s, 0, QString()},
                      OpenCase{"Document", u"{P}/Help/index.html"_s, 42, u"file://{P}/Help/index.html"_s},
                      OpenCase{"DocumentOtherCase", u"{P}/help/INDEX.html"_s, 42,
                               u"file://{P}/Help/index.html"_s},
                      OpenCase{"Folder", u"{P}/Help"_s, 42, u"file://{P}/Help"_s},
                      OpenCase{"ExecutableFile", u"{P}/tool/run"_s, 0, QString()},
                      OpenCase{"Launcher", u"{P}/tool/start.desktop"_s, 0, QString()},
                      OpenCase{"WindowsProgram", u"{P}/tool/setup.EXE"_s, 0, QString()},
                      OpenCase{"Missing", u"{P}/none.html"_s, 0, QString()},
                      OpenCase{"FileScheme", u"file:///etc/passwd"_s, 0, QString()},
                      OpenCase{"OtherScheme", u"javascript:alert(1)"_s, 0, QString()},
                      OpenCase{"WindowsPath", u"C:\\Windows\\notepad.exe"_s, 0, QString()},
                      OpenCase{"Empty", QString(), 0, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileOps, OpenFailureOfTheDesktopGivesZero)
{
    // The link is one the table opens with 42, so the 0 comes from the desktop's answer alone.
    ui->setOpenResult(false);
    EXPECT_EQ(ShellOpen(u"https://example.com/"_s), 0);
}

// ---- General helpers -------------------------------------------------------------

struct HexCase {
    const char* name;
    int32_t color;
    QString hex;
    // The parts as GetRValue, GetGValue and GetBValue must return them, each 0 to 255.
    int16_t r, g, b;
};

void PrintTo(const HexCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class Color : public ::testing::TestWithParam<HexCase>
{
};

TEST_P(Color, HexDigitsReadBlueGreenRed)
{
    const HexCase& c = GetParam();
    EXPECT_EQ(ColorToHex(c.color), c.hex);
    EXPECT_EQ(GetRValue(c.color), c.r);
    EXPECT_EQ(GetGValue(c.color), c.g);
    EXPECT_EQ(GetBValue(c.color), c.b);
}

// Red sits in the lowest byte. In 0x123456 red is 0x56, green 0x34 and blue 0x12, and the digits
// are those of the number itself, so they read blue, green, red, unlike a web colour. At least six
// digits are given, padded with zeros. The system colour is negative as an int32_t and keeps all
// eight digits, while the parts still come from its lower bytes.
INSTANTIATE_TEST_SUITE_P(Table, Color,
                         ::testing::Values(HexCase{"Red", 255, u"0000FF"_s, 255, 0, 0},
                                           HexCase{"White", 16777215, u"FFFFFF"_s, 255, 255, 255},
                                           HexCase{"Black", 0, u"000000"_s, 0, 0, 0},
                                           HexCase{"Mixed", 0x123456, u"123456"_s, 0x56, 0x34, 0x12},
                                           HexCase{"SystemColor", static_cast<int32_t>(0x80000005u),
                                                   u"80000005"_s, 5, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UrlCase {
    const char* name;
    QString text;
    bool url;
};

void PrintTo(const UrlCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class Url : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(Url, SchemeColonRest)
{
    EXPECT_EQ(IsURL(GetParam().text), GetParam().url);
}

// The part before the first colon must begin with a letter and hold no blank or slash, but a plus
// is allowed. "//" is not required, as "mailto:" shows. A drive letter does not count as a scheme.
INSTANTIATE_TEST_SUITE_P(Table, Url,
                         ::testing::Values(UrlCase{"Http", u"http://example.com"_s, true},
                                           UrlCase{"Mailto", u"mailto:a@b.c"_s, true},
                                           UrlCase{"SchemeWithPlus", u"svn+ssh://host"_s, true},
                                           UrlCase{"DrivePath", u"C:\\x"_s, false},
                                           UrlCase{"LinuxPath", u"/home/a:b"_s, false},
                                           UrlCase{"DigitFirst", u"1http://x"_s, false},
                                           UrlCase{"BlankInScheme", u"my app:x"_s, false},
                                           UrlCase{"NoColon", u"example.com"_s, false},
                                           UrlCase{"Empty", QString(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UserFolders, LogonNameIsThePasswordEntryOfTheRealUserBeforeTheEnvironment)
{
    // The entry belongs to the C library and may be overwritten by later lookups, so it must not
    // be freed.
    const struct passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // Kept so that both variables can be put back before the result is checked.
    const QByteArray user = qgetenv("USER");
    const QByteArray logname = qgetenv("LOGNAME");
    // A name the environment claims is not the login of the process.
    qputenv("USER", "somebody-else");
    qputenv("LOGNAME", "somebody-else");
    const QString name = GetLogonUserName();
    qputenv("USER", user);
    qputenv("LOGNAME", logname);
    // The name is cut to 255 characters, so the expected value is cut likewise.
    EXPECT_EQ(name, QFile::decodeName(entry->pw_name).left(255));
}

class Documents : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The real values must be read before they are replaced below, or TearDown would restore
        // the test's own.
        m_home = qgetenv("HOME");
        m_config = qgetenv("XDG_CONFIG_HOME");
        // With the home set to the program folder, the documents folder is a path the test can
        // create or leave out.
        qputenv("HOME", QFile::encodeName(folder()));
        // Desktop settings for user folders are read from this place; pointing it into the test
        // folder keeps the real user's choice out.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(u"config"_s)));
    }
    void TearDown() override
    {
        qputenv("HOME", m_home);
        // An empty value is taken as unset, so the variable is removed instead of being left
        // behind empty.
        if (m_config.isEmpty()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", m_config);
        }
        // Runs last, once the environment no longer points into the fixture's folder.
        ProgramFolderTest::TearDown();
    }
    QByteArray m_home;
    QByteArray m_config;
};

TEST_F(Documents, DocumentsFolderOrEmptyWhenMissing)
{
    // Nothing has made the folder yet, so the answer is empty instead of a path that does not
    // exist.
    EXPECT_EQ(GetMyDocumentsFolder(), QString());
    QDir().mkpath(path(u"Documents"_s));
    EXPECT_EQ(GetMyDocumentsFolder(nullptr), path(u"Documents"_s));
}

} // namespace
