#pragma once

#include "common/failure/VbError.h"
#include "common/files/SaveJournal.h"
#include "common/ini/mIniFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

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

namespace UsedItems
{

/// The error number of a booking the purchase list refuses (a section that
/// no longer exists, a result beyond the content or below 0, a stored amount
/// that is no number); its description is the message for the user.
inline constexpr int32_t kBookingRefused = vberr::BookingRefused;

/// The content of a purchase: quantity × pieces, unrounded.
double Content(float quantity, int32_t pieces);

/// Stored amounts pass through the seven-digit single-precision text on every
/// booking, so a purchase used exactly to its content can read back a few
/// units in the last place above or below it. Amounts within that slack count
/// as the content itself (or as 0); beyond it they are over or under.
bool Exceeds(double amount, double content);
bool BelowZero(double amount, double content);
/// Used up: something is used and the rest is within the slack of 0.
bool IsUsedUp(double used, double content);
/// Used to the content, within the slack: also a content of 0 with nothing
/// used. The purchase list shows such a purchase as "使用済".
bool IsFull(double used, double content);

/// One call on the purchase list.
struct Booking {
    enum class Kind { Used, Undo };
    Kind kind = Kind::Used;
    QString section;
    float use = 0;
    bool operator==(const Booking&) const = default;
};

} // namespace UsedItems

/// Where the forms book the use of purchases: the purchase list, by the
/// purchase record's section name. A save works out what its bookings make
/// of the purchase list's file first, so that the record and the purchases
/// are written together (UsedItems::SaveBookings).
class UsedItemBooking
{
public:
    virtual ~UsedItemBooking() = default;
    /// The file the bookings rewrite ("Purchase.log").
    virtual QString BookingFile() const = 0;
    /// The keys of BookingFile that the calls, made in order, leave: the
    /// new Used of each purchase they touch, read from BookingFile through
    /// the INI layer (a save asks again under its lock, where those reads
    /// see the file as the save read it). Nothing is written. Raises as a
    /// booking is refused (UsedItems::kBookingRefused, its description the
    /// message for the user).
    virtual QList<mIniFile::IniEdit> PlanBookings(const QList<UsedItems::Booking>& calls) = 0;
    /// A save holding planned keys was written: the list reads its file again.
    virtual void BookingsWritten() = 0;
};

namespace UsedItems
{

/// The booking one candidate needs at a save, given what this record has
/// booked of that purchase (nothing when it has booked none). A candidate is
/// wanted when it is ticked with an amount above 0. Wanted and not booked →
/// Used(use); booked and not wanted → Undo(the amount booked); wanted and
/// booked with another amount → the difference; otherwise nothing.
std::optional<Booking> BookingFor(const UsedItemRecord& record, std::optional<float> booked);

/// The entries a record stores once its candidates are booked: one per
/// wanted candidate, in candidate order, each marked "True".
QStringList EntriesOf(const QList<UsedItemRecord>& candidates);

/// One record's uses of purchases, from the pick to the save: what the
/// record has booked (purchase section → amount) and the candidates of the
/// last completed pick.
///
/// What the ledger counts as booked changes only when a save holding the
/// bookings was written (MarkBooked), so a retry books only what is still
/// missing and a new pick after a failed save starts from what is really
/// booked.
class Ledger
{
public:
    /// What the record has booked, from the entries it stores (the start of
    /// an edit); entries that cannot be read book nothing. Drops any pick.
    void StartFrom(const QStringList& storedEntries);
    /// What the record has booked is what it stores now (its entries on
    /// disk, read under a save's lock), the pick kept: the save's calls are
    /// worked out from that, not from the record as the form loaded it.
    void BookedOnDisk(const QStringList& storedEntries);
    /// A completed pick: the picker's candidates, each one's Regist set from
    /// what the record has booked (the picker may have loaded before an
    /// earlier save booked).
    void TakePick(const QList<UsedItemRecord>& candidates);

    /// The record is to use none of its purchases (its field was set to
    /// nothing): every candidate unticked, so what it has booked of them is
    /// taken back at the next save; without a pick since the start, what
    /// the record stores is taken back.
    void Drop();

    bool HasPick() const { return m_hasPick; }
    const QList<UsedItemRecord>& Candidates() const { return m_candidates; }
    /// The amount the record has booked of a purchase; nothing when none.
    std::optional<float> BookedFor(const QString& section) const;
    const QHash<QString, float>& Booked() const { return m_booked; }

    /// The calls a save would make now, in candidate order.
    QList<Booking> Pending() const;
    /// The pending calls were written with the record: they count as made.
    void MarkBooked();

    /// The entries the record stores after a complete booking (EntriesOf
    /// the candidates).
    QStringList Entries() const { return EntriesOf(m_candidates); }

private:
    void apply(const QString& section, std::optional<float> amount);

    QHash<QString, float> m_booked;
    QList<UsedItemRecord> m_candidates;
    bool m_hasPick = false;
};

/// True when a save of these ledgers would call the purchase list.
bool HasPending(const QList<Ledger*>& ledgers);

/// The bookings of one save over every item field of a record (one ledger
/// each), written in the same transaction as the record: the record's file
/// and the purchase list's change together or not at all, also across a
/// crash (SaveJournal).
class SaveBookings
{
public:
    /// Works out the pending calls of every ledger, in the order given, as
    /// one change of the purchase list's file and adds it to `save`, to be
    /// worked out again at its commit from the file as it is under the lock
    /// (another program's booking since is counted, never undone), with the
    /// ledgers as they are then (a change of `save` before this one may have
    /// set them to what the record stores on disk, BookedOnDisk). Raises
    /// before anything is written: a refused booking as the purchase list
    /// refuses it, and ObjectRequired (424) when calls are pending and there
    /// is no purchase list (its tab is off). Nothing pending asks nothing.
    static SaveBookings Plan(const QList<Ledger*>& ledgers, UsedItemBooking* purchase,
                             SaveJournal::Transaction& save);
    /// The save was committed: the ledgers count the calls as made and the
    /// purchase list reloads.
    void Written();

private:
    QList<Ledger*> m_ledgers;
    UsedItemBooking* m_purchase = nullptr;
};

} // namespace UsedItems
