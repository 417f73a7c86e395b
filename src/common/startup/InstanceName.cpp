#include "common/startup/InstanceName.h"

#include <QFile>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace InstanceName
{

namespace
{

/// The name of the folder, empty when it is no folder.
QByteArray nameOf(const QString& folder)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return {};
    }
    return "rovana-instance:" + QByteArray::number(static_cast<qulonglong>(st.st_dev)) + ':' +
           QByteArray::number(static_cast<qulonglong>(st.st_ino));
}

} // namespace

int bind(const QString& folder, bool& inUse)
{
    inUse = false;
    const QByteArray name = nameOf(folder);
    if (name.isEmpty()) {
        return -1;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Abstract: a leading NUL.
    std::memcpy(address.sun_path + 1, name.constData(), static_cast<size_t>(name.size()));
    // Not handed to the tools started from here, which outlive the program.
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        return -1;
    }
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        inUse = errno == EADDRINUSE;
        ::close(s);
        return -1;
    }
    return s;
}

bool held(const QString& folder)
{
    const QByteArray name = nameOf(folder);
    // Looked up, not bound for a moment: a main program starting meanwhile
    // must find its name free.
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (name.isEmpty() || !sockets.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The path is the last field, an abstract one after an "@".
    const QByteArray wanted = '@' + name;
    for (const QByteArray& line : sockets.readAll().split('\n')) {
        if (line.simplified().split(' ').constLast() == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace InstanceName
