/*
 * Turns one purchase into its HTML page. HtmlConv hands the row lookup and the page writing to
 * mRovana::BuildRowPage and supplies a callback that reads the record from the log file, sets the
 * placeholders on a PageFiller and returns the filled text. Tool placeholders and purchase
 * placeholders go into the same filler before its single fill call.
 */
#include "purchase/PurchasePage.h"

#include "common/ini/mIniFile.h"
#include "common/text/mFormat.h"
#include "purchase/PurchaseLog.h"
#include "shell/PageFiller.h"
#include "shell/mRovanaPages.h"

using namespace Qt::StringLiterals;

namespace purchase
{

QString TemplatePathIn(const QString& skinTemplateFolder)
{
    return skinTemplateFolder + u"Purchase.html"_s;
}

QString PagePathIn(const QString& dataFolder)
{
    return dataFolder + u"/Purchase.html"_s;
}

void SetPurchasePlaceholders(PageFiller& filler, const PurchaseRecord& r, int32_t index, int32_t count)
{
    filler.setText(u"purchase_index"_s, QString::number(index));
    filler.setText(u"purchase_count"_s, QString::number(count));
    filler.setText(u"purchase_date"_s, r.Date);
    filler.setText(u"purchase_category"_s, r.Category);
    filler.setText(u"purchase_subctg"_s, r.SubCategory);
    filler.setText(u"purchase_maker"_s, r.Maker);
    filler.setText(u"purchase_goods"_s, r.Goods);
    filler.setText(u"purchase_quantity"_s, mFormat::SingleToText(r.Quantity));
    filler.setText(u"purchase_place"_s, r.Place);
    filler.setText(u"purchase_price"_s, QString::number(r.Price));
    filler.setText(u"purchase_number"_s, QString::number(r.Number));
    // A path of blanks counts as no photo, and the same trimming is applied to the path that
    // becomes the URL.
    if (r.Photo.trimmed().isEmpty()) {
        filler.setText(u"purchase_photo"_s, u"未登録"_s);
    } else {
        filler.setFileUrl(u"purchase_photo"_s, r.Photo.trimmed());
    }
    filler.setText(u"purchase_used"_s, mFormat::SingleToText(r.Used));
    filler.setLines(u"purchase_memo"_s, r.Memo);
}

bool HtmlConv(int32_t& Index, const QStringList& listed, int32_t count, const QString& logFile,
              const QString& templatePath, const QString& pagePath, const QDate& today)
{
    // Index is passed on by reference, so a correction made to it reaches the caller, while the
    // callback gets the row number to print as its own argument.
    return mRovana::BuildRowPage(Index, listed, templatePath, pagePath, u"cPurchase.HtmlConv"_s,
                                 u"購入リスト　HTML変換エラー"_s,
                                 [&](const QString& text, const QString& section, int32_t index) -> QString {
                                     PageFiller filler;
                                     mRovana::SetToolPlaceholders(filler);
                                     PurchaseRecord record = ReadRecord(logFile, section, today);
                                     // The list counts a purchase without Number as one piece; the
                                     // page shows what is stored, so nothing stored is 0.
                                     record.Number = mIniFile::Ini_GetLng(section, Key::Number, 0, logFile);
                                     // The two numbers have different bases: on the second row of
                                     // a filter listing 3 of 10 purchases, the page gets index 2
                                     // and count 10.
                                     SetPurchasePlaceholders(filler, record, index, count);
                                     return filler.fill(text);
                                 });
}

} // namespace purchase
