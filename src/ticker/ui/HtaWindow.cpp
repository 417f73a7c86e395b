#include "ticker/ui/HtaWindow.h"

#include "common/failure/Platform.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/ui/cTransparency.h"
#include "shell/ui/WindowTransparency.h"
#include "ticker/ToolInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace
{

// The web view takes a page given as text up to 2 MB; an application is a
// page, not a file of that size.
constexpr qint64 kMaxPage = 2 * 1024 * 1024 - 64 * 1024;

void refuse(const QString& why, const QString& file)
{
    MsgBox(why + u"\n"_s + QDir::toNativeSeparators(file), platform::MsgIcon::Exclamation);
}

} // namespace

QWebEngineView* ShowHtaWindow(const QString& file, const QString& title)
{
    const QFileInfo info(ResolvePath(file));
    if (!StoredFile::isFile(file)) {
        refuse(u"HTAファイルが見つかりません。"_s, file);
        return nullptr;
    }
    QFile f;
    if (!StoredFile::openForReading(f, file)) {
        refuse(u"HTAファイルを読み込めません。"_s, file);
        return nullptr;
    }
    const QByteArray bytes = f.read(kMaxPage + 1);
    if (bytes.size() > kMaxPage || bytes.contains('\0')) {
        refuse(u"HTAファイルが壊れているか、HTMLのテキストではありません。"_s, file);
        return nullptr;
    }

    auto* view = new QWebEngineView;
    view->setAttribute(Qt::WA_DeleteOnClose);
    const QString fallback = title.isEmpty() ? info.completeBaseName() : title;
    view->setWindowTitle(fallback);
    // Without a title of its own the page reports its address; the tool's
    // name says more.
    QObject::connect(view, &QWebEngineView::titleChanged, view, [view, fallback](const QString& pageTitle) {
        const QString shown = pageTitle.trimmed();
        const bool address =
            shown.startsWith(u"data:"_s) || shown.startsWith(u"file:"_s) || shown == view->url().toString();
        view->setWindowTitle(shown.isEmpty() || address ? fallback : shown);
    });
    QObject::connect(view->page(), &QWebEnginePage::windowCloseRequested, view, &QWidget::close);
    view->resize(800, 600);
    view->setHtml(tools::decodeToolText(bytes), QUrl::fromLocalFile(info.absoluteFilePath()));
    // A window of ours like every other: the shared opacity, and always on
    // top when the main window is, or it would open beneath it.
    MakeWindowTransparency(view).release()->setParent(view);
    view->show();
    return view;
}
