#include "shell/ui/MainToolbar.h"

#include "common/text/Twips.h"
#include "shell/mRovana.h"

#include <QAction>
#include <QLayout>
#include <QMainWindow>
#include <QToolBar>

#include <array>
#include <cstdlib>

namespace shell
{

int ToolbarIconSize(int32_t skinSize)
{
    constexpr std::array<int, 3> sizes{16, 24, 32};
    int nearest = sizes.front();
    for (const int size : sizes) {
        if (std::abs(int64_t{skinSize} - size) <= std::abs(int64_t{skinSize} - nearest)) {
            nearest = size;
        }
    }
    return nearest;
}

void PlaceToolbar(QMainWindow* window, QToolBar* toolbar, QWidget* inner, int32_t skinSize)
{
    const int32_t header = mRovana::ComputeLayout(skinSize, 0, 0).headerOffset;
    if (header > 0) {
        if (toolbar->parentWidget() != inner) {
            window->removeToolBar(toolbar);
            toolbar->setParent(inner);
            window->layout()->activate();
        }
        toolbar->setGeometry(TwipsRectToPixels(TwipsRect{0, 0, PixelsToTwips(inner->width()), header}));
        toolbar->show();
        return;
    }
    if (toolbar->parentWidget() != window) {
        window->addToolBar(Qt::TopToolBarArea, toolbar);
        // The band's context menu would offer to hide the only toolbar.
        toolbar->toggleViewAction()->setVisible(false);
        toolbar->show();
        // The inner area shrinks now, not at the next layout pass, so the
        // layout that follows reads its new size.
        window->layout()->activate();
    }
}

} // namespace shell
