/*
 * Levels captions with their boxes and shares a list's width among its columns. FitColumns
 * measures what each title needs, widens columns to the requested twips, then takes any overrun
 * back. It reads the model's titles and the list's current width, so both must be set first.
 */
#include "common/ui/FormLayout.h"

#include "common/text/Twips.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace FormLayout
{

void LevelWith(QLabel* caption, const QWidget* box)
{
    caption->adjustSize();
    caption->move(caption->x(), box->y() + (box->height() - caption->height()) / 2);
}

void FitColumns(QTreeView* list, std::initializer_list<int32_t> twips)
{
    QHeaderView* header = list->header();
    const int columns = header->count();
    if (columns == 0) {
        return;
    }
    // The style's margin either side of a title, and the line between sections.
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
    std::vector<int> need(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const QString title = header->model()->headerData(c, Qt::Horizontal).toString();
        need[static_cast<size_t>(c)] = header->fontMetrics().horizontalAdvance(title) + margin;
    }
    std::vector<int> width = need;
    int32_t left = 0;
    size_t i = 0;
    for (const int32_t w : twips) {
        // The last column stays at its title's need, and surplus entries are ignored.
        if (i + 1 >= width.size()) {
            break;
        }
        // Subtracting two converted positions keeps rounding from adding up across columns.
        width[i] = std::max(width[i], TwipsToPixels(left + w) - TwipsToPixels(left));
        left += w;
        ++i;
    }
    const int inner = list->width() - 2 * list->frameWidth();
    int excess = -inner;
    for (const int w : width) {
        excess += w;
    }
    // Starts left of the last column. With needs 40, 40, 40, widths 100, 80, 40 and inner 170,
    // excess is 50: column 1 gives 40, column 0 gives 10.
    for (size_t k = width.size() - 1; k-- > 0 && excess > 0;) {
        const int give = std::min(excess, width[k] - need[k]);
        width[k] -= give;
        excess -= give;
    }
    // The last column is stretched over what is left; its own size is the
    // least it keeps.
    header->setStretchLastSection(true);
    for (size_t k = 0; k < width.size(); ++k) {
        header->resizeSection(static_cast<int>(k), width[k]);
    }
}

} // namespace FormLayout
