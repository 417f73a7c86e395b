#pragma once

#include "shell/UsedItem.h"

#include <QList>
#include <QString>

#include <optional>

/// What the input forms that take purchased items share: one pick through a
/// field's item picker, and the booking of a save in the purchase list.
namespace shell
{

class IExtractItem;

/// Shows the picker for the sub-category (`editString`: the entries the
/// record had when its edit began, joined with "$$"; empty for a new record)
/// and gives a copy of every candidate of a completed pick; nothing when the
/// pick was cancelled. A damaged stored entry raises to the caller.
std::optional<QList<UsedItemRecord>> PickFrom(IExtractItem& picker, const QString& subCategory,
                                              const QString& editString);

/// Where a save books: the open vehicle's purchase list, or nothing while
/// its tab is off (a save with calls pending then raises ObjectRequired).
UsedItemBooking* PurchaseList();

} // namespace shell
