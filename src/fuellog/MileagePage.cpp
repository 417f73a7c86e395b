/*
 * Builds the HTML page of a single fill-up. HtmlConv hands mRovana::BuildRowPage the paths, the
 * error texts and a callback. The callback reads one record from the log, turns it into
 * placeholder values and returns the filled template text. A stored single that cannot be
 * converted raises while the record is read, so no mileage placeholder has been set by then.
 * Nothing is kept between calls.
 */
#include "fuellog/MileagePage.h"

#include "common/failure/VbError.h"
#include "common/ini/mIniFile.h"
#include "common/text/mFormat.h"
#include "fuellog/MileageList.h"
#include "fuellog/MileageLog.h"
#include "shell/PageFiller.h"
#include "shell/mRovanaPages.h"

using namespace Qt::StringLiterals;

namespace fuellog
{

namespace
{

/// A single-precision key: missing or empty is 0, any other text must be a
/// number (raises 13 otherwise).
float readSingle(const QString& section, const QString& key, const QString& file)
{
    return mFormat::TextToSingle(Ini_GetString(section, key, u"0"_s, file));
}

} // namespace

QString MileageTemplatePath(const QString& templateFolder)
{
    // No separator is added, because the template folder already ends in one: "skin/" gives
    // "skin/mileage.html". The data folder in MileagePagePath comes without it, so that function
    // adds the slash itself.
    return templateFolder + u"mileage.html"_s;
}

QString MileagePagePath(const QString& dataFolder)
{
    return dataFolder + u"/Mileage.html"_s;
}

QString NothingPagePath(const QString& templateFolder)
{
    return templateFolder + u"nothing.html"_s;
}

MileagePageRecord ReadPageRecord(const QString& logFile, const QString& section)
{
    MileagePageRecord r;
    r.Date = Ini_GetString(section, u"Date"_s, QString(), logFile);
    r.Amount = readSingle(section, u"Amount"_s, logFile);
    // Price takes the integer reader instead of readSingle, so a stored "12.7" becomes 12.
    r.Price = Ini_GetLng(section, u"Price"_s, 0, logFile);
    r.UnitPrice = readSingle(section, u"UnitPrice"_s, logFile);
    r.Od = readSingle(section, u"Od"_s, logFile);
    r.Trip = readSingle(section, u"Trip"_s, logFile);
    r.Mileage = readSingle(section, u"Mileage"_s, logFile);
    r.Gas = Ini_GetString(section, u"Gas"_s, u"不明"_s, logFile);
    r.GS = Ini_GetString(section, u"GS"_s, u"不明"_s, logFile);
    r.Memo = Ini_GetString(section, u"Memo"_s, QString(), logFile);
    r.FuelAdd = ReadFuelAdd(logFile, section);
    return r;
}

QString FuelAddMarkup(const QStringList& entries)
{
    // Only the cell text is escaped; the list tags around it are literal and must reach the page
    // as they are.
    QString items;
    for (const QString& entry : entries) {
        // The text of the list's cell: "maker name 100ml".
        items += u"<li>"_s + PageFiller::escapeText(FuelAddCellText(entry)) + u"</li>"_s;
    }
    return u"<ol>"_s + items + u"</ol>"_s;
}

void SetMileagePlaceholders(PageFiller& filler, const MileagePageRecord& r, int32_t index, int32_t count)
{
    // The list first: a damaged entry fails before anything is set.
    const QString fuelAdd = FuelAddMarkup(r.FuelAdd);
    filler.setText(u"mileage_index"_s, QString::number(index));
    filler.setText(u"mileage_count"_s, QString::number(count));
    filler.setText(u"mileage_date"_s, r.Date);
    filler.setText(u"mileage_od"_s, mFormat::SingleToText(r.Od));
    filler.setText(u"mileage_trip"_s, mFormat::SingleToText(r.Trip));
    filler.setText(u"mileage_amount"_s, mFormat::SingleToText(r.Amount));
    filler.setText(u"mileage_mileage"_s, mFormat::SingleToText(r.Mileage));
    // The list is finished HTML with its texts already escaped, so it goes in as markup. Passing
    // it through setText would escape it a second time and show the tags as text.
    filler.setMarkup(u"mileage_fueladd"_s, fuelAdd);
    filler.setText(u"mileage_unit"_s, mFormat::SingleToText(r.UnitPrice));
    filler.setText(u"mileage_price"_s, QString::number(r.Price));
    filler.setText(u"mileage_gs"_s, r.GS);
    filler.setText(u"mileage_gas"_s, r.Gas);
    filler.setLines(u"mileage_memo"_s, r.Memo);
}

bool HtmlConv(int32_t& Index, const QStringList& sectionList, const QString& logFile,
              const QString& templatePath, const QString& pagePath)
{
    const auto count = static_cast<int32_t>(sectionList.size());
    return mRovana::BuildRowPage(
        Index, sectionList, templatePath, pagePath, u"cMileage.HtmlConv"_s, u"燃費ログ　HTML変換エラー"_s,
        [&](const QString& text, const QString& section, int32_t index) -> QString {
            // A new filler for each call keeps the values of one record out of another. The
            // callback captures by reference, so it may run only while HtmlConv is still on the
            // stack.
            PageFiller filler;
            mRovana::SetToolPlaceholders(filler);
            SetMileagePlaceholders(filler, ReadPageRecord(logFile, section), index, count);
            return filler.fill(text);
        });
}

} // namespace fuellog
