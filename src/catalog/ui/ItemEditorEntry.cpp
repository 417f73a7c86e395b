#include "catalog/ui/ItemEditorEntry.h"

#include "catalog/mItemEditor.h"
#include "catalog/ui/fItemEditor.h"

#include <QPointer>

namespace
{

QPointer<fItemEditor>& editor()
{
    static QPointer<fItemEditor> w;
    return w;
}

/// Forwards the catalogue's write notifications to the open editor.
class EditorObserver final : public mItemEditor::CatalogWriteObserver
{
public:
    void beforeCatalogWrite(const QString&) override
    {
        if (editor()) {
            editor()->BeforeExternalWrite();
        }
    }
    void afterCatalogWrite(const QString&) override
    {
        if (editor()) {
            editor()->AfterExternalWrite();
        }
    }
};

EditorObserver& observer()
{
    static EditorObserver o;
    return o;
}

} // namespace

void ShowItemEditor(QWidget* mainWindow)
{
    Q_UNUSED(mainWindow);
    if (editor()) {
        if (editor()->isMinimized()) {
            editor()->showNormal();
        }
        editor()->raise();
        editor()->activateWindow();
        return;
    }
    // Stays installed: it forwards nothing once the editor is gone.
    mItemEditor::SetCatalogWriteObserver(&observer());
    // A window of its own, not owned by the main window, as the original
    // editor was: it can sit behind or beside the main window.
    editor() = new fItemEditor();
    editor()->show();
}

void CloseItemEditor()
{
    if (editor()) {
        editor()->close();
    }
}

fItemEditor* ItemEditorWindow()
{
    return editor().data();
}
