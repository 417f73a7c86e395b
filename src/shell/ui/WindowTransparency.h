#pragma once

#include <memory>

class QWidget;
class cTransparency;

/// The translucency and always-on-top that every window of the shell takes
/// from the settings record when it loads (OpacityWindow values, MainTopMost).
/// The window keeps the result for its lifetime and releases it when it goes.
std::unique_ptr<cTransparency> MakeWindowTransparency(QWidget* form);
/// The same settings given to an existing translucency object (the main
/// window's, after the options changed them).
void ApplyWindowTransparency(cTransparency& transparency, QWidget* form);
