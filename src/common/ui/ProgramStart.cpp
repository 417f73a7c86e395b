#include "common/ui/ProgramStart.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <map>
#include <utility>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace programstart
{

void InstallFontSubstitutes()
{
    const QString sans = u"Noto Sans CJK JP"_s;
    const QString mono = u"Noto Sans Mono CJK JP"_s;
    for (const QString& name : {u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s, u"MS UI Gothic"_s, u"ＭＳ Ｐ明朝"_s,
                                u"Meiryo"_s, u"メイリオ"_s, u"Meiryo UI"_s}) {
        QFont::insertSubstitution(name, sans);
    }
    for (const QString& name : {u"ＭＳ ゴシック"_s, u"MS Gothic"_s, u"ＭＳ 明朝"_s}) {
        QFont::insertSubstitutions(name, {mono, sans});
    }
    QApplication::setFont(QFont(u"ＭＳ Ｐゴシック"_s, 9));
}

namespace
{

class FocusFrameStyle final : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element != CE_ShapedFrame || frame == nullptr || frame->frameShape == QFrame::NoFrame ||
            !option->state.testFlag(State_HasFocus) ||
            qobject_cast<const QAbstractScrollArea*>(widget) == nullptr) {
            return;
        }
        painter->save();
        painter->setPen(option->palette.color(QPalette::Highlight));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

} // namespace

void InstallFocusFrames()
{
    // The proxy wraps the style the application would use by itself.
    QApplication::setStyle(new FocusFrameStyle);
}

namespace
{

/// The texts Qt draws itself that Debian's Japanese catalogues of Qt 6.4 lack:
/// the file dialog's kind of a folder (QAbstractFileIconProvider is not in
/// qtbase_ja) and the web view's context menu (there is no qtwebengine_ja).
class MissingQtTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        if (context == nullptr || sourceText == nullptr) {
            return {};
        }
        const auto it = texts().find(std::pair<QByteArray, QByteArray>(context, sourceText));
        return it != texts().end() ? QString::fromUtf16(it->second) : QString();
    }

private:
    static const std::map<std::pair<QByteArray, QByteArray>, const char16_t*>& texts()
    {
        static const std::map<std::pair<QByteArray, QByteArray>, const char16_t*> table = [] {
            std::map<std::pair<QByteArray, QByteArray>, const char16_t*> t;
            const std::pair<const char*, const char16_t*> icons[] = {
                {"Folder", u"フォルダ"},  {"Drive", u"ドライブ"},
                {"Unknown", u"不明"},     {"File Folder", u"ファイル フォルダ"},
                {"Alias", u"エイリアス"}, {"Shortcut", u"ショートカット"}};
            for (const auto& [source, text] : icons) {
                t[{QByteArrayLiteral("QAbstractFileIconProvider"), QByteArray(source)}] = text;
            }
            const std::pair<const char*, const char16_t*> menu[] = {
                {"Back", u"戻る"},
                {"Forward", u"進む"},
                {"Reload", u"再読み込み"},
                {"Cut", u"切り取り"},
                {"Copy", u"コピー"},
                {"Paste", u"貼り付け"},
                {"Undo", u"元に戻す"},
                {"Redo", u"やり直し"},
                {"Select all", u"すべて選択"},
                {"Paste and match style", u"書式なしで貼り付け"},
                {"Open link in new window", u"リンクを新しいウィンドウで開く"},
                {"Open link in new tab", u"リンクを新しいタブで開く"},
                {"Copy link address", u"リンクのアドレスをコピー"},
                {"Save link", u"リンク先を保存"},
                {"Copy image", u"画像をコピー"},
                {"Copy image address", u"画像のアドレスをコピー"},
                {"Save image", u"画像を保存"},
                {"Copy media address", u"メディアのアドレスをコピー"},
                {"Show controls", u"コントロールを表示"},
                {"Loop", u"ループ再生"},
                {"Save media", u"メディアを保存"},
                {"Inspect", u"検証"},
                {"Exit full screen", u"全画面表示を終了"},
                {"Save page", u"ページを保存"},
                {"View page source", u"ページのソースを表示"},
                {"Unselect", u"選択を解除"},
            };
            for (const auto& [source, text] : menu) {
                t[{QByteArrayLiteral("RenderViewContextMenuQt"), QByteArray(source)}] = text;
            }
            return t;
        }();
        return table;
    }
};

} // namespace

void InstallQtTranslations(QApplication& app)
{
    // Qt's own texts (message box buttons, file dialogs, edit menus) are English
    // unless its Japanese catalogue is loaded; without the catalogue they stay so.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    auto* translator = new QTranslator(&app);
    if (translator->load(japanese, u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    } else {
        delete translator;
    }
    QApplication::installTranslator(new MissingQtTexts(&app));
    // The kinds of files in the file dialog (the desktop's MIME comments), the
    // calendar pop-ups and the web view's own texts follow the default locale.
    // Every date and number the program stores or shows has a fixed format,
    // so only Qt's own texts change.
    QLocale::setDefault(japanese);
}

void ArmSmokeExit(QWidget& window)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ROVANA_SMOKE_EXIT_MS", &ok);
    if (!ok || ms < 0) {
        return;
    }
    QTimer::singleShot(ms, &window, [&window] {
        const QString grab = qEnvironmentVariable("ROVANA_SMOKE_GRAB");
        if (!grab.isEmpty()) {
            window.grab().save(grab);
        }
        // The close may ask first (the converter offers to start the main
        // program); the box runs its own loop, in which this timer answers.
        auto* answer = new QTimer(&window);
        QObject::connect(answer, &QTimer::timeout, &window, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->reject();
            }
        });
        answer->start(100);
        window.close();
    });
}

bool StartedOnTop()
{
    return qEnvironmentVariable(kOnTopVariable) == u"1"_s;
}

QString SandboxRefusal(bool asRoot, bool disableSandbox, const QString& chromiumFlags)
{
    if (!asRoot || disableSandbox ||
        chromiumFlags.split(u' ', Qt::SkipEmptyParts).contains(u"--no-sandbox"_s)) {
        return {};
    }
    return u"Rovanaがroot（管理者）で起動されました。rootではWebエンジンのサンドボックスが動かず、"
           "Webエンジンが異常終了します。通常のユーザーで起動してください。Webページがサンドボックスなしで"
           "動くことを承知の上なら、QTWEBENGINE_DISABLE_SANDBOX=1 を設定して起動してください。"_s;
}

QString SandboxRefusal()
{
    return SandboxRefusal(::geteuid() == 0, qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
                          qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"));
}

} // namespace programstart
