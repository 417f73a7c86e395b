#include "common/ui/FrameTitle.h"

#include <QGroupBox>

#include <algorithm>
#include <climits>

namespace FrameTitle
{

int ContentsTop(const QGroupBox& frame)
{
    // QGroupBox keeps its contents margins at the style's contents rectangle,
    // which lies below the title drawn in the frame's own font.
    return frame.contentsRect().top();
}

int KeepBelowTitle(QGroupBox& frame)
{
    int first = INT_MAX;
    int last = 0;
    const QList<QWidget*> controls = frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* w : controls) {
        if (w->isWindow()) {
            continue;
        }
        first = std::min(first, w->y());
        last = std::max(last, w->y() + w->height());
    }
    const int top = ContentsTop(frame);
    if (first == INT_MAX || first >= top) {
        return 0;
    }
    const int shift = top - first;
    for (QWidget* w : controls) {
        if (!w->isWindow()) {
            w->move(w->x(), w->y() + shift);
        }
    }
    const int innerBottom = frame.contentsRect().bottom() + 1;
    if (last + shift > innerBottom) {
        frame.resize(frame.width(), frame.height() + last + shift - innerBottom);
    }
    return shift;
}

void KeepBelowTitles(QWidget& window)
{
    QList<QGroupBox*> frames = window.findChildren<QGroupBox*>();
    // Inner frames first, so an outer frame sees its inner frame's final size.
    std::reverse(frames.begin(), frames.end());
    for (QGroupBox* frame : frames) {
        if (!frame->title().isEmpty()) {
            KeepBelowTitle(*frame);
        }
    }
}

} // namespace FrameTitle
