#pragma once

#include "common/failure/VbError.h"
#include "common/text/mFormat.h"
#include "shell/UsedItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace testsupport
{

/// The purchase list's side of a save, for the form tests' fake purchase
/// lists: the calls a save plans are made (appended to `calls` as
/// "Used <section> <use>" / "Undo ...", and to `used`) only once the save
/// holding them was written. The planned Used keys go to `file`.
///
/// The call numbered `failAt` (1-based, over all planned calls) raises
/// `failNumber` with `failText`; with `knownOnly`, a section not in `used`
/// is refused as the real list refuses it.
struct BookingRecorder {
    QString file;
    QStringList calls;
    QHash<QString, float> used;
    bool knownOnly = false;
    int failAt = 0;
    int32_t failNumber = vberr::PermissionDenied;
    QString failText;
    /// Runs when a booking fails, before the failure is raised.
    std::function<void()> onRefuse;

    QList<mIniFile::IniEdit> plan(const QList<UsedItems::Booking>& bookings)
    {
        using namespace Qt::StringLiterals;
        m_planned.clear();
        m_plannedUsed = used;
        QList<mIniFile::IniEdit> edits;
        for (const UsedItems::Booking& b : bookings) {
            const bool unknown = knownOnly && !used.contains(b.section);
            if (++m_count == failAt || unknown) {
                if (onRefuse) {
                    onRefuse();
                }
                if (unknown) {
                    Raise(UsedItems::kBookingRefused, u"購入リストに "_s + b.section + u" がありません。"_s);
                }
                Raise(failNumber, failText);
            }
            const bool isUsed = b.kind == UsedItems::Booking::Kind::Used;
            m_plannedUsed[b.section] += isUsed ? b.use : -b.use;
            m_planned << (isUsed ? u"Used "_s : u"Undo "_s) + b.section + u' ' +
                             QString::number(static_cast<double>(b.use));
            edits.append({b.section, u"Used"_s, mFormat::SingleToText(m_plannedUsed[b.section])});
        }
        return edits;
    }

    void written()
    {
        calls << m_planned;
        used = m_plannedUsed;
        m_planned.clear();
    }

private:
    QStringList m_planned;
    QHash<QString, float> m_plannedUsed;
    int m_count = 0;
};

} // namespace testsupport
