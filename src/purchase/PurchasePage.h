#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>

class PageFiller;

/// The purchase page "Purchase.html": one purchase, built from the skin's
/// template "Purchase.html" into the data folder.
namespace purchase
{

struct PurchaseRecord;

/// `skinTemplateFolder` (ending in "/") + "Purchase.html".
QString TemplatePathIn(const QString& skinTemplateFolder);
/// `dataFolder` + "/Purchase.html".
QString PagePathIn(const QString& dataFolder);

/// Sets every "{purchase_...}" placeholder from the record: `index` (the
/// row's 1-based position in the list) and `count` (every loaded purchase,
/// whatever the filter), texts escaped, numbers as their shortest text, the
/// memo's lines each followed by "<br />", the photo as a file URL or
/// "未登録" when there is none.
void SetPurchasePlaceholders(PageFiller& filler, const PurchaseRecord& record, int32_t index, int32_t count);

/// Builds the page of the listed row `Index` (1-based; 0 is taken as 1 and
/// the caller's variable becomes 1): `listed` holds the listed rows' section
/// names in list order, `count` the number of loaded purchases. The record
/// is read from `logFile` (an edit since the last load shows). The template
/// is copied over the page, filled in one pass with the image viewer's
/// placeholders and written atomically in CP932. A failure (a missing
/// template, a row outside the list) is logged as "cPurchase.HtmlConv" and
/// shown as "購入リスト　HTML変換エラー"; true when the page was written.
bool HtmlConv(int32_t& Index, const QStringList& listed, int32_t count, const QString& logFile,
              const QString& templatePath, const QString& pagePath, const QDate& today);

} // namespace purchase
