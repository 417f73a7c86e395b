#include "StoredText.h"

#include "common/cp932.h"
#include "common/mIniFile.h"

#include <QPlainTextEdit>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace StoredText
{

namespace
{

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

} // namespace

Validator::Validator(QObject* parent, qsizetype maxBytes, bool digitsOnly, qsizetype maxChars)
    : QValidator(parent), m_maxBytes(maxBytes), m_digitsOnly(digitsOnly), m_maxChars(maxChars)
{
}

QValidator::State Validator::validate(QString& input, int& /*pos*/) const
{
    if (m_maxChars >= 0 && input.size() > m_maxChars) {
        return Invalid;
    }
    for (const QChar c : input) {
        if (isControl(c) || (m_digitsOnly && (c < u'0' || c > u'9'))) {
            return Invalid;
        }
    }
    if (!cp932::canEncode(input) || cp932::byteLength(input) > m_maxBytes) {
        return Invalid;
    }
    return Acceptable;
}

QString MemoToStored(const QString& text)
{
    return mIniFile::JoinLines(text);
}

QString StoredToMemo(const QString& stored)
{
    return stored.split(u"<>"_s).join(u'\n');
}

QString FitMemo(const QString& text, qsizetype maxBytes)
{
    // Nothing CP932 cannot hold is kept, so nothing turns into "?".
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        QString piece(c);
        if (c.isHighSurrogate() && i + 1 < text.size()) {
            piece += text.at(++i);
        }
        if (c == u'\n' || (!isControl(c) && cp932::canEncode(piece))) {
            kept += piece;
        }
    }
    // A line break is stored as "<>": standing in for it with a two-byte
    // character lets the common cut count it so. Every kept character is one
    // UTF-16 unit either way, so the cut's length is the length to keep.
    QString measured = kept;
    measured.replace(u'\n', QChar(0x3013));
    return kept.left(cp932::truncateText(measured, maxBytes).size());
}

void LimitMemo(QPlainTextEdit* memo, qsizetype maxBytes)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxBytes] {
        const QString text = memo->toPlainText();
        const QString fitted = FitMemo(text, maxBytes);
        if (fitted == text) {
            return;
        }
        const int position = std::min<int>(memo->textCursor().position(), static_cast<int>(fitted.size()));
        memo->setPlainText(fitted);
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(position);
        memo->setTextCursor(cursor);
    });
}

} // namespace StoredText
