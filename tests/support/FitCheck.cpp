#include "FitCheck.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeView>

#include <sstream>

using namespace Qt::StringLiterals;

namespace fitcheck
{

namespace
{

std::string nameOf(const QWidget* w, const QString& text)
{
    const QString name = w->objectName().isEmpty() ? u"\""_s + text + u'"' : w->objectName();
    return name.toStdString();
}

/// The text as drawn: without the mnemonic marker "&", an "&&" showing one.
QString shown(QString text)
{
    text.replace(u"&&"_s, u"\x01"_s);
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

bool onScreen(const QWidget* w, const QWidget& window)
{
    return w->isVisibleTo(&window) && w->width() > 0 && w->height() > 0;
}

void frames(QWidget& window, std::vector<std::string>& out)
{
    for (QGroupBox* frame : window.findChildren<QGroupBox*>()) {
        if (frame->title().isEmpty() || !onScreen(frame, window)) {
            continue;
        }
        // Qt keeps a frame's contents margins below the title as its style draws it.
        const int top = frame->contentsRect().top();
        for (const QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow() && onScreen(child, window) && child->y() < top) {
                std::ostringstream s;
                s << nameOf(child, {}) << " starts at y " << child->y() << " over the title of "
                  << nameOf(frame, frame->title()) << " (contents start at " << top << ")";
                out.push_back(s.str());
            }
        }
        const int titleWidth = frame->fontMetrics().horizontalAdvance(shown(frame->title())) + 16;
        if (titleWidth > frame->width()) {
            out.push_back(nameOf(frame, frame->title()) + " title wider than its frame");
        }
    }
}

void texts(QWidget& window, std::vector<std::string>& out)
{
    const auto report = [&out](const QWidget* w, const QString& text, QSize need) {
        if (need.width() <= w->width() && need.height() <= w->height()) {
            return;
        }
        std::ostringstream s;
        s << nameOf(w, text) << " \"" << text.toStdString() << "\" needs " << need.width() << "x"
          << need.height() << ", has " << w->width() << "x" << w->height();
        out.push_back(s.str());
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!onScreen(w, window)) {
            continue;
        }
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText ||
                label->text().contains(u'\n')) {
                continue;
            }
            const QString t = label->buddy() != nullptr ? shown(label->text()) : label->text();
            const int frame = 2 * label->frameWidth() + 2 * label->margin();
            report(label, t, {fm.horizontalAdvance(t) + frame, fm.height() + frame});
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            report(check, check->text(), {check->sizeHint().width(), fm.height()});
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            report(radio, radio->text(), {radio->sizeHint().width(), fm.height()});
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->text().isEmpty()) {
                continue;
            }
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            report(button, button->text(),
                   {fm.horizontalAdvance(shown(button->text())) + icon + 6, fm.height()});
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal) {
                continue;
            }
            // The frame and the text margins Qt keeps on either side.
            report(edit, edit->text(), {fm.horizontalAdvance(edit->text()) + 8, fm.height()});
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            if (header->orientation() != Qt::Horizontal || header->isHidden() || header->model() == nullptr) {
                continue;
            }
            const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i) || header->sectionSize(i) == 0) {
                    continue;
                }
                const QString t = header->model()->headerData(i, Qt::Horizontal).toString();
                const int need = header->fontMetrics().horizontalAdvance(t) + margin;
                if (!t.isEmpty() && need > header->sectionSize(i)) {
                    std::ostringstream s;
                    s << nameOf(header->parentWidget(), {}) << " column \"" << t.toStdString() << "\" needs "
                      << need << ", has " << header->sectionSize(i);
                    out.push_back(s.str());
                }
            }
        }
    }
}

} // namespace

std::vector<std::string> Problems(QWidget& window)
{
    std::vector<std::string> out;
    frames(window, out);
    texts(window, out);
    return out;
}

} // namespace fitcheck
