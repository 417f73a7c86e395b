/*
 * Takes a category name and six check boxes and stores them in the current item file, either as a
 * new category or as a rename with new column flags. The constructor builds the controls for both
 * modes, and ApplyMode then hides the button that does not apply and loads the old values for a
 * rename. Each button tests the typed name, lets mItemEditor do the write, and only after success
 * calls the editor's callback and closes. A refusal at any step leaves the dialog open for another
 * try.
 */
#include "catalog/ui/fItemCategory.h"

#include "catalog/mItemEditor.h"
#include "catalog/ui/DialogLayout.h"
#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/text/Twips.h"
#include "common/ui/EntryFocus.h"
#include "common/ui/FrameTitle.h"
#include "common/ui/cTransparency.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace editorsupport;

namespace
{

QRect twips(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return TwipsRectToPixels({left, top, width, height});
}

} // namespace

fItemCategory::fItemCategory(CategoryDialogSetup setup, QWidget* parent)
    : QDialog(parent), m_setup(std::move(setup))
{
    setObjectName(u"fItemCategory"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twips(0, 0, 4800, 2535).size());
    CreateControls();
    EntryFocus::SelectAllOnFocus(txtCategory);

    // The box is emptied before ApplyMode, which puts the old name in for a rename; the reverse
    // order would wipe it.
    txtCategory->clear();
    m_transparency = MakeTransparency(this, CurrentItemEditorEnvironment(), true);
    ApplyMode();
    // Controls of the framed groups start below their titles as drawn here.
    FrameTitle::KeepBelowTitles(*this);
}

void fItemCategory::CreateControls()
{
    const ControlRow name[] = {
        {&lblCategory, u"lblCategory", {150, 150, 1650, 255}, u"カテゴリー(&C)："},
        {&txtCategory, u"txtCategory", {1860, 120, 2775, 300}},
        {&fraColumn, u"fraColumn", {150, 660, 4485, 1125}, u"使用する項目をチェック"},
    };
    MakeControls(this, name);
    // The position in chkColumn is the position of the flag in the setup and in flagsText, so the
    // boxes can be moved on screen but not swapped in the array.
    const ControlRow columns[] = {
        {&chkColumn[0], u"chkColumn0", {180, 270, 1400, 300}, u"メーカー(&M)"},
        {&chkColumn[1], u"chkColumn1", {1620, 270, 1400, 300}, u"名前(&N)"},
        {&chkColumn[2], u"chkColumn2", {3060, 270, 1400, 300}, u"内容量(&Q)"},
        {&chkColumn[3], u"chkColumn3", {180, 630, 1400, 300}, u"標準価格(&P)"},
        {&chkColumn[4], u"chkColumn4", {1620, 630, 1400, 300}, u"関連URI(&R)"},
        {&chkColumn[5], u"chkColumn5", {3060, 630, 1400, 300}, u"使用頻度(&U)"},
    };
    MakeControls(fraColumn, columns);
    // A new category starts with every column in use; for a rename ApplyMode then applies the
    // stored flags.
    for (QCheckBox* box : chkColumn) {
        box->setChecked(true);
    }
    // Adding and editing share the place: the mode shows one of them.
    const ControlRow buttons[] = {
        {&cmdCtgAdd, u"cmdCtgAdd", {2370, 2010, 1005, 390}, u"追　加"},
        {&cmdCtgEdit, u"cmdCtgEdit", {2370, 2010, 1005, 390}, u"編　集"},
        {&cmdCancel, u"cmdCancel", {3600, 2010, 1005, 390}, u"キャンセル"},
    };
    MakeControls(this, buttons);
    connect(cmdCtgAdd, &QPushButton::clicked, this, [this] { cmdCtgAdd_Click(); });
    connect(cmdCtgEdit, &QPushButton::clicked, this, [this] { cmdCtgEdit_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void fItemCategory::ApplyMode()
{
    if (!m_setup.rename) {
        setWindowTitle(u"カテゴリー追加"_s);
        cmdCtgEdit->hide();
        cmdCtgAdd->setDefault(true);
        return;
    }
    setWindowTitle(u"カテゴリー編集"_s);
    cmdCtgAdd->hide();
    cmdCtgEdit->show();
    cmdCtgEdit->setDefault(true);
    txtCategory->setText(m_setup.oldName);
    for (size_t i = 0; i < 6; ++i) {
        // Anything but 0 and 1 leaves the box as designed.
        if (m_setup.flags[i] == 0) {
            chkColumn[i]->setChecked(false);
        } else if (m_setup.flags[i] == 1) {
            chkColumn[i]->setChecked(true);
        }
    }
}

// Defined where cTransparency is a complete type, as unique_ptr requires in order to delete it.
fItemCategory::~fItemCategory() = default;

QString fItemCategory::flagsText() const
{
    QStringList parts;
    for (const QCheckBox* box : chkColumn) {
        // With every box checked but the fifth, the result is "1<>1<>1<>1<>0<>1".
        parts << (box->isChecked() ? u"1"_s : u"0"_s);
    }
    return parts.join(u"<>"_s);
}

bool fItemCategory::nameTyped(const QString& name)
{
    // Trimming serves only the test for a blank name; the name goes on to the catalogue exactly as
    // typed.
    if (name.trimmed().isEmpty()) {
        MsgBox(u"カテゴリー名を入力してください"_s);
        return false;
    }
    return CanStore(name);
}

void fItemCategory::cmdCtgAdd_Click()
{
    Trap(u"fItemCategory.cmdCtgAdd_Click"_s, u"カテゴリー追加エラー"_s, [&] {
        const QString name = txtCategory->text();
        if (!nameTyped(name)) {
            return;
        }
        // False means nothing was added, so the tree is not told and the dialog stays. The
        // callback runs inside this Trap too, so a node name the tree refuses is reported here and
        // accept is not reached.
        if (!mItemEditor::AddCategory(name, flagsText(), mItemEditor::ItemFilePath)) {
            return;
        }
        if (onAddNode) {
            onAddNode(name);
        }
        accept();
    });
}

void fItemCategory::cmdCtgEdit_Click()
{
    Trap(u"fItemCategory.cmdCtgEdit_Click"_s, u"カテゴリー編集エラー"_s, [&] {
        const QString name = txtCategory->text();
        if (!nameTyped(name)) {
            return;
        }
        // Runs even when the name is unchanged, because the flags may be all that the user edited.
        if (!mItemEditor::RenameCategory(m_setup.oldName, name, flagsText(), mItemEditor::ItemFilePath)) {
            return;
        }
        if (onRenameNode) {
            onRenameNode(m_setup.oldName, name);
        }
        accept();
    });
}
