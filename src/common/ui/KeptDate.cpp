/*
 * Carries a record's date text through an edit form without losing what the picker cannot hold.
 * Show remembers the text and either sets the picker or keeps the text with a warning. ToStore,
 * called after it, decides from that state which text a save writes.
 */
#include "common/ui/KeptDate.h"

#include "common/text/mFormat.h"

#include <QDateEdit>
#include <QLabel>

using namespace Qt::StringLiterals;

QLabel* KeptDate::NewLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(u"lblDateKept"_s);
    label->setWordWrap(true);
    label->setStyleSheet(u"color: #b00000;"_s);
    label->hide();
    return label;
}

void KeptDate::Show(QDateEdit* picker, QLabel* label, const QString& stored, const QString& what)
{
    m_stored = stored;
    const std::optional<QDate> date = mFormat::ParseDate(stored);
    if (date && *date >= picker->minimumDate() && *date <= picker->maximumDate()) {
        picker->setDate(*date);
        return;
    }
    m_kept = stored;
    label->setText(u"保存されている"_s + what + u"「"_s + stored + u"」は日付として読めません。"_s + what +
                   u"を選び直さなければ、そのまま残します。"_s);
    label->show();
    // The lambda holds this, so the KeptDate must outlive the label, whose deletion ends the
    // connection.
    QObject::connect(picker, &QDateEdit::dateChanged, label, [this, label] {
        m_kept.clear();
        label->hide();
    });
}

QString KeptDate::ToStore(const QDateEdit* picker) const
{
    if (!m_kept.isEmpty()) {
        return m_kept;
    }
    const std::optional<QDate> stored = mFormat::ParseDate(m_stored);
    if (stored && *stored == picker->date()) {
        return m_stored;
    }
    return mFormat::ShortDate(picker->date());
}
