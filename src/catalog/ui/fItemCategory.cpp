#include "fItemCategory.h"

#include "catalog/mItemEditor.h"
#include "common/Platform.h"
#include "common/Trap.h"
#include "common/Twips.h"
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

struct BoxDef {
    const char16_t* caption;
    int32_t left;
    int32_t top;
};
constexpr BoxDef kBoxes[6] = {
    {u"メーカー(&M)", 180, 270}, {u"名前(&N)", 1620, 270},    {u"内容量(&Q)", 3060, 270},
    {u"標準価格(&P)", 180, 630}, {u"関連URI(&R)", 1620, 630}, {u"使用頻度(&U)", 3060, 630},
};

} // namespace

fItemCategory::fItemCategory(CategoryDialogSetup setup, QWidget* parent)
    : QDialog(parent), m_setup(std::move(setup))
{
    setObjectName(u"fItemCategory"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twips(0, 0, 4800, 2535).size());

    lblCategory = new QLabel(u"カテゴリー(&C)："_s, this);
    lblCategory->setObjectName(u"lblCategory"_s);
    lblCategory->setGeometry(twips(150, 150, 1650, 255));
    txtCategory = new QLineEdit(this);
    txtCategory->setObjectName(u"txtCategory"_s);
    txtCategory->setGeometry(twips(1860, 120, 2775, 300));
    lblCategory->setBuddy(txtCategory);

    fraColumn = new QGroupBox(u"使用する項目をチェック"_s, this);
    fraColumn->setObjectName(u"fraColumn"_s);
    fraColumn->setGeometry(twips(150, 660, 4485, 1125));
    for (int i = 0; i < 6; ++i) {
        auto* box = new QCheckBox(QString::fromUtf16(kBoxes[i].caption), fraColumn);
        box->setObjectName(u"chkColumn"_s + QString::number(i));
        box->setGeometry(twips(kBoxes[i].left, kBoxes[i].top, 1400, 300));
        box->setChecked(true);
        chkColumn[static_cast<size_t>(i)] = box;
    }

    cmdCtgAdd = new QPushButton(u"追　加"_s, this);
    cmdCtgAdd->setObjectName(u"cmdCtgAdd"_s);
    cmdCtgAdd->setGeometry(twips(2370, 2010, 1005, 390));
    cmdCtgEdit = new QPushButton(u"編　集"_s, this);
    cmdCtgEdit->setObjectName(u"cmdCtgEdit"_s);
    cmdCtgEdit->setGeometry(twips(2370, 2010, 1005, 390));
    cmdCancel = new QPushButton(u"キャンセル"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    cmdCancel->setGeometry(twips(3600, 2010, 1005, 390));
    connect(cmdCtgAdd, &QPushButton::clicked, this, [this] { cmdCtgAdd_Click(); });
    connect(cmdCtgEdit, &QPushButton::clicked, this, [this] { cmdCtgEdit_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    EntryFocus::SelectAllOnFocus(txtCategory);

    txtCategory->clear();
    m_transparency = MakeTransparency(this, CurrentItemEditorEnvironment(), true);

    if (m_setup.rename) {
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
    } else {
        setWindowTitle(u"カテゴリー追加"_s);
        cmdCtgEdit->hide();
        cmdCtgAdd->setDefault(true);
    }
    // Controls of the framed groups start below their titles as drawn here.
    FrameTitle::KeepBelowTitles(*this);
}

fItemCategory::~fItemCategory() = default;

QString fItemCategory::flagsText() const
{
    QStringList parts;
    for (const QCheckBox* box : chkColumn) {
        parts << (box->isChecked() ? u"1"_s : u"0"_s);
    }
    return parts.join(u"<>"_s);
}

bool fItemCategory::nameTyped(const QString& name)
{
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
        if (!mItemEditor::RenameCategory(m_setup.oldName, name, flagsText(), mItemEditor::ItemFilePath)) {
            return;
        }
        if (onRenameNode) {
            onRenameNode(m_setup.oldName, name);
        }
        accept();
    });
}
