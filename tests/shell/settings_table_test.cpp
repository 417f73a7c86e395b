#include "ShellTestEnv.h"

#include "shell/AppSettings.h"
#include "shell/OptionSettings.h"
#include "shell/mRovana.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using namespace shelltest;
namespace mr = mRovana;

namespace
{

/// A settings file the Windows program wrote (CP932, CR LF): every key of
/// the settings record with a value other than its default.
QString WindowsMadeIni()
{
    return QStringLiteral(ROVANA_SOURCE_DIR) + u"/tests/shell/fixtures/Rovana.ini"_s;
}

QString Name(const mr::AppSetting& row)
{
    return row.section + u'/' + row.key;
}

QString Text(const mr::AppSetting::Value& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? u"True"_s : u"False"_s;
            } else {
                return QString::number(v);
            }
        },
        value);
}

QStringList RecordTexts()
{
    QStringList texts;
    for (const mr::AppSetting& row : mr::AppSettings()) {
        texts << Name(row) + u'=' + Text(mr::ValueOf(row));
    }
    return texts;
}

class SettingsTable : public ShellFolderTest
{
protected:
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        mr::ScreenSizeTwips = QSize(1280 * 15, 1024 * 15);
        ASSERT_TRUE(QFile::copy(WindowsMadeIni(), iniPath()));
        QFile(iniPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    void ReadEveryKey()
    {
        for (const mr::AppSetting& row : mr::AppSettings()) {
            mr::ReadAppSetting(row, iniPath());
        }
    }
};

TEST_F(SettingsTable, WindowsMadeFileReadsAndWritesBackEveryKey)
{
    ReadEveryKey();
    for (const mr::AppSetting& row : mr::AppSettings()) {
        EXPECT_NE(Text(mr::ValueOf(row)), Text(row.defaultValue()))
            << qPrintable(Name(row)) << " was not read";
    }
    // Japanese texts come through the code page, paths become native.
    EXPECT_EQ(mr::ListViewFontName, u"ＭＳ ゴシック"_s);
    EXPECT_EQ(mr::SkinName, u"青空"_s);
    EXPECT_EQ(mr::DataFolder, path(u"CarData"_s));
    EXPECT_EQ(mr::HistoryFiles.at(0), path(u"CarData/ハチロク/ハチロク.rvd"_s));
    EXPECT_EQ(mr::HistoryFiles.at(4), QDir::cleanPath(folder() + u"/../Other/軽トラ.rvd"_s));
    EXPECT_EQ(mr::TickerCaptionDelay, 3000);
    EXPECT_EQ(mr::WindowTop, -60);

    // Written back unchanged, the file stays the same byte for byte
    // (the options dialog's own section included).
    mr::WriteAppSettings(iniPath(), nullptr);
    EXPECT_EQ(testsupport::readBytes(iniPath()), testsupport::readBytes(WindowsMadeIni()));

    // Into a new file and read again, the record comes back as it was.
    const QStringList before = RecordTexts();
    const QString fresh = path(u"fresh.ini"_s);
    mr::WriteAppSettings(fresh, nullptr);
    mr::ResetAppSettings();
    EXPECT_NE(RecordTexts(), before);
    for (const mr::AppSetting& row : mr::AppSettings()) {
        mr::ReadAppSetting(row, fresh);
    }
    EXPECT_EQ(RecordTexts(), before);
}

TEST_F(SettingsTable, OptionsWorkingCopyCarriesEveryEditedKey)
{
    ReadEveryKey();
    const QStringList read = RecordTexts();
    const shell::OptionSettings options = shell::OptionSettings::Load(nullptr);
    EXPECT_EQ(options.values.ListViewFontName, u"ＭＳ ゴシック"_s);
    EXPECT_EQ(options.values.DataFolder, path(u"CarData"_s));
    // The caption delay is offered in whole seconds.
    EXPECT_EQ(options.values.TickerCaptionDelay, 3);

    // OK carries every key the dialog edits back into the record, each as it
    // was read; a reset record shows that it carries nothing else.
    mr::ResetAppSettings();
    options.Store();
    QStringList expected;
    const QList<mr::AppSetting> rows = mr::AppSettings();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool edited = !std::holds_alternative<std::monostate>(rows.at(i).option);
        expected << (edited ? read.at(i) : Name(rows.at(i)) + u'=' + Text(rows.at(i).defaultValue()));
    }
    EXPECT_EQ(RecordTexts(), expected);
    EXPECT_EQ(mr::TickerCaptionDelay, 3000);
}

} // namespace
