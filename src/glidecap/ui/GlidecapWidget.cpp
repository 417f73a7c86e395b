/*
 * Translates Qt's paint, resize, mouse and key events into the control's own terms. Painting
 * copies the surface's image inside the border margin; input leaves as an event id with an
 * argument list. The mouse handlers build their arguments in mouseEvent, and all input ends in
 * raise, which calls onInput. The widget keeps only a reference to the surface, so the surface
 * must outlive it. While onResize or onInput is unset, the events meant for it are dropped.
 */
#include "glidecap/ui/GlidecapWidget.h"

#include "glidecap/MarqueelApi.h"
#include "glidecap/ui/GlidecapSurface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace glidecap
{

namespace
{
// The bits add up: left and middle together give 1 + 4 = 5. Buttons other than these three add
// nothing, so a side button alone gives 0.
int buttonMaskOf(Qt::MouseButtons buttons)
{
    int mask = 0;
    if (buttons & Qt::LeftButton) {
        mask |= 1;
    }
    if (buttons & Qt::RightButton) {
        mask |= 2;
    }
    if (buttons & Qt::MiddleButton) {
        mask |= 4;
    }
    return mask;
}
} // namespace

int keyCodeOf(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey; // same codes
    }
    // Relies on Qt numbering the function keys without gaps: F1 gives 112, F5 gives 116 and F24
    // gives 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return 112 + (qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

int shiftMaskOf(Qt::KeyboardModifiers modifiers)
{
    int mask = 0;
    if (modifiers & Qt::ShiftModifier) {
        mask |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        mask |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        mask |= 4;
    }
    return mask;
}

GlidecapWidget::GlidecapWidget(const ImageSurface& surface) : m_surface(surface)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and MouseMove would not be
    // raised for a plain hover.
    setMouseTracking(true);
}

void GlidecapWidget::setBorder(int style)
{
    m_border = style;
    // Every style but 1 gets no margin. The margin shrinks contentsRect, which the painting, the
    // size passed to onResize and the mouse positions all start from.
    const int m = style == 1 ? 1 : 0;
    setContentsMargins(m, m, m, m);
    update();
}

void GlidecapWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A child widget without an auto-filled background lies over its
    // parent's painting, so on a transparent strip the container shows
    // through the image's empty pixels.
    p.drawImage(contentsRect().topLeft(), m_surface.image());
    if (m_border == 1) {
        p.setPen(palette().color(QPalette::WindowText));
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size,
        // so it is shrunk by one: at a width of 100 the right line falls on x = 99, still inside
        // the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void GlidecapWidget::resizeEvent(QResizeEvent*)
{
    if (onResize) {
        onResize(contentsRect().size());
    }
}

// `args` is taken by value so that the handler has a list of its own to change; the changes end
// with this call.
void GlidecapWidget::raise(int id, QVariantList args)
{
    if (onInput) {
        onInput(id, args);
    }
}

void GlidecapWidget::mouseEvent(int id, QMouseEvent* event, Qt::MouseButtons buttons)
{
    // Qt counts from the widget's corner, the control from the image's. With a border, (1, 1)
    // becomes (0, 0), and a point on the top left border pixel becomes (-1, -1).
    const QPointF at = event->position() - QPointF(contentsRect().topLeft());
    raise(id, {buttonMaskOf(buttons), shiftMaskOf(event->modifiers()), static_cast<float>(at.x()),
               static_cast<float>(at.y())});
}

void GlidecapWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressedInside = true;
    mouseEvent(marqueel::eventid::MouseDown, event, event->button());
}

void GlidecapWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Release passes button(), the one that changed, because buttons() no longer contains it by
    // now. MouseUp goes out before Click.
    mouseEvent(marqueel::eventid::MouseUp, event, event->button());
    // A click is a press and a release over the control.
    if (m_pressedInside && rect().contains(event->position().toPoint())) {
        raise(marqueel::eventid::Click);
    }
    m_pressedInside = false;
}

// Qt sends this in place of the second press, so m_pressedInside stays false and the second
// release raises no further Click. The whole sequence is MouseDown, MouseUp, Click, MouseDown,
// DblClick, MouseUp.
void GlidecapWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    mouseEvent(marqueel::eventid::MouseDown, event, event->button());
    raise(marqueel::eventid::DblClick);
}

void GlidecapWidget::mouseMoveEvent(QMouseEvent* event)
{
    mouseEvent(marqueel::eventid::MouseMove, event, event->buttons());
}

void GlidecapWidget::keyPressEvent(QKeyEvent* event)
{
    raise(marqueel::eventid::KeyDown, {keyCodeOf(event->key()), shiftMaskOf(event->modifiers())});
    const QString text = event->text();
    // KeyPress carries a character, not a key code: "a" gives 97 here but 65 in KeyDown. Control
    // characters are kept out, so Ctrl+A raises KeyDown alone.
    if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F) {
        raise(marqueel::eventid::KeyPress, {static_cast<int>(text.at(0).unicode())});
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
               event->key() == Qt::Key_Escape || event->key() == Qt::Key_Backspace) {
        // The text of these keys is a control character that the test above rejects, so their key
        // code is sent instead: 13, 27 or 8.
        raise(marqueel::eventid::KeyPress, {keyCodeOf(event->key())});
    }
}

void GlidecapWidget::keyReleaseEvent(QKeyEvent* event)
{
    raise(marqueel::eventid::KeyUp, {keyCodeOf(event->key()), shiftMaskOf(event->modifiers())});
}

} // namespace glidecap
