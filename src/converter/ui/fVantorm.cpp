#include "fVantorm.h"

#include "common/Clock.h"
#include "common/Platform.h"
#include "common/Trap.h"
#include "common/Twips.h"
#include "common/ui/FrameTitle.h"
#include "common/ui/InputButtons.h"
#include "common/ui/mBrowseForFolders.h"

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

#include <optional>

using namespace Qt::StringLiterals;

namespace
{

template <class W> W* Place(W* widget, int32_t left, int32_t top, int32_t width = 0, int32_t height = 0)
{
    if (width > 0) {
        widget->setGeometry(TwipsRectToPixels(TwipsRect{left, top, width, height}));
    } else {
        widget->adjustSize();
        widget->move(TwipsToPixels(left), TwipsToPixels(top));
    }
    return widget;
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

    const QString captions[2] = {u"変換元データフォルダ(0.7系)："_s, u"変換先データフォルダ(1.0系)："_s};
    const int32_t tops[2] = {360, 1020};
    for (int i = 0; i < 2; ++i) {
        auto* label = Place(new QLabel(captions[i], this), 150, i == 0 ? 120 : 750);
        label->setObjectName(u"lblDataFolder"_s + QString::number(i));
        m_folder[i] = Place(new QLineEdit(this), 150, tops[i], 7215, 315);
        m_folder[i]->setObjectName(u"txtDataFolder"_s + QString::number(i));
        auto* browse = Place(new QPushButton(u"参照"_s, this), 7470, tops[i], 525, 315);
        browse->setObjectName(u"cmdFolderChange"_s + QString::number(i));
        connect(browse, &QPushButton::clicked, this, [this, i] { folderChange(i); });
    }
    // The destination is the data folder of the Rovana this tool sits under.
    m_folder[1]->setText(QDir::cleanPath(m_ownFolder + u"/../../Data"_s));

    auto* frame = Place(new QGroupBox(u"変換対象"_s, this), 150, 1410, 1545, 2505);
    frame->setObjectName(u"Frame1"_s);
    const auto check = [frame](const QString& name, const QString& caption, int32_t top) {
        auto* box = Place(new QCheckBox(caption, frame), 180, top, 1335, 300);
        box->setObjectName(name);
        return box;
    };
    m_spec = check(u"chkSpec"_s, u"スペック"_s, 270);
    m_mileage = check(u"chkMileage"_s, u"燃費ログ"_s, 810);
    m_exchange = check(u"chkExchange"_s, u"交換ログ"_s, 1320);
    m_note = check(u"chkNote"_s, u"整備ノート"_s, 1920);

    m_status = Place(new QPlainTextEdit(this), 1770, 1470, 6285, 2445);
    m_status->setObjectName(u"txtStatus"_s);
    m_status->setReadOnly(true);
    m_status->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_status->setPlainText(Instructions());

    auto* line = Place(new QFrame(this), 0, 4020, 8160, 30);
    line->setObjectName(u"Line1"_s);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* warning = new QLabel(u"※必ずROVANA本体を終了してからログ変換して下さい。"_s, this);
    warning->setObjectName(u"Label1"_s);
    warning->setStyleSheet(u"color: red;"_s);
    QFont font(u"ＭＳ ゴシック"_s, 9);
    warning->setFont(font);
    Place(warning, 480, 4200);

    auto* run = Place(new QPushButton(u"ログ変換"_s, this), 5310, 4140, 1212, 375);
    run->setObjectName(u"cmdLogChange"_s);
    run->setDefault(true);
    connect(run, &QPushButton::clicked, this, &fVantorm::logChange);
    auto* quit = Place(new QPushButton(u"終　了"_s, this), 6750, 4140, 1212, 375);
    quit->setObjectName(u"cmdQuit"_s);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    InputButtons::FocusedButtonTakesEnter(this);
    // Controls of the framed groups start below their titles as drawn here.
    FrameTitle::KeepBelowTitles(*this);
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
    return QDir::cleanPath(m_ownFolder + u"/../../Rovana"_s);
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
