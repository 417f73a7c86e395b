/*
 * Writes a template and a fuel log to disk, has fuellog::HtmlConv fill the template from one
 * record, and checks the page file it produces. The fixture puts a template with one placeholder
 * per line in place first, so a test that needs another one, or none, changes it before
 * converting. HtmlConv takes the record's position by reference, the list of section names, the
 * log and the two page paths. The failure cases also check the message, the error log and what is
 * left in the page file.
 */
#include "model_fixture.h"

#include "common/files/ProgramFolder.h"
#include "fuellog/MileagePage.h"
#include "shell/mRovanaPages.h"
#include "support/RowName.h"

#include <QDir>

using namespace Qt::StringLiterals;
using fuellogtest::Keys;
using fuellogtest::Section;

namespace
{

/// Every placeholder of the page, one per line, so a test reads the value of
/// one line.
const QString kTemplate = u"index={mileage_index}\ncount={mileage_count}\ndate={mileage_date}\n"
                          u"od={mileage_od}\ntrip={mileage_trip}\namount={mileage_amount}\n"
                          u"mileage={mileage_mileage}\nfueladd={mileage_fueladd}\nunit={mileage_unit}\n"
                          u"price={mileage_price}\ngs={mileage_gs}\ngas={mileage_gas}\nmemo={mileage_memo}\n"
                          u"css={tool_lightbox_css}\n"_s;

class MileagePageTest : public fuellogtest::MileageLogTest
{
protected:
    void SetUp() override
    {
        MileageLogTest::SetUp();
        // Written after the base fixture is set up, and in CP932, the encoding in which page()
        // reads the result.
        testsupport::writeCp932(templatePath(), kTemplate);
    }

    QString templatePath() const { return path(u"Skin/Default/Template/mileage.html"_s); }
    QString pagePath() const { return path(u"Data/Mileage.html"_s); }
    // Reads the file anew on each call, so it shows the page as it is on disk at that moment.
    QString page() const { return testsupport::readCp932(pagePath()); }
    /// The value on the page's line "name=".
    QString line(const QString& name) const { return testsupport::PageLine(page(), name); }
    /// Builds the page of the one record `keys`.
    bool build(const Keys& keys)
    {
        // The section's name must be the same text as the entry in the list below, because the
        // record is found by that name.
        writeLog(Section(u"2009/03/15 8:05:09"_s, keys));
        // A variable rather than a literal, because HtmlConv takes the position by reference and
        // may change it.
        int32_t index = 1;
        return fuellog::HtmlConv(index, {u"2009/03/15 8:05:09"_s}, logFile(), templatePath(), pagePath());
    }
};

TEST_F(MileagePageTest, FillsEveryPlaceholderFromTheRecord)
{
    ASSERT_TRUE(build({{u"Date"_s, u"2009/03/15"_s},
                       {u"Od"_s, u"12345.6"_s},
                       {u"Trip"_s, u"480.0"_s},
                       {u"Amount"_s, u"35.50"_s},
                       {u"Mileage"_s, u"14.0"_s},
                       {u"UnitPrice"_s, u"112"_s},
                       {u"Price"_s, u"3976.9"_s},
                       {u"GS"_s, u"駅前SS"_s},
                       {u"Gas"_s, u"ハイオク"_s}}));
    EXPECT_EQ(line(u"index"_s), u"1"_s);
    EXPECT_EQ(line(u"count"_s), u"1"_s);
    EXPECT_EQ(line(u"date"_s), u"2009/03/15"_s);
    EXPECT_EQ(line(u"od"_s), u"12345.6"_s);
    // Numbers lose trailing zeros: 480.0 becomes 480 and 35.50 becomes 35.5, while 12345.6 above
    // stays as it is.
    EXPECT_EQ(line(u"trip"_s), u"480"_s);
    EXPECT_EQ(line(u"amount"_s), u"35.5"_s);
    EXPECT_EQ(line(u"mileage"_s), u"14"_s);
    EXPECT_EQ(line(u"unit"_s), u"112"_s);
    // The integer part of the stored text.
    EXPECT_EQ(line(u"price"_s), u"3976"_s);
    EXPECT_EQ(line(u"gs"_s), u"駅前SS"_s);
    EXPECT_EQ(line(u"gas"_s), u"ハイオク"_s);
    // Without additives the list is still written, only empty, whereas a missing memo leaves its
    // place blank.
    EXPECT_EQ(line(u"fueladd"_s), u"<ol></ol>"_s);
    EXPECT_EQ(line(u"memo"_s), QString());
    // This value does not come from the record but from the program's folder, converted for use in
    // the page.
    EXPECT_EQ(line(u"css"_s), mRovana::ConvFilePath(ProgramFolder() + u"/tool/lightbox_plus/lightbox.css"_s));
    EXPECT_TRUE(ui->messages.empty());
    // A finished conversion may leave no temporary file beside the page.
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"Data"_s)).isEmpty());
}

// One record and the single line of the page to look at. `placeholder` is the name in front of the
// equals sign in the template, not the text in braces.
struct RecordCase {
    const char* name;
    Keys keys;
    const char16_t* placeholder;
    QString expected;
};

// Shows the row by its name when GoogleTest prints the parameter.
void PrintTo(const RecordCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class MileagePageCase : public MileagePageTest, public ::testing::WithParamInterface<RecordCase>
{
};

TEST_P(MileagePageCase, ShowsTheValue)
{
    const RecordCase& c = GetParam();
    ASSERT_TRUE(build(c.keys));
    // The names are UTF-16 literals, which need no static QString, and are converted only here.
    EXPECT_EQ(line(QString::fromUtf16(c.placeholder)), c.expected);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

// Fields of a value are divided by "<>". An additive shows its first two fields, then the third
// and fourth joined, and drops a fifth: A, X, 100, ml, s1 gives "A X 100ml". Reading stops at the
// first missing number, so FuelAdd3 is ignored without FuelAdd2. Each memo line ends in a break.
// Splitting has to come before escaping, as an escaped divider would no longer be found.
INSTANTIATE_TEST_SUITE_P(
    Records, MileagePageCase,
    ::testing::Values(RecordCase{"TwoAdditives",
                                 {{u"FuelAdd1"_s, u"A<>X<>100<>ml<>s1"_s},
                                  {u"FuelAdd2"_s, u"B<>Y<>50<>ml<>s2"_s}},
                                 u"fueladd",
                                 u"<ol><li>A X 100ml</li><li>B Y 50ml</li></ol>"_s},
                      RecordCase{"GapEndsTheAdditives",
                                 {{u"FuelAdd1"_s, u"A<>X<>100<>ml"_s}, {u"FuelAdd3"_s, u"C<>Z<>1<>本"_s}},
                                 u"fueladd",
                                 u"<ol><li>A X 100ml</li></ol>"_s},
                      RecordCase{"MissingGas", {{u"Date"_s, u"2009/03/15"_s}}, u"gas", u"不明"_s},
                      RecordCase{"MissingGS", {{u"Date"_s, u"2009/03/15"_s}}, u"gs", u"不明"_s},
                      RecordCase{"EmptyGSIsUnknownToo", {{u"GS"_s, QString()}}, u"gs", u"不明"_s},
                      RecordCase{"TwoMemoLines",
                                 {{u"Memo"_s, u"タイヤ空気圧調整<>洗車"_s}},
                                 u"memo",
                                 u"タイヤ空気圧調整<br />洗車<br />"_s},
                      RecordCase{"MissingNumbersAreZero", {{u"Date"_s, u"2009/03/15"_s}}, u"amount", u"0"_s},
                      RecordCase{"TextIsEscaped",
                                 {{u"GS"_s, u"<b>A&B \"SS\"</b>"_s}},
                                 u"gs",
                                 u"&lt;b&gt;A&amp;B &quot;SS&quot;&lt;/b&gt;"_s},
                      RecordCase{"MemoIsEscaped",
                                 {{u"Memo"_s, u"<script>x</script><>ok"_s}},
                                 u"memo",
                                 u"&lt;script&gt;x&lt;/script&gt;<br />ok<br />"_s},
                      RecordCase{"AdditiveFieldsAreEscaped",
                                 {{u"FuelAdd1"_s, u"<i>A&B<>X<>1<>ml"_s}},
                                 u"fueladd",
                                 u"<ol><li>&lt;i&gt;A&amp;B X 1ml</li></ol>"_s},
                      // One pass: a value is never taken for a placeholder.
                      RecordCase{"PlaceholderInAValueStaysText",
                                 {{u"GS"_s, u"{mileage_date}"_s}, {u"Date"_s, u"2009/03/15"_s}},
                                 u"gs",
                                 u"{mileage_date}"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MileagePageTest, ThirdOfFiveRecordsShowsItsPositionAndTheCount)
{
    QString text;
    QStringList sections;
    // The day is a single digit behind a fixed 0, which holds for i up to 9.
    for (int i = 1; i <= 5; ++i) {
        const QString name = u"2009/03/0"_s + QString::number(i) + u" 8:00:00"_s;
        text += Section(name, {{u"Date"_s, u"2009/03/0"_s + QString::number(i)}});
        sections << name;
    }
    writeLog(text);
    // Counted from 1, so 3 picks the third name, sections[2]; the count on the page is the length
    // of the list.
    int32_t index = 3;
    ASSERT_TRUE(fuellog::HtmlConv(index, sections, logFile(), templatePath(), pagePath()));
    EXPECT_EQ(line(u"index"_s), u"3"_s);
    EXPECT_EQ(line(u"count"_s), u"5"_s);
    EXPECT_EQ(line(u"date"_s), u"2009/03/03"_s);
}

TEST_F(MileagePageTest, IndexZeroIsTheFirstRecordAndTheCallerSeesOne)
{
    writeLog(Section(u"a"_s, {{u"Date"_s, u"2009/03/01"_s}}) +
             Section(u"b"_s, {{u"Date"_s, u"2009/03/02"_s}}));
    // Zero is raised to 1 and written back through the reference, so the caller's variable agrees
    // with the page. A negative position is refused instead, as the failure cases show.
    int32_t index = 0;
    ASSERT_TRUE(fuellog::HtmlConv(index, {u"a"_s, u"b"_s}, logFile(), templatePath(), pagePath()));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(line(u"date"_s), u"2009/03/01"_s);
}

TEST_F(MileagePageTest, TemplateWithoutPlaceholdersIsCopiedUnchanged)
{
    // Not CR LF throughout, and CP932 text: both survive byte for byte.
    const QByteArray bytes = QByteArray("<html>\r\n<p>") + QByteArray::fromHex("944f94ef838d834f") +
                             QByteArray("</p>\n{unknown}</html>");
    // Replaces the fixture's template. Bytes are written and compared without decoding, so a
    // changed line end or character would be noticed; the unknown name in braces has to stay as
    // well.
    testsupport::writeBytes(templatePath(), bytes);
    ASSERT_TRUE(build({{u"Date"_s, u"2009/03/15"_s}}));
    EXPECT_EQ(testsupport::readBytes(pagePath()), bytes);
}

TEST_F(MileagePageTest, TheLoadedLogBuildsIntoTheDataFolder)
{
    // The later date comes first in the file. Loading sorts by date, so position 2 is section s1
    // with 30 litres, not s0.
    writeLog(Section(u"s1"_s, {{u"Date"_s, u"2009/03/10"_s}, {u"Amount"_s, u"30"_s}}) +
             Section(u"s0"_s, {{u"Date"_s, u"2009/03/01"_s}, {u"Amount"_s, u"20"_s}}));
    ASSERT_TRUE(log.LogGetData());
    int32_t index = 2;
    // As the tab builds it: the loaded log's sections in date order and the
    // skin's template, into the data folder.
    ASSERT_TRUE(fuellog::HtmlConv(index, log.SectionList(), log.LogFile(),
                                  fuellog::MileageTemplatePath(path(u"Skin/Default/Template/"_s)),
                                  fuellog::MileagePagePath(path(u"Data"_s))));
    // The template's folder is passed with a slash at its end and the data folder without one;
    // both must lead to the files the fixture uses.
    EXPECT_EQ(fuellog::MileagePagePath(path(u"Data"_s)), pagePath());
    EXPECT_EQ(line(u"date"_s), u"2009/03/10"_s);
    EXPECT_EQ(line(u"amount"_s), u"30"_s);
    EXPECT_EQ(line(u"count"_s), u"2"_s);
}

// ---- Failures --------------------------------------------------------------------

struct FailureCase {
    const char* name;
    Keys keys;
    // Counted from 1. Each record case writes a single section, so 2 already lies past the end.
    int32_t index;
    bool templatePresent;
};

void PrintTo(const FailureCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class MileagePageFailure : public MileagePageTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(MileagePageFailure, IsLoggedAndShownAndLeavesNoStalePage)
{
    const FailureCase& c = GetParam();
    // The page of an earlier record, which must not stay on view.
    testsupport::writeCp932(pagePath(), u"earlier record"_s);
    // The fixture has written the template by now, so the case without one has to delete it.
    if (!c.templatePresent) {
        QFile::remove(templatePath());
    }
    writeLog(Section(u"s"_s, c.keys));
    int32_t index = c.index;
    EXPECT_FALSE(fuellog::HtmlConv(index, {u"s"_s}, logFile(), templatePath(), pagePath()));
    // Exactly one message may appear, however far the conversion got before it failed.
    EXPECT_EQ(ui->messageTexts(), QStringList{u"燃費ログ　HTML変換エラー"_s});
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.front().icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(errorLog().contains(QByteArray("cMileage.HtmlConv")));
    if (c.templatePresent) {
        // After a failure the page holds the template with its placeholders unfilled, which
        // replaces the earlier record's text. Without a template there is nothing to compare with.
        EXPECT_EQ(page(), testsupport::readCp932(templatePath()));
    }
}

// Each row fails for one reason: an additive with three fields where four are needed, an amount
// that is no number, a position past the end, one below zero, and no template to read.
INSTANTIATE_TEST_SUITE_P(
    Cases, MileagePageFailure,
    ::testing::Values(FailureCase{"AdditiveWithThreeFields", {{u"FuelAdd1"_s, u"A<>X<>100"_s}}, 1, true},
                      FailureCase{"AmountIsNoNumber", {{u"Amount"_s, u"たくさん"_s}}, 1, true},
                      FailureCase{"IndexPastTheLog", {{u"Date"_s, u"2009/03/15"_s}}, 2, true},
                      FailureCase{"NegativeIndex", {{u"Date"_s, u"2009/03/15"_s}}, -1, true},
                      FailureCase{"MissingTemplate", {{u"Date"_s, u"2009/03/15"_s}}, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
