#include "common/failure/mDebug.h"

#include "common/files/AtomicFile.h"
#include "common/files/Descriptor.h"
#include "common/files/ProgramFolder.h"
#include "common/files/StoredPath.h"
#include "common/text/Clock.h"
#include "common/text/cp932.h"
#include "common/text/mFormat.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mDebug
{

namespace
{
constexpr qint64 kMaxLogSize = 300000;
}

QString ErrorLogPath()
{
    QString folder = ProgramFolder();
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    return folder + u"Error.log"_s;
}

void WriteErrorLog(const QString& place, const ErrObject& err) noexcept
{
    if constexpr (!kLogging) {
        return;
    }
    // A caller that logs and then reports errno still finds its own.
    const ErrnoKeeper kept;
    try {
        // "ERROR.LOG" copied with the program folder is this log too. A link
        // is followed only as a save follows it (to a file of the program
        // folder); one leading out or to nothing gets no entry, so the log
        // never writes or creates a file outside.
        const QString path = AtomicFile::saveTarget(ResolvePath(ErrorLogPath()));
        if (path.isEmpty()) {
            return;
        }
        const QByteArray native = QFile::encodeName(path);
        struct stat st = {};
        if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMaxLogSize) {
            ::unlink(native.constData());
        }
        const QDateTime now = Clock::now();
        const QString number =
            err.Number >= 0 ? u" "_s + QString::number(err.Number) : QString::number(err.Number);
        const QString entry = u"エラー　　フォーム名またはプロシージャ名 = "_s + place +
                              u" でエラーが発生しています。\r\n"_s + u"エラー　　発生日時 = "_s +
                              mFormat::ShortDate(now.date()) + u" "_s + mFormat::TimeText(now.time()) +
                              u"\r\n"_s + u"エラー　　概要(Description) = "_s + err.Description + u"\r\n"_s +
                              u"エラー　　番号(Number) = "_s + number + u"\r\n"_s +
                              u"エラー　　(Source) = "_s + err.Source + u"\r\n"_s + u"\r\n"_s;
        // Appended in place, not saved whole: a log entry is never worth the
        // rest of the log. Anything but a regular file is not written to, and
        // a link put in its place meanwhile is not followed.
        const int fd = ::open(native.constData(),
                              O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            return;
        }
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            writeAll(fd, cp932::encode(entry));
        }
        ::close(fd);
    } catch (...) {
        // The logger must never stop the program.
    }
}

} // namespace mDebug
