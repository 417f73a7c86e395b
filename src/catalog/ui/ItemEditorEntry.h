#pragma once

class QWidget;
class fItemEditor;

/// The main window's door to the item editor (its ItemEditor button and the
/// menu "アイテムエディター起動(&E)").
///
/// The editor is modeless and exists once: the first call opens it, a later
/// call brings the open window forward. While it is open it is told about
/// every registration the input forms make, so its working copy and the
/// item file stay in step.
void ShowItemEditor(QWidget* mainWindow);

/// Closes the editor if it is open (the main window's unload, before the
/// main window writes its settings). Its own unload saves its window
/// settings and writes pending rows back.
void CloseItemEditor();

/// The open editor, or nullptr.
fItemEditor* ItemEditorWindow();
