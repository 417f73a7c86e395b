#include "common/ui/WindowPlace.h"

#include "common/desktop/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
        areas.append(primary->availableGeometry());
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            areas.append(screen->availableGeometry());
        }
    }
    return areas;
}

TwipsRect RestoreWindowPlace(QWidget* window, const TwipsRect& stored, const QSize& minimumTwips)
{
    const TwipsRect place = BoundWindowPlace(stored, minimumTwips, AvailableScreenAreas());
    const QRect px = TwipsRectToPixels(place);
    window->resize(px.size());
    window->move(px.topLeft());
    return place;
}

namespace
{

/// The frame the window manager drew around a shown window; none before.
QMargins DrawnFrame(const QWidget* w)
{
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

/// What the window manager puts around `window`: its own frame once shown,
/// else one measured on a shown window of the program, else the style's
/// title bar and a border.
QMargins FrameMargins(const QWidget* window)
{
    if (window->isVisible() && !DrawnFrame(window).isNull()) {
        return DrawnFrame(window);
    }
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w != window && w->isVisible() && w->windowType() == Qt::Window && !DrawnFrame(w).isNull()) {
            return DrawnFrame(w);
        }
    }
    const int title = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return {2, title + 2, 2, 4};
}

} // namespace

void KeepWholeOnScreen(QWidget* window)
{
    if (window == nullptr || window->isMaximized() || window->isFullScreen()) {
        return;
    }
    const QMargins m = FrameMargins(window);
    // A top-level's position is its frame's corner.
    const QRect frame(window->pos(), window->size().grownBy(m));
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QPoint moved = FrameWithinScreen(frame, screen->availableGeometry());
    if (moved != frame.topLeft()) {
        window->move(moved);
    }
}
