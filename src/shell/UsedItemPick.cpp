/*
 * Turns one run of the picker into a list of candidates, and finds the purchase list for booking.
 */
#include "shell/UsedItemPick.h"

#include "shell/BookRegistry.h"
#include "shell/mRovana.h"

namespace shell
{

std::optional<QList<UsedItemRecord>> PickFrom(IExtractItem& picker, const QString& subCategory,
                                              const QString& editString)
{
    picker.SetItem(subCategory, editString);
    // Cancelling gives nothing, while a completed pick without candidates gives an empty list.
    if (picker.Cancel()) {
        return std::nullopt;
    }
    QList<UsedItemRecord> candidates;
    const int32_t count = picker.ItemCount();
    for (int32_t i = 0; i < count; ++i) {
        candidates << picker.Item(i);
    }
    return candidates;
}

UsedItemBooking* PurchaseList()
{
    // Still owned by gobjPurchase: ReleaseBooks destroys it at a vehicle switch.
    return mRovana::gobjPurchase.get();
}

} // namespace shell
