/*
 * Checks the rules for naming a new vehicle in two stages. A parameterised table runs
 * CheckModelName on the bare text, without touching the disk. The NewVehicleTest cases then use a
 * temporary program folder to check the path built from a name and how CheckNewVehicle reacts to
 * what already lies in the data folder.
 */
#include "support/RowName.h"
#include "support/TestEnv.h"
#include "vehicle/mVehicleName.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using mVehicleName::NameCheck;

namespace
{

// One table row; name becomes the suffix of the generated test, so it must be unique and hold only
// letters, digits or underscores.
struct NameCase {
    const char* name;
    QString model;
    NameCheck expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// NameCase.
void PrintTo(const NameCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class ModelNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ModelNameTest, Check)
{
    EXPECT_EQ(mVehicleName::CheckModelName(GetParam().model), GetParam().expected);
}

// Several rows fix borders between rules. "a..b" passes because only a whole name of dots is
// refused, and ".. " is refused although "Alpha " keeps its trailing blank. "../x" reports the
// separator, not the dots. A length of 200 is accepted and 201 is not.
INSTANTIATE_TEST_SUITE_P(
    Names, ModelNameTest,
    ::testing::Values(NameCase{"Plain", u"Alpha"_s, NameCheck::Ok},
                      NameCase{"Japanese", u"インプレッサ ＷＲＸ"_s, NameCheck::Ok},
                      NameCase{"TrailingBlankKept", u"Alpha "_s, NameCheck::Ok},
                      NameCase{"DotsInside", u"a..b"_s, NameCheck::Ok},
                      NameCase{"Empty", QString(), NameCheck::Blank},
                      NameCase{"BlanksOnly", u"   "_s, NameCheck::Blank},
                      NameCase{"FullWidthBlankOnly", u"\u3000"_s, NameCheck::Blank},
                      NameCase{"Slash", u"a/b"_s, NameCheck::Separator},
                      NameCase{"ParentPath", u"../x"_s, NameCheck::Separator},
                      NameCase{"Backslash", u"a\\b"_s, NameCheck::Separator},
                      NameCase{"Dot", u"."_s, NameCheck::DotName},
                      NameCase{"DotDot", u".."_s, NameCheck::DotName},
                      NameCase{"DotDotWithBlank", u".. "_s, NameCheck::DotName},
                      NameCase{"LineBreak", u"a\nb"_s, NameCheck::ControlChar},
                      NameCase{"Tab", u"a\tb"_s, NameCheck::ControlChar},
                      NameCase{"Nul", QString(u"a"_s + QChar(0) + u"b"_s), NameCheck::ControlChar},
                      NameCase{"NotInCp932", u"Car\U0001F697"_s, NameCheck::NotStorable},
                      NameCase{"TooLong", QString(201, u'a'), NameCheck::TooLong},
                      NameCase{"LongestAccepted", QString(200, u'a'), NameCheck::Ok}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

class NewVehicleTest : public testsupport::ProgramFolderTest
{
protected:
    // Only builds the path; tests that need the folder itself create it first.
    QString data() const { return path(u"Data"_s); }
};

TEST_F(NewVehicleTest, FolderAndFileLieDirectlyInTheDataFolder)
{
    QDir().mkpath(data());
    EXPECT_EQ(mVehicleName::NewVehicleFile(data(), u"Alpha"_s), data() + u"/Alpha/Alpha.rvd"_s);
    // A trailing slash on the folder is not doubled, and the blank after the name stays in both
    // the folder and the file name.
    EXPECT_EQ(mVehicleName::NewVehicleFile(data() + u'/', u"Alpha "_s), data() + u"/Alpha /Alpha .rvd"_s);
    EXPECT_EQ(mVehicleName::CheckNewVehicle(data(), u"Alpha"_s), NameCheck::Ok);
}

TEST_F(NewVehicleTest, ExistingVehicleIsRefusedInAnyLetterCase)
{
    testsupport::writeCp932(data() + u"/alpha/alpha.rvd"_s, u"[SPEC]\n"_s);
    EXPECT_EQ(mVehicleName::CheckNewVehicle(data(), u"alpha"_s), NameCheck::Exists);
    // Only the lower-case file exists, so this must match even where the file system tells letter
    // cases apart.
    EXPECT_EQ(mVehicleName::CheckNewVehicle(data(), u"ALPHA"_s), NameCheck::Exists);
    EXPECT_TRUE(mVehicleName::NameCheckMessage(NameCheck::Exists, u"ALPHA"_s).contains(u"ALPHA"_s));
}

TEST_F(NewVehicleTest, FolderWithoutDataFileMayBeUsed)
{
    // The data file, not the folder, makes a vehicle exist, so an empty folder leaves the name
    // free.
    QDir().mkpath(data() + u"/Beta"_s);
    EXPECT_EQ(mVehicleName::CheckNewVehicle(data(), u"Beta"_s), NameCheck::Ok);
}

TEST_F(NewVehicleTest, LinkOutOfTheDataFolderIsRefused)
{
    QDir().mkpath(data());
    QDir().mkpath(path(u"elsewhere"_s));
    // The link must really exist, or Gamma would look like a free name. Its target holds no data
    // file, so the refusal can come only from where the link leads.
    ASSERT_TRUE(QFile::link(path(u"elsewhere"_s), data() + u"/Gamma"_s));
    EXPECT_EQ(mVehicleName::CheckNewVehicle(data(), u"Gamma"_s), NameCheck::Outside);
}

} // namespace
