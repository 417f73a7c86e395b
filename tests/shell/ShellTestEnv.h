#pragma once

#include "support/ShellFixture.h"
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

/// The main window as SetDataFile and the books see it, without widgets; it
/// also notes "clearTabs" and "select N", selects the first tab added to an
/// empty strip as the tab strip does, and refuses a tab that does not exist.
class FakeHost final : public testsupport::FakeShellHost
{
public:
    FakeHost() { stripEnabled = true; }
    int32_t addTab(const QString& caption) override;
    void clearTabs() override;
    void selectTab(int32_t index) override;

    /// "clearTabs", "select 2", ...
    QStringList calls;
};

/// What happened to the fake books and services, in order.
inline QStringList& Log()
{
    return testsupport::ShellLog();
}

using FakeTicker = testsupport::FakeShellTicker;
using FakeExtension = testsupport::FakeShellExtension;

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
    int32_t DefColumnCount() const override { return 15; }
    QString DefColumnWidth() const override { return {}; }
    QString DefColumnText() const override { return {}; }
    QString DefColumnCheck() const override { return {}; }
    QString DefColumnKey() const override { return {}; }
    QString DefColumnAlign() const override { return {}; }
    QString ColumnWidth() const override { return width; }
    QString ColumnText() const override { return text; }
    QString ColumnCheck() const override { return check; }
    QString ColumnKey() const override { return key; }
    QString ColumnAlign() const override { return align; }
    void setColumnWidth(const QString& v) override { width = v; }
    void setColumnText(const QString& v) override { text = v; }
    void setColumnCheck(const QString& v) override { check = v; }
    void setColumnKey(const QString& v) override { key = v; }
    void setColumnAlign(const QString& v) override { align = v; }
    QString width, text, check, key, align;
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
    QString BookingFile() const override { return {}; }
    QList<mIniFile::IniEdit> PlanBookings(const QList<UsedItems::Booking>&) override { return {}; }
    void BookingsWritten() override {}
    void LogInput(const QString&, const QString&) override {}
};

class FakeHelp final : public FakeBook<shell::IHelp>
{
public:
    explicit FakeHelp(shell::MainWindowHost& host) : FakeBook(host, u"help"_s, {u"ヘルプ"_s}) {}
    void Navigate(const QString& target) override { Log() << u"help.Navigate "_s + target; }
};

/// Registers all six fake books.
void RegisterFakeBooks();

} // namespace shelltest
