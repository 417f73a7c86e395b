#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace fuellog
{

class MileageLog;
struct MileageRecord;

/// The cell texts of the fuel list ("燃費ログ" tab): what one record shows
/// under a list column, by the column's key.
///
/// - Date, GS, Gas: the stored text.
/// - Od, Trip: the shortest single-precision text ("12345", "345.6").
/// - Amount, Mileage, UnitPrice: "Fixed" (two decimals, "32.75").
/// - Price: the whole number as decimal text.
/// - Memo: the stored lines run together (the "<>" joins dropped).
/// - FuelAdd1 to FuelAdd5: additive n as "maker item amountunit", empty when
///   the record has fewer than n additives.
///
/// Any other key names no column the list fills: std::nullopt, and the cell
/// is left as it is. An additive entry with fewer than four fields raises a
/// VbError (9), which fails that row.
std::optional<QString> ListCellText(const MileageRecord& record, const QString& key);

/// One additive entry (UsedItemEntry, fields joined with "<>") as the list
/// shows it: maker, a blank, item name, a blank, the used amount directly
/// followed by its unit. Fewer than four fields raise a VbError (9).
QString FuelAddCellText(const QString& entry);

/// The record at date-order index `i` as the last load read it, for its
/// row of the list: every field the list shows, as GetItem would read it
/// (Distance, InputPrice and Decimal, which the load does not keep, stay
/// empty). Read from the file again when its additives cannot be told apart
/// in the load's arrays.
MileageRecord ListedRecord(const MileageLog& log, int32_t i);

/// Whether a row of the log's list would fail (an additive entry of fewer
/// than four fields, or one not told apart in the load's arrays).
bool ListRowsCanFail(const MileageLog& log);

} // namespace fuellog
