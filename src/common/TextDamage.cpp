#include "TextDamage.h"

#include "Platform.h"
#include "cp932.h"
#include "mDebug.h"

#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace TextDamage
{

namespace
{

/// Why the file could not be read at all; empty when its bytes were read.
QString NotRead(const StoredFile::Contents& contents, const QString& file)
{
    switch (contents.status) {
    case StoredFile::Contents::Status::Ok:
    case StoredFile::Contents::Status::Missing:
        return {};
    case StoredFile::Contents::Status::NotAFile:
        return StoredFile::kind(file) == StoredFile::Kind::Folder
                   ? u"ファイルの代わりに同じ名前のフォルダーがあるため読み込めません。"_s
                   : u"普通のファイルではないため読み込めません。"_s;
    case StoredFile::Contents::Status::TooLarge:
        return u"ファイルが大きすぎるため読み込めません。"_s;
    case StoredFile::Contents::Status::Unreadable:
        return u"ファイルを読み取れません（読み取りの許可がないか、読み取り中にエラーが起きました）。"_s;
    }
    return {};
}

bool IsUtf16(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

} // namespace

QString OfRead(const StoredFile::Contents& contents, const QString& file)
{
    if (!contents.ok()) {
        return NotRead(contents, file);
    }
    const QByteArray& bytes = contents.bytes;
    if (IsUtf16(bytes)) {
        return u"Shift-JIS ではなく UTF-16 で保存されているため、正しく読み込めません。"_s;
    }
    if (bytes.contains('\0')) {
        return u"テキストではないデータが含まれているため、一部しか読み込めません。"_s;
    }
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) {
        // Shift-JIS text is almost never valid UTF-8; UTF-8 text written by
        // another editor is, and would be read as garbled characters.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString asUtf8 = utf8.decode(bytes);
        if (!asUtf8.isEmpty() && !utf8.hasError()) {
            return u"Shift-JIS ではなく UTF-8 で保存されているため、文字が正しく読み込めません。"_s;
        }
    }
    // Every line the system writes ends in CR LF; a last line without one was
    // cut, perhaps inside a character.
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r')) {
        return u"ファイルが途中で切れているため、最後の行が欠けている可能性があります。"_s;
    }
    if (!ascii && cp932::decode(bytes).contains(QChar::ReplacementCharacter)) {
        return u"Shift-JIS として読めない文字が含まれているため、一部が正しく読み込めません。"_s;
    }
    return {};
}

QString Of(const QString& file)
{
    return OfRead(StoredFile::read(file), file);
}

void Report(const QString& place, const QString& message, const QString& file, const QString& problem,
            QObject* owner)
{
    WriteErrorLog(place, ErrObject{0, problem + u" ("_s + file + u")"_s, u"Rovana"_s});
    MsgBox(message + u"\n"_s + file + u"\n"_s + problem, platform::MsgIcon::Critical,
           platform::MsgButtons::OK, {}, 0, owner);
}

} // namespace TextDamage
