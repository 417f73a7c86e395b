/*
 * Looks up the user's documents folder and login name, tests text for a URL scheme and takes
 * colours apart. The two lookups return an empty string when the system gives nothing. Colours are
 * integers with red in the lowest byte, green next, then blue.
 */
#include "mFunction.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return {};
    }
    return folder;
}

QString GetLogonUserName()
{
    QString name;
    // The entry lies in storage the C library reuses, so the name is copied at once.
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
    // The digits follow the integer, so red comes last: 255 gives "0000FF". A negative value has
    // its top byte set and gives eight digits.
    return QString::number(static_cast<uint32_t>(color), 16).toUpper().rightJustified(6, u'0');
}

bool IsURL(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    // Below 2 covers both no colon (-1) and a drive letter, as "C:\x" has its colon at 1.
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
