#pragma once

#include "catalog/ui/EditorSupport.h"
#include "common/text/Twips.h"

#include <QMainWindow>
#include <QMap>
#include <QString>

#include <cstdint>
#include <memory>

class QAction;
class QFrame;
class QMenu;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class cTransparency;

/// The item editor: a tree of the current item file's categories and
/// sub-categories, the items of one sub-category in a list, and the commands
/// that edit, sort, merge and save item files. Modeless.
///
/// The list is a working copy of one sub-category section. The item dialog
/// writes single entries at once; a reorder or a removal only marks the list
/// modified, and the section is rewritten from the list (SetItem) when the
/// user leaves the sub-category, closes the window, or before any command
/// that rebuilds the tree or rewrites the item file. Writes the input forms
/// make while the window is open are bracketed by BeforeExternalWrite (the
/// working copy goes to the file first) and AfterExternalWrite (the window
/// reloads), so neither side overwrites the other's items.
class fItemEditor final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fItemEditor)

public:
    explicit fItemEditor(QWidget* parent = nullptr);
    ~fItemEditor() override;

    /// Rebuilds the tree from the current item file and opens its first node.
    void FileOpen();
    /// Writes the list's rows back to the section of the open sub-category.
    void SetItem();

    void tvwSection_NodeClick(QTreeWidgetItem* node);
    void lvwList_ColumnClick(int column);
    void lvwList_ItemClick(QTreeWidgetItem* row);
    void lvwList_DblClick();
    void tlbItem_ButtonClick(const QString& key);
    void mnuTopMost_Click();

    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileUnion_Click();
    void mnuCountAllReset_Click();
    void mnuQuit_Click();
    void mnuCtgAdd_Click();
    void mnuCtgSubAdd_Click();
    void mnuCtgEdit_Click();
    void mnuCtgRemove_Click();
    void mnuItemAdd_Click();
    void mnuItemEdit_Click();
    void mnuItemRemove_Click();
    void mnuItemSort_Click();
    void mnuItemURI_Click();
    void mnuOption_Click();

    /// Around a write another window makes to the item file.
    void BeforeExternalWrite();
    void AfterExternalWrite();

    QTreeWidgetItem* CurrentNode() const { return m_currentNode; }
    int32_t SelectedRow() const { return m_selectedRow; }
    bool ListModified() const { return m_listModified; }
    bool EditorTopMost() const { return m_editorTopMost; }
    /// The tree node of that name, or nullptr.
    QTreeWidgetItem* FindNode(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void FileSave();

    void createLines(QWidget* central);
    void createSectionTree(QWidget* central);
    void createItemList(QWidget* central);
    void connectSectionTree();
    void connectItemList();
    void buildMenus();
    void buildToolbar();
    /// The toolbar's buttons with the skin's icons, or as text where it has none.
    void fillToolbar(const ItemEditorEnvironment& env);
    void buildList();
    void setCaptionFor(const QString& path);
    void setItemButtons(bool enabled);
    void applyTopMost();
    /// Opens a node without the flush (the callers have flushed).
    void openNode(QTreeWidgetItem* node);
    /// Flushes pending rows and clears ListModified.
    void flushPending();
    /// Follows a switch of the current item file made elsewhere: the pending
    /// rows go to the file they came from, then the tree shows the new file.
    /// True when it switched.
    bool followItemFileSwitch();
    /// Rebuilds the tree and reopens the node and row that were open.
    void reloadKeepingPlace();
    bool rebuildTree();
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& name);
    /// A category just added: selected, scrolled to and opened.
    void showNewNode(QTreeWidgetItem* node);
    void removeNode(QTreeWidgetItem* node);
    void appendRow(const QString& key, const QStringList& cells);
    void setRowCells(int32_t row, const QStringList& cells);
    QStringList rowCells(int32_t row) const;
    /// The rows as item values, in list order.
    QStringList rowValues() const;
    void sortRows(int column, Qt::SortOrder order);
    void renumberRows();
    bool subCategoryOpen() const;
    bool rowSelected() const;
    QString categoryOf(QTreeWidgetItem* node) const;
    bool isProtected(const QString& name) const;
    void renameSubCategory(const QString& oldName);
    /// The removals of the current node once the user agrees: a
    /// sub-category of `category` with its items, or a whole category.
    void removeSubCategory(const QString& category, const QString& name);
    void removeCategory(const QString& name);
    void openItemDialog(bool edit);

    QToolBar* tlbItem = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QTreeWidget* tvwSection = nullptr;
    QTreeWidget* lvwList = nullptr;
    QMenu* mnuCategory = nullptr;
    QMenu* mnuItem = nullptr;
    QAction* mnuTopMost = nullptr;
    QMap<QString, QAction*> m_buttons;

    // Window settings, twips.
    bool m_editorMaximized = false;
    TwipsRect m_geometry;
    bool m_editorTopMost = true;

    QTreeWidgetItem* m_currentNode = nullptr;
    int32_t m_selectedRow = -1;
    bool m_listModified = false;
    /// The open section holds an item that cannot be read.
    bool m_listReadOnly = false;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    /// The item file the tree and the rows were loaded from.
    QString m_loadedFile;
    /// Set while the window itself writes through the catalogue, so the
    /// external-write notifications it causes are ignored.
    int m_ownWrites = 0;
    /// Set while the window changes its controls from code.
    bool m_updating = false;
    bool m_loaded = false;
    bool m_unloaded = false;
    std::unique_ptr<cTransparency> m_transparency;
};
