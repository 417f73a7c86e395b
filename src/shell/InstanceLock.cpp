#include "shell/InstanceLock.h"

#include "common/failure/NamedFailure.h"
#include "common/failure/Platform.h"
#include "common/files/ProgramFolder.h"
#include "common/ini/mIniFile.h"
#include "common/startup/InstanceName.h"
#include "shell/mRovana.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <memory>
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

bool deniedWrites(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

LockFileProblem problemOf(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return LockFileProblem::Folder;
    }
    if (S_ISFIFO(mode)) {
        return LockFileProblem::Fifo;
    }
    if (S_ISLNK(mode)) {
        return LockFileProblem::Link;
    }
    return LockFileProblem::NotAFile;
}

} // namespace

InstanceLock::InstanceLock(QString path) : m_path(std::move(path)) {}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0) {
        // Removed while still held, so that no start takes a file about to go.
        struct stat opened = {};
        struct stat named = {};
        const QByteArray native = QFile::encodeName(m_path);
        if (::fstat(m_fd, &opened) == 0 && ::lstat(native.constData(), &named) == 0 &&
            sameFile(opened, named)) {
            ::unlink(native.constData());
        }
        ::close(m_fd);
    }
    // Last: until here a start is refused by the folder's lock, not by a
    // file on its way out.
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

InstanceLockResult InstanceLock::take()
{
    if (held()) {
        return InstanceLockResult::Taken;
    }
    m_fileProblem = LockFileProblem::None;
    m_fileError = 0;
    m_folderWrites = FolderWrites::Yes;
    m_folderError = 0;
    m_fileLocked = false;
    bool inUse = false;
    m_socket = InstanceName::bind(QFileInfo(m_path).absolutePath(), inUse);
    if (inUse) {
        return InstanceLockResult::Running;
    }
    if (!takeFile()) {
        if (m_socket >= 0) {
            ::close(m_socket);
            m_socket = -1;
        }
        return InstanceLockResult::Running;
    }
    return InstanceLockResult::Taken;
}

bool InstanceLock::takeFile()
{
    const QByteArray native = QFile::encodeName(m_path);
    // Why the file could not be made or opened for writing.
    int makeError = 0;
    bool writable = false;
    bool settled = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        struct stat named = {};
        const bool existed = ::lstat(native.constData(), &named) == 0;
        if (existed && !S_ISREG(named.st_mode)) {
            // A link is never this program's lock: replaced where the folder
            // lets it. Anything else is somebody's own, left as it is.
            if (S_ISLNK(named.st_mode) && ::unlink(native.constData()) == 0) {
                continue;
            }
            m_fileProblem = problemOf(named.st_mode);
            settled = true;
            break;
        }
        // Not through a link, never waiting on a FIFO put there meanwhile,
        // and not handed to the tools started from here.
        constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = ::open(native.constData(), O_RDWR | O_CREAT | kFlags, 0644);
        int error = fd < 0 ? errno : 0;
        writable = fd >= 0;
        if (fd < 0 && deniedWrites(error)) {
            makeError = error;
            // A lock file this user may not write (restored read-only, or in
            // a read-only folder) is locked all the same.
            fd = ::open(native.constData(), O_RDONLY | kFlags);
            error = fd < 0 ? errno : 0;
        }
        if (fd < 0) {
            if (error == ELOOP || error == EISDIR || error == ENXIO) {
                continue; // replaced by something else since the look
            }
            if (error == ENOENT || !existed) {
                // Not there, and it cannot be made.
                makeError = makeError != 0 ? makeError : error;
            } else if (error == EACCES || error == EPERM) {
                m_fileProblem = LockFileProblem::Unreadable;
            } else {
                m_fileProblem = LockFileProblem::Unopenable;
                m_fileError = error;
            }
            settled = true;
            break;
        }
        struct stat opened = {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            continue; // replaced by something else since the look
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                // An instance holds it: one of an older build, which takes
                // only the file.
                ::close(fd);
                return false;
            }
            // A file system without locks: the folder's lock alone tells.
            m_fd = fd;
            settled = true;
            break;
        }
        // Held, unless the file was removed (by an instance that just ended)
        // or replaced between the open and the lock: then on the file as
        // named now.
        if (::lstat(native.constData(), &named) != 0 || !sameFile(opened, named)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_fileLocked = true;
        if (writable) {
            // Who holds it, for a person looking; never read back.
            const QByteArray info = QByteArray::number(static_cast<qint64>(::getpid())) + "\nRovana\n" +
                                    QSysInfo::machineHostName().toUtf8() + '\n';
            if (::ftruncate(fd, 0) == 0) {
                [[maybe_unused]] const ssize_t written = ::pwrite(fd, info.constData(), info.size(), 0);
            }
        }
        settled = true;
        break;
    }
    if (!settled) {
        return false; // replaced again and again: an instance is at it
    }
    // Whether the settings can be saved is the folder's to say: a lock file
    // of this user's takes writes in a read-only folder too.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        m_folderWrites = deniedWrites(error) ? FolderWrites::ReadOnly : FolderWrites::Failing;
        m_folderError = error;
    } else if (makeError != 0 && !deniedWrites(makeError)) {
        m_folderWrites = FolderWrites::Failing;
        m_folderError = makeError;
    }
    return true;
}

} // namespace shell

namespace mRovana
{

namespace
{

std::unique_ptr<shell::InstanceLock> g_instanceLock;

QString FolderNotice(const shell::InstanceLock& lock)
{
    const QString named = u"プログラムフォルダ\n"_s + ProgramFolder() + u"\n"_s;
    const QString notSaved = u"設定は保存されません。"_s;
    switch (lock.folderWrites()) {
    case shell::FolderWrites::Yes:
        return {};
    case shell::FolderWrites::ReadOnly:
        return named + u"は読み取り専用です。"_s + notSaved;
    case shell::FolderWrites::Failing:
        return named + u"に書き込めません。"_s + NamedFailure::SaveReason(lock.folderError()) + notSaved;
    }
    return {};
}

QString LockFileNotice(const shell::InstanceLock& lock)
{
    QString why;
    switch (lock.fileProblem()) {
    case shell::LockFileProblem::None:
        return lock.excludes() ? QString() : u"Rovana の二重起動を防げません。"_s;
    case shell::LockFileProblem::Folder:
        why = u"はフォルダのため"_s;
        break;
    case shell::LockFileProblem::Fifo:
        why = u"は名前付きパイプ（FIFO）のため"_s;
        break;
    case shell::LockFileProblem::NotAFile:
        why = u"は通常のファイルでないため"_s;
        break;
    case shell::LockFileProblem::Link:
        why = u"はシンボリックリンクのため"_s;
        break;
    case shell::LockFileProblem::Unreadable:
        why = u"を読み取る権限がないため"_s;
        break;
    case shell::LockFileProblem::Unopenable:
        why = u"を開けないため（エラー番号 "_s + QString::number(lock.fileError()) + u"）"_s;
        break;
    }
    return u"ロックファイル\n"_s + lock.path() + u"\n"_s + why + u"使えません。"_s +
           (lock.excludes() ? u"Rovana の二重起動は、このファイルを使わずに防ぎます。"_s
                            : u"Rovana の二重起動を防げません。"_s);
}

} // namespace

shell::InstanceLockResult AcquireInstanceLock()
{
    if (g_instanceLock) {
        return shell::InstanceLockResult::Taken;
    }
    auto lock = std::make_unique<shell::InstanceLock>(ProgramFolder() + u"/Rovana.lock"_s);
    const shell::InstanceLockResult result = lock->take();
    if (result == shell::InstanceLockResult::Taken) {
        g_instanceLock = std::move(lock);
    }
    return result;
}

void ReleaseInstanceLock()
{
    g_instanceLock.reset();
}

bool ClaimInstance()
{
    if (AcquireInstanceLock() == shell::InstanceLockResult::Running) {
        // The first instance's window may be always on top: the box must
        // not open behind it, where nobody sees it and the start seems lost.
        MsgBoxOnTop(u"すでに起動しています"_s, platform::MsgIcon::Information, u"Rovana"_s);
        return false;
    }
    const shell::InstanceLock& lock = *g_instanceLock;
    // One box for all there is to say, the folder first.
    QStringList notices;
    for (const QString& notice : {FolderNotice(lock), LockFileNotice(lock)}) {
        if (!notice.isEmpty()) {
            notices << notice;
        }
    }
    if (!notices.isEmpty()) {
        MsgBox(notices.join(u"\n\n"_s), platform::MsgIcon::Exclamation);
    }
    if (lock.folderWrites() != shell::FolderWrites::Yes) {
        // Said once: every settings file of the folder would fail again.
        mIniFile::Ini_QuietWriteFailuresIn(ProgramFolder());
    }
    return true;
}

} // namespace mRovana
