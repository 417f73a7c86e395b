// The files the program writes outside a vehicle folder, each found as a
// symbolic link: to a file outside the program folder, to nothing, and to a
// driver's file inside. Nothing is ever written or created outside through
// a link; the program's own pages are made in the link's place; the driver's
// files go through a link only to a file of the program folder.

#include "ShellTestEnv.h"

#include "common/failure/NamedFailure.h"
#include "common/failure/VbError.h"
#include "common/failure/mDebug.h"
#include "common/ini/mIniFile.h"
#include "common/text/cp932.h"
#include "shell/PageFiller.h"
#include "shell/mRovanaPages.h"
#include "support/RowName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::leftoverTemps;
using testsupport::readBytes;
using testsupport::writeBytes;
using testsupport::writeCp932;

namespace
{

/// Whose the file is, and so what becomes of a link in its place.
enum class Owner {
    /// Made anew by the program (pages, the style sheet): the link is
    /// replaced by the file, and what it names is never touched.
    Program,
    /// The driver's, saved through the INI layer: followed to a file of the
    /// program folder, otherwise refused with a message naming the file.
    Settings,
    /// "Error.log": followed as a settings file, otherwise no entry is
    /// written (the log has no message of its own).
    Log,
};

struct WrittenFile {
    const char* name;
    QString file; // relative to the program folder
    Owner owner;
    std::function<void(const QString& file)> write;
};

enum class LinkTo { Outside, Nothing, Inside };
const char* const kLinkTo[] = {"ToOutside", "ToNothing", "ToInside"};

void PrintTo(LinkTo to, std::ostream* os)
{
    *os << kLinkTo[static_cast<int>(to)];
}

void PrintTo(const WrittenFile& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

void buildSpecPage(const QString& file)
{
    const QString templ = mRovana::SkinTemplateFolder + u"spec.html"_s;
    writeCp932(templ, u"<p>{spec_brand}</p>\n"_s);
    PageFiller filler;
    filler.setText(u"{spec_brand}"_s, u"スバル"_s);
    mRovana::BuildPage(templ, file, filler);
}

void buildRowPage(const QString& file)
{
    const QString templ = mRovana::SkinTemplateFolder + u"mileage.html"_s;
    writeCp932(templ, u"<p>{row}</p>\n"_s);
    int32_t index = 1;
    mRovana::BuildRowPage(index, {u"2024/05/01 8:00:00"_s}, templ, file, u"cTest.HtmlConv"_s,
                          u"テスト　HTML変換エラー"_s,
                          [](const QString& text, const QString& section, int32_t) {
                              return QString(text).replace(u"{row}"_s, section);
                          });
}

void setKey(const QString& file)
{
    Ini_SetString(u"Test"_s, u"Key"_s, u"値"_s, file);
}

// clang-format off
const WrittenFile kFiles[] = {
    {"SpecPage", u"Data/spec.html"_s, Owner::Program, buildSpecPage},
    {"FuelLogPage", u"Data/Mileage.html"_s, Owner::Program, buildRowPage},
    {"NotePage", u"Data/Note.html"_s, Owner::Program, buildRowPage},
    {"PurchasePage", u"Data/Purchase.html"_s, Owner::Program, buildRowPage},
    {"StyleSheet", u"Data/style.css"_s, Owner::Program, [](const QString&) { mRovana::CopyStyleSheet(); }},
    {"ErrorLog", u"Error.log"_s, Owner::Log,
     [](const QString&) { WriteErrorLog(u"cTest.Place"_s, ErrObject{52, u"ファイル名が不正です。"_s, u"Rovana"_s}); }},
    {"RovanaIni", u"Rovana.ini"_s, Owner::Settings, [](const QString&) { mRovana::SetAppSetting(); }},
    {"MileageIni", u"Mileage.ini"_s, Owner::Settings, setKey},
    {"PurchaseIni", u"Purchase.ini"_s, Owner::Settings, setKey},
    {"ExchangeIni", u"Exchange.ini"_s, Owner::Settings, setKey},
    {"NoteIni", u"Note.ini"_s, Owner::Settings, setKey},
    {"HelpIni", u"Help.ini"_s, Owner::Settings, setKey},
    {"ItemEditorIni", u"ItemEditor.ini"_s, Owner::Settings, setKey},
};
// clang-format on

const QByteArray kThere = "[Kept]\r\nBy=the other file\r\n";

class WrittenLinkTest : public shelltest::ShellFolderTest,
                        public ::testing::WithParamInterface<std::tuple<WrittenFile, LinkTo>>
{
protected:
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        ASSERT_TRUE(m_outside.isValid());
        QDir().mkpath(path(u"Data/Car"_s));
        mRovana::DataFolder = path(u"Data"_s);
        mRovana::SkinTemplateFolder = path(u"Skin/Default/Template/"_s);
    }

    QString outside(const QString& name) const { return m_outside.path() + u'/' + name; }

    static void link(const QString& target, const QString& at)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    }

    QTemporaryDir m_outside;
};

TEST_P(WrittenLinkTest, NothingOutsideIsWrittenOrCreatedThroughIt)
{
    const auto& [row, to] = GetParam();
    const QString file = path(row.file);
    // The driver's log beside the vehicle: a link to it is inside the
    // program folder, but a page or the style sheet must never replace it.
    const QString target = to == LinkTo::Outside   ? outside(u"theirs.txt"_s)
                           : to == LinkTo::Nothing ? outside(u"none.txt"_s)
                                                   : path(u"Data/Car/Mileage.log"_s);
    if (to != LinkTo::Nothing) {
        writeBytes(target, kThere);
    }
    link(target, file);

    row.write(file);

    const bool followed = to == LinkTo::Inside && row.owner != Owner::Program;
    if (followed) {
        EXPECT_NE(readBytes(target), kThere) << "the driver's own link is saved through";
    } else if (to == LinkTo::Nothing) {
        EXPECT_FALSE(QFileInfo::exists(target)) << "created through a link to nothing";
    } else {
        EXPECT_EQ(readBytes(target), kThere) << "written through the link";
    }
    EXPECT_EQ(QFileInfo(file).isSymLink(), row.owner != Owner::Program);
    if (row.owner == Owner::Program) {
        EXPECT_FALSE(readBytes(file).isEmpty()) << "the program's file is made in the link's place";
    }

    QStringList messages = ui->messageTexts();
    if (row.owner == Owner::Settings && !followed) {
        ASSERT_EQ(messages.size(), 1) << messages.join(u" / "_s).toStdString();
        EXPECT_TRUE(messages[0].contains(file)) << messages[0].toStdString();
        if (to == LinkTo::Outside) {
            EXPECT_TRUE(messages[0].contains(NamedFailure::SaveReason(EXDEV))) << messages[0].toStdString();
        }
    } else {
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u" / "_s).toStdString();
    }
    EXPECT_TRUE(leftoverTemps(QFileInfo(file).absolutePath()).isEmpty());
    EXPECT_TRUE(leftoverTemps(m_outside.path()).isEmpty());
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<WrittenFile, LinkTo>>& info)
{
    return std::string(std::get<0>(info.param).name) + kLinkTo[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Table, WrittenLinkTest,
                         ::testing::Combine(::testing::ValuesIn(kFiles),
                                            ::testing::Values(LinkTo::Outside, LinkTo::Nothing,
                                                              LinkTo::Inside)),
                         rowName);

class ErrorLogLinkTest : public shelltest::ShellFolderTest
{
};

// A log past its size starts anew: through the driver's link, the file it
// names starts anew and the link stays.
TEST_F(ErrorLogLinkTest, AnOversizedLogBehindALinkStartsAnewWhereTheLinkLeads)
{
    const QString target = path(u"Logs/Error.log"_s);
    writeBytes(target, QByteArray(300001, 'x'));
    ASSERT_EQ(::symlink("Logs/Error.log", QFile::encodeName(path(u"Error.log"_s)).constData()), 0);

    WriteErrorLog(u"cTest.Place"_s, ErrObject{52, u"x"_s, u"Rovana"_s});

    EXPECT_TRUE(QFileInfo(path(u"Error.log"_s)).isSymLink());
    const QByteArray log = readBytes(target);
    EXPECT_TRUE(log.startsWith(cp932::encode(u"エラー　　フォーム名またはプロシージャ名 = cTest.Place"_s)));
    EXPECT_LT(log.size(), 1000);
}

} // namespace
