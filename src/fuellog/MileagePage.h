#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class PageFiller;

/// The fuel log page "Mileage.html": one fill-up, built from the skin's
/// template "mileage.html" into the data folder.
namespace fuellog
{

/// One fill-up as the page shows it, read key by key from Mileage.log.
struct MileagePageRecord {
    QString Date;
    float Amount = 0;
    int32_t Price = 0;
    float UnitPrice = 0;
    float Od = 0;
    float Trip = 0;
    float Mileage = 0;
    QString Gas;
    QString GS;
    /// Lines joined with "<>", as stored.
    QString Memo;
    /// The UsedItemEntry texts of FuelAdd1, FuelAdd2, ... up to the first
    /// missing or empty one (at most five).
    QStringList FuelAdd;
};

/// The skin's template folder (ending in "/") + "mileage.html".
QString MileageTemplatePath(const QString& templateFolder);
/// The data folder + "/Mileage.html".
QString MileagePagePath(const QString& dataFolder);
/// The skin's template folder + "nothing.html": what an empty log shows instead.
QString NothingPagePath(const QString& templateFolder);

/// Reads the record of `section`: Amount, UnitPrice, Od, Trip and Mileage as
/// single precision (missing or empty is 0), Price as the integer part of its
/// text, Gas and GS "不明" when missing. Raises VbError 13 when a stored
/// number cannot be converted.
MileagePageRecord ReadPageRecord(const QString& logFile, const QString& section);

/// The additive list: "<ol>", one "<li>maker name amountunit</li>" per entry
/// (fields split at "<>", each HTML-escaped), "</ol>"; no entries give
/// "<ol></ol>". Raises VbError 9 for an entry of fewer than four fields.
QString FuelAddMarkup(const QStringList& entries);

/// Sets every "{mileage_...}" placeholder from the record: `index` (1-based
/// date-order position) and `count`, numbers as their shortest single text
/// ("14", not "14.0"), texts escaped, the memo's lines each followed by
/// "<br />". Raises as FuelAddMarkup.
void SetMileagePlaceholders(PageFiller& filler, const MileagePageRecord& record, int32_t index,
                            int32_t count);

/// Builds the page of the record at 1-based date-order position `Index` of
/// `sectionList` (the log's sections in date order) from `logFile`. An Index
/// of 0 is taken as 1 and the caller's variable becomes 1.
///
/// The template is copied over the page first; the page is then filled in
/// one pass (with the image viewer's "{tool_...}" placeholders) and written
/// atomically in CP932. Any failure (a missing template, an Index outside
/// the log, a stored number that is no number, a damaged additive entry) is
/// logged as "cMileage.HtmlConv" and shown as "燃費ログ　HTML変換エラー";
/// the page then holds the copied template or what it held before. Returns
/// true when the page was written.
bool HtmlConv(int32_t& Index, const QStringList& sectionList, const QString& logFile,
              const QString& templatePath, const QString& pagePath);

} // namespace fuellog
