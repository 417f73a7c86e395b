/*
 * Lets the user tick settings to reset and carries out the choice. The constructor builds the
 * controls at fixed positions, then Form_Load centres the dialog, applies the shell's transparency
 * and fills the list from ResetActions. On OK the ticks become a Choice, matched to the items by
 * position, which ResetActions carries out after the shell's objects are released. The result
 * reaches the main window through mRovana::SettingsInitialized, not through a return value.
 */
#include "shell/ui/fInitialize.h"

#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/text/Twips.h"
#include "common/ui/InputButtons.h"
#include "common/ui/cTransparency.h"
#include "shell/mRovana.h"
#include "shell/ui/WindowTransparency.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace
{

QRect twips(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return TwipsRectToPixels({left, top, width, height});
}

/// One of the two one-pixel lines of the etched separator.
QFrame* line(QWidget* parent, const QString& name, QPalette::ColorRole colour, int top)
{
    auto* l = new QFrame(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Plain);
    l->setLineWidth(1);
    QPalette palette = l->palette();
    // A plain QFrame line is drawn in the WindowText colour, so the wanted role's colour is copied
    // into that role.
    palette.setColor(QPalette::WindowText, palette.color(colour));
    l->setPalette(palette);
    // Subtracting the two converted edges, rather than converting the difference, keeps the right
    // end exactly where 7020 twips falls after rounding.
    l->setGeometry(TwipsToPixels(60), top, TwipsToPixels(7020) - TwipsToPixels(60), 1);
    return l;
}

} // namespace

fInitialize::fInitialize(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"fInitialize"_s);
    setWindowTitle(u"設定初期化"_s);
    // A fixed dialog frame with neither minimise, maximise nor close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twips(0, 0, 7080, 4665).size());

    lvwItem = new QTreeWidget(this);
    lvwItem->setObjectName(u"lvwItem"_s);
    lvwItem->setGeometry(twips(120, 120, 6840, 3135));
    lvwItem->setColumnCount(1);
    lvwItem->setHeaderLabels({u"アイテム"_s});
    lvwItem->setRootIsDecorated(false);
    lvwItem->setUniformRowHeights(true);
    lvwItem->header()->setStretchLastSection(true);

    lblNote = new QLabel(u"※初期化ボタンをクリックするとROVANAを終了します。"_s, this);
    lblNote->setObjectName(u"lblNote"_s);
    lblNote->setGeometry(twips(120, 3360, 6840, 300));

    // The etched separator: a dark line over a light one.
    Line1 = line(this, u"Line1"_s, QPalette::Mid, TwipsToPixels(3780));
    // One pixel is added after the conversion so that the lines touch at any rounding: at 15 twips
    // to the pixel they lie at 252 and 253.
    Line2 = line(this, u"Line2"_s, QPalette::Light, TwipsToPixels(3780) + 1);

    cmdOK = new QPushButton(u"初期化"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setGeometry(twips(4440, 3960, 1200, 420));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(u"キャンセル"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    cmdCancel->setGeometry(twips(5760, 3960, 1200, 420));

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    InputButtons::FocusedButtonTakesEnter(this);

    // Must come last: it needs the fixed size for centring and lvwItem for its rows.
    Form_Load();
}

fInitialize::~fInitialize() = default;

void fInitialize::Form_Load()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Centres on the primary screen, whose left and top need not be zero. A 472 by 311 dialog
        // on a 1920 by 1080 screen at 0,0 goes to 960 - 236 = 724 and 540 - 155 = 385.
        move(s.left() + s.width() / 2 - width() / 2, s.top() + s.height() / 2 - height() / 2);
    }
    m_transparency = MakeWindowTransparency(this);

    for (const QString& label : ResetActions::ItemLabels()) {
        auto* item = new QTreeWidgetItem(lvwItem, {label});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Qt draws a checkbox only once the item has a check state, so the unchecked state is set
        // explicitly.
        item->setCheckState(0, Qt::Unchecked);
    }
}

ResetActions::Choice fInitialize::Checked() const
{
    // Starts with everything unticked, so a position without a row in the list counts as not
    // chosen.
    ResetActions::Choice choice{};
    for (int i = 0; i < ResetActions::ItemCount && i < lvwItem->topLevelItemCount(); ++i) {
        choice[static_cast<size_t>(i)] = lvwItem->topLevelItem(i)->checkState(0) == Qt::Checked;
    }
    return choice;
}

void fInitialize::cmdOK_Click()
{
    Trap(u"fInitialize.cmdOK_Click"_s, u"設定初期化エラー"_s, [this] {
        const ResetActions::Choice choice = Checked();
        // With nothing ticked the dialog stays open, and nothing has been released yet.
        if (ResetActions::CheckedCount(choice) == 0) {
            MsgBox(u"初期化する項目にチェックを入れてください。"_s, platform::MsgIcon::None,
                   platform::MsgButtons::OK, {}, 0, this);
            return;
        }
        // The books write their settings files as they go, so they go first.
        ResetActions::ReleaseObjects();
        const ResetActions::Outcome outcome = ResetActions::Carry(choice, ResetActions::CurrentFolders());
        // Failures are only reported; the reset still counts as done and the dialog closes,
        // because the books have already been released.
        if (!outcome.failures.isEmpty()) {
            MsgBox(outcome.failures.join(u'\n'), platform::MsgIcon::Exclamation, platform::MsgButtons::OK, {},
                   0, this);
        }
        // Set before the dialog closes, since the main window tests it as soon as the modal call
        // returns and then closes itself. Its unload also reads the flag and returns before
        // reaching SetAppSetting.
        mRovana::SettingsInitialized = true;
        accept();
    });
}

void fInitialize::cmdCancel_Click()
{
    // SettingsInitialized is left untouched, so the main window carries on.
    reject();
}

void ShowInitialize(QWidget* owner)
{
    fInitialize dialog(owner);
    // Blocks until the dialog is accepted or rejected, so the dialog can live on the stack.
    dialog.exec();
}
