/*
 * Builds the options dialog in code, with two framed pairs of radio buttons over an OK and a
 * cancel button. The constructor creates the controls first and then calls Form_Load, which
 * centres the window and checks the buttons matching mItemEditor's two option values. The button
 * ids are the stored values themselves, so cmdOK_Click can copy the checked ids straight back.
 * Until then nothing is written, which is why cancelling needs no undo.
 */
#include "catalog/ui/fItemOption.h"

#include "catalog/mItemEditor.h"
#include "catalog/ui/EditorSupport.h"
#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/text/Twips.h"
#include "common/ui/FrameTitle.h"
#include "common/ui/cTransparency.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace
{

QRect twips(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return TwipsRectToPixels({left, top, width, height});
}

} // namespace

fItemOption::fItemOption(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"fItemOption"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(u"ItemEditor Option"_s);
    // Wider than designed: the captions take more room in the Linux fonts.
    setFixedSize(twips(0, 0, 4770, 2340).size());

    // The rectangle is in dialog coordinates, while the buttons made by the next helper are placed
    // relative to their frame. Qt's parent ownership deletes both kinds, so the raw pointers kept
    // in the members are not deleted by hand.
    auto frame = [this](const QString& name, const QString& caption, const QRect& r) {
        auto* f = new QGroupBox(caption, this);
        f->setObjectName(name);
        f->setGeometry(r);
        return f;
    };
    // The id must equal the option value the button stands for and its index in the member array,
    // because loading indexes by value and saving reads the id.
    auto option = [](QGroupBox* parent, QButtonGroup* group, int id, const QString& name,
                     const QString& caption, const QRect& r) {
        auto* b = new QRadioButton(caption, parent);
        b->setObjectName(name);
        b->setGeometry(r);
        group->addButton(b, id);
        return b;
    };
    fraWClick = frame(u"fraWClick"_s, u"アイテムダブルクリック時の動作"_s, twips(90, 120, 4600, 735));
    fraBrowser = frame(u"fraBrowser"_s, u"関連URIを開くブラウザ"_s, twips(90, 1020, 4600, 735));
    m_wClick = new QButtonGroup(this);
    m_browser = new QButtonGroup(this);
    optWClick[0] =
        option(fraWClick, m_wClick, 0, u"optWClick0"_s, u"アイテム編集(&E)"_s, twips(240, 270, 1900, 300));
    optWClick[1] =
        option(fraWClick, m_wClick, 1, u"optWClick1"_s, u"関連URIを開く(&U)"_s, twips(2190, 270, 2350, 300));
    optBrowser[0] = option(fraBrowser, m_browser, 0, u"optBrowser0"_s, u"標準のブラウザ(&D)"_s,
                           twips(210, 270, 1900, 300));
    optBrowser[1] = option(fraBrowser, m_browser, 1, u"optBrowser1"_s, u"Rovana内蔵ブラウザ(&A)"_s,
                           twips(2190, 270, 2385, 300));

    cmdOK = new QPushButton(u"O  K"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setGeometry(twips(2010, 1860, 1212, 375));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(u"キャンセル"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    cmdCancel->setGeometry(twips(3420, 1860, 1212, 375));
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Controls of the framed groups start below their titles as drawn here.
    FrameTitle::KeepBelowTitles(*this);

    // Has to come last, since it checks radio buttons that must already exist.
    Form_Load();
}

// Defined here because the unique_ptr needs the complete cTransparency type, which the header only
// declares.
fItemOption::~fItemOption() = default;

void fItemOption::Form_Load()
{
    Trap(u"fItemOption.Form_Load"_s, u"ItemEditor　オプションウィンドウ読込エラー"_s, [&] {
        // Made but not enabled: the opacity that the target applies stays as
        // it is and does not follow activation.
        m_transparency = editorsupport::MakeTransparency(this, CurrentItemEditorEnvironment(), false);
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect area = screen->geometry();
            // Centres on the full screen rather than the parent: with a screen 1920 wide at x 0
            // and a dialog 318 wide, x becomes 0 + 960 - 159 = 801.
            move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
        }
        const int32_t click = mItemEditor::OptionDoubleClick;
        const int32_t browser = mItemEditor::OptionBrowser;
        // A stored value without a button fails the load; the frame then
        // shows no choice.
        if (click != 0 && click != 1) {
            Raise(vberr::SubscriptOutOfRange);
        }
        optWClick[click]->setChecked(true);
        if (browser != 0 && browser != 1) {
            Raise(vberr::SubscriptOutOfRange);
        }
        optBrowser[browser]->setChecked(true);
    });
}

// Each option is handled on its own. A group without a checked button gives id -1, which brings up
// its message and leaves that stored value as it was; the other option is still saved and the
// dialog still closes as accepted.
void fItemOption::cmdOK_Click()
{
    Trap(u"fItemOption.cmdOK_Click"_s, u"ItemEditor　オプションウィンドウ設定エラー"_s, [&] {
        const int click = m_wClick->checkedId();
        if (click == 0 || click == 1) {
            mItemEditor::OptionDoubleClick = click;
        } else {
            MsgBox(u"アイテムダブルクリック時の動作エラー"_s);
        }
        const int browser = m_browser->checkedId();
        if (browser == 0 || browser == 1) {
            mItemEditor::OptionBrowser = browser;
        } else {
            MsgBox(u"関連URIを開くブラウザのエラー"_s);
        }
        accept();
    });
}
