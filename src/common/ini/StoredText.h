#pragma once

#include <QString>

/// Text whose value goes into an INI file (a vehicle data file, a record
/// log): the INI reader gives a value back through a 1024-byte buffer, and
/// code page 932 holds only its own characters, so a stored text keeps to
/// what comes back unchanged.
namespace StoredText
{

/// Longest value the INI reader returns, in CP932 bytes.
inline constexpr qsizetype kMaxValueBytes = 1023;

/// The text with the characters CP932 would store as ASCII (and read back as
/// another character) in the full-width form that reads back the same: the
/// yen sign U+00A5 as ￥ (U+FFE5), the overline U+203E as ￣ (U+FFE3). Text
/// boxes whose text is stored take them so.
QString InStoredForm(const QString& text);

/// The stored form of a memo: its lines joined with "<>".
QString MemoToStored(const QString& text);
/// The memo box's text of a stored memo: the "<>" pieces as lines.
QString StoredToMemo(const QString& stored);

/// The memo text cut so that its stored form fits in `maxBytes` CP932
/// bytes (a line break counts as its joiner); characters CP932 cannot hold
/// and control characters other than line breaks are dropped, and those it
/// would store as another are taken in their stored form (InStoredForm).
QString FitMemo(const QString& text, qsizetype maxBytes = kMaxValueBytes);

/// A note photo's comment with no "$$" left in it: the photo entry is
/// "path$$comment", split at its first "$$", so every run of "$" becomes
/// one and "a$$$b" is stored as "a$b" and reads back whole.
QString WithoutPhotoSeparator(const QString& comment);

/// A character no stored one-line text may hold.
bool IsControl(QChar c);

} // namespace StoredText
