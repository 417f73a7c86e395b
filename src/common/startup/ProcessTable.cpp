#include "common/startup/ProcessTable.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ProcessTable
{

namespace
{

/// The processes that hold a lock on the file open as `fd` (a waiter is no
/// holder); a lock of an open-file description shows no process (-1).
QList<qint64> holdersOf(int fd)
{
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        return {};
    }
    QFile locks(u"/proc/locks"_s);
    if (!locks.open(QIODevice::ReadOnly)) {
        return {};
    }
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF": the holder's process
    // and the file as device (hexadecimal) and inode; a waiter's line has "->".
    const QString file = QString::asprintf("%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                                           static_cast<unsigned long long>(st.st_ino));
    QList<qint64> holders;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).split(u' ', Qt::SkipEmptyParts);
        const qsizetype at = fields.indexOf(file);
        if (at < 1 || fields.contains(u"->"_s)) {
            continue;
        }
        bool number = false;
        const qint64 pid = fields.at(at - 1).toLongLong(&number);
        if (number) {
            holders.append(pid);
        }
    }
    return holders;
}

} // namespace

QString lockHolder(int fd)
{
    const qint64 self = ::getpid();
    for (const qint64 pid : holdersOf(fd)) {
        if (pid <= 0 || pid == self) {
            continue;
        }
        QFile comm(u"/proc/"_s + QString::number(pid) + u"/comm"_s);
        const QString name =
            comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
        return (name.isEmpty() ? QString() : name + u"、"_s) + u"プロセス番号 "_s + QString::number(pid);
    }
    return {};
}

bool locked(int fd)
{
    return !holdersOf(fd).isEmpty();
}

} // namespace ProcessTable
