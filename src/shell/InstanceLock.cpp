#include "InstanceLock.h"

#include "mRovana.h"

#include "common/Platform.h"
#include "common/ProgramFolder.h"
#include "common/mIniFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

using namespace Qt::StringLiterals;

namespace shell
{

namespace
{

// Between creating its lock file and writing its process id into it an
// instance needs well under this; an empty file older than that is left over.
constexpr qint64 kWritingMs = 500;

bool readable(QLockFile& lock)
{
    qint64 pid = 0;
    QString host;
    QString app;
    return lock.getLockInfo(&pid, &host, &app);
}

} // namespace

InstanceLockResult TakeInstanceLock(QLockFile& lock)
{
    // A running instance holds its lock however long it runs; one left by a
    // crashed instance is recognised by its dead process id and taken over.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        return InstanceLockResult::Taken;
    }
    if (lock.error() != QLockFile::LockFailedError) {
        return InstanceLockResult::FolderNotWritable;
    }
    if (readable(lock)) {
        return InstanceLockResult::Running;
    }
    const QString path = lock.fileName();
    const qint64 age = qAbs(QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime()));
    if (age < kWritingMs) {
        QThread::msleep(static_cast<unsigned long>(kWritingMs - age));
        if (readable(lock)) {
            return InstanceLockResult::Running;
        }
    }
    // Qt's own removal opens the file for writing first, which an unreadable
    // file may refuse; unlinking needs only the folder.
    if (!lock.removeStaleLockFile() && QFileInfo::exists(path)) {
        QFile::remove(path);
    }
    if (lock.tryLock(0)) {
        return InstanceLockResult::Taken;
    }
    // Another instance may have been quicker.
    if (lock.error() == QLockFile::LockFailedError && readable(lock)) {
        return InstanceLockResult::Running;
    }
    return InstanceLockResult::FolderNotWritable;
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
