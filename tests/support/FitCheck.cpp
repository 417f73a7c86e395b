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

#include <optional>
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

/// The text a control shows and the room it needs for it whole.
struct Need {
    QString text;
    QSize size;
};

std::optional<Need> labelNeed(const QLabel* label)
{
    if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText ||
        label->text().contains(u'\n')) {
        return std::nullopt;
    }
    const QFontMetrics fm = label->fontMetrics();
    const QString t = label->buddy() != nullptr ? shown(label->text()) : label->text();
    const int frame = 2 * label->frameWidth() + 2 * label->margin();
    return Need{t, {fm.horizontalAdvance(t) + frame, fm.height() + frame}};
}

std::optional<Need> pushButtonNeed(const QPushButton* button)
{
    if (button->text().isEmpty()) {
        return std::nullopt;
    }
    const QFontMetrics fm = button->fontMetrics();
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return Need{button->text(), {fm.horizontalAdvance(shown(button->text())) + icon + 6, fm.height()}};
}

std::optional<Need> lineEditNeed(const QLineEdit* edit)
{
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal) {
        return std::nullopt;
    }
    // The frame and the text margins Qt keeps on either side.
    const QFontMetrics fm = edit->fontMetrics();
    return Need{edit->text(), {fm.horizontalAdvance(edit->text()) + 8, fm.height()}};
}

/// The room a control with a text of its own needs; nothing for any other.
std::optional<Need> needOf(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        return labelNeed(label);
    }
    if (qobject_cast<const QCheckBox*>(w) != nullptr || qobject_cast<const QRadioButton*>(w) != nullptr) {
        const auto* box = static_cast<const QAbstractButton*>(w);
        return Need{box->text(), {box->sizeHint().width(), box->fontMetrics().height()}};
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        return pushButtonNeed(button);
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        return lineEditNeed(edit);
    }
    return std::nullopt;
}

void reportTooSmall(const QWidget* w, const Need& need, std::vector<std::string>& out)
{
    if (need.size.width() <= w->width() && need.size.height() <= w->height()) {
        return;
    }
    std::ostringstream s;
    s << nameOf(w, need.text) << " \"" << need.text.toStdString() << "\" needs " << need.size.width() << "x"
      << need.size.height() << ", has " << w->width() << "x" << w->height();
    out.push_back(s.str());
}

void headerSections(const QHeaderView* header, std::vector<std::string>& out)
{
    if (header->orientation() != Qt::Horizontal || header->isHidden() || header->model() == nullptr) {
        return;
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
            s << nameOf(header->parentWidget(), {}) << " column \"" << t.toStdString() << "\" needs " << need
              << ", has " << header->sectionSize(i);
            out.push_back(s.str());
        }
    }
}

void texts(QWidget& window, std::vector<std::string>& out)
{
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!onScreen(w, window)) {
            continue;
        }
        if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
            headerSections(header, out);
        } else if (const std::optional<Need> need = needOf(w)) {
            reportTooSmall(w, *need, out);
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
