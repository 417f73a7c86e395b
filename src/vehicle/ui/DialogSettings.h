#pragma once

#include <memory>

class QWidget;
class cTransparency;

/// The window settings every dialog of the vehicle book applies when it
/// loads: translucency and always-on-top from the shared settings. The
/// dialog keeps the result for its lifetime and so releases it when it goes.
std::unique_ptr<cTransparency> ApplyDialogSettings(QWidget* form);
