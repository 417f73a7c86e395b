/*
 * Gathers small desktop helpers: folder lookups, photo file kinds, the login name, colour bytes
 * and a URL test. The folder functions fall back on one another, from the last photo folder to
 * pictures, documents and finally home. One extension list feeds the dialog filter, the check of a
 * chosen file and the refusal message, so the three agree. The last photo folder is the only state
 * that changes, and it lasts as long as the process.
 */
#include "common/desktop/mFunction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mFunction
{

namespace
{
constexpr qsizetype kUserNameLimit = 255;

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
} // namespace

QString GetMyDocumentsFolder(QObject* owner)
{
    Q_UNUSED(owner);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt can name a standard location that does not exist on disk, so the directory is checked as
    // well.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return {};
    }
    return folder;
}

QString GetPicturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) {
        return pictures;
    }
    const QString documents = GetMyDocumentsFolder();
    return documents.isEmpty() ? QDir::homePath() : documents;
}

namespace
{
/// The photo pickers' shared memory, as the Windows dialogs kept the last
/// folder of the program.
QString& lastPhotoFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString PhotoStartFolder()
{
    // Checked again at each call, since the folder may have been deleted or unmounted since it was
    // remembered.
    const QString& last = lastPhotoFolder();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : GetPicturesFolder();
}

void RememberPhotoFolder(const QString& photoFile)
{
    // The absolute path keeps the folder valid if the working directory changes later.
    lastPhotoFolder() = photoFile.trimmed().isEmpty() ? QString() : QFileInfo(photoFile).absolutePath();
}

namespace
{
const QStringList& photoExtensions()
{
    static const QStringList kinds{u"jpg"_s, u"jpeg"_s, u"gif"_s, u"png"_s, u"bmp"_s};
    return kinds;
}
} // namespace

QString PhotoFilter()
{
    QStringList patterns;
    for (const QString& kind : photoExtensions()) {
        patterns << u"*."_s + kind;
    }
    // Gives "画像ファイル(*.jpg *.jpeg ...)|*.jpg;*.jpeg;...": spaces in the description, semicolons in
    // the pattern, and "|" between the two.
    return u"画像ファイル("_s + patterns.join(u' ') + u")|"_s + patterns.join(u';');
}

bool IsPhotoKind(const QString& path)
{
    // The folder part is dropped first, so a dot in a folder name is not taken for an extension:
    // "/a.png/photo" is refused, while "/a/b.old.JPG" passes as jpg.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && photoExtensions().contains(name.mid(dot + 1).toLower());
}

QString PhotoKindRefused()
{
    return u"指定したファイルは、対応していないファイルです。\n対応している画像の種類は "_s +
           photoExtensions().join(u", "_s) + u" です。"_s;
}

QString GetLogonUserName()
{
    QString name;
    // getpwuid returns storage that a later call may overwrite, so the name is copied into a
    // QString at once.
    if (const struct passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_name != nullptr) {
        name = QFile::decodeName(entry->pw_name);
    }
    if (name.isEmpty()) {
        name = qEnvironmentVariable("USER");
    }
    if (name.isEmpty()) {
        name = qEnvironmentVariable("LOGNAME");
    }
    return name.left(kUserNameLimit);
}

QString ColorToHex(int32_t color)
{
    // Cast to unsigned so that a value with the top bit set prints its bits and not a minus sign.
    // 255 gives "0000FF".
    return QString::number(static_cast<uint32_t>(color), 16).toUpper().rightJustified(6, u'0');
}

bool IsURL(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    // Below 2 covers a missing colon (-1), an empty scheme and a one-letter drive. It also
    // guarantees that at(0) exists.
    if (colon < 2 || !isAsciiLetter(text.at(0))) {
        return false;
    }
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = text.at(i);
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') {
            return false;
        }
    }
    return true;
}

int16_t GetRValue(int32_t color)
{
    // Red is the lowest byte: 0x00112233 gives red 0x33, green 0x22 and blue 0x11.
    return static_cast<int16_t>(static_cast<uint32_t>(color) & 0xFFu);
}

int16_t GetGValue(int32_t color)
{
    return static_cast<int16_t>((static_cast<uint32_t>(color) >> 8) & 0xFFu);
}

int16_t GetBValue(int32_t color)
{
    return static_cast<int16_t>((static_cast<uint32_t>(color) >> 16) & 0xFFu);
}

} // namespace mFunction
