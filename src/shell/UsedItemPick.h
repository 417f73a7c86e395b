#pragma once

#include "common/UsedItem.h"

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

/// Makes the pending calls of the ledgers in the purchase list, all or
/// nothing (UsedItems::SaveRun). Nothing pending asks nothing of the list;
/// calls pending while the purchase tab is off raise ObjectRequired (424).
UsedItems::SaveRun BookInPurchaseList(const QList<UsedItems::Ledger*>& ledgers);
/// Takes a run back in the purchase list; true when all of it was.
bool TakeBackInPurchaseList(UsedItems::SaveRun& run) noexcept;

} // namespace shell
