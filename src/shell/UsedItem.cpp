/*
 * Works out what must be booked on or taken back from a purchase when a record's used items
 * change. A Ledger sets the candidates against the amounts already booked, keyed by Section, and
 * Pending turns the differences into Bookings. SaveBookings::Plan hands those calls to the
 * purchase list within the save's transaction. Written then makes the new amounts the booked ones,
 * so it belongs after the save has succeeded; called earlier, it would hide bookings still owed.
 */
#include "shell/UsedItem.h"

#include "common/failure/VbError.h"
#include "common/text/mFormat.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

QString UsedItemEntry(const UsedItemRecord& r)
{
    return QStringList{r.Maker, r.ItemName, mFormat::SingleToText(r.Use),
                       r.Unit,  r.Section,  r.Regist ? u"True"_s : u"False"_s}
        .join(u"<>"_s);
}

// Reads back Section (field 4) and Use (field 2) of an entry in UsedItemEntry's order. Fewer than
// six fields or an unreadable amount gives nothing; the Regist field is not consulted.
std::optional<std::pair<QString, float>> BookedUse(const QString& entry)
{
    const QStringList fields = entry.split(u"<>"_s);
    if (fields.size() < 6) {
        return std::nullopt;
    }
    const std::optional<double> use = mFormat::ParseNumber(fields.at(2));
    if (!use) {
        return std::nullopt;
    }
    return std::make_pair(fields.at(4), static_cast<float>(*use));
}

namespace UsedItems
{

namespace
{

/// A few seven-digit text round trips' worth of the content.
double slack(double content)
{
    // Relative, so it grows with the content: 1000 allows 0.01, so 1000.005 does not exceed it but
    // 1000.02 does.
    return std::fabs(content) * 1e-5;
}

bool wanted(const UsedItemRecord& r)
{
    return r.Checked && r.Use > 0;
}

} // namespace

double Content(float quantity, int32_t pieces)
{
    return static_cast<double>(quantity) * pieces;
}

bool Exceeds(double amount, double content)
{
    return amount > content + slack(content);
}

bool BelowZero(double amount, double content)
{
    return amount < -slack(content);
}

bool IsUsedUp(double used, double content)
{
    // Without the zero test an untouched purchase of content 0 would count as used up, since
    // IsFull(0, 0) is true.
    return used != 0 && IsFull(used, content);
}

bool IsFull(double used, double content)
{
    return used >= content - slack(content);
}

std::optional<Booking> BookingFor(const UsedItemRecord& r, std::optional<float> booked)
{
    if (wanted(r) && !booked) {
        return Booking{Booking::Kind::Used, r.Section, r.Use};
    }
    // Takes back the amount that was booked, not r.Use, which may have changed since.
    if (!wanted(r) && booked) {
        return Booking{Booking::Kind::Undo, r.Section, *booked};
    }
    if (wanted(r) && booked && *booked != r.Use) {
        // The amount was changed in the picker: book the difference, so the
        // purchase's Used matches what the record now stores.
        const float delta = r.Use - *booked;
        // Booked 2 and Use 3.5 gives Used 1.5; Use 0.5 gives Undo 1.5. The amount is positive
        // either way; Kind carries the direction.
        return delta > 0 ? Booking{Booking::Kind::Used, r.Section, delta}
                         : Booking{Booking::Kind::Undo, r.Section, -delta};
    }
    return std::nullopt;
}

QStringList EntriesOf(const QList<UsedItemRecord>& candidates)
{
    QStringList entries;
    // Taken by value: Regist is set on the copy, and the caller's candidates stay as they were.
    for (UsedItemRecord r : candidates) {
        if (wanted(r)) {
            r.Regist = true;
            entries << UsedItemEntry(r);
        }
    }
    return entries;
}

void Ledger::StartFrom(const QStringList& storedEntries)
{
    m_candidates.clear();
    m_hasPick = false;
    BookedOnDisk(storedEntries);
}

// Replaces the booked amounts but keeps the candidates and their ticks, so an unsaved choice is
// measured against the new state.
void Ledger::BookedOnDisk(const QStringList& storedEntries)
{
    m_booked.clear();
    for (const QString& entry : storedEntries) {
        if (const auto use = BookedUse(entry)) {
            m_booked.insert(use->first, use->second);
        }
    }
    for (UsedItemRecord& r : m_candidates) {
        r.Regist = m_booked.contains(r.Section);
    }
}

void Ledger::TakePick(const QList<UsedItemRecord>& candidates)
{
    m_candidates = candidates;
    for (UsedItemRecord& r : m_candidates) {
        r.Regist = m_booked.contains(r.Section);
    }
    m_hasPick = true;
}

// Unticks every candidate, so that Pending yields an Undo for those that are booked. Setting
// m_hasPick makes a repeated call add no records.
void Ledger::Drop()
{
    // After a pick the candidates are what the purchase list still offers;
    // before one, what the record stores is all there is to take back.
    for (auto it = m_booked.cbegin(); !m_hasPick && it != m_booked.cend(); ++it) {
        const bool offered = std::any_of(m_candidates.cbegin(), m_candidates.cend(),
                                         [&](const UsedItemRecord& r) { return r.Section == it.key(); });
        if (!offered) {
            // Pending walks only the candidates, so a booked section needs a record here for its
            // Undo to be produced.
            UsedItemRecord r;
            r.Section = it.key();
            r.Use = it.value();
            r.Regist = true;
            m_candidates << r;
        }
    }
    for (UsedItemRecord& r : m_candidates) {
        r.Checked = false;
    }
    m_hasPick = true;
}

std::optional<float> Ledger::BookedFor(const QString& section) const
{
    const auto it = m_booked.constFind(section);
    return it == m_booked.constEnd() ? std::nullopt : std::optional<float>(*it);
}

QList<Booking> Ledger::Pending() const
{
    QList<Booking> calls;
    for (const UsedItemRecord& r : m_candidates) {
        if (const auto b = BookingFor(r, BookedFor(r.Section))) {
            calls << *b;
        }
    }
    return calls;
}

void Ledger::apply(const QString& section, std::optional<float> amount)
{
    if (amount) {
        m_booked.insert(section, *amount);
    } else {
        m_booked.remove(section);
    }
    for (UsedItemRecord& r : m_candidates) {
        if (r.Section == section) {
            r.Regist = amount.has_value();
        }
    }
}

void Ledger::MarkBooked()
{
    // Walks a copy, because apply changes Regist in m_candidates during the loop.
    for (const UsedItemRecord& r : QList<UsedItemRecord>(m_candidates)) {
        if (BookingFor(r, BookedFor(r.Section))) {
            apply(r.Section, wanted(r) ? std::optional<float>(r.Use) : std::nullopt);
        }
    }
}

bool HasPending(const QList<Ledger*>& ledgers)
{
    return std::any_of(ledgers.cbegin(), ledgers.cend(),
                       [](const Ledger* ledger) { return !ledger->Pending().isEmpty(); });
}

SaveBookings SaveBookings::Plan(const QList<Ledger*>& ledgers, UsedItemBooking* purchase,
                                SaveJournal::Transaction& save)
{
    QList<Booking> calls;
    for (const Ledger* ledger : ledgers) {
        calls << ledger->Pending();
    }
    SaveBookings plan;
    if (calls.isEmpty()) {
        return plan;
    }
    // Checked only once something is pending, so a save without bookings needs no purchase list.
    if (!purchase) {
        Raise(vberr::ObjectRequired);
    }
    // Refused now, before anything is written, as the list stands...
    purchase->PlanBookings(calls);
    // ...and worked out again under the save's lock from the file as it is
    // then, so that another program's booking since is counted, never undone.
    // Every field's calls in one rewrite of the purchase list's file.
    save.EditIniWith(purchase->BookingFile(), [purchase, ledgers]() -> QList<mIniFile::IniEdit> {
        // The ledgers are held by pointer and asked again here, so they and the purchase must live
        // until the transaction has run this.
        QList<Booking> now;
        for (const Ledger* ledger : ledgers) {
            now << ledger->Pending();
        }
        return now.isEmpty() ? QList<mIniFile::IniEdit>() : purchase->PlanBookings(now);
    });
    plan.m_ledgers = ledgers;
    plan.m_purchase = purchase;
    return plan;
}

void SaveBookings::Written()
{
    for (Ledger* ledger : std::as_const(m_ledgers)) {
        ledger->MarkBooked();
    }
    if (m_purchase) {
        m_purchase->BookingsWritten();
    }
}

} // namespace UsedItems
