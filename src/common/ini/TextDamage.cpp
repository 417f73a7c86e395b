#include "common/ini/TextDamage.h"

#include "common/failure/NamedFailure.h"
#include "common/failure/Platform.h"
#include "common/files/StoredFile.h"
#include "common/ini/IniCache.h"
#include "common/ini/IniDocument.h"
#include "common/text/cp932.h"

#include <QFile>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace TextDamage
{

namespace
{

const QString kFolder = u"ファイルの代わりに同じ名前のフォルダーがあるため読み込めません。"_s;
const QString kSpecial = u"普通のファイルではないため読み込めません。"_s;
const QString kTooLarge = u"ファイルが大きすぎるため読み込めません。"_s;
const QString kUnreadable =
    u"ファイルを読み取れません（読み取りの許可がないか、読み取り中にエラーが起きました）。"_s;

/// What stands in the place of a file that exists and was not read.
QString NotAFile(const QString& file)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 && errno == ELOOP) {
        return NamedFailure::SaveReason(ELOOP);
    }
    switch (StoredFile::kind(file)) {
    case StoredFile::Kind::Folder:
        return kFolder;
    case StoredFile::Kind::Special:
        return kSpecial;
    case StoredFile::Kind::Missing:
    case StoredFile::Kind::File:
        break;
    }
    return kUnreadable;
}

bool IsUtf16(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

/// The first byte outside ASCII, or the size when there is none.
qsizetype FirstNonAscii(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (uint64_t word = 0; i + 8 <= n; i += 8) {
        std::memcpy(&word, p + i, sizeof word);
        if (word & 0x8080808080808080ULL) {
            break;
        }
    }
    while (i < n && (p[i] & 0x80) == 0) {
        ++i;
    }
    return i;
}

/// The length of the well-formed UTF-8 sequence at `p` (at most `left`
/// bytes), 0 when there is none: no overlong form, no surrogate, nothing
/// past U+10FFFF, as Qt's decoder takes it.
int Utf8Sequence(const unsigned char* p, qsizetype left)
{
    const unsigned char c = p[0];
    int length = 0;
    unsigned char low = 0x80; // the bounds of the second byte
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    }
    if (length == 0 || left < length || p[1] < low || p[1] > high) {
        return 0;
    }
    for (int k = 2; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

/// How the bytes read as UTF-8.
enum class Utf8Scan {
    /// Not UTF-8, or a byte order mark alone.
    No,
    /// UTF-8 whose every sequence is two bytes long: in CP932 those are
    /// often pairs of half-width katakana ("ﾚｷﾞｭﾗｰ" is DA B7 DE AD D7 B0).
    TwoByteOnly,
    /// UTF-8 holding a sequence of three or four bytes, as every kana and
    /// kanji of a UTF-8 file is written.
    Wider,
};

/// A scan, without the decoding; the bytes before `from` are ASCII.
Utf8Scan ScanUtf8(const QByteArray& bytes, qsizetype from)
{
    if (bytes == "\xEF\xBB\xBF") {
        return Utf8Scan::No;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    bool wider = false;
    for (qsizetype i = from; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int length = Utf8Sequence(p + i, n - i);
        if (length == 0) {
            return Utf8Scan::No;
        }
        wider = wider || length > 2;
        i += length;
    }
    return wider ? Utf8Scan::Wider : Utf8Scan::TwoByteOnly;
}

/// True when the bytes are UTF-8 text rather than code page 932. CP932
/// comes first: bytes that decode whole as CP932 are CP932 unless they
/// hold a sequence CP932 text hardly ever forms, UTF-8's three- or
/// four-byte one. Half-width katakana alone never makes a file UTF-8.
bool IsUtf8(const QByteArray& bytes, qsizetype from)
{
    switch (ScanUtf8(bytes, from)) {
    case Utf8Scan::No:
        return false;
    case Utf8Scan::TwoByteOnly:
        return !cp932::decodesWhole(bytes);
    case Utf8Scan::Wider:
        break;
    }
    return true;
}

/// Whether the file was cut short, where that can be told. A last line
/// without a line break is a line like any other (Notepad saves files so),
/// so only a last line that cannot be whole says so: one that ends inside a
/// two-byte character, a section header without its "]", a line that is no
/// section, key, comment or blank line. In a record log, where the program
/// writes every record with the same keys, so is a last record without a
/// key every other record has: the rest of it was lost. (A hand-made last
/// record that leaves out such a key and has no line break after it is
/// taken for cut too; nothing is written for it, the driver is only told.)
bool CutShort(const IniDocument& doc, Layout layout)
{
    switch (doc.lastLine()) {
    case IniDocument::LastLine::Ended:
        return false;
    case IniDocument::LastLine::SplitCharacter:
    case IniDocument::LastLine::OpenHeader:
    case IniDocument::LastLine::NoKey:
        return true;
    case IniDocument::LastLine::Whole:
        break;
    }
    return layout == Layout::Records && doc.lastSectionLacksSharedKey();
}

} // namespace

Encoding EncodingOf(const QByteArray& bytes)
{
    if (IsUtf16(bytes)) {
        return Encoding::Utf16;
    }
    const qsizetype firstNonAscii = FirstNonAscii(bytes);
    if (firstNonAscii < bytes.size() && !bytes.contains('\0') && IsUtf8(bytes, firstNonAscii)) {
        return Encoding::Utf8;
    }
    return Encoding::Cp932;
}

QString NotAFileReason(const QString& file)
{
    return NotAFile(file);
}

QString TooLargeReason()
{
    return kTooLarge;
}

QString CutShortReason()
{
    return u"ファイルが途中で切れているため、最後の行が欠けている可能性があります。"_s;
}

QString EmptyReason()
{
    return u"ファイルが空です（中身が失われた可能性があります）。"_s;
}

QString OfDocument(const IniDocument& doc, Layout layout)
{
    const QByteArray& bytes = doc.bytes();
    switch (EncodingOf(bytes)) {
    case Encoding::Utf16:
        return u"Shift-JIS ではなく UTF-16 で保存されているため、正しく読み込めません。"_s;
    case Encoding::Utf8:
        return u"Shift-JIS ではなく UTF-8 で保存されているため、文字が正しく読み込めません。"_s;
    case Encoding::Cp932:
        break;
    }
    if (bytes.contains('\0')) {
        return u"テキストではないデータが含まれているため、一部しか読み込めません。"_s;
    }
    if (CutShort(doc, layout)) {
        return CutShortReason();
    }
    if (!cp932::decodesWhole(bytes)) {
        return u"Shift-JIS として読めない文字が含まれているため、一部が正しく読み込めません。"_s;
    }
    return {};
}

QString Of(const QString& file, Layout layout)
{
    const IniCache::Snapshot snap = IniCache::document(file);
    switch (snap.state) {
    case IniCache::State::Missing:
        return {};
    case IniCache::State::Unreadable:
        return NotAFile(file);
    case IniCache::State::TooLarge:
        return kTooLarge;
    case IniCache::State::Present:
        break;
    }
    return OfDocument(*snap.doc, layout);
}

void Report(const QString& place, const QString& message, const QString& file, const QString& problem,
            QObject* owner)
{
    NamedFailure::Report(place, message, file, ErrObject{0, problem, u"Rovana"_s}, owner,
                         NamedFailure::Logged::NamingFile);
}

namespace
{

bool Say(const QString& what, const QString& file, const QString& damage, const QString& consequence)
{
    if (damage.isEmpty()) {
        return false;
    }
    MsgBox(NamedFailure::Text(what, file, damage) + u'\n' + consequence, platform::MsgIcon::Exclamation);
    return true;
}

} // namespace

bool SayIfDamaged(const QString& what, const QString& file, const QString& consequence)
{
    const IniCache::Snapshot snap = IniCache::document(file);
    if (snap.state != IniCache::State::Present) {
        return false;
    }
    return Say(what, file, OfDocument(*snap.doc, Layout::Sections), consequence);
}

QString UnusableReason(const QString& file)
{
    const QString damage = Of(file, Layout::Sections);
    if (!damage.isEmpty()) {
        return damage;
    }
    const IniCache::Snapshot snap = IniCache::document(file);
    return snap.state == IniCache::State::Present && snap.doc->bytes().trimmed().isEmpty() ? EmptyReason()
                                                                                           : QString();
}

bool SayIfUnusable(const QString& what, const QString& file, const QString& consequence)
{
    return Say(what, file, UnusableReason(file), consequence);
}

} // namespace TextDamage
