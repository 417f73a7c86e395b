#pragma once

#include <QString>

/// Opens an HTML application in a window of ours with a web view; the
/// window closes itself and is not modal.
void ShowHtaWindow(const QString& file, const QString& title);
