#include "glidecap/ui/GlidecapSurface.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace glidecap
{

namespace
{

/// Characters that stand upright in a vertical line: the full-width forms
/// of the CJK scripts. Brackets, the long-vowel mark and the wave dash turn
/// with the line instead, as they do in a vertical font.
bool standsUpright(char32_t c)
{
    switch (c) {
    case U'ー':
    case U'〜':
    case U'～':
    case U'－':
    case U'（':
    case U'）':
    case U'［':
    case U'］':
    case U'｛':
    case U'｝':
        return false;
    default:
        break;
    }
    if (c >= U'〈' && c <= U'】') { // 〈〉《》「」『』【】
        return false;
    }
    if (c >= U'〔' && c <= U'〛') {
        return false;
    }
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

QPalette::ColorRole systemRole(std::uint32_t index)
{
    switch (index) {
    case 0x01: // desktop
    case 0x04: // menu
        return QPalette::Window;
    case 0x02: // active caption
    case 0x0D: // highlight
        return QPalette::Highlight;
    case 0x05: // window
        return QPalette::Base;
    case 0x06: // window frame
    case 0x10: // button shadow
        return QPalette::Dark;
    case 0x08: // window text
        return QPalette::Text;
    case 0x09: // caption text
    case 0x0E: // highlight text
        return QPalette::HighlightedText;
    case 0x00: // scroll bar
    case 0x0F: // button face
        return QPalette::Button;
    case 0x11: // grey text
        return QPalette::PlaceholderText;
    case 0x12: // button text
        return QPalette::ButtonText;
    case 0x14: // button highlight
        return QPalette::Light;
    case 0x17: // tip text
        return QPalette::ToolTipText;
    case 0x18: // tip background
        return QPalette::ToolTipBase;
    default:
        return QPalette::WindowText;
    }
}

} // namespace

ImageSurface::ImageSurface() : m_metrics(m_font)
{
    m_image = QImage(QSize(320, 240), format());
    clear();
}

QImage::Format ImageSurface::format()
{
    // Premultiplied ARGB also for an opaque strip: text draws faster into it
    // than into a plain RGB image.
    return QImage::Format_ARGB32_Premultiplied;
}

void ImageSurface::setBackColor(Color c)
{
    if (c == m_backColor) {
        return;
    }
    m_backColor = c;
    clear();
}

void ImageSurface::setTransparent(bool transparent)
{
    if (transparent == m_transparent) {
        return;
    }
    m_transparent = transparent;
    clear();
}

QColor ImageSurface::toQColor(Color c)
{
    if (c & 0x80000000u) {
        return QGuiApplication::palette().color(QPalette::Active, systemRole(c & 0xFFu));
    }
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

QSizeF ImageSurface::measure(const QString& text) const
{
    return {m_metrics.horizontalAdvance(text), m_metrics.height()};
}

void ImageSurface::resize(const QSize& size)
{
    const QSize s = size.expandedTo(QSize(1, 1));
    if (s != m_image.size()) {
        m_image = QImage(s, format());
    }
    clear();
}

void ImageSurface::setFont(const QFont& font)
{
    m_font = font;
    m_metrics = QFontMetricsF(m_font);
}

void ImageSurface::clear()
{
    if (m_transparent) {
        m_image.fill(Qt::transparent);
    } else {
        m_image.fill(toQColor(m_backColor));
    }
}

void ImageSurface::drawFrame(Color color, const QFont& font, const std::function<void(QPainter&)>& paint)
{
    clear();
    const QColor pen = toQColor(color);
    // On a transparent strip only what differs from the back colour shows,
    // so a caption in the back colour leaves the strip empty.
    if (!(m_transparent && pen == toQColor(m_backColor))) {
        QPainter p(&m_image);
        p.setFont(font);
        p.setPen(pen);
        paint(p);
    }
    if (onFrame) {
        onFrame();
    }
}

void ImageSurface::drawHorizontal(const QString& text, double x, double y, Color color)
{
    drawFrame(color, m_font, [&](QPainter& p) { p.drawText(QPointF(x, y + m_metrics.ascent()), text); });
}

void ImageSurface::drawVertical(const QString& text, double x, double y, Color color)
{
    QFont vertical = m_font;
    vertical.setBold(false); // vertical captions are never bold
    drawFrame(color, vertical, [&](QPainter& p) {
        const QFontMetricsF fm(vertical);
        // Turned a quarter clockwise about (x, y): the line runs down and its
        // cell extends to the left of x.
        p.translate(x, y);
        p.rotate(90);
        const double ascent = fm.ascent();
        const double height = fm.height();
        double along = 0;
        QString run;
        auto flushRun = [&]() {
            if (!run.isEmpty()) {
                p.drawText(QPointF(along, ascent), run);
                along += fm.horizontalAdvance(run);
                run.clear();
            }
        };
        for (qsizetype i = 0; i < text.size();) {
            const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                                   ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                   : text.at(i).unicode();
            const qsizetype len = c > 0xFFFF ? 2 : 1;
            const QString ch = text.mid(i, len);
            i += len;
            if (!standsUpright(c)) {
                run += ch;
                continue;
            }
            flushRun();
            const double w = fm.horizontalAdvance(ch);
            p.save();
            p.translate(along + w / 2, height / 2);
            p.rotate(-90);
            p.drawText(QPointF(-w / 2, -height / 2 + ascent), ch);
            p.restore();
            along += w;
        }
        flushRun();
    });
}

} // namespace glidecap
