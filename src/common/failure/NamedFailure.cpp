/*
 * Turns failures into message boxes and log entries. An errno becomes a sentence through
 * KnownSaveReason and SaveReason, and Text or TrapText puts it beneath the message. Report logs
 * and then shows; ReportOnce does so for the first failure of a message and name and only logs the
 * later ones. What was already shown is kept in one process-wide set behind a mutex, which Said
 * reads and Clear empties.
 */
#include "common/failure/NamedFailure.h"

#include "common/files/StoredFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <mutex>

using namespace Qt::StringLiterals;

namespace NamedFailure
{

namespace
{

struct SaidSet {
    std::mutex mutex;
    QSet<QString> said;
};

SaidSet& saidSet()
{
    static SaidSet s;
    return s;
}

// The line break keeps pairs such as "ab" with "c" and "a" with "bc" from becoming the same key.
QString keyOf(const QString& message, const QString& name)
{
    return message + u'\n' + name;
}

} // namespace

std::optional<QString> KnownSaveReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return u"ディスクの空きが足りません。"_s;
    case EACCES:
    case EPERM:
        return u"読み取り専用か、書き込みが許可されていません。"_s;
    case EROFS:
        return u"読み取り専用のドライブにあります。"_s;
    case EISDIR:
        return u"ファイルの代わりに同じ名前のフォルダーがあります。"_s;
    case EINVAL:
        return u"普通のファイルではありません。"_s;
    case ELOOP:
        return u"シンボリックリンクが循環しているため、行き先のファイルがありません。"_s;
    case EXDEV:
        return u"シンボリックリンクがプログラムフォルダーの外のファイルを指しているため、保存しませんでした。"_s;
    case ENOENT:
    case ENOTDIR:
        return u"保存先のフォルダーがありません。"_s;
    case ENAMETOOLONG:
        return u"ファイル名が長すぎます。"_s;
    case EIO:
        return u"ディスクの読み書きに失敗しました。"_s;
    case EFBIG:
        // An errno carries no bound, so the default one is named here; a caller with another bound
        // can call PastBoundReason itself.
        return PastBoundReason(StoredFile::kDefaultMaxBytes);
    default:
        return std::nullopt;
    }
}

QString Megabytes(qint64 bytes)
{
    // Whole division drops the remainder: 1.5 mebibytes reads "1 MB", and anything below one reads
    // "0 MB".
    return QString::number(bytes / (1024 * 1024)) + u" MB"_s;
}

QString PastBoundReason(qint64 maxBytes)
{
    // No reader would open the file again.
    return u"保存すると"_s + Megabytes(maxBytes) +
           u"を超え、読み込めない大きさになるため、保存しませんでした。"_s;
}

QString ErrorNumberText(int error)
{
    return u"（エラー番号 "_s + QString::number(error) + u"）"_s;
}

QString SaveReason(int error)
{
    // An errno outside the table keeps its number, so 16 gives "保存できませんでした（エラー番号 16）。".
    return KnownSaveReason(error).value_or(u"保存できませんでした"_s + ErrorNumberText(error) + u"。"_s);
}

QString Text(const QString& message, const QString& name, const QString& reason)
{
    QString text = message;
    // Trimming only decides whether the line is blank; the name itself is added as it came, and so
    // is the reason below.
    if (!name.trimmed().isEmpty()) {
        text += u'\n' + name;
    }
    if (!reason.trimmed().isEmpty()) {
        text += u'\n' + reason;
    }
    return text;
}

QString Refusal(const ErrObject& err)
{
    // Only these two error numbers carry text meant for the driver. An empty result tells TrapText
    // to show the message alone.
    if (err.Number != vberr::SaveError && err.Number != vberr::BookingRefused) {
        return {};
    }
    // Raised without a reason of its own: the runtime's text says nothing more.
    if (err.Description.trimmed().isEmpty() || err.Description == StandardErrorDescription(err.Number)) {
        return {};
    }
    return err.Description;
}

QString TrapText(const QString& message, const ErrObject& err)
{
    const QString refusal = Refusal(err);
    return refusal.isEmpty() ? message : message + u'\n' + refusal;
}

QString FileShown(const QString& file)
{
    // A blank name comes back as it is, so that it is not turned into a path under the working
    // directory.
    if (file.trimmed().isEmpty()) {
        return file;
    }
    // cleanPath works on the text alone, removing "." and ".." without following symbolic links,
    // so a link is shown under its own name.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
}

QString SaveFailure(const QString& file, const QString& reason)
{
    return file.trimmed().isEmpty() ? reason : FileShown(file) + u'\n' + reason;
}

bool Report(const QString& place, const QString& message, const QString& name, const ErrObject& err,
            QObject* owner, Logged logged)
{
    if (logged == Logged::NamingFile) {
        // The name goes into a copy, because the box below already gives it a line of its own and
        // shows the description as raised.
        ErrObject named = err;
        named.Description += u" ("_s + name + u")"_s;
        WriteErrorLog(place, named);
    } else {
        WriteErrorLog(place, err);
    }
    MsgBox(Text(message, name, err.Description), platform::MsgIcon::Critical, platform::MsgButtons::OK, {}, 0,
           owner);
    return true;
}

bool ReportOnce(const QString& place, const QString& message, const QString& name, const ErrObject& err)
{
    {
        // This inner block releases the lock before Report opens its box. The mutex is not
        // recursive, so a ReportOnce or Said call on this thread while the box is open would
        // otherwise deadlock.
        SaidSet& s = saidSet();
        const std::lock_guard lock(s.mutex);
        const QString key = keyOf(message, name);
        if (s.said.contains(key)) {
            WriteErrorLog(place, err);
            return false;
        }
        // Recorded before the box is shown, so the same failure arriving while it is still open is
        // only logged.
        s.said.insert(key);
    }
    return Report(place, message, name, err);
}

bool Said(const QString& message, const QString& name)
{
    SaidSet& s = saidSet();
    const std::lock_guard lock(s.mutex);
    return s.said.contains(keyOf(message, name));
}

void Clear()
{
    SaidSet& s = saidSet();
    const std::lock_guard lock(s.mutex);
    s.said.clear();
}

} // namespace NamedFailure

void ReportFailure(const QString& place, const QString& message, const ErrObject& err,
                   QObject* owner) noexcept
{
    // Logged before the box, so the entry exists even if showing the message fails.
    WriteErrorLog(place, err);
    try {
        // An exception leaving a noexcept function would end the program, so whatever the box
        // throws is dropped here.
        MsgBox(NamedFailure::TrapText(message, err), platform::MsgIcon::Critical, platform::MsgButtons::OK,
               {}, 0, owner);
    } catch (...) {
    }
}
