/*
 * Holds typed text to what CP932 storage can take. One-line fields refuse a bad edit through
 * Validator, while a memo box, which takes no validator, is corrected after each change.
 */
#include "common/ui/StoredTextEdit.h"

#include "common/text/cp932.h"
#include "common/ui/EntryFocus.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace StoredText
{

Validator::Validator(QObject* parent, qsizetype maxBytes, bool digitsOnly, qsizetype maxChars)
    : QValidator(parent), m_maxBytes(maxBytes), m_digitsOnly(digitsOnly), m_maxChars(maxChars)
{
}

QValidator::State Validator::validate(QString& input, int& /*pos*/) const
{
    // One character for another of the same length: the cursor stays put.
    input = InStoredForm(input);
    if (m_maxChars >= 0 && input.size() > m_maxChars) {
        return Invalid;
    }
    for (const QChar c : input) {
        if (IsControl(c) || (m_digitsOnly && (c < u'0' || c > u'9'))) {
            return Invalid;
        }
    }
    // The limit counts bytes, not characters: ten full-width characters take 20 bytes in CP932.
    if (!cp932::canEncode(input) || cp932::byteLength(input) > m_maxBytes) {
        return Invalid;
    }
    return Acceptable;
}

void LimitMemo(QPlainTextEdit* memo, qsizetype maxBytes)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxBytes] {
        const QString text = memo->toPlainText();
        const QString fitted = FitMemo(text, maxBytes);
        // The setPlainText below emits textChanged again and re-enters this handler; the nested
        // call stops here once FitMemo returns its text unchanged.
        if (fitted == text) {
            return;
        }
        // Replacing the text resets the cursor, so its position is taken first and clamped: 120 in
        // a text cut to 100 becomes 100.
        const int position = std::min<int>(memo->textCursor().position(), static_cast<int>(fitted.size()));
        memo->setPlainText(fitted);
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(position);
        memo->setTextCursor(cursor);
    });
}

QComboBox* TypingCombo(QWidget* parent, const QString& name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setValidator(new Validator(combo));
    EntryFocus::ShowStartUnfocused(combo->lineEdit());
    return combo;
}

} // namespace StoredText
