/*
 * Supplies the shell's global state and its fakes for tests. A test resets the state, puts fakes
 * into the shell's global objects, and releases them at the end. The host fake keeps tabs, buttons
 * and bound controllers in plain containers and passes clicks on synchronously, while data file
 * switches wait in a queue until the test runs them. The ticker and tool manager fakes write to
 * one shared log, so the order of calls across both can be checked.
 */
#include "ShellFixture.h"

#include "common/failure/VbError.h"
#include "shell/BookRegistry.h"
#include "shell/mRovana.h"
#include "shell/ui/BrowserControl.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace testsupport
{

QStringList& ShellLog()
{
    static QStringList log;
    return log;
}

void ResetShellState()
{
    mRovana::ResetRecord();
    shell::Books() = shell::BookFactories{};
    shell::Services() = shell::ShellServices{};
    shell::BrowserControl::setFactory([](QWidget* parent) { return new shell::RecordingBrowser(parent); });
    ShellLog().clear();
}

// Unlike ResetShellState, this leaves the log alone, so lines written during the release can still
// be read, and it removes the browser factory instead of installing the recording one.
void ReleaseShellState()
{
    mRovana::ReleaseBooks();
    mRovana::gobjExtension.reset();
    mRovana::gobjTicker.reset();
    mRovana::frmMain = nullptr;
    mRovana::ReleaseInstanceLock();
    shell::Books() = shell::BookFactories{};
    shell::Services() = shell::ShellServices{};
    shell::BrowserControl::setFactory({});
    mRovana::ResetRecord();
}

int32_t FakeShellHost::addTab(const QString& caption)
{
    tabs.append(caption);
    // The size after appending is the new tab's 1-based index.
    return static_cast<int32_t>(tabs.size());
}

void FakeShellHost::clearTabs()
{
    tabs.clear();
    selected = 0;
}

QString FakeShellHost::selectedTabCaption() const
{
    // Index 0 means no tab is selected.
    return selected > 0 ? tabs.value(selected - 1) : QString();
}

void FakeShellHost::selectTab(int32_t index)
{
    // Set before delivery, so a controller reading the selection in its click handler sees the new
    // tab.
    selected = index;
    // A handler may bind or unbind controllers, which would invalidate iteration over the live
    // list. The loop walks a copy and looks each pointer up again before using it: if A's click
    // unbinds B, B is skipped. Controllers bound during delivery do not get this click.
    const std::vector<shell::TabController*> snapshot = bound;
    for (shell::TabController* c : snapshot) {
        if (std::find(bound.begin(), bound.end(), c) != bound.end()) {
            c->mctltabMain_Click();
        }
    }
}

shell::ToolButton FakeShellHost::toolButton(int32_t index) const
{
    // An index outside the ten slots throws std::out_of_range.
    return buttons.at(static_cast<size_t>(index));
}

void FakeShellHost::setToolButton(int32_t index, const QString& key, const QString& toolTip, bool enabled)
{
    buttons.at(static_cast<size_t>(index)) = shell::ToolButton{index, key, toolTip, enabled};
}

void FakeShellHost::disableToolButton(int32_t index)
{
    // The key stays, so a disabled button can still be identified.
    shell::ToolButton& b = buttons.at(static_cast<size_t>(index));
    b.ToolTipText.clear();
    b.Enabled = false;
}

void FakeShellHost::setVehicleOpen(bool open)
{
    vehicleOpen = open;
    stripEnabled = open;
    toolMenuEnabled = open;
    ++switches;
}

void FakeShellHost::setHistoryEntry(int32_t index, bool visible, const QString& c)
{
    // Entries count from 0 to 4 here, unlike the 1-based tabs.
    history[index] = visible ? c : QString();
}

void FakeShellHost::unbindController(shell::TabController* c)
{
    // Does nothing when the controller is not bound.
    std::erase(bound, c);
}

FakeShellHost::~FakeShellHost()
{
    for (const auto& [path, position] : later) {
        ADD_FAILURE() << "setDataFileLater(" << ::testing::PrintToString(path) << ", " << position
                      << ") was asked for and never run (FakeShellHost::runLater)";
    }
}

void FakeShellHost::setDataFileLater(const QString& path, int32_t position)
{
    later.emplace_back(path, position);
}

void FakeShellHost::runLater()
{
    while (!later.empty()) {
        // Copied and removed before the switch runs, because SetDataFile may queue another one.
        // Such a request goes to the back and is run by this same loop.
        const auto [path, position] = later.front();
        later.erase(later.begin());
        mRovana::SetDataFile(path, position);
    }
}

void FakeShellHost::clickButton(int32_t index)
{
    // Taken by value, so later controllers get the button as it was at the click even if an
    // earlier handler changes it.
    const shell::ToolButton button = toolButton(index);
    const std::vector<shell::TabController*> snapshot = bound;
    for (shell::TabController* c : snapshot) {
        if (std::find(bound.begin(), bound.end(), c) != bound.end()) {
            c->mctltlbMain_ButtonClick(button);
        }
    }
}

void FakeShellTicker::setActivate(bool r)
{
    run = r;
    ShellLog() << (r ? u"ticker.Activate True"_s : u"ticker.Activate False"_s);
}

void FakeShellTicker::mctltmrTicker(bool enabled)
{
    ShellLog() << (enabled ? u"ticker.timer on"_s : u"ticker.timer off"_s);
}

void FakeShellExtension::mctltmrStartUp(bool enabled)
{
    ShellLog() << (enabled ? u"tools.timer on"_s : u"tools.timer off"_s);
}

shell::IExTool& FakeShellExtension::NoTools::Item(int32_t)
{
    // Count() is 0, so no index is valid.
    Raise(vberr::SubscriptOutOfRange);
}

FakeSpecSheet::FakeSpecSheet(shell::MainWindowHost& host, int32_t deliveryMile)
    : ISpec(host), delivery(deliveryMile)
{
    // The parameter hides the member function host(), hence this->.
    this->host().addTab(QStringLiteral("スペック"));
}

void FakeSpecSheet::setFileName(const QString& path)
{
    // A missing path or a directory counts as no file: the name becomes empty, the vehicle is
    // shown closed and no timer is started.
    m_file = QFileInfo(path).isFile() ? path : QString();
    host().setVehicleOpen(!m_file.isEmpty());
    if (m_file.isEmpty()) {
        return;
    }
    if (mRovana::gobjExtension) {
        mRovana::gobjExtension->mctltmrStartUp(true);
    }
    if (mRovana::gobjTicker) {
        mRovana::gobjTicker->mctltmrTicker(true);
    }
}

bool SelectTabByCaption(shell::MainWindowHost& host, const QString& caption)
{
    // Tabs are numbered from 1, and the first match wins when captions repeat. Without a match the
    // selection stays as it was.
    for (int32_t i = 1; i <= host.tabCount(); ++i) {
        if (host.tabCaption(i) == caption) {
            host.selectTab(i);
            return true;
        }
    }
    return false;
}

} // namespace testsupport
