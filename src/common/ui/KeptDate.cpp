#include "KeptDate.h"

#include "common/mFormat.h"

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
    const std::optional<QDate> date = mFormat::ParseDate(stored);
    if (date && *date >= picker->minimumDate() && *date <= picker->maximumDate()) {
        picker->setDate(*date);
        return;
    }
    m_kept = stored;
    label->setText(u"保存されている"_s + what + u"「"_s + stored + u"」は日付として読めません。"_s + what +
                   u"を選び直さなければ、そのまま残します。"_s);
    label->show();
    QObject::connect(picker, &QDateEdit::dateChanged, label, [this, label] {
        m_kept.clear();
        label->hide();
    });
}
