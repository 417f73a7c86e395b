/*
 * Sorts positions instead of names, so each section stays paired with its text and the lists
 * passed in are untouched.
 */
#include "common/ini/SectionOrder.h"

#include <QList>

#include <algorithm>

QStringList SortSectionsByText(const QStringList& sections, const QStringList& texts)
{
    QList<qsizetype> order(sections.size());
    for (qsizetype i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Texts "B", "A", "A" give the order 1, 2, 0; value() reads a missing text as empty, which
    // sorts first.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return texts.value(a) < texts.value(b); });
    QStringList sorted;
    sorted.reserve(sections.size());
    for (const qsizetype i : std::as_const(order)) {
        sorted.append(sections.at(i));
    }
    return sorted;
}
