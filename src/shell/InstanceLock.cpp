#include "shell/InstanceLock.h"

#include "common/failure/Platform.h"
#include "common/files/ProgramFolder.h"
#include "common/ini/mIniFile.h"
#include "shell/mRovana.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace shell
{

namespace
{

// A lock file replaced while it is being taken: tried again this often.
constexpr int kAttempts = 5;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

InstanceLock::InstanceLock(QString path) : m_path(std::move(path)) {}

InstanceLock::~InstanceLock()
{
    if (m_fd < 0) {
        return;
    }
    // Removed while still held, so that no start takes a file about to go.
    struct stat opened = {};
    struct stat named = {};
    const QByteArray native = QFile::encodeName(m_path);
    if (::fstat(m_fd, &opened) == 0 && ::lstat(native.constData(), &named) == 0 && sameFile(opened, named)) {
        ::unlink(native.constData());
    }
    ::close(m_fd);
}

InstanceLockResult InstanceLock::take()
{
    if (m_fd >= 0) {
        return InstanceLockResult::Taken;
    }
    const QByteArray native = QFile::encodeName(m_path);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Not through a link, and not handed to the tools started from here.
        int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        bool writable = fd >= 0;
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            // A lock file this user may not write (restored read-only, or in
            // a read-only folder) is locked all the same.
            fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        }
        if (fd < 0) {
            if (errno == ELOOP && ::unlink(native.constData()) == 0) {
                continue; // a link is never this program's lock
            }
            return InstanceLockResult::FolderNotWritable;
        }
        struct stat opened = {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return InstanceLockResult::FolderNotWritable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                ::close(fd);
                return InstanceLockResult::Running;
            }
            // A file system without locks: nothing can tell a second start.
            m_fd = fd;
            return InstanceLockResult::Taken;
        }
        // Held, unless the file was removed (by an instance that just ended)
        // or replaced between the open and the lock: then on the file as
        // named now.
        struct stat named = {};
        if (::lstat(native.constData(), &named) != 0 || !sameFile(opened, named)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        if (!writable) {
            // Held; whether the settings can be saved is the folder's to say.
            const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
            return ::access(folder.constData(), W_OK) == 0 ? InstanceLockResult::Taken
                                                           : InstanceLockResult::FolderNotWritable;
        }
        // Who holds it, for a person looking; never read back.
        const QByteArray info = QByteArray::number(static_cast<qint64>(::getpid())) + "\nRovana\n" +
                                QSysInfo::machineHostName().toUtf8() + '\n';
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t written = ::pwrite(fd, info.constData(), info.size(), 0);
        }
        return InstanceLockResult::Taken;
    }
    return InstanceLockResult::Running;
}

} // namespace shell

namespace mRovana
{

bool ClaimInstance()
{
    switch (AcquireInstanceLock()) {
    case shell::InstanceLockResult::Taken:
        return true;
    case shell::InstanceLockResult::Running:
        // The first instance's window may be always on top: the box must
        // not open behind it, where nobody sees it and the start seems lost.
        MsgBoxOnTop(u"すでに起動しています"_s, platform::MsgIcon::Information, u"Rovana"_s);
        return false;
    case shell::InstanceLockResult::FolderNotWritable:
        MsgBox(u"プログラムフォルダ\n"_s + ProgramFolder() + u"\nに書き込めません。設定は保存されません。"_s,
               platform::MsgIcon::Exclamation);
        // Said once: every settings file of the folder would fail again.
        mIniFile::Ini_QuietWriteFailuresIn(ProgramFolder());
        return true;
    }
    return true;
}

} // namespace mRovana
