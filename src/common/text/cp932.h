#pragma once

#include <QByteArray>
#include <QString>

/// Code page 932 (Shift-JIS as Windows writes it), through glibc iconv.
///
/// Every stored text of the system (INI files, item files, templates, pages,
/// Error.log) is CP932. Qt's own codecs and toLocal8Bit are never used for it:
/// they map ～, ① and the Windows-only rows differently.
namespace cp932
{

/// Encodes text; a character CP932 cannot hold becomes "?", as the Windows ANSI
/// functions write it.
QByteArray encode(const QString& text);

/// Decodes bytes; a byte sequence that is not valid CP932 becomes U+FFFD. The
/// single bytes 0x80, 0xA0 and 0xFD to 0xFF read as Windows reads them
/// (U+0080, U+F8F0, U+F8F1 to U+F8F3), and encode() writes those back.
QString decode(const QByteArray& bytes);

/// True when decode() reads every byte as a character: it gives no U+FFFD.
/// A scan, without the decoding.
bool decodesWhole(const QByteArray& bytes);

/// True when every character of the text survives encode() unchanged in
/// meaning: not the yen sign U+00A5 nor the overline U+203E, which are
/// stored as 0x5C and 0x7E and read back as "\\" and "~".
bool canEncode(const QString& text);

/// Length of the text in CP932 bytes.
qsizetype byteLength(const QString& text);

/// True when the byte is the first byte of a two-byte CP932 character.
inline bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

/// Cuts the bytes to at most maxBytes without splitting a two-byte character.
QByteArray truncate(const QByteArray& bytes, qsizetype maxBytes);

/// Cuts the text so that its CP932 form takes at most maxBytes.
QString truncateText(const QString& text, qsizetype maxBytes);

} // namespace cp932
