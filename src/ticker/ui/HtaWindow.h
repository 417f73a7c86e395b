#pragma once

#include <QString>

class QWebEngineView;

/// Opens an HTML application in a window of ours with a web view. The file
/// is read as a tool's text (UTF-8 with a BOM or when valid, else CP932) and
/// shown with its own folder as the base of relative links. The window takes
/// the page's own title, else `title`, else the file's name; it is not modal,
/// closes when the page asks it to, and deletes itself when closed.
///
/// A missing file, or one that is no HTML text (unreadable, binary, larger
/// than a page can be), says why in a message and opens nothing: the result
/// is then null.
QWebEngineView* ShowHtaWindow(const QString& file, const QString& title);
