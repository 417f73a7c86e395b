#pragma once

#include "catalog/ui/ItemEditorHost.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QLineEdit;
class QWidget;
class cTransparency;

/// Shared pieces of the item editor's windows.
///
/// The catalogue's lookups fill one program-wide set of result variables
/// that any input form may overwrite with its next lookup, so the windows
/// take copies right after each call and never read those variables later.
namespace editorsupport
{

using ColumnFlags = std::array<int32_t, 6>;

/// One item as the editor's list holds it: the six cell texts and the key it
/// is stored under.
struct ItemRow {
    QString key;
    QStringList cells; // Maker, Name, Num, Price, URI, Count
};

QStringList Categories(const QString& file);
QStringList SubCategories(const QString& category, const QString& file);
ColumnFlags ItemColumns(const QString& category, const QString& file);
/// The flags the last column lookup left behind, whoever made it.
ColumnFlags LastItemColumns();
/// The items of a sub-category in file order with their real key names; the
/// "Num" cell is filled only when `showQuantity`. `complete` becomes false
/// when an item could not be read: the rows then hold only those before it.
std::vector<ItemRow> ItemRows(const QString& subCategory, const QString& file, bool showQuantity,
                              bool& complete);
QStringList ExceptNames();
QStringList Units();

/// As the item file's sections and keys compare (mItemEditor::SameIniName):
/// two names that differ only in the case of ASCII letters share one section.
bool SameName(const QString& a, const QString& b);

/// Whether the text survives the item file's code page; shows why not
/// (exclamation icon) and returns false otherwise.
bool CanStore(const QString& text);

QString JoinList(const QStringList& list);
QString SingleText(float value);

/// The file-name part of a path.
QString FileNamePart(const QString& path);

/// An item-file open or save dialog through the common dialog; nothing on cancel.
std::optional<QString> ItemFileDialog(QWidget* owner, bool save, const QString& title,
                                      const QString& initDir);

/// The window's translucency and always-on-top from the shell's settings.
std::unique_ptr<cTransparency> MakeTransparency(QWidget* form, const ItemEditorEnvironment& env, bool enable);
void InstallMinimumSize(QWidget* window);
bool WindowIsMaximized(QWidget* window);
void MaximizeWindowOf(QWidget* window);
void MakeNumberOnly(QLineEdit* box);
/// Opens a web address with the system's handler.
void OpenWithSystem(const QString& uri);
/// True for an http or https address with a host.
bool IsWebAddress(const QString& uri);

/// Runs a modal dialog; tests replace it to drive the dialog's controls.
using DialogRunner = std::function<int(QDialog&)>;
/// An input box: the answer, or an empty text on cancel.
using InputBoxFn = std::function<QString(QWidget* owner, const QString& prompt, const QString& title,
                                         const QString& defaultText)>;
/// Replace the runner and the input box (tests); an empty function restores
/// the real modal dialog and input box.
void SetDialogRunner(DialogRunner runner);
void SetInputBox(InputBoxFn inputBox);
int RunDialog(QDialog& dialog);
QString InputBox(QWidget* owner, const QString& prompt, const QString& title, const QString& defaultText);

} // namespace editorsupport
