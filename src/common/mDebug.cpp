#include "mDebug.h"

#include "Clock.h"
#include "ProgramFolder.h"
#include "StoredPath.h"
#include "cp932.h"
#include "mFormat.h"

#include <QFile>
#include <QFileInfo>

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
    try {
        // "ERROR.LOG" copied with the program folder is this log too.
        const QString path = ResolvePath(ErrorLogPath());
        const QFileInfo info(path);
        if (info.exists() && info.size() > kMaxLogSize) {
            QFile::remove(path);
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
        // rest of the log. Anything but a regular file is not written to.
        if (info.exists() && !info.isFile()) {
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            return;
        }
        file.write(cp932::encode(entry));
    } catch (...) {
        // The logger must never stop the program.
    }
}

} // namespace mDebug
