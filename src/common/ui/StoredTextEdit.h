#pragma once

#include "common/ini/StoredText.h"

#include <QValidator>

class QComboBox;
class QPlainTextEdit;
class QWidget;

/// Text boxes whose text is stored (common/StoredText.h).
namespace StoredText
{

/// Accepts one-line text of characters CP932 can hold, without control
/// characters, of at most `maxBytes` CP932 bytes; a yen sign or an overline
/// is taken in its full-width form (StoredText::InStoredForm), which reads
/// back the same.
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

/// Keeps the memo box's stored form within `maxBytes` CP932 bytes and its
/// characters within CP932: text typed or pasted beyond that is cut at the
/// last character that fits.
void LimitMemo(QPlainTextEdit* memo, qsizetype maxBytes = kMaxValueBytes);

/// A combo box that offers its entries and takes typed text as well (no
/// typed entry is added to the list), limited as Validator limits it. A text
/// it is given or an entry chosen from its list shows its start.
QComboBox* TypingCombo(QWidget* parent, const QString& name);

} // namespace StoredText
