#pragma once

#include "vehicle/SpecRecord.h"

#include <QDate>
#include <QString>

class PageFiller;

/// The vehicle page "spec.html", built from the skin's template.
namespace mSpecPage
{

/// The purchase date of a date text ("2009/03/15", "2009/3/5"); an invalid
/// date when the text is none.
QDate ParsePurchaseDate(const QString& text);

/// The native path of a stored photo path, for its file URL: a Linux path
/// as it is found on disk (letter case resolved), a Windows-form relative
/// path joined with the program folder; empty for a Windows absolute path
/// ("C:\..."), an empty path or a photo that does not exist.
QString PhotoPath(const QString& stored);

/// Sets every "{spec_...}" placeholder of the page from the record. A
/// DeliveryIndex other than 0 or 1 leaves "{spec_deliveryindex}" in the page;
/// a PurchaseDate that is no date is shown as it is stored.
void SetSpecPlaceholders(PageFiller& filler, const SpecRecord& record);

/// Builds the page from the template (with the image viewer's placeholders)
/// and returns its path. Raises a VbError on a failure.
QString HtmlConv(const QString& templatePath, const QString& pagePath, const SpecRecord& record);

} // namespace mSpecPage
