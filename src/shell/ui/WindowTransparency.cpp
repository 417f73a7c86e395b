/*
 * Copies the shell's window settings into a cTransparency bound to a form. The factory runs the
 * same copy as a later update does.
 */
#include "shell/ui/WindowTransparency.h"

#include "common/ui/cTransparency.h"
#include "shell/mRovana.h"

std::unique_ptr<cTransparency> MakeWindowTransparency(QWidget* form)
{
    auto transparency = std::make_unique<cTransparency>();
    ApplyWindowTransparency(*transparency, form);
    return transparency;
}

void ApplyWindowTransparency(cTransparency& transparency, QWidget* form)
{
    transparency.setForm(form);
    transparency.setEnabled(mRovana::OpacityWindowTransparency);
    // With the setting off, the stored opacity is ignored and 100 is passed.
    transparency.setOpacity(mRovana::OpacityWindowTransparency ? mRovana::OpacityWindowOpacity : 100);
    transparency.setTarget(mRovana::OpacityWindowTarget);
    transparency.setTopMost(mRovana::MainTopMost);
}
