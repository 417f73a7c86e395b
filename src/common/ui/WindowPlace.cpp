#include "WindowPlace.h"

#include "common/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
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
