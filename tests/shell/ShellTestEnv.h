#pragma once

#include "support/TestEnv.h"

#include "shell/BookRegistry.h"
#include "shell/ShellServices.h"
#include "shell/TabController.h"
#include "shell/mRovana.h"

#include <QFileInfo>
#include <QStringList>

#include <memory>
#include <vector>

namespace shelltest
{

using namespace Qt::StringLiterals;

/// A program folder with a complete default skin and the image viewer's
/// files, the settings record at its defaults and no books or services
/// registered. Everything the shell keeps program-wide is reset afterwards.
class ShellFolderTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes Rovana.ini (CP932, CR LF) from the given text.
    void writeIni(const QString& text);
    /// A key of Rovana.ini as stored; `missing` when the key is absent.
    QString stored(const QString& section, const QString& key,
                   const QString& missing = QStringLiteral("<missing>"));
    QString iniPath() const { return path(QStringLiteral("Rovana.ini")); }
};

/// The main window as SetDataFile and the books see it, without widgets.
class FakeHost final : public shell::MainWindowHost
{
public:
    fMain* form() override { return nullptr; }
    int32_t addTab(const QString& caption) override;
    void clearTabs() override;
    int32_t tabCount() const override { return static_cast<int32_t>(tabs.size()); }
    int32_t selectedTabIndex() const override { return selected; }
    QString selectedTabCaption() const override
    {
        return selected > 0 ? tabs.value(selected - 1) : QString();
    }
    QString tabCaption(int32_t index) const override { return tabs.value(index - 1); }
    void selectTab(int32_t index) override;
    bool tabStripEnabled() const override { return stripEnabled; }
    void setTabStripEnabled(bool enabled) override { stripEnabled = enabled; }
    shell::ToolButton toolButton(int32_t index) const override;
    void setToolButton(int32_t index, const QString& key, const QString& toolTip, bool enabled) override;
    void disableToolButton(int32_t index) override;
    void setVehicleOpen(bool open) override { vehicleOpen = open, stripEnabled = open; }
    void setCaption(const QString& c) override { caption = c; }
    QString tag() const override { return m_tag; }
    void setTag(const QString& t) override { m_tag = t; }
    void setHistoryEntry(int32_t index, bool visible, const QString& caption) override;
    void bindController(shell::TabController* c) override { bound.push_back(c); }
    void unbindController(shell::TabController* c) override;

    QStringList tabs;
    int32_t selected = 0;
    bool stripEnabled = true;
    bool vehicleOpen = false;
    QString caption;
    QString m_tag;
    std::vector<shell::ToolButton> buttons = std::vector<shell::ToolButton>(9);
    /// Caption per history entry, "" for a hidden one.
    QStringList history = QStringList(5);
    std::vector<shell::TabController*> bound;
    /// "clearTabs", "select 2", ...
    QStringList calls;
};

/// What happened to the fake books and services, in order.
QStringList& Log();

/// A ticker that records the shell's calls.
class FakeTicker final : public shell::ITicker
{
public:
    void ItemClear() override { Log() << QStringLiteral("ticker.ItemClear"); }
    int32_t ItemAdd(const QString&) override { return 0; }
    void ItemEdit(int32_t, const QString&) override {}
    void ItemRemove(int32_t) override {}
    void ItemArrangement() override {}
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

    bool run = true;
    int32_t behavior = 0, direction = 0, fadeTime = 0, capDelay = 0, capPosition = 0, scrollAmount = 0,
            scrollDelay = 0, fontSize = 0, height = 0;
    QString backColor, fontColor, fontName;
    bool fontBold = false, fontItalic = false;
    /// Setter calls in order (SetTickerSetting's order).
    QStringList order;
};

/// A tool manager that records the shell's calls.
class FakeExtension final : public shell::IExtension
{
public:
    void mctltmrStartUp(bool enabled) override;
    shell::ITools& Tools() override { return tools; }
    struct NoTools final : shell::ITools {
        int32_t Count() const override { return 0; }
        shell::IExTool& Item(int32_t) override;
    } tools;
};

/// A record book of kind `Base` that appends its tabs, logs its life and
/// keys buttons 1 to 4 with its name when one of its tabs is selected.
template <class Base> class FakeBook : public Base
{
public:
    FakeBook(shell::MainWindowHost& host, QString name, QStringList captions, bool isSpec = false)
        : Base(host), m_name(std::move(name)), m_captions(std::move(captions)), m_isSpec(isSpec)
    {
        Log() << u"new "_s + m_name;
        for (const QString& c : m_captions) {
            this->host().addTab(c);
        }
    }
    ~FakeBook() override { Log() << u"release "_s + m_name; }

    void setFileName(const QString& path) override
    {
        Log() << m_name + u".FileName "_s + path;
        m_file = path;
        if (m_isSpec) {
            this->host().setVehicleOpen(QFileInfo::exists(path));
        }
    }
    QString FileName() const override { return m_file; }

    void mctltabMain_Click() override
    {
        if (m_isSpec && !this->host().tabStripEnabled()) {
            return;
        }
        this->StoreTabIndex();
        Log() << m_name + u".tab "_s + this->host().selectedTabCaption();
        if (!m_captions.contains(this->host().selectedTabCaption())) {
            return;
        }
        using B = shell::TabController;
        this->SetToolButtons(typename B::ButtonSpec{m_name + u"1"_s, m_name + u" 入力"_s},
                             typename B::ButtonSpec{m_name + u"2"_s, m_name + u" 編集"_s},
                             typename B::ButtonSpec{m_name + u"3"_s, m_name + u" 削除"_s},
                             B::ButtonSpec::Disabled());
    }
    void mctltlbMain_ButtonClick(const shell::ToolButton& button) override
    {
        if (button.Key.startsWith(m_name)) {
            Log() << m_name + u".button "_s + button.Key;
        }
    }
    void mctlfrmMain_Resize() override { ++resizes; }

    int resizes = 0;

protected:
    QString m_name;
    QStringList m_captions;
    bool m_isSpec;
    QString m_file;
};

class FakeSpec final : public FakeBook<shell::ISpec>
{
public:
    explicit FakeSpec(shell::MainWindowHost& host) : FakeBook(host, u"spec"_s, {u"スペック"_s}, true) {}
    int32_t DeliveryMile() const override { return 0; }
    QString PurchaseDate() const override { return {}; }
    QString Gasoline() const override { return {}; }
    void NewData() override { Log() << u"spec.NewData"_s; }
};

class FakeMileage final : public FakeBook<shell::IMileage>
{
public:
    explicit FakeMileage(shell::MainWindowHost& host)
        : FakeBook(host, u"mileage"_s, {u"燃費ログ"_s, u"燃費グラフ"_s})
    {
    }
    int32_t LogCount() const override { return 0; }
    float Od(int32_t) const override { return 0; }
};

class FakeExchange final : public FakeBook<shell::IExchange>
{
public:
    explicit FakeExchange(shell::MainWindowHost& host) : FakeBook(host, u"exchange"_s, {u"交換ログ"_s}) {}
    int32_t PartsCount() const override { return 0; }
    shell::IExParts& PartsItem(int32_t) override;
};

class FakeNote final : public FakeBook<shell::INote>
{
public:
    explicit FakeNote(shell::MainWindowHost& host) : FakeBook(host, u"note"_s, {u"整備ノート"_s}) {}
};

class FakePurchase final : public FakeBook<shell::IPurchase>
{
public:
    explicit FakePurchase(shell::MainWindowHost& host) : FakeBook(host, u"purchase"_s, {u"購入リスト"_s}) {}
    void ExtractionUsed(const QString&, float) override {}
    void ExtractionUndo(const QString&, float) override {}
};

class FakeHelp final : public FakeBook<shell::IHelp>
{
public:
    explicit FakeHelp(shell::MainWindowHost& host) : FakeBook(host, u"help"_s, {u"ヘルプ"_s}) {}
};

/// Registers all six fake books.
void RegisterFakeBooks();

} // namespace shelltest
