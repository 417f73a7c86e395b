#include "common/ui/InputButtons.h"

#include "common/text/Twips.h"

#include <QDialog>
#include <QFrame>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace InputButtons
{

Buttons AddBelowLine(QWidget* dialog, int32_t lineTop, int32_t buttonTop)
{
    // The etched separator: a shadow line above a highlight line.
    auto* line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, TwipsToPixels(lineTop), dialog->width(),
                      TwipsToPixels(lineTop + 10) - TwipsToPixels(lineTop) + 1);

    Buttons b;
    b.input = new QPushButton(u"入力"_s, dialog);
    b.input->setObjectName(u"cmdInput"_s);
    b.input->setDefault(true);
    b.input->setGeometry(TwipsRectToPixels({5310, buttonTop, 1212, 375}));
    b.cancel = new QPushButton(u"キャンセル"_s, dialog);
    b.cancel->setObjectName(u"cmdCancel"_s);
    b.cancel->setGeometry(TwipsRectToPixels({6750, buttonTop, 1212, 375}));
    return b;
}

void FocusedButtonTakesEnter(QDialog* dialog)
{
    // An auto-default button becomes the default while it has the focus and
    // gives the role back to the dialog's own default button when it loses it.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->window() == dialog) {
            button->setAutoDefault(true);
        }
    }
}

void SetTabOrder(const QList<QWidget*>& order)
{
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

} // namespace InputButtons
