#pragma once

#include <QValidator>

class QPlainTextEdit;

/// Text boxes whose text goes into a vehicle data file: the INI reader gives
/// a value back through a 1024-byte buffer, and code page 932 holds only its
/// own characters, so the boxes accept no more than what is stored unchanged.
namespace StoredText
{

/// Longest value the INI reader returns, in CP932 bytes.
inline constexpr qsizetype kMaxValueBytes = 1023;

/// Accepts one-line text of characters CP932 can hold, without control
/// characters, of at most `maxBytes` CP932 bytes.
class Validator final : public QValidator
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Validator)

public:
    explicit Validator(QObject* parent, qsizetype maxBytes = kMaxValueBytes, bool digitsOnly = false,
                       qsizetype maxChars = -1);
    State validate(QString& input, int& pos) const override;

private:
    qsizetype m_maxBytes;
    bool m_digitsOnly;
    qsizetype m_maxChars;
};

/// The stored form of a memo: its lines joined with "<>".
QString MemoToStored(const QString& text);
/// The memo box's text of a stored memo: the "<>" pieces as lines.
QString StoredToMemo(const QString& stored);

/// Keeps the memo box's stored form within `maxBytes` CP932 bytes and its
/// characters within CP932: text typed or pasted beyond that is cut at the
/// last character that fits.
void LimitMemo(QPlainTextEdit* memo, qsizetype maxBytes = kMaxValueBytes);

/// The memo text cut so that its stored form fits (exposed for tests).
QString FitMemo(const QString& text, qsizetype maxBytes = kMaxValueBytes);

} // namespace StoredText
