/*
 * Tests purchase::HtmlConv, which turns one row of a purchase list into an HTML page. The fixture
 * writes a template in CP932, each test writes its own log, build() runs the conversion, and
 * line() reads one value back from the page on disk. The row index is passed by reference, so a
 * test also sees it corrected. The last test uses no fixture and checks the bytes of the shipped
 * template.
 */
#include "purchase_fixture.h"

#include "common/text/cp932.h"
#include "purchase/PurchaseList.h"
#include "purchase/PurchasePage.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using purchasetest::Keys;
using purchasetest::Section;

namespace
{

/// Every placeholder of the page, one per line, so a test reads the value of one line.
const QString kTemplate = u"index={purchase_index}\ncount={purchase_count}\ndate={purchase_date}\n"
                          u"category={purchase_category}\nsubctg={purchase_subctg}\nmaker={purchase_maker}\n"
                          u"goods={purchase_goods}\nquantity={purchase_quantity}\nplace={purchase_place}\n"
                          u"price={purchase_price}\nnumber={purchase_number}\nphoto={purchase_photo}\n"
                          u"used={purchase_used}\nmemo={purchase_memo}\ncss={tool_lightbox_css}\n"_s;

class PurchasePageTest : public purchasetest::PurchaseLogTest
{
protected:
    void SetUp() override
    {
        PurchaseLogTest::SetUp();
        testsupport::writeCp932(templatePath(), kTemplate);
    }

    QString templatePath() const { return purchase::TemplatePathIn(path(u"Skin/Default/Template/"_s)); }
    QString pagePath() const { return purchase::PagePathIn(path(u"Data"_s)); }
    QString line(const QString& name) const
    {
        // The page is read from disk on each call, so after a second build() in the same test this
        // gives the new value.
        return testsupport::PageLine(testsupport::readCp932(pagePath()), name);
    }
    bool build(int32_t& index, const QStringList& listed, int32_t count)
    {
        return purchase::HtmlConv(index, listed, count, logFile(), templatePath(), pagePath(), today);
    }
    bool buildOne(const Keys& keys)
    {
        writeLog(Section(u"S"_s, keys));
        // The log and the list both hold the one section S, so row 1 is the valid index.
        int32_t index = 1;
        return build(index, {u"S"_s}, 1);
    }
};

TEST_F(PurchasePageTest, NumberWithoutAStoredValueIsZero)
{
    ASSERT_TRUE(buildOne({{u"Date"_s, u"2009/01/10"_s}, {u"Goods"_s, u"G"_s}}));
    // The defaults differ by key: a missing Number gives 0, a missing Quantity gives 1.
    EXPECT_EQ(line(u"number"_s), u"0"_s);
    EXPECT_EQ(line(u"quantity"_s), u"1"_s);
    EXPECT_EQ(line(u"used"_s), u"0"_s);
}

TEST_F(PurchasePageTest, FillsEveryPlaceholderWithEscapedValues)
{
    // The blank, the # and the Japanese letters need care in a URL. An unescaped # would start the
    // fragment, and toLocalFile() would lose the rest of the name.
    const QString photo = path(u"Data/Car/写真 #1.jpg"_s);
    ASSERT_TRUE(buildOne({{u"Date"_s, u"2009/01/10"_s},
                          {u"Category"_s, u"ケミカル"_s},
                          {u"SubCategory"_s, u"燃料添加剤"_s},
                          {u"Maker"_s, u"A&B <社>"_s},
                          {u"Goods"_s, u"<{purchase_price}>"_s},
                          {u"Quantity"_s, u"0.5"_s},
                          {u"Unit"_s, u"L"_s},
                          {u"Place"_s, u"[カー用品] 店"_s},
                          {u"Price"_s, u"2480"_s},
                          {u"Number"_s, u"2"_s},
                          {u"Used"_s, u"0.50"_s},
                          {u"Photo"_s, photo},
                          {u"Memo"_s, u"一行目<>2 < 3"_s}}));
    EXPECT_EQ(line(u"index"_s), u"1"_s);
    EXPECT_EQ(line(u"count"_s), u"1"_s);
    EXPECT_EQ(line(u"date"_s), u"2009/01/10"_s);
    EXPECT_EQ(line(u"subctg"_s), u"燃料添加剤"_s);
    EXPECT_EQ(line(u"maker"_s), u"A&amp;B &lt;社&gt;"_s);
    // A value is never scanned again for placeholders.
    EXPECT_EQ(line(u"goods"_s), u"&lt;{purchase_price}&gt;"_s);
    EXPECT_EQ(line(u"quantity"_s), u"0.5"_s);
    EXPECT_EQ(line(u"price"_s), u"2480"_s);
    EXPECT_EQ(line(u"number"_s), u"2"_s);
    // The stored 0.50 comes out as 0.5, so the value is formatted as a number and not copied as
    // text.
    EXPECT_EQ(line(u"used"_s), u"0.5"_s);
    // In a memo "<>" ends a line. Each line is followed by a break, so two lines give two breaks,
    // while the lone < is escaped.
    EXPECT_EQ(line(u"memo"_s), u"一行目<br />2 &lt; 3<br />"_s);
    const QUrl url(line(u"photo"_s));
    EXPECT_TRUE(url.isLocalFile()) << line(u"photo"_s).toStdString();
    EXPECT_EQ(url.toLocalFile(), photo);
    EXPECT_NE(line(u"css"_s), u"{tool_lightbox_css}"_s);
}

TEST_F(PurchasePageTest, MissingKeysAndNoPhotoTakeTheDefaults)
{
    ASSERT_TRUE(buildOne({{u"Goods"_s, u"フィルター"_s}, {u"Photo"_s, u"  "_s}}));
    // Without a Date key the page shows the fixture's `today`, which build() hands to the
    // conversion.
    EXPECT_EQ(line(u"date"_s), u"2009/03/15"_s);
    EXPECT_EQ(line(u"quantity"_s), u"1"_s);
    EXPECT_EQ(line(u"price"_s), u"0"_s);
    EXPECT_EQ(line(u"used"_s), u"0"_s);
    // A path of blanks counts as no photo.
    EXPECT_EQ(line(u"photo"_s), u"未登録"_s);
    // An absent memo gives no text at all, not a lone break.
    EXPECT_EQ(line(u"memo"_s), QString());
}

TEST_F(PurchasePageTest, RowOfAFilteredListCountsEveryPurchase)
{
    QString text;
    for (int i = 1; i <= 10; ++i) {
        // Dates rise with i, from 2009/01/11 to 2009/01/20, and every third purchase is oil: S3,
        // S6 and S9.
        text +=
            Section(u"S"_s + QString::number(i), {{u"Date"_s, u"2009/01/"_s + QString::number(10 + i)},
                                                  {u"Category"_s, i % 3 == 0 ? u"オイル"_s : u"ケミカル"_s},
                                                  {u"Goods"_s, u"品"_s + QString::number(i)}});
    }
    writeLog(text);
    load();
    QStringList listed;
    // Listed() yields positions in the log, but HtmlConv takes section names, hence the
    // translation.
    for (const int32_t i : purchase::Listed(log, u"オイル"_s)) {
        listed << log.Section(i);
    }
    ASSERT_EQ(listed.size(), 3);
    // Row 2 of S3, S6, S9 is S6. The index counts within the filtered list, the count is that of
    // the whole log.
    int32_t index = 2;
    ASSERT_TRUE(build(index, listed, log.LogCount()));
    EXPECT_EQ(line(u"index"_s), u"2"_s);
    EXPECT_EQ(line(u"count"_s), u"10"_s);
    EXPECT_EQ(line(u"goods"_s), u"品6"_s);

    // Row 0 lies before the list. It is raised to 1, handed back through the reference, and S3 is
    // shown.
    index = 0;
    ASSERT_TRUE(build(index, listed, log.LogCount()));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(line(u"goods"_s), u"品3"_s);
}

TEST_F(PurchasePageTest, FailureIsReportedAndLeavesTheBareTemplate)
{
    writeLog(Section(u"S"_s, {{u"Goods"_s, u"品"_s}}));
    // The list has one row, so row 2 does not exist.
    int32_t index = 2;
    EXPECT_FALSE(build(index, {u"S"_s}, 1));
    EXPECT_EQ(ui->messageTexts(), QStringList{u"購入リスト　HTML変換エラー"_s});
    EXPECT_EQ(line(u"goods"_s), u"{purchase_goods}"_s);

    // The first failure's message is dropped, so the next check proves that the missing template
    // reports its own.
    ui->clear();
    QFile::remove(templatePath());
    index = 1;
    EXPECT_FALSE(build(index, {u"S"_s}, 1));
    EXPECT_EQ(ui->messageTexts(), QStringList{u"購入リスト　HTML変換エラー"_s});
}

TEST(PurchaseTemplate, ShippedSkinCarriesEveryPlaceholderInCp932WithCrLf)
{
    const QByteArray bytes = testsupport::readBytes(
        QStringLiteral(ROVANA_SOURCE_DIR "/resources/Skin/Default/Template/Purchase.html"));
    ASSERT_FALSE(bytes.isEmpty());
    // Equal counts mean that each line feed has its carriage return.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    const QString text = cp932::decode(bytes);
    // The round trip must give back the same bytes, so nothing was lost in decoding.
    EXPECT_EQ(cp932::encode(text), bytes);
    for (const char16_t* name :
         {u"{purchase_index}", u"{purchase_count}", u"{purchase_date}", u"{purchase_category}",
          u"{purchase_subctg}", u"{purchase_maker}", u"{purchase_goods}", u"{purchase_quantity}",
          u"{purchase_place}", u"{purchase_price}", u"{purchase_number}", u"{purchase_photo}",
          u"{purchase_used}", u"{purchase_memo}", u"{tool_lightbox_css}", u"{tool_spica}",
          u"{tool_lightbox}"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
    }
}

} // namespace
