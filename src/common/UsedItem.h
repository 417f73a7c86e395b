#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

/// The values a fill-up or exchange form keeps per purchase the item picker
/// offered, between the pick and the save.
struct UsedItemRecord {
    QString Maker;
    QString ItemName;
    float Quantity = 0; ///< content of one piece, in Unit
    QString Unit;
    int32_t Count = 0;    ///< number of pieces
    float Used = 0;       ///< amount used by other records
    float Use = 0;        ///< amount this record uses
    int32_t Key = 0;      ///< date-order position in the purchase list at the load
    QString Section;      ///< the purchase record's section name: bookings go by it
    bool Regist = false;  ///< the use is booked in the purchase list
    bool Checked = false; ///< ticked in the picker
};

/// One used purchase as a fill-up or exchange record stores it: maker, item
/// name, the amount (single-precision text), unit, the purchase's section and
/// "True"/"False" (Regist), joined with "<>".
QString UsedItemEntry(const UsedItemRecord& record);
/// The purchase section (field 5) and amount (field 3) of a stored entry;
/// nothing for an entry of fewer than six fields or an amount that is no number.
std::optional<std::pair<QString, float>> BookedUse(const QString& entry);

/// Where the forms book the use of purchases: the purchase list, by the
/// purchase record's section name.
class UsedItemBooking
{
public:
    virtual ~UsedItemBooking() = default;
    /// Adds `use` to the Used amount of the purchase record named by its section.
    virtual void ExtractionUsed(const QString& section, float use) = 0;
    /// The same, subtracting `use`.
    virtual void ExtractionUndo(const QString& section, float use) = 0;
};
