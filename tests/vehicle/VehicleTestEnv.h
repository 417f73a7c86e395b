#pragma once

#include "support/TestEnv.h"

#include "shell/BookRegistry.h"
#include "shell/ShellServices.h"
#include "shell/TabController.h"
#include "shell/mRovana.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace vehicletest
{

/// A program folder with the default skin's templates, a data folder and an
/// item file whose "ガソリン" sub-category lists レギュラー and ハイオク; the
/// shell's program-wide record points at them.
class VehicleFolderTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString data() const { return path(QStringLiteral("Data")); }
    /// Data/<model>/<model>.rvd
    QString vehicleFile(const QString& model) const;
    /// Writes a vehicle data file (CP932, CR LF) and returns its path.
    QString writeVehicle(const QString& model, const QString& text);
};

/// The main window as the vehicle book sees it, without widgets.
class FakeHost final : public shell::MainWindowHost
{
public:
    fMain* form() override { return nullptr; }
    int32_t addTab(const QString& caption) override
    {
        tabs.append(caption);
        return static_cast<int32_t>(tabs.size());
    }
    void clearTabs() override { tabs.clear(), selected = 0; }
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
    shell::ToolButton toolButton(int32_t index) const override
    {
        return buttons.at(static_cast<size_t>(index));
    }
    void setToolButton(int32_t index, const QString& key, const QString& toolTip, bool enabled) override
    {
        buttons.at(static_cast<size_t>(index)) = {index, key, toolTip, enabled};
    }
    void disableToolButton(int32_t index) override
    {
        auto& b = buttons.at(static_cast<size_t>(index));
        b.ToolTipText.clear();
        b.Enabled = false;
    }
    void setVehicleOpen(bool open) override
    {
        vehicleOpen = open;
        stripEnabled = open;
        ++switches;
    }
    void setCaption(const QString& c) override { caption = c; }
    QString tag() const override { return m_tag; }
    void setTag(const QString& t) override { m_tag = t; }
    void setHistoryEntry(int32_t index, bool visible, const QString& c) override
    {
        history[index] = visible ? c : QString();
    }
    void bindController(shell::TabController* c) override { bound.push_back(c); }
    void unbindController(shell::TabController* c) override;
    /// A toolbar click as the main window delivers it.
    void clickButton(int32_t index);

    QStringList tabs;
    int32_t selected = 0;
    bool stripEnabled = false;
    bool vehicleOpen = false;
    int switches = 0;
    QString caption = QStringLiteral("Rovana");
    QString m_tag;
    std::vector<shell::ToolButton> buttons = std::vector<shell::ToolButton>(10);
    QStringList history = QStringList(5);
    std::vector<shell::TabController*> bound;
};

/// What the fake ticker, tool manager and exchange log were asked, in order.
QStringList& Log();

class FakeTicker final : public shell::ITicker
{
public:
    void ItemClear() override {}
    int32_t ItemAdd(const QString&) override { return 0; }
    void ItemEdit(int32_t, const QString&) override {}
    void ItemRemove(int32_t) override {}
    void ItemArrangement() override { Log() << QStringLiteral("ticker.ItemArrangement"); }
    QString ItemString(int32_t) const override { return {}; }
    int32_t ItemCount() const override { return 0; }
    bool Activate() const override { return run; }
    void setActivate(bool r) override;
    void mctltmrTicker(bool enabled) override;
    int32_t Behavior() const override { return 0; }
    void setBehavior(int32_t) override {}
    int32_t Direction() const override { return 0; }
    void setDirection(int32_t) override {}
    int32_t FadeTime() const override { return 0; }
    void setFadeTime(int32_t) override {}
    int32_t CapDelay() const override { return 0; }
    void setCapDelay(int32_t) override {}
    int32_t CapPosition() const override { return 0; }
    void setCapPosition(int32_t) override {}
    int32_t ScrollAmount() const override { return 0; }
    void setScrollAmount(int32_t) override {}
    int32_t ScrollDelay() const override { return 0; }
    void setScrollDelay(int32_t) override {}
    QString BackColor() const override { return {}; }
    void setBackColor(const QString&) override {}
    QString FontColor() const override { return {}; }
    void setFontColor(const QString&) override {}
    bool FontBold() const override { return false; }
    void setFontBold(bool) override {}
    bool FontItalic() const override { return false; }
    void setFontItalic(bool) override {}
    QString FontName() const override { return {}; }
    void setFontName(const QString&) override {}
    int32_t FontSize() const override { return 0; }
    void setFontSize(int32_t) override {}
    void setLeft(int32_t) override {}
    void setTop(int32_t) override {}
    void setWidth(int32_t) override {}
    void setHeight(int32_t) override {}
    int32_t Height() const override { return 0; }

    bool run = false;
};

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

/// An exchange log with two parts whose due checks are logged.
class FakeExchange final : public shell::IExchange
{
public:
    explicit FakeExchange(shell::MainWindowHost& host);
    void setFileName(const QString&) override {}
    QString FileName() const override { return {}; }
    int32_t PartsCount() const override { return 2; }
    shell::IExParts& PartsItem(int32_t index) override;

private:
    struct Part final : shell::IExParts {
        QString name;
        void CycleCheckRemove() override { Log() << name + QStringLiteral(".CycleCheckRemove"); }
        void CycleCheck() override { Log() << name + QStringLiteral(".CycleCheck"); }
    };
    Part m_parts[2];
};

/// Runs `action` on the first modal dialog of type Dialog once it is shown
/// (exec() has started its loop), so tests drive modal forms without blocking.
template <class Dialog> void whenModal(std::function<void(Dialog&)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    auto polls = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action, polls] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            if (++*polls > 1000) { // no dialog came: never act on a later test's
                ADD_FAILURE() << "no modal dialog was shown";
                poll->stop();
                poll->deleteLater();
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        action(*dialog);
        if (dialog->isVisible()) {
            // A form that refused to close would hang the test in its modal loop.
            ADD_FAILURE() << "the modal dialog stayed open";
            dialog->done(QDialog::Rejected);
        }
    });
    poll->start();
}

/// A one-request-at-a-time HTTP server on 127.0.0.1 that answers every
/// request with `response`, or not at all when `silent`.
class TinyHttpServer final : public QObject
{
public:
    TinyHttpServer();
    QString base() const;
    static QByteArray reply(int status, const QByteArray& body);

    QByteArray response;
    bool silent = false;
    int connections = 0;
    QStringList requests;

private:
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

/// Turns off any proxy the environment names, so 127.0.0.1 is reached directly.
void UseNoProxy();

} // namespace vehicletest
