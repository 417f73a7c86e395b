#pragma once

#include "glidecap/GlidecapEngine.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QSize>

#include <functional>

class QPainter;

namespace glidecap
{

/// The control's persistent image: the engine draws every frame into it and
/// the window paints it. It lives with the control object, so the animation
/// goes on (and is measured) whether or not a window shows it.
class ImageSurface final : public Surface
{
public:
    ImageSurface();

    QSizeF area() const override { return QSizeF(m_image.size()); }
    QSizeF measure(const QString& text) const override;
    void drawHorizontal(const QString& text, double x, double y, Color color) override;
    void drawVertical(const QString& text, double x, double y, Color color) override;

    /// The inner size of the window; the image is cleared.
    void resize(const QSize& size);
    void setFont(const QFont& font);
    const QFont& font() const { return m_font; }
    /// A new back colour clears the image to it, as a window's persistent
    /// image is cleared when its background changes.
    void setBackColor(Color c);
    /// Transparent (0): pixels left in the back colour are cleared, so only
    /// the caption shows and the container shows through elsewhere.
    void setTransparent(bool transparent);
    bool transparent() const { return m_transparent; }

    const QImage& image() const { return m_image; }
    /// Told after every frame, so the window repaints.
    std::function<void()> onFrame;

    /// A container colour as shown: 0x00BBGGRR, or a system colour (top bit
    /// set) taken from the application's palette.
    static QColor toQColor(Color c);

private:
    void clear();
    /// Clears the image, paints one frame with `font` in `color` and tells
    /// the window.
    void drawFrame(Color color, const QFont& font, const std::function<void(QPainter&)>& paint);
    static QImage::Format format();

    QImage m_image;
    QFont m_font;
    QFontMetricsF m_metrics;
    Color m_backColor = 0x00FFFFFF;
    bool m_transparent = true;
};

} // namespace glidecap
