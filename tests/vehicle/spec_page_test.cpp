/*
 * Checks the vehicle page that mSpecPage::HtmlConv makes from a template and a SpecRecord. SetUp
 * fills one shared record, each test changes only the fields it is about, and build() writes the
 * template, runs the conversion and reads the resulting page back as CP932 text. The expectations
 * therefore cover the whole path from record to file: plain values, escaping, memo lines, tyre
 * groups, photo links and dates.
 */
#include "shell/PageFiller.h"
#include "support/TestEnv.h"
#include "vehicle/mSpecPage.h"

#include <QDir>
#include <QFile>
#include <QUrl>

using namespace Qt::StringLiterals;
using testsupport::readCp932;
using testsupport::writeCp932;

namespace
{

class SpecPageTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        QDir().mkpath(path(u"Data"_s));
        record.Brand = u"スバル"_s;
        record.Model = u"Alpha"_s;
        record.Gear = u"AT"_s;
        record.Turbo = u"ターボなし"_s;
        record.Gasoline = u"レギュラー"_s;
        record.PurchaseDate = u"2009/03/05"_s;
        record.DeliveryMile = 1200;
    }

    /// Builds the page from `templateText` and returns it.
    QString build(const QString& templateText)
    {
        // The template has to be on disk before the conversion runs. A second call in the same
        // test replaces both files, so one test can compare several record states.
        writeCp932(path(u"Skin/Default/Template/spec.html"_s), templateText);
        const QString page = mSpecPage::HtmlConv(path(u"Skin/Default/Template/spec.html"_s),
                                                 path(u"Data/spec.html"_s), record);
        EXPECT_EQ(page, path(u"Data/spec.html"_s));
        return readCp932(page);
    }

    SpecRecord record;
};

TEST_F(SpecPageTest, FillsTheRecordsValues)
{
    // DeliveryIndex is not set in SetUp, so the last field shows the caption of its default. The
    // date loses its leading zeros: 2009/03/05 becomes 2009年3月5日.
    EXPECT_EQ(build(u"{spec_brand}|{spec_model}|{spec_gear}|{spec_turbo}|{spec_gasoline}|{spec_delivery}|"
                    u"{spec_purchasedate}|{spec_deliveryindex}"_s),
              u"スバル|Alpha|AT|ターボなし|レギュラー|1200|2009年3月5日|納車時の距離"_s);
}

TEST_F(SpecPageTest, OdometerMeaningOfIndexOneAndOfAnUnknownIndex)
{
    record.DeliveryIndex = 1;
    EXPECT_EQ(build(u"{spec_deliveryindex}"_s), u"集計開始時の距離"_s);
    // An index with no caption leaves the placeholder standing in the page instead of blanking it.
    record.DeliveryIndex = 2;
    EXPECT_EQ(build(u"{spec_deliveryindex}"_s), u"{spec_deliveryindex}"_s);
}

TEST_F(SpecPageTest, MemoLinesEachEndInALineBreak)
{
    // The stored memo separates lines with "<>". Each piece gets its own break, the last one too,
    // while an empty memo gives no break at all.
    record.Memo = u"a<>b"_s;
    EXPECT_EQ(build(u"[{spec_memo}]"_s), u"[a<br />b<br />]"_s);
    record.Memo.clear();
    EXPECT_EQ(build(u"[{spec_memo}]"_s), u"[]"_s);
}

TEST_F(SpecPageTest, ValuesAreEscapedAndNeverScannedAgain)
{
    record.Brand = u"<script>x</script>"_s;
    // This value looks like a placeholder. It must come out literally, not as "Alpha", which a
    // second pass over the filled text would produce.
    record.Series = u"{spec_model}"_s;
    record.tires(TireGroup::WinterWheel).Maker = u"A&B"_s;
    EXPECT_EQ(build(u"{spec_brand}|{spec_series}|{spec_wWheelMaker}"_s),
              u"&lt;script&gt;x&lt;/script&gt;|{spec_model}|A&amp;B"_s);
}

TEST_F(SpecPageTest, TyreAndWheelPlaceholdersOfEveryGroup)
{
    // The braces fill maker, type, front size and rear size in that order. Distinct digits make
    // any swapped field or group visible in the joined result.
    record.tires(TireGroup::SummerTire) = {u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    record.tires(TireGroup::SummerWheel) = {u"5"_s, u"6"_s, u"7"_s, u"8"_s};
    record.tires(TireGroup::WinterTire).RearSize = u"9"_s;
    record.tires(TireGroup::WinterWheel).FrontSize = u"10"_s;
    EXPECT_EQ(build(u"{spec_sTireMaker}{spec_sTireType}{spec_sTireFSize}{spec_sTireRSize}"
                    u"{spec_sWheelMaker}{spec_sWheelType}{spec_sWheelFSize}{spec_sWheelRSize}"
                    u"|{spec_wTireRSize}|{spec_wWheelFSize}"_s),
              u"12345678|9|10"_s);
}

TEST_F(SpecPageTest, PhotosBecomeFileUrlsAndWindowsPathsShowNothing)
{
    writeCp932(path(u"photos/a b.jpg"_s), u"x"_s);
    record.PhotoFile[0] = path(u"photos/a b.jpg"_s);
    record.PhotoTitle[0] = u"前"_s;
    record.PhotoFile[1] = u"C:\\Car\\b.jpg"_s;
    // This path has a usable form but the file is never created, so its placeholder must come out
    // empty.
    record.PhotoFile[2] = path(u"photos/gone.jpg"_s);
    const QString page = build(u"{spec_photo1}|{spec_title1}|{spec_photo2}|{spec_title6}|{spec_photo3}"_s);
    const QStringList parts = page.split(u'|');
    // Stops the test here if the count is wrong, since the lines below index up to parts[4].
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[4], QString());
    EXPECT_TRUE(parts[0].startsWith(u"file:///"_s)) << parts[0].toStdString();
    // Decoding the URL back to a path keeps the check independent of how the blank in the name is
    // encoded.
    EXPECT_EQ(QUrl(parts[0]).toLocalFile(), path(u"photos/a b.jpg"_s));
    EXPECT_EQ(parts[1], u"前"_s);
    EXPECT_EQ(parts[2], QString());
    EXPECT_EQ(parts[3], QString());
}

TEST_F(SpecPageTest, APurchaseDateThatIsNoDateIsShownAsStored)
{
    writeCp932(path(u"Skin/Default/Template/spec.html"_s), u"{spec_purchasedate}"_s);
    // Text that cannot be read as a date skips the reformatting but is still escaped.
    record.PurchaseDate = u"去年の<春>"_s;
    mSpecPage::HtmlConv(path(u"Skin/Default/Template/spec.html"_s), path(u"Data/spec.html"_s), record);
    EXPECT_EQ(readCp932(path(u"Data/spec.html"_s)), u"去年の&lt;春&gt;"_s);
}

} // namespace
