#include "UsedItemPick.h"

#include "BookRegistry.h"
#include "mRovana.h"

#include "common/VbError.h"

namespace shell
{

std::optional<QList<UsedItemRecord>> PickFrom(IExtractItem& picker, const QString& subCategory,
                                              const QString& editString)
{
    picker.SetItem(subCategory, editString);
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

UsedItems::SaveRun BookInPurchaseList(const QList<UsedItems::Ledger*>& ledgers)
{
    if (!UsedItems::HasPending(ledgers)) {
        return {};
    }
    if (!mRovana::gobjPurchase) {
        Raise(vberr::ObjectRequired);
    }
    return UsedItems::SaveRun::Book(ledgers, *mRovana::gobjPurchase);
}

bool TakeBackInPurchaseList(UsedItems::SaveRun& run) noexcept
{
    if (run.IsEmpty()) {
        return true;
    }
    // The run was made in this list: it cannot have gone while a form is open.
    return mRovana::gobjPurchase && run.TakeBack(*mRovana::gobjPurchase);
}

} // namespace shell
