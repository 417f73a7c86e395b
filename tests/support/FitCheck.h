#pragma once

#include <QWidget>

#include <string>
#include <vector>

namespace fitcheck
{

/// What a driver would see cut or covered in `window` at its default size:
/// a control over a frame's title, a caption, label, box text, frame title or
/// list header wider or taller than its control. One line per finding, naming
/// the control by object name (or its text) and the sizes.
std::vector<std::string> Problems(QWidget& window);

} // namespace fitcheck
