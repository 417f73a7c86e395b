/*
 * Gives out browser controls, from the installed factory or else backed by a web engine view, and
 * turns a target into the URL to load. Navigate only stores the target while the control is not
 * visible; showEvent then queues the load until the show has been handled, and load makes the view
 * at its first use. m_waiting and m_queued tell these two stages apart.
 */
#include "shell/ui/BrowserControl.h"

#include "common/files/StoredPath.h"

#include <QFileInfo>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace shell
{

namespace
{

BrowserControl::Factory& factory()
{
    // Made at the first call, so setFactory works however early it runs; an empty function stands
    // for the web engine browser.
    static BrowserControl::Factory f;
    return f;
}

} // namespace

void BrowserControl::setFactory(Factory f)
{
    factory() = std::move(f);
}

BrowserControl* BrowserControl::create(QWidget* parent)
{
    if (const Factory& f = factory()) {
        return f(parent);
    }
    return new WebEngineBrowser(parent);
}

void BrowserControl::StartEngine()
{
    if (!factory()) {
        // The default profile starts the engine, its helper processes with it.
        QWebEngineProfile::defaultProfile();
    }
}

QUrl BrowserControl::UrlOf(const QString& target)
{
    if (target.startsWith(u"http://"_s, Qt::CaseInsensitive) ||
        target.startsWith(u"https://"_s, Qt::CaseInsensitive) ||
        target.startsWith(u"file:"_s, Qt::CaseInsensitive)) {
        return QUrl(target);
    }
    // A relative path is taken from the working directory before its letter case is resolved.
    return QUrl::fromLocalFile(ResolvePath(QFileInfo(target).absoluteFilePath()));
}

WebEngineBrowser::WebEngineBrowser(QWidget* parent) : BrowserControl(parent) {}

WebEngineBrowser::~WebEngineBrowser() = default;

void WebEngineBrowser::Navigate(const QString& target)
{
    m_location = target;
    m_waiting = !isVisible();
    // Drops a load that showEvent has queued: this call loads at once or waits for the next show,
    // so the page is not loaded twice.
    m_queued = false;
    if (!m_waiting) {
        load();
    }
}

void WebEngineBrowser::load()
{
    if (!m_view) {
        m_view = new QWebEngineView(this);
        m_view->setObjectName(u"view"_s);
        m_view->setGeometry(rect());
        m_view->show();
    }
    m_view->load(UrlOf(m_location));
}

void WebEngineBrowser::showEvent(QShowEvent* event)
{
    BrowserControl::showEvent(event);
    if (!m_waiting) {
        return;
    }
    m_waiting = false;
    m_queued = true;
    // Once the showing has been handled: the window (or the tab) is up
    // before the web engine starts on the page.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_queued) {
                return;
            }
            m_queued = false;
            // The control may have been hidden again since the show; the page then waits for the
            // next one.
            m_waiting = !isVisible();
            if (!m_waiting) {
                load();
            }
        },
        Qt::QueuedConnection);
}

QString WebEngineBrowser::LocationURL() const
{
    return m_location;
}

void WebEngineBrowser::resizeEvent(QResizeEvent* event)
{
    BrowserControl::resizeEvent(event);
    if (m_view) {
        m_view->setGeometry(rect());
    }
}

} // namespace shell
