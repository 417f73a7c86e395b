#pragma once

#include <cstdint>
#include <initializer_list>

class QLabel;
class QTreeView;
class QWidget;

/// How the input forms fit the Windows layout's places to the fonts they
/// are drawn in here (Noto Sans CJK JP for the Windows names): its line is
/// taller than the Windows font's, and its Japanese wider.
namespace FormLayout
{

/// Sizes the caption to its text and moves it up or down, keeping its left
/// edge, so that it stands level with the one-line `box` beside it: the
/// Windows layout centred the two in its font, and a taller line drawn from
/// the same top sits lower than the box. Both share a parent.
void LevelWith(QLabel* caption, const QWidget* box);

/// Gives the list's columns their widths in twips, the last one what is
/// left of the list; no column is narrower than its title needs. Where the
/// titles need more than the widths leave, the earlier columns give way,
/// the later ones first, down to their own titles, so that the columns
/// never run past the list's edge (a scroll bar under an empty list).
void FitColumns(QTreeView* list, std::initializer_list<int32_t> twips);

} // namespace FormLayout
