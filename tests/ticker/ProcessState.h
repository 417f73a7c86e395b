#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tickertest
{

/// True while the process runs; a zombie waiting for its reaper has ended.
inline bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    const QByteArray state = close >= 0 ? text.mid(close + 2, 1) : QByteArray();
    return !state.isEmpty() && state != "Z" && state != "X";
}

} // namespace tickertest
