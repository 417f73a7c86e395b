/*
 * Shows a local help page in a browser on its own tab. The constructor reads the stored page,
 * creates the browser and adds the tab, but navigation waits until a tab click finds this tab
 * selected. Resizes only reposition the browser, and the destructor saves the stored page again.
 * Errors in these steps are handled through Trap.
 */
#include "shell/ui/cHelp.h"

#include "common/failure/Trap.h"
#include "common/files/ProgramFolder.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/ini/mIniFile.h"
#include "shell/mRovana.h"
#include "shell/ui/BookPanel.h"
#include "shell/ui/BrowserControl.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace
{

const QString kTabCaption = u"ヘルプ"_s;
const QString kSection = u"Help"_s;
const QString kKey = u"File"_s;

} // namespace

cHelp::cHelp(shell::MainWindowHost& host) : shell::IHelp(host)
{
    Trap(u"cHelp.Class_Initialize"_s, u"ヘルプ　クラス生成エラー"_s, [this] {
        m_page = Ini_GetString(kSection, kKey, DefaultPage(), SettingsPath());
        // Without a content host m_brwHelp stays null, which is why the other methods test it
        // before use.
        if (QWidget* content = this->host().contentHost()) {
            m_brwHelp = shell::panel::Browser(content, u"brwHelp"_s);
        }
        this->host().addTab(kTabCaption);
        m_loaded = false;
        mctlfrmMain_Resize();
    });
}

cHelp::~cHelp()
{
    Trap(u"cHelp.Class_Terminate"_s, u"ヘルプ　クラス解放エラー"_s,
         [this] { Ini_SetString(kSection, kKey, m_page, SettingsPath()); });
    // The browser lives in the content host, so it may already be gone; the QPointer is then null
    // and nothing is deleted twice.
    delete m_brwHelp.data();
}

// Leaves m_page alone, so a page opened this way is not written to Help.ini.
void cHelp::Navigate(const QString& target)
{
    if (m_brwHelp) {
        m_brwHelp->Navigate(target);
    }
}

QString cHelp::SettingsPath()
{
    return ProgramFolder() + u"/Help.ini"_s;
}

QString cHelp::DefaultPage()
{
    return ProgramFolder() + u"/Help/readme.html"_s;
}

QString cHelp::PageToShow(const QString& stored)
{
    // A Windows path copied with the settings ("C:\...") names nothing here.
    const QString native = StoredPath::toNative(stored.trimmed());
    if (!native.isEmpty()) {
        if (StoredFile::isFile(native)) {
            return ResolvePath(native);
        }
    }
    return DefaultPage();
}

void cHelp::mctltabMain_Click()
{
    Trap(u"cHelp.mctltabMain_Click"_s, u"ヘルプ　タブクリックエラー"_s, [this] {
        StoreTabIndex();
        // The window delivers a tab click to every bound book, so this also runs when another tab
        // is chosen and must then hide the browser.
        if (host().selectedTabCaption() != kTabCaption) {
            if (m_brwHelp) {
                m_brwHelp->hide();
            }
            return;
        }
        if (QWidget* sideBar = host().sideBar()) {
            sideBar->hide();
        }
        if (m_brwHelp) {
            m_brwHelp->show();
            // Later selections just show the browser again, keeping whatever page it has reached.
            if (!m_loaded) {
                m_brwHelp->Navigate(PageToShow(m_page));
                m_loaded = true;
            }
        }
        SetToolButtons(ButtonSpec::Disabled(), ButtonSpec::Disabled(), ButtonSpec::Disabled(),
                       ButtonSpec::Disabled());
    });
}

void cHelp::mctlfrmMain_Resize()
{
    Trap(u"cHelp.mctlfrmMain_Resize"_s, u"ヘルプ リサイズエラー"_s, [this] {
        if (!m_brwHelp) {
            return;
        }
        // The main window updates ContentArea before it passes the resize on to the books.
        shell::panel::Place(m_brwHelp, shell::panel::WideArea(mRovana::ContentArea));
    });
}

void RegisterHelpBook()
{
    // Only stores a factory; the book itself is built when the shell calls it with a host.
    shell::Books().help = [](shell::MainWindowHost& host) { return std::make_unique<cHelp>(host); };
}

shell::BrowserControl* cHelp::brwHelp() const
{
    return m_brwHelp;
}
