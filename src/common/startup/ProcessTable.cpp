#include "common/startup/ProcessTable.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ProcessTable
{

namespace
{

/// The file as the kernel's lock lists name it: device (hexadecimal) and inode.
QString fileId(const struct stat& st)
{
    return QString::asprintf("%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                             static_cast<unsigned long long>(st.st_ino));
}

/// The program as the driver knows it: its name and process number.
QString describe(qint64 pid)
{
    QFile comm(u"/proc/"_s + QString::number(pid) + u"/comm"_s);
    const QString name =
        comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
    return (name.isEmpty() ? QString() : name + u"、"_s) + u"プロセス番号 "_s + QString::number(pid);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// True when the descriptor's lines in fdinfo hold the open-file-description
/// lock on `start` of the file `id`:
/// "lock:	1: OFDLCK ADVISORY  WRITE -1 08:01:1234 4096 4096".
bool holdsByte(const QByteArray& fdinfo, const QString& id, qint64 start)
{
    for (const QByteArray& line : fdinfo.split('\n')) {
        if (!line.startsWith("lock:")) {
            continue;
        }
        const QStringList fields = QString::fromLatin1(line).split(QChar(u' '), Qt::SkipEmptyParts);
        const qsizetype at = fields.indexOf(id);
        if (at >= 0 && at + 1 < fields.size() && fields.contains(u"OFDLCK"_s) && !fields.contains(u"->"_s) &&
            fields.at(at + 1).toLongLong() == start) {
            return true;
        }
    }
    return false;
}

/// The processes that hold a lock on the file open as `fd` (a waiter is no
/// holder); a lock of an open-file description shows no process (-1).
QList<qint64> holdersOf(int fd)
{
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        return {};
    }
    const QByteArray locks = readAll(u"/proc/locks"_s);
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF": the holder's process
    // and the file; a waiter's line has "->".
    const QString file = fileId(st);
    QList<qint64> holders;
    for (const QByteArray& line : locks.split('\n')) {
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
        if (pid > 0 && pid != self) {
            return describe(pid);
        }
    }
    return {};
}

bool locked(int fd)
{
    return !holdersOf(fd).isEmpty();
}

QString byteLockHolder(int fd, qint64 start)
{
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        return {};
    }
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(start);
    range.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &range) != 0 || range.l_type == F_UNLCK) {
        return {};
    }
    // Such a lock belongs to an open file, not to a process: the kernel lists
    // it under every descriptor of that file, in the holder's fdinfo.
    const QString id = fileId(st);
    const qint64 self = ::getpid();
    const QStringList processes = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : processes) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid <= 0 || pid == self) {
            continue;
        }
        const QString fds = u"/proc/"_s + entry + u"/fd"_s;
        for (const QString& n : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            struct stat open = {};
            if (::stat(QFile::encodeName(fds + u'/' + n).constData(), &open) != 0 ||
                open.st_dev != st.st_dev || open.st_ino != st.st_ino) {
                continue;
            }
            if (holdsByte(readAll(u"/proc/"_s + entry + u"/fdinfo/"_s + n), id, start)) {
                return describe(pid);
            }
        }
    }
    return {};
}

} // namespace ProcessTable
