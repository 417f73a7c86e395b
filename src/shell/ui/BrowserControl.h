#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QWebEngineView;

namespace shell
{

/// The web browser control of the main window's tabs (brwSpec, brwMileage,
/// ...), as the record books use it: navigate to a page file or address and
/// read the address shown. The books make their browsers through
/// BrowserControl::create, so tests install a factory that gives
/// RecordingBrowser and no web engine is started.
class BrowserControl : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowserControl)

public:
    explicit BrowserControl(QWidget* parent = nullptr) : QWidget(parent) {}
    ~BrowserControl() override = default;

    /// Opens a local file (a native path) or an http/https address.
    virtual void Navigate(const QString& target) = 0;
    /// The address last navigated to (LocationURL); empty before the first.
    virtual QString LocationURL() const = 0;

    /// The address Navigate opens: an http, https or file address as it is;
    /// a local path as the file URL of the file it names, its letter case
    /// resolved as for every open (skins copied from Windows).
    static QUrl UrlOf(const QString& target);

    using Factory = std::function<BrowserControl*(QWidget* parent)>;
    /// Replaces the factory; an empty one returns to the web engine browser.
    static void setFactory(Factory factory);
    /// A new browser from the installed factory.
    static BrowserControl* create(QWidget* parent);

    /// Starts the web engine now, when the real browser serves (no factory
    /// installed); with a factory nothing happens. The engine forks its
    /// helper processes from this one when it starts, and after a fork every
    /// page of memory the program held then faults at its next write: started
    /// before any records are read, that costs next to nothing, started at
    /// the first page (a full vehicle in memory) it costs about as much as
    /// reading the vehicle.
    static void StartEngine();
    /// The forks of this process StartEngine makes: the engine's two zygotes.
    static constexpr int kEngineForks = 2;
};

/// The real browser: a QWebEngineView, created at the first navigation so a
/// browser that is never shown starts no web engine. A page sent to a browser
/// the driver cannot see (its tab not selected, the window not shown yet) is
/// loaded when the browser shows; the address it reports is the page's at once.
class WebEngineBrowser final : public BrowserControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebEngineBrowser)

public:
    explicit WebEngineBrowser(QWidget* parent = nullptr);
    ~WebEngineBrowser() override;
    void Navigate(const QString& target) override;
    QString LocationURL() const override;
    QWebEngineView* view() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();

    QWebEngineView* m_view = nullptr;
    QString m_location;
    /// m_location waits for the browser to show, or (queued) for the
    /// showing to have been handled.
    bool m_waiting = false;
    bool m_queued = false;
};

/// A browser that only records where it was sent (tests).
class RecordingBrowser final : public BrowserControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordingBrowser)

public:
    explicit RecordingBrowser(QWidget* parent = nullptr) : BrowserControl(parent) {}
    void Navigate(const QString& target) override { navigations.append(target); }
    QString LocationURL() const override
    {
        return navigations.isEmpty() ? QString() : navigations.constLast();
    }
    QStringList navigations;
};

} // namespace shell
