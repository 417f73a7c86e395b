#include "FitCheck.h"

#include "common/ui/ProgramStart.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QTreeView>

#include <cmath>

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

/// The height the glyphs of `text` take. A box or label clips its text to
/// itself, so what must fit is the ink, not the font's line: Noto CJK's line
/// is taller than the 300 twips boxes of the Windows layout, while its
/// glyphs stand well inside them.
int inkHeight(const QFontMetrics& fm, const QString& text)
{
    return fm.tightBoundingRect(text).height();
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
    return Need{t, {fm.horizontalAdvance(t) + frame, inkHeight(fm, t) + frame}};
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

/// A box's text, left-aligned, is a name the driver typed or chose: one
/// longer than the box is read by moving through it, as on Windows, and
/// only its start must show (boxStart). A right-aligned number shows whole.
std::optional<Need> lineEditNeed(const QLineEdit* edit)
{
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal) {
        return std::nullopt;
    }
    // The frame and the text margins Qt keeps on either side.
    const QFontMetrics fm = edit->fontMetrics();
    const bool number = (edit->alignment() & Qt::AlignRight) != 0;
    return Need{edit->text(),
                {number ? fm.horizontalAdvance(edit->text()) + 8 : 0, inkHeight(fm, edit->text())}};
}

/// A drop-down list shows its entry in its field, beside the arrow; the
/// driver cannot move through it there.
std::optional<Need> dropDownNeed(const QComboBox* combo)
{
    if (combo->isEditable() || combo->currentText().isEmpty()) {
        return std::nullopt;
    }
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = false;
    opt.frame = combo->hasFrame();
    opt.subControls = QStyle::SC_All;
    opt.currentText = combo->currentText();
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics fm = combo->fontMetrics();
    // The label is drawn one pixel inside the field on either side.
    const int around = combo->width() - field.width() + 2;
    return Need{combo->currentText(),
                {fm.horizontalAdvance(combo->currentText()) + around, inkHeight(fm, combo->currentText())}};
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
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        return dropDownNeed(combo);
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

/// Each column title against what shows of its column: its width, less
/// what lies beyond the list's edge (a list whose columns are wider than it
/// shows the last of them cut, with a scroll bar even when it is empty).
void headerSections(const QHeaderView* header, std::vector<std::string>& out)
{
    if (header->orientation() != Qt::Horizontal || header->isHidden() || header->model() == nullptr) {
        return;
    }
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const auto* list = qobject_cast<const QAbstractItemView*>(header->parentWidget());
    const int edge = list != nullptr ? list->viewport()->width() : header->width();
    if (header->length() > edge) {
        std::ostringstream s;
        s << nameOf(header->parentWidget(), {}) << " columns take " << header->length() << ", the list shows "
          << edge << ": a scroll bar under them, even with no rows";
        out.push_back(s.str());
    }
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) == 0) {
            continue;
        }
        const QString t = header->model()->headerData(i, Qt::Horizontal).toString();
        const int need = header->fontMetrics().horizontalAdvance(t) + margin;
        // Where the column starts as the list shows it unscrolled.
        const int start = header->sectionPosition(i);
        const int shows = std::min(header->sectionSize(i), edge - start);
        if (!t.isEmpty() && need > shows) {
            std::ostringstream s;
            s << nameOf(header->parentWidget(), {}) << " column \"" << t.toStdString() << "\" needs " << need
              << ", shows " << shows << " of " << header->sectionSize(i);
            out.push_back(s.str());
        }
    }
}

/// A box whose text is wider than it shows the text's start while the
/// driver is not typing in it: the end of a name set from code or chosen
/// from a list says nothing without its start.
void boxStart(const QLineEdit* edit, std::vector<std::string>& out)
{
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal || edit->hasFocus() ||
        edit->cursorPosition() == 0) {
        return;
    }
    const int room = edit->width() - 8;
    if (edit->fontMetrics().horizontalAdvance(edit->text()) <= room) {
        return;
    }
    out.push_back(nameOf(edit, edit->text()) + " \"" + edit->text().toStdString() +
                  "\" shows its end: its start is scrolled out of sight");
}

/// The caption of a box is drawn in its window's text size, and one beside
/// its box stands level with it: the Windows layout centred them on each other
/// in its font, and a taller line drawn from the same top stands lower.
void captions(const QLabel* label, const QWidget& window, std::vector<std::string>& out)
{
    const QWidget* box = label->buddy();
    if (label->text().isEmpty() || box == nullptr) {
        return;
    }
    if (label->font().pointSizeF() < window.font().pointSizeF()) {
        std::ostringstream s;
        s << nameOf(label, label->text()) << " \"" << label->text().toStdString() << "\" is drawn in "
          << label->font().pointSizeF() << " pt, the window's text in " << window.font().pointSizeF()
          << " pt";
        out.push_back(s.str());
    }
    if (!onScreen(box, window)) {
        return;
    }
    const QRect caption(label->mapTo(&window, QPoint(0, 0)), label->size());
    const QRect beside(box->mapTo(&window, QPoint(0, 0)), box->size());
    // A box of one line; a caption beside a taller box stands at its top.
    const bool sameRow = beside.top() < caption.bottom() && caption.top() < beside.bottom();
    if (!sameRow || beside.left() < caption.left() || beside.height() > 2 * caption.height()) {
        return;
    }
    // Centres in half pixels: a caption one pixel off is rounding.
    const int offset = (caption.top() * 2 + caption.height()) - (beside.top() * 2 + beside.height());
    if (std::abs(offset) > 2) {
        std::ostringstream s;
        s << nameOf(label, label->text()) << " \"" << label->text().toStdString() << "\" stands "
          << std::abs(offset) / 2.0 << " px " << (offset > 0 ? "below" : "above") << " the middle of "
          << nameOf(box, {});
        out.push_back(s.str());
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
            continue;
        }
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            captions(label, window, out);
        }
        if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            boxStart(edit, out);
        }
        if (const std::optional<Need> need = needOf(w)) {
            reportTooSmall(w, *need, out);
        }
    }
}

} // namespace

ProgramFonts::ProgramFonts() : m_font(QApplication::font())
{
    programstart::InstallFontSubstitutes();
}

ProgramFonts::~ProgramFonts()
{
    QApplication::setFont(m_font);
}

std::vector<std::string> Problems(QWidget& window)
{
    std::vector<std::string> out;
    frames(window, out);
    texts(window, out);
    return out;
}

} // namespace fitcheck
