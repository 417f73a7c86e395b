#pragma once

#include <QString>
#include <QStringList>

/// The record logs' order: section names sorted by their Date text,
/// ascending by plain text comparison ("yyyy/MM/dd" sorts by date), records
/// with equal texts in the order given. `texts` holds one text per section.
QStringList SortSectionsByText(const QStringList& sections, const QStringList& texts);
