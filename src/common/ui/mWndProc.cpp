#include "common/ui/mWndProc.h"

#include "common/text/Twips.h"

#include <QVariant>
#include <QWidget>

namespace
{

// The window's own minimum size from before the hook, kept on the window
// itself as the original kept the previous window procedure per window.
constexpr char kPrevMinimumSize[] = "mWndProc.PrevMinimumSize";

} // namespace

namespace mWndProc
{

QSize MinTrackSize()
{
    // Sizes, not edges: the fraction is dropped, as the minimum always was.
    return QSize(MinTrackWidthTwips / TwipsPerPixel, MinTrackHeightTwips / TwipsPerPixel);
}

void InstallWndProc(QWidget* window)
{
    if (window == nullptr) {
        return;
    }
    if (!IsWndProcInstalled(window)) {
        window->setProperty(kPrevMinimumSize, window->minimumSize());
    }
    // Maximising is the window manager's: a maximised window covers the
    // available screen from its top-left corner without further help.
    window->setMinimumSize(MinTrackSize());
}

void RemoveWndProc(QWidget* window)
{
    if (window == nullptr || !IsWndProcInstalled(window)) {
        return;
    }
    window->setMinimumSize(window->property(kPrevMinimumSize).toSize());
    window->setProperty(kPrevMinimumSize, QVariant());
}

bool IsWndProcInstalled(const QWidget* window)
{
    return window != nullptr && window->property(kPrevMinimumSize).isValid();
}

} // namespace mWndProc
