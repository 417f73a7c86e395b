#pragma once

#include <QFont>
#include <QWidget>

#include <string>
#include <vector>

namespace fitcheck
{

/// What a driver would see cut or covered in `window` at its default size:
/// a control over a frame's title, a caption, label, box text, frame title or
/// list column title wider or taller than what shows of its control, a box
/// whose start is scrolled out of sight, a box's caption drawn smaller than the
/// window's text or standing off the level of the box beside it. One line
/// per finding, naming the control by object name (or its text) and the
/// sizes.
std::vector<std::string> Problems(QWidget& window);

/// While it lives, the windows are drawn in the fonts the programs give them
/// at start (the Windows font names shown in Noto Sans CJK JP): the fonts a
/// check must measure in.
class ProgramFonts
{
public:
    ProgramFonts();
    ~ProgramFonts();
    ProgramFonts(const ProgramFonts&) = delete;
    ProgramFonts& operator=(const ProgramFonts&) = delete;

private:
    QFont m_font;
};

} // namespace fitcheck
