#pragma once

#include "shell/UsedItem.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace purchase
{

class PurchaseLog;

/// The item picker's rules without its window (cExtractItem): the
/// candidates of one sub-category taken from the purchase list, the marking
/// of the purchases an edited record stores, the rows offered, the tick
/// limit, the amount check and the checks of OK.
///
/// Amounts are compared unrounded (UsedItems::Exceeds), so a purchase can
/// never be given more than its content, quantity × pieces.
class ItemPicker
{
public:
    /// The sub-category that may take up to five ticks; any other takes one.
    static inline const QString kFuelAdditive = QStringLiteral("燃料添加剤");

    /// The sub-category of the last load (the window's caption).
    QString SubCategory() const { return m_subCategory; }

    /// Whether SetItem loads afresh: an edit text that is not blank, or no
    /// load yet (or Readed set to false by the caller).
    bool NeedsLoad(const QString& editString) const;

    /// Loads the candidates: every purchase of `log` whose SubCategory equals
    /// `subCategory` exactly, in date order, Use 0, neither booked nor
    /// ticked, Key its date-order position. CheckCount becomes 0 and Readed
    /// true.
    void Load(const PurchaseLog& log, const QString& subCategory);

    /// Marks the purchases named by the stored entries (UsedItemEntry texts
    /// joined with "$$"): each candidate whose Section equals an entry's
    /// section gets Use = the entry's amount, Used less that amount, and is
    /// booked and ticked. An entry without "<>" marks nothing. Raises a
    /// VbError (13) before anything is marked for an entry of two to five
    /// fields, an amount that is no number or a flag that is neither "True"
    /// nor "False". A purchase named twice is marked once.
    void MarkStored(const QString& editString);

    /// The candidates offered as rows, in order: all but those this record
    /// uses none of (Use 0) that are used up by others or whose stored
    /// numbers cannot be read.
    QList<int32_t> Rows() const;

    /// A tick or untick of row `index` by the user. A tick beyond the limit
    /// (five for "燃料添加剤", one otherwise) is taken back: the message
    /// "入力可能なアイテムは５個までです。" / "入力可能なアイテムは１個です。" is
    /// returned and the candidate stays unticked.
    std::optional<QString> Tick(int32_t index, bool ticked);

    /// The amount typed for candidate `index`. A text that is no number
    /// changes nothing. An amount from 0 to what the others left of the
    /// content becomes its Use. A larger or negative one is refused with
    /// maker, " ", name and "の使用済内容量と使用内容量が不正な値です。再入力してください。"
    /// and its Use becomes 0; a booked candidate keeps its Use and nothing
    /// is said.
    std::optional<QString> SetUse(int32_t index, const QString& text);

    /// OK: the message for the first ticked row (in row order) whose Use is
    /// not above 0 (maker, " ", name, "の使用内容量は、1以上を入力してください。");
    /// nothing when OK passes: then Readed is true and Cancel false.
    std::optional<QString> Accept();
    /// Cancel: the candidates keep what the user left; Cancel is true.
    void CancelPick() { m_cancel = true; }

    bool Cancel() const { return m_cancel; }
    bool Readed() const { return m_readed; }
    void setReaded(bool readed) { m_readed = readed; }
    int32_t ItemCount() const { return static_cast<int32_t>(m_candidates.size()); }
    int32_t CheckCount() const { return m_checkCount; }
    /// Candidate 0 .. ItemCount() - 1; outside raises a VbError (9).
    const UsedItemRecord& Item(int32_t index) const;
    const QList<UsedItemRecord>& Candidates() const { return m_candidates; }

private:
    UsedItemRecord& item(int32_t index);
    int32_t limit() const;

    QString m_subCategory;
    QList<UsedItemRecord> m_candidates;
    QList<bool> m_unreadable;
    int32_t m_checkCount = 0;
    bool m_readed = false;
    bool m_cancel = false;
};

} // namespace purchase
