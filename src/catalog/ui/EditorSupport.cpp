/*
 * Connects the item editor's windows to the catalogue, the shell and the common window helpers.
 * The list functions run a catalogue lookup and at once copy its program-wide results into values
 * the caller owns, so a later lookup cannot change them. The built-in browser, modal dialogs and
 * input box each go through a replaceable function first and use the real implementation when that
 * function is empty.
 */
#include "catalog/ui/EditorSupport.h"

#include "catalog/mItemEditor.h"
#include "common/failure/Platform.h"
#include "common/files/mFileOperation.h"
#include "common/text/Twips.h"
#include "common/text/cp932.h"
#include "common/text/mFormat.h"
#include "common/ui/QtUi.h"
#include "common/ui/cCommonDlg.h"
#include "common/ui/cTransparency.h"
#include "common/ui/mWndFunction.h"
#include "common/ui/mWndProc.h"
#include "shell/TabController.h"
#include "shell/mRovana.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/fMain.h"

#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace
{

ItemEditorHost& host()
{
    static ItemEditorHost h;
    return h;
}

} // namespace

void SetItemEditorHost(ItemEditorHost h)
{
    host() = std::move(h);
}

// Reads the shell's settings afresh on each call, so a result kept from earlier does not follow
// later changes to them.
ItemEditorEnvironment CurrentItemEditorEnvironment()
{
    ItemEditorEnvironment env;
    env.skinSize = mRovana::SkinSize;
    env.skinImagesFolder = mRovana::SkinImagesFolder;
    env.opacityTransparency = mRovana::OpacityWindowTransparency;
    env.opacityOpacity = mRovana::OpacityWindowOpacity;
    env.opacityTarget = mRovana::OpacityWindowTarget;
    env.mainTopMost = mRovana::MainTopMost;
    env.dataFolder = mRovana::DataFolder;
    return env;
}

// A host function, when set, decides alone and its answer is returned. Otherwise false means no
// browser was reached and nothing was navigated; true says only that navigation was started, not
// that the page loaded.
bool OpenInBuiltInBrowser(const QString& uri)
{
    if (host().openInBuiltInBrowser) {
        return host().openInBuiltInBrowser(uri);
    }
    // The main window's help tab: selecting it brings its browser forward.
    shell::MainWindowHost* main = mRovana::frmMain;
    if (main == nullptr || main->form() == nullptr || !mRovana::gobjHelp) {
        return false;
    }
    // Tabs are numbered from 1 and the help tab is recognised by its caption alone, so this text
    // must stay equal to the one the main window gives that tab.
    for (int32_t i = 1; i <= main->tabCount(); ++i) {
        if (main->tabCaption(i) == u"ヘルプ"_s) {
            main->selectTab(i);
            mRovana::gobjHelp->Navigate(uri);
            return true;
        }
    }
    return false;
}

namespace editorsupport
{

QStringList Categories(const QString& file)
{
    mItemEditor::GetCategory(file);
    QStringList out;
    for (int32_t i = 0; i < mItemEditor::CategoryCount; ++i) {
        out << mItemEditor::CategoryList.value(i);
    }
    return out;
}

QStringList SubCategories(const QString& category, const QString& file)
{
    // Takes the list exactly as stored, not the filtered GetSubCategory: the editor writes lists
    // back, and a name filtered out here would be lost from the file.
    const int32_t n = mItemEditor::GetListedSubCategory(category, file);
    QStringList out;
    for (int32_t i = 0; i < n; ++i) {
        out << mItemEditor::SubCategoryList.value(i);
    }
    return out;
}

// Makes no lookup of its own, so it must be called before another form's lookup replaces the
// flags. After a failed lookup, flags that were not read still hold their earlier values.
ColumnFlags LastItemColumns()
{
    ColumnFlags f{};
    for (int i = 0; i < 6; ++i) {
        f[static_cast<size_t>(i)] = mItemEditor::ItemColumn[i];
    }
    return f;
}

ColumnFlags ItemColumns(const QString& category, const QString& file)
{
    mItemEditor::GetItemColumn(category, file);
    return LastItemColumns();
}

std::vector<ItemRow> ItemRows(const QString& subCategory, const QString& file, bool showQuantity,
                              bool& complete)
{
    mItemEditor::GetItemList(subCategory, file);
    std::vector<ItemRow> rows;
    // ItemListCount is the number of keys, not of readable items. With 5 keys and an unreadable
    // third value, records 3 to 5 are empty: the loop stops at index 2, two rows are returned and
    // complete is false.
    complete = mItemEditor::ItemListCount <= mItemEditor::ItemList.size();
    for (int32_t i = 0; i < mItemEditor::ItemListCount && i < mItemEditor::ItemList.size(); ++i) {
        const mItemEditor::CatalogItem& it = mItemEditor::ItemList[i];
        // The records after an unreadable value are left empty, without key.
        if (it.Key.isEmpty()) {
            complete = false;
            break;
        }
        ItemRow r;
        r.key = it.Key;
        // A hidden quantity still takes its cell, as an empty text, so price, URI and count stay
        // at positions 3, 4 and 5.
        r.cells << it.Maker << it.Name
                << (showQuantity ? mItemEditor::QuantityText(it.Quantity) + u" ["_s + it.Unit + u"]"_s
                                 : QString())
                << QString::number(it.Price) << it.URI << QString::number(it.Count);
        rows.push_back(std::move(r));
    }
    return rows;
}

QStringList ExceptNames()
{
    mItemEditor::GetExceptCategory();
    QStringList out;
    for (int32_t i = 0; i < mItemEditor::ExceptCategoryCount; ++i) {
        out << mItemEditor::ExceptCategoryList[i];
    }
    return out;
}

QStringList Units()
{
    mItemEditor::GetItemUnit();
    QStringList out;
    for (int32_t i = 0; i < mItemEditor::UnitCount; ++i) {
        out << mItemEditor::UnitList[i];
    }
    return out;
}

bool SameName(const QString& a, const QString& b)
{
    return mItemEditor::SameIniName(a, b);
}

// The message is shown here, so on false a caller only has to stop without storing the text.
bool CanStore(const QString& text)
{
    if (cp932::canEncode(text)) {
        return true;
    }
    MsgBox(u"「"_s + text + u"」にはアイテムファイルに保存できない文字が含まれています。"_s,
           platform::MsgIcon::Exclamation);
    return false;
}

QString JoinList(const QStringList& list)
{
    return list.join(u"<>"_s);
}

QString SingleText(float value)
{
    return mFormat::SingleToText(value);
}

QString FileNamePart(const QString& path)
{
    return mFileOperation::GetFileName(path);
}

// Cancelling and an empty file name both give nullopt, so a returned path is never empty.
std::optional<QString> ItemFileDialog(QWidget* owner, bool save, const QString& title, const QString& initDir)
{
    cCommonDlg dlg;
    dlg.setForm(owner);
    dlg.setDialogTitle(title);
    dlg.setFilter(u"アイテムファイル(*.dat)|*.dat|"_s);
    dlg.setFlags(2623492);
    dlg.setInitDir(initDir);
    dlg.setCancelError(true);
    if (save) {
        dlg.ShowSave();
    } else {
        dlg.ShowOpen();
    }
    if (dlg.CancelButton() || dlg.FileName().isEmpty()) {
        return std::nullopt;
    }
    return dlg.FileName();
}

// The caller owns the result. With enable false only the enabled state is left as constructed;
// opacity, target and topmost are still set. Opacity is 100 whenever the translucency setting is
// off, so a stored 80 applies only while it is on.
std::unique_ptr<cTransparency> MakeTransparency(QWidget* form, const ItemEditorEnvironment& env, bool enable)
{
    auto t = std::make_unique<cTransparency>();
    t->setForm(form);
    if (enable) {
        t->setEnabled(env.opacityTransparency);
    }
    t->setOpacity(env.opacityTransparency ? env.opacityOpacity : 100);
    t->setTarget(env.opacityTarget);
    t->setTopMost(env.mainTopMost);
    return t;
}

void InstallMinimumSize(QWidget* window)
{
    mWndProc::InstallWndProc(window);
}

bool WindowIsMaximized(QWidget* window)
{
    return mWndFunction::IsMaximized(window);
}

void MaximizeWindowOf(QWidget* window)
{
    mWndFunction::MaximizeWindow(window);
}

void MakeNumberOnly(QLineEdit* box)
{
    mWndFunction::SetNumberOnly(box);
}

bool IsWebAddress(const QString& uri)
{
    return mItemEditor::IsOpenableUri(uri);
}

void OpenWithSystem(const QString& uri)
{
    mFileOperation::ShellOpen(uri);
}

namespace
{
DialogRunner& runner()
{
    static DialogRunner r;
    return r;
}
InputBoxFn& inputBox()
{
    static InputBoxFn f;
    return f;
}
} // namespace

void SetDialogRunner(DialogRunner r)
{
    runner() = std::move(r);
}

void SetInputBox(InputBoxFn f)
{
    inputBox() = std::move(f);
}

// The result is the dialog's exec code, or whatever the replacement runner returns in its place.
int RunDialog(QDialog& dialog)
{
    if (runner()) {
        return runner()(dialog);
    }
    return dialog.exec();
}

// Cancelling and accepting an empty box both return an empty text, so a caller cannot tell them
// apart. The dialog is built by hand because keepAbove needs the object before exec starts, which
// QInputDialog::getText would not allow.
QString InputBox(QWidget* owner, const QString& prompt, const QString& title, const QString& defaultText)
{
    if (inputBox()) {
        return inputBox()(owner, prompt, title, defaultText);
    }
    QWidget* parent = QtUi::ownerFor(owner);
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    QtUi::keepAbove(dialog, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

} // namespace editorsupport
