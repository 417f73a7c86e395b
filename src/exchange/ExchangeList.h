#pragma once

#include "exchange/PartDefinition.h"
#include "exchange/PartLog.h"
#include "fuellog/ColumnSettings.h"

#include <QString>

#include <cstdint>

/// The exchange list: "Exchange.ini" in the program folder, section
/// [Exchange], with the list's ten columns and the view, read when the
/// exchange tab is created and written when it is released; and the texts
/// of a row's cells.
namespace exchange
{

namespace column
{
inline const QString Date = QStringLiteral("Date");
inline const QString Od = QStringLiteral("Od");
inline const QString Parts = QStringLiteral("Parts");
inline const QString Item = QStringLiteral("Item");
inline const QString Place = QStringLiteral("Place");
inline const QString Price = QStringLiteral("Price");
inline const QString Memo = QStringLiteral("Memo");
/// "ExtendItem1" to "ExtendItem3" for n 0 to 2.
QString Extend(int n);
} // namespace column

/// The ten columns: Date, Od, Parts, Item, ExtendItem1 to 3, Place, Price, Memo.
fuellog::ColumnDefaults ExchangeColumnDefaults();

/// `programFolder` + "/Exchange.ini".
QString ExchangeIniFileIn(const QString& programFolder);

class ExchangeSettings
{
public:
    ExchangeSettings();
    fuellog::ColumnSettings Columns;

    /// Every key with its default (a missing file gives all defaults).
    void Read(const QString& path);
    /// The lists and LogType in one rewrite; false when the write failed
    /// (the INI layer has reported it).
    bool Write(const QString& path) const;

    /// The stored width (twips) of the column of `key`; 0 when the lists
    /// have no such column or its width does not read.
    int32_t StoredWidth(const QString& key) const;
    /// Takes the widths the driver gave the columns (key, twips). A column
    /// hidden by the view (width 0) keeps its stored width.
    void TakeWidths(const QList<QPair<QString, double>>& widths);
};

/// The text of the cell of `key` for an entry of the part `part`.
QString CellText(const ExLogData& entry, const PartDefinition& part, const QString& key);

} // namespace exchange
