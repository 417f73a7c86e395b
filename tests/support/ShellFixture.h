#pragma once

#include "shell/BookRegistry.h"
#include "shell/ShellServices.h"
#include "shell/TabController.h"
#include "shell/mRovana.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

/// What the shell's tests and the record books' tests share: the shell's
/// program-wide state put back between tests, and fakes of the main window,
/// the ticker and the tool manager that record what they were asked.
namespace testsupport
{

/// What the fake books and services were asked, in order: "ticker.ItemClear",
/// "ticker.timer off", "ticker.Activate True", "tools.timer on", ...
QStringList& ShellLog();

/// The shell at rest: the settings record at its defaults, no books or
/// services registered, browsers created as recording browsers, the log empty.
void ResetShellState();
/// Lets go of whatever a test left in the shell's program-wide objects (books,
/// tool manager, ticker, main window, instance lock) and resets the shell.
void ReleaseShellState();

/// The main window as SetDataFile and the books see it, without widgets.
/// Toolbar buttons are kept by their 1-based index (buttons[1] is button 1).
class FakeShellHost : public shell::MainWindowHost
{
public:
    /// Fails the test that asked for a switch and never ran it: what the
    /// switch would do went unchecked.
    ~FakeShellHost() override;
    fMain* form() override { return nullptr; }
    QWidget* sideBar() override { return nullptr; }
    QWidget* contentHost() override { return nullptr; }
    /// Keeps the switch until runLater(), as the window runs it once the
    /// current event has been handled.
    void setDataFileLater(const QString& path, int32_t position) override;
    /// Runs the switches asked for so far, in order.
    void runLater();
    int32_t addTab(const QString& caption) override;
    void clearTabs() override;
    int32_t tabCount() const override { return static_cast<int32_t>(tabs.size()); }
    int32_t selectedTabIndex() const override { return selected; }
    QString selectedTabCaption() const override;
    QString tabCaption(int32_t index) const override { return tabs.value(index - 1); }
    /// Selects and delivers the click to every book still bound when its turn comes.
    void selectTab(int32_t index) override;
    bool tabStripEnabled() const override { return stripEnabled; }
    void setTabStripEnabled(bool enabled) override { stripEnabled = enabled; }
    shell::ToolButton toolButton(int32_t index) const override;
    void setToolButton(int32_t index, const QString& key, const QString& toolTip, bool enabled) override;
    void disableToolButton(int32_t index) override;
    void setVehicleOpen(bool open) override;
    void enableToolMenu() override { toolMenuEnabled = true; }
    void setCaption(const QString& c) override { caption = c; }
    QString tag() const override { return m_tag; }
    void setTag(const QString& t) override { m_tag = t; }
    void setHistoryEntry(int32_t index, bool visible, const QString& c) override;
    void bindController(shell::TabController* c) override { bound.push_back(c); }
    void unbindController(shell::TabController* c) override;
    /// A toolbar click as the main window delivers it.
    void clickButton(int32_t index);

    QStringList tabs;
    int32_t selected = 0;
    bool stripEnabled = false;
    bool vehicleOpen = false;
    /// "ツール(&T)": switched with the vehicle, or alone by enableToolMenu.
    bool toolMenuEnabled = false;
    /// Calls of setVehicleOpen.
    int switches = 0;
    QString caption = QStringLiteral("Rovana");
    QString m_tag;
    std::vector<shell::ToolButton> buttons = std::vector<shell::ToolButton>(10);
    /// Caption per history entry, "" for a hidden one.
    QStringList history = QStringList(5);
    std::vector<shell::TabController*> bound;
    /// Switches asked for and not yet run: (path, position).
    std::vector<std::pair<QString, int32_t>> later;
};

/// The spec sheet as the record books and the tools meet it: tab "スペック";
/// for an existing vehicle data file it throws the main window's vehicle
/// switch and arms the tool start-up and the ticker check, as the real sheet
/// does; the delivery odometer, purchase date and fuel kind the test sets.
class FakeSpecSheet final : public shell::ISpec
{
public:
    explicit FakeSpecSheet(shell::MainWindowHost& host, int32_t deliveryMile = 0);
    void setFileName(const QString& path) override;
    QString FileName() const override { return m_file; }
    int32_t DeliveryMile() const override { return delivery; }
    QString PurchaseDate() const override { return purchaseDate; }
    QString Gasoline() const override { return QStringLiteral("レギュラー"); }
    void NewData() override {}

    int32_t delivery = 0;
    QString purchaseDate = QStringLiteral("2008/04/01");

private:
    QString m_file;
};

/// Selects the tab of that caption as a click does; false when there is none.
bool SelectTabByCaption(shell::MainWindowHost& host, const QString& caption);

/// A ticker that keeps what it is given and logs its life in ShellLog.
class FakeShellTicker final : public shell::ITicker
{
public:
    void ItemClear() override { ShellLog() << QStringLiteral("ticker.ItemClear"); }
    int32_t ItemAdd(const QString&) override { return 0; }
    void ItemEdit(int32_t, const QString&) override {}
    void ItemRemove(int32_t) override {}
    void ItemArrangement() override { ShellLog() << QStringLiteral("ticker.ItemArrangement"); }
    QString ItemString(int32_t) const override { return {}; }
    int32_t ItemCount() const override { return 0; }
    bool Activate() const override { return run; }
    void setActivate(bool r) override;
    void mctltmrTicker(bool enabled) override;
    int32_t Behavior() const override { return behavior; }
    void setBehavior(int32_t v) override { behavior = v, order << QStringLiteral("Behavior"); }
    int32_t Direction() const override { return direction; }
    void setDirection(int32_t v) override { direction = v, order << QStringLiteral("Direction"); }
    int32_t FadeTime() const override { return fadeTime; }
    void setFadeTime(int32_t v) override { fadeTime = v, order << QStringLiteral("FadeTime"); }
    int32_t CapDelay() const override { return capDelay; }
    void setCapDelay(int32_t v) override { capDelay = v, order << QStringLiteral("CapDelay"); }
    int32_t CapPosition() const override { return capPosition; }
    void setCapPosition(int32_t v) override { capPosition = v, order << QStringLiteral("CapPosition"); }
    int32_t ScrollAmount() const override { return scrollAmount; }
    void setScrollAmount(int32_t v) override { scrollAmount = v, order << QStringLiteral("ScrollAmount"); }
    int32_t ScrollDelay() const override { return scrollDelay; }
    void setScrollDelay(int32_t v) override { scrollDelay = v, order << QStringLiteral("ScrollDelay"); }
    QString BackColor() const override { return backColor; }
    void setBackColor(const QString& v) override { backColor = v, order << QStringLiteral("BackColor"); }
    QString FontColor() const override { return fontColor; }
    void setFontColor(const QString& v) override { fontColor = v, order << QStringLiteral("FontColor"); }
    bool FontBold() const override { return fontBold; }
    void setFontBold(bool v) override { fontBold = v, order << QStringLiteral("FontBold"); }
    bool FontItalic() const override { return fontItalic; }
    void setFontItalic(bool v) override { fontItalic = v, order << QStringLiteral("FontItalic"); }
    QString FontName() const override { return fontName; }
    void setFontName(const QString& v) override { fontName = v, order << QStringLiteral("FontName"); }
    int32_t FontSize() const override { return fontSize; }
    void setFontSize(int32_t v) override { fontSize = v, order << QStringLiteral("FontSize"); }
    void setLeft(int32_t) override {}
    void setTop(int32_t) override {}
    void setWidth(int32_t) override {}
    void setHeight(int32_t h) override { height = h; }
    int32_t Height() const override { return height; }

    bool run = false;
    int32_t behavior = 0, direction = 0, fadeTime = 0, capDelay = 0, capPosition = 0, scrollAmount = 0,
            scrollDelay = 0, fontSize = 0, height = 0;
    QString backColor, fontColor, fontName;
    bool fontBold = false, fontItalic = false;
    /// Setter calls in order (SetTickerSetting's order).
    QStringList order;
};

/// A tool manager without tools that logs its start-up timer in ShellLog.
class FakeShellExtension final : public shell::IExtension
{
public:
    void mctltmrStartUp(bool enabled) override;
    shell::ITools& Tools() override { return tools; }
    struct NoTools final : shell::ITools {
        int32_t Count() const override { return 0; }
        shell::IExTool& Item(int32_t) override;
    } tools;
};

/// Gives the shared window look (opacity, target, always-on-top) the values
/// of a test for its lifetime and puts the earlier ones back when it goes.
class WindowLook
{
public:
    WindowLook(bool transparency, int32_t opacity, int32_t target, bool topMost)
        : m_transparency(mRovana::OpacityWindowTransparency), m_opacity(mRovana::OpacityWindowOpacity),
          m_target(mRovana::OpacityWindowTarget), m_topMost(mRovana::MainTopMost)
    {
        mRovana::OpacityWindowTransparency = transparency;
        mRovana::OpacityWindowOpacity = opacity;
        mRovana::OpacityWindowTarget = target;
        mRovana::MainTopMost = topMost;
    }
    ~WindowLook()
    {
        mRovana::OpacityWindowTransparency = m_transparency;
        mRovana::OpacityWindowOpacity = m_opacity;
        mRovana::OpacityWindowTarget = m_target;
        mRovana::MainTopMost = m_topMost;
    }
    WindowLook(const WindowLook&) = delete;
    WindowLook& operator=(const WindowLook&) = delete;

private:
    bool m_transparency;
    int32_t m_opacity;
    int32_t m_target;
    bool m_topMost;
};

} // namespace testsupport
