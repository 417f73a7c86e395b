#pragma once

#include <QVariantList>
#include <QWidget>

#include <functional>

namespace glidecap
{

class ImageSurface;

/// The control's window: paints the persistent image and hands its mouse
/// and keyboard events to the control object as the control's events.
class GlidecapWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlidecapWidget)

public:
    explicit GlidecapWidget(const ImageSurface& surface);

    /// 0 no border, 1 a single line.
    void setBorder(int style);

    /// The inner size changed (the border excluded).
    std::function<void(const QSize&)> onResize;
    /// An input event as the control raises it: event id and arguments
    /// (by reference: a handler may change them).
    std::function<void(int, QVariantList&)> onInput;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void raise(int id, QVariantList args = {});
    void mouseEvent(int id, QMouseEvent* event, Qt::MouseButtons buttons);

    const ImageSurface& m_surface;
    int m_border = 0;
    bool m_pressedInside = false;
};

/// The container's key code of a Qt key (letters and digits as their
/// capitals and digits, the usual codes for the others, 0 when none).
int keyCodeOf(int qtKey);
/// The container's shift mask: shift 1, control 2, alt 4.
int shiftMaskOf(Qt::KeyboardModifiers modifiers);

} // namespace glidecap
