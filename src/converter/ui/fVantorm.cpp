#include "converter/ui/fVantorm.h"

#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/text/Clock.h"
#include "common/text/Twips.h"
#include "common/ui/FrameTitle.h"
#include "common/ui/InputButtons.h"
#include "common/ui/mBrowseForFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

namespace
{

/// The kinds of control the window is made of.
enum class Kind {
    Label,
    /// A red caption in "ＭＳ ゴシック" 9 points.
    Warning,
    TextBox,
    Button,
    Frame,
    CheckBox,
    /// The read-only status box, its scroll bar always shown.
    StatusBox,
    /// An etched horizontal line.
    Line,
};

struct Control {
    const char16_t* name;
    Kind kind;
    /// In twips of its parent; a width of 0 sizes the control to its caption.
    TwipsRect place;
    const char16_t* caption = nullptr;
    /// The frame it lies in; none for the window itself.
    const char16_t* frame = nullptr;
};

// In the order they are made, which is the tab order.
constexpr Control kControls[] = {
    {u"lblDataFolder0", Kind::Label, {150, 120, 0, 0}, u"変換元データフォルダ(0.7系)："},
    {u"txtDataFolder0", Kind::TextBox, {150, 360, 7215, 315}},
    {u"cmdFolderChange0", Kind::Button, {7470, 360, 525, 315}, u"参照"},
    {u"lblDataFolder1", Kind::Label, {150, 750, 0, 0}, u"変換先データフォルダ(1.0系)："},
    {u"txtDataFolder1", Kind::TextBox, {150, 1020, 7215, 315}},
    {u"cmdFolderChange1", Kind::Button, {7470, 1020, 525, 315}, u"参照"},
    {u"Frame1", Kind::Frame, {150, 1410, 1545, 2505}, u"変換対象"},
    {u"chkSpec", Kind::CheckBox, {180, 270, 1335, 300}, u"スペック", u"Frame1"},
    {u"chkMileage", Kind::CheckBox, {180, 810, 1335, 300}, u"燃費ログ", u"Frame1"},
    {u"chkExchange", Kind::CheckBox, {180, 1320, 1335, 300}, u"交換ログ", u"Frame1"},
    {u"chkNote", Kind::CheckBox, {180, 1920, 1335, 300}, u"整備ノート", u"Frame1"},
    {u"txtStatus", Kind::StatusBox, {1770, 1470, 6285, 2445}},
    {u"Line1", Kind::Line, {0, 4020, 8160, 30}},
    {u"Label1", Kind::Warning, {480, 4200, 0, 0}, u"※必ずROVANA本体を終了してからログ変換して下さい。"},
    {u"cmdLogChange", Kind::Button, {5310, 4140, 1212, 375}, u"ログ変換"},
    {u"cmdQuit", Kind::Button, {6750, 4140, 1212, 375}, u"終　了"},
};

void Place(QWidget* widget, const TwipsRect& place)
{
    if (place.Width > 0) {
        widget->setGeometry(TwipsRectToPixels(place));
    } else {
        widget->adjustSize();
        widget->move(TwipsToPixels(place.Left), TwipsToPixels(place.Top));
    }
}

QWidget* NewControl(Kind kind, const QString& caption, QWidget* parent)
{
    switch (kind) {
    case Kind::Label:
        return new QLabel(caption, parent);
    case Kind::Warning: {
        auto* warning = new QLabel(caption, parent);
        warning->setStyleSheet(u"color: red;"_s);
        warning->setFont(QFont(u"ＭＳ ゴシック"_s, 9));
        return warning;
    }
    case Kind::TextBox:
        return new QLineEdit(parent);
    case Kind::Button:
        return new QPushButton(caption, parent);
    case Kind::Frame:
        return new QGroupBox(caption, parent);
    case Kind::CheckBox:
        return new QCheckBox(caption, parent);
    case Kind::StatusBox: {
        auto* status = new QPlainTextEdit(parent);
        status->setReadOnly(true);
        status->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return status;
    }
    case Kind::Line: {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    }
    }
    return nullptr;
}

/// Makes the table's controls in `window`, each named and placed.
void CreateControls(QWidget& window)
{
    for (const Control& c : kControls) {
        QWidget* parent =
            c.frame == nullptr ? &window : window.findChild<QWidget*>(QString::fromUtf16(c.frame));
        QWidget* w =
            NewControl(c.kind, c.caption == nullptr ? QString() : QString::fromUtf16(c.caption), parent);
        w->setObjectName(QString::fromUtf16(c.name));
        Place(w, c.place);
    }
}

QString Instructions()
{
    const QStringList paragraphs{
        u"Rovana 0.7x系のログをRovana 1.00系のログに変換するツールです。"_s,
        u"念の為、変換先データフォルダにバックアップを取る様にしています。(Backupフォルダを作成)"_s,
        u"変換元データフォルダと変換先データフォルダを確認し、変換対象のログにチェックを入れてからログ変換ボタンをクリックしてください。"_s,
        u"必ずデータフォルダ(Rovanaをインストールしたフォルダ内のDataフォルダ)を指定してください。"_s,
        u"変換元データフォルダ(0.7系のDataフォルダ)は「参照」ボタンで選んでください。"_s,
    };
    return paragraphs.join(u"\r\n\r\n"_s);
}

} // namespace

fVantorm::fVantorm(const QString& ownFolder, const QString& version, Launcher launcher, QWidget* parent)
    : QDialog(parent), m_ownFolder(ownFolder), m_launcher(std::move(launcher))
{
    setObjectName(u"fMain"_s);
    setWindowTitle(u"RovanaVantorm  v"_s + version);
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(8130), TwipsToPixels(4590));
    CreateControls(*this);
    TakeControls();
    // The destination is the data folder of the Rovana this tool sits under.
    m_folder[1]->setText(mVantorm::DefaultDestination(m_ownFolder));
    m_status->setPlainText(Instructions());
    ConnectButtons();
    InputButtons::FocusedButtonTakesEnter(this);
    // Controls of the framed groups start below their titles as drawn here.
    FrameTitle::KeepBelowTitles(*this);
}

void fVantorm::TakeControls()
{
    for (int i = 0; i < 2; ++i) {
        m_folder[i] = findChild<QLineEdit*>(u"txtDataFolder"_s + QString::number(i));
    }
    m_spec = findChild<QCheckBox*>(u"chkSpec"_s);
    m_mileage = findChild<QCheckBox*>(u"chkMileage"_s);
    m_exchange = findChild<QCheckBox*>(u"chkExchange"_s);
    m_note = findChild<QCheckBox*>(u"chkNote"_s);
    m_status = findChild<QPlainTextEdit*>(u"txtStatus"_s);
}

void fVantorm::ConnectButtons()
{
    for (int i = 0; i < 2; ++i) {
        connect(findChild<QPushButton*>(u"cmdFolderChange"_s + QString::number(i)), &QPushButton::clicked,
                this, [this, i] { folderChange(i); });
    }
    auto* run = findChild<QPushButton*>(u"cmdLogChange"_s);
    run->setDefault(true);
    connect(run, &QPushButton::clicked, this, &fVantorm::logChange);
    connect(findChild<QPushButton*>(u"cmdQuit"_s), &QPushButton::clicked, this, &QWidget::close);
}

QString fVantorm::sourceFolder() const
{
    return m_folder[0]->text();
}

QString fVantorm::destinationFolder() const
{
    return m_folder[1]->text();
}

QString fVantorm::mainProgram() const
{
    return mVantorm::MainProgramFolder(m_ownFolder) + u"/Rovana"_s;
}

void fVantorm::FollowMainProgramOnTop()
{
    setOnTop(mVantorm::MainProgramOnTop(m_ownFolder));
    if (m_onTopWatch != nullptr) {
        return;
    }
    m_onTopWatch = new QTimer(this);
    connect(m_onTopWatch, &QTimer::timeout, this, [this] {
        // Not while a box of ours is open above the window (taking the
        // window out of the band and back re-creates it beneath its box),
        // nor while a run shows its lines.
        if (!m_running && QApplication::activeModalWidget() == nullptr) {
            setOnTop(mVantorm::MainProgramOnTop(m_ownFolder));
        }
    });
    m_onTopWatch->start(1000);
}

void fVantorm::setOnTop(bool onTop)
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) {
        return;
    }
    const bool shown = isVisible();
    const QPoint place = pos();
    // Changing the flag hides a shown window.
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown) {
        move(place);
        show();
        if (onTop) {
            raise();
            activateWindow();
        }
    }
}

void fVantorm::StatusAdd(const QString& text)
{
    m_status->setPlainText(m_status->toPlainText() + mVantorm::StatusLine(Clock::now().time(), text));
    m_status->verticalScrollBar()->setValue(m_status->verticalScrollBar()->maximum());
    // The run works inside the click: let the box show each line as it comes.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void fVantorm::folderChange(int index)
{
    const QString chosen = mBrowseForFolders::BrowseForFolder(
        this, u"フォルダの選択"_s, m_folder[index]->text(),
        mBrowseForFolders::BIF_RETURNONLYFSDIRS | mBrowseForFolders::BIF_DONTGOBELOWDOMAIN);
    if (!chosen.isEmpty()) {
        m_folder[index]->setText(chosen);
    }
}

void fVantorm::logChange()
{
    const mVantorm::Kinds kinds{m_spec->isChecked(), m_mileage->isChecked(), m_note->isChecked(),
                                m_exchange->isChecked()};
    if (!kinds.any()) {
        MsgBox(u"変換対象ログをチェックしてください。"_s, platform::MsgIcon::None, platform::MsgButtons::OK,
               {}, 0, this);
        return;
    }
    m_status->clear();
    m_running = true;
    const std::optional<ErrObject> err = CatchFailure([&] {
        mVantorm::LogChange(sourceFolder(), destinationFolder(), kinds,
                            [this](const QString& t) { StatusAdd(t); });
    });
    m_running = false;
    if (err) {
        // The run's last resort: a failure nothing below trapped ends the
        // run here, with what was written so far kept. As the conversions'
        // own traps do not, it leaves no entry in the error log.
        MsgBox(u"ログ変換　エラー"_s, platform::MsgIcon::Critical, platform::MsgButtons::OK, {}, 0, this);
    }
}

bool fVantorm::mayClose()
{
    const platform::MsgResult answer =
        MsgBox(u"ROVANAを起動します。よろしいですか？"_s, platform::MsgIcon::Information,
               platform::MsgButtons::YesNo, {}, 0, this);
    if (answer != platform::MsgResult::Yes) {
        return true;
    }
    const QString program = mainProgram();
    const QFileInfo info(program);
    if (!info.isFile() || info.isHidden()) {
        MsgBox(program + u"が見つかりません。"_s, platform::MsgIcon::Critical, platform::MsgButtons::OK, {},
               0, this);
        return false;
    }
    if (!m_launcher(program, {})) {
        MsgBox(program + u"を起動できませんでした。"_s, platform::MsgIcon::Critical, platform::MsgButtons::OK,
               {}, 0, this);
        return false;
    }
    return true;
}

void fVantorm::reject()
{
    // Esc closes through the exit prompt, as the close box does.
    close();
}

void fVantorm::closeEvent(QCloseEvent* event)
{
    // The status box lets events through while a run works; a close among
    // them would ask about the main program with half the vehicles converted.
    if (m_running || !mayClose()) {
        event->ignore();
        return;
    }
    // Not QDialog::closeEvent: it closes through reject(), which comes back
    // here, and then ignores the event, so the window hid and the program
    // went on running without one.
    setResult(QDialog::Accepted);
    event->accept();
}
