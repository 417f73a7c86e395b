/*
 * Makes the widgets of a book's side panel and works out where they go, with sizes in twips turned
 * into pixels by Place. The larger builders combine the smaller ones: a captioned list or total is
 * a Caption with its control one caption height below. Nothing is stored here; the caller gets
 * plain pointers to widgets that belong to their Qt parent. Thumbnail and Browser return widgets
 * without a position, which the caller still has to set.
 */
#include "shell/ui/BookPanel.h"

#include "shell/ui/BrowserControl.h"
#include "shell/ui/UpDown.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>

namespace shell::panel
{

namespace
{
// What a caption takes above the control it names (twips).
constexpr int32_t kCaptionHeight = 270;
} // namespace

void Place(QWidget* w, const TwipsRect& twips)
{
    w->setGeometry(TwipsRectToPixels(twips));
}

void Place(QWidget* w, int32_t left, int32_t top, int32_t width, int32_t height)
{
    Place(w, TwipsRect{left, top, width, height});
}

QFrame* SideFrame(QWidget* sideBar, const QString& name)
{
    auto* frame = new QFrame(sideBar);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::NoFrame);
    // An explicit hide keeps the frame out of sight even when the side bar is shown later; it
    // appears only once it is shown itself.
    frame->hide();
    return frame;
}

QLabel* Caption(QWidget* frame, const QString& text, int32_t left, int32_t top)
{
    auto* label = new QLabel(text, frame);
    // The width runs to 1900, so a caption at left 120 is 1780 wide; `left` has to stay below
    // 1900. Placing comes before measuring because the loop below needs the label's width in
    // pixels.
    Place(label, left, top, 1900 - left, 255);
    // A text that the substituted Japanese font draws wider than the Windows
    // font did is set a little smaller rather than clipped.
    QFont f = label->font();
    const int room = label->width();
    // From 9 points the size falls by halves to 7 at the lowest, where the text may still be too
    // wide. A font sized in pixels reports -1 points and is left alone.
    while (QFontMetrics(f).horizontalAdvance(text) > room && f.pointSizeF() > 7.0) {
        f.setPointSizeF(f.pointSizeF() - 0.5);
    }
    label->setFont(f);
    return label;
}

QLabel* TotalLabel(QWidget* frame, const QString& name, int32_t top)
{
    auto* label = new QLabel(frame);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Box);
    label->setFrameShadow(QFrame::Plain);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = label->font();
    f.setPointSize(12);
    label->setFont(f);
    Place(label, 120, top, 1635, 345);
    return label;
}

QComboBox* DropDownList(QWidget* frame, const QString& name, int32_t top)
{
    auto* combo = new QComboBox(frame);
    combo->setObjectName(name);
    combo->setEditable(false);
    Place(combo, 120, top, 1635, 315);
    return combo;
}

std::tuple<QFrame*, QComboBox*, QLabel*> ListFrame(QWidget* sideBar, const QString& frameName,
                                                   const QString& viewName, const QString& totalName)
{
    QFrame* frame = SideFrame(sideBar, frameName);
    QComboBox* view = DropDownList(frame, viewName, 60);
    // The combo covers 60 to 375, the caption starts at 480 and the total at 750.
    return {frame, view, CaptionedTotal(frame, QStringLiteral("合計金額："), totalName, 480)};
}

QComboBox* CaptionedList(QWidget* frame, const QString& caption, const QString& name, int32_t top)
{
    Caption(frame, caption, 120, top);
    return DropDownList(frame, name, top + kCaptionHeight);
}

QLabel* CaptionedTotal(QWidget* frame, const QString& caption, const QString& name, int32_t top)
{
    Caption(frame, caption, 120, top);
    return TotalLabel(frame, name, top + kCaptionHeight);
}

void ResetChoices(QComboBox* combo, const QString& first, int current)
{
    // Clearing, adding the first entry and choosing an index can each emit a change signal; the
    // blocker holds them back until the function returns.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItem(first);
    // The list has one entry at this point, so 0 selects it and -1 leaves nothing chosen.
    combo->setCurrentIndex(current);
}

UpDown* Stepper(QWidget* frame, const QString& name, int32_t top)
{
    auto* ud = new UpDown(frame);
    ud->setObjectName(name);
    Place(ud, 120, top, 1665, 315);
    return ud;
}

QLabel* Thumbnail(QWidget* frame, const QString& name)
{
    auto* image = new QLabel(frame);
    image->setObjectName(name);
    // The picture is stretched to the label without keeping its proportions, so the label's shape
    // decides how it looks.
    image->setScaledContents(true);
    image->setFrameShape(QFrame::Box);
    image->setFrameShadow(QFrame::Plain);
    return image;
}

TwipsRect ThumbnailArea(int32_t frameWidth, int32_t frameHeight)
{
    const int32_t width = frameWidth - 100;
    // Multiplying first matters in integer arithmetic, as 3 / 4 alone would be 0. A frame of 1900
    // x 6000 gives a box 1800 wide and 1350 high, with its top at 4550.
    const int32_t height = width * 3 / 4;
    return TwipsRect{50, frameHeight - height - 100, width, height};
}

BrowserControl* Browser(QWidget* contentHost, const QString& name)
{
    BrowserControl* b = BrowserControl::create(contentHost);
    b->setObjectName(name);
    b->hide();
    return b;
}

TwipsRect WideArea(const TwipsRect& contentArea)
{
    // A content area 8000 wide gives a browser 9900 wide starting at 60; the area's own left edge
    // plays no part.
    return TwipsRect{60, contentArea.Top, contentArea.Width + 1900, contentArea.Height};
}

} // namespace shell::panel
