#pragma once

#include "support/FakeBooking.h"
#include "support/RecordText.h"
#include "support/ShellFixture.h"
#include "support/TestEnv.h"

#include "catalog/mItemEditor.h"
#include "common/failure/VbError.h"
#include "common/ini/mIniFile.h"
#include "fuellog/ui/MileageFormHost.h"
#include "shell/BookRegistry.h"
#include "shell/ShellServices.h"
#include "shell/mRovana.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace formtest
{

using namespace Qt::StringLiterals;

/// The fuel log as the fill-up form sees it: remembered modes, the
/// odometers of the loaded records, the log file, and a journal of calls.
class FakeFormHost final : public fuellog::MileageFormHost
{
public:
    int32_t LastDistance() const override { return lastDistance; }
    void setLastDistance(int32_t v) override { lastDistance = v; }
    int32_t LastPrice() const override { return lastPrice; }
    void setLastPrice(int32_t v) override { lastPrice = v; }
    int32_t LastCalc() const override { return lastCalc; }
    void setLastCalc(int32_t v) override { lastCalc = v; }
    int32_t Count() const override { return static_cast<int32_t>(ods.size()); }
    float Od(int32_t i) const override
    {
        if (i < 0 || i >= Count()) {
            Raise(vberr::SubscriptOutOfRange);
        }
        return ods[static_cast<size_t>(i)];
    }
    QString LogFile() const override { return logFile; }
    void LogGetData() override { calls << u"LogGetData"_s; }
    void LogAdd(const QString& section, bool edit, int32_t row) override
    {
        calls << u"LogAdd "_s + section + (edit ? u" True "_s : u" False "_s) + QString::number(row);
    }
    void setFormCancel(bool cancel) override
    {
        calls << (cancel ? u"FormCancel True"_s : u"FormCancel False"_s);
    }

    int32_t lastDistance = 0;
    int32_t lastPrice = 1;
    int32_t lastCalc = 0;
    std::vector<float> ods;
    QString logFile;
    QStringList calls;
};

/// The vehicle: its delivery odometer and fuel kind.
class FakeSpec final : public shell::ISpec
{
public:
    using ISpec::ISpec;
    void setFileName(const QString&) override {}
    QString FileName() const override { return {}; }
    int32_t DeliveryMile() const override { return delivery; }
    QString PurchaseDate() const override { return u"2008/04/01"_s; }
    QString Gasoline() const override { return gasoline; }
    void NewData() override {}

    int32_t delivery = 10000;
    QString gasoline = u"軽油"_s;
};

/// The purchase list's booking calls, "Used <section> <use>" / "Undo ...",
/// made once the save holding them was written; the call numbered `failAt`
/// (1-based) raises `failNumber` with `failText` instead.
class FakePurchase final : public shell::IPurchase
{
public:
    using IPurchase::IPurchase;
    void setFileName(const QString&) override {}
    QString FileName() const override { return {}; }
    QString BookingFile() const override { return file; }
    QList<mIniFile::IniEdit> PlanBookings(const QList<UsedItems::Booking>& bookings) override
    {
        m_booking.failAt = failAt;
        m_booking.failNumber = failNumber;
        m_booking.failText = failText;
        return m_booking.plan(bookings);
    }
    void BookingsWritten() override
    {
        m_booking.written();
        calls << m_booking.calls;
        m_booking.calls.clear();
    }
    void LogInput(const QString& category, const QString& subCategory) override
    {
        calls << u"LogInput "_s + category + u' ' + subCategory;
    }

    /// Where the planned Used keys are written.
    QString file;
    QStringList calls;
    int failAt = 0;
    int32_t failNumber = vberr::PermissionDenied;
    QString failText;

private:
    testsupport::BookingRecorder m_booking;
};

/// An item picker that returns the candidates a test left for it, as if the
/// user had ticked them and pressed OK (or cancelled).
class FakePicker final : public shell::IExtractItem
{
public:
    void SetItem(const QString& subCategory, const QString& editString) override
    {
        requests << subCategory + u" | "_s + editString;
        if (fail) {
            Raise(vberr::TypeMismatch); // a damaged stored entry
        }
    }
    bool Cancel() const override { return cancel; }
    int32_t ItemCount() const override { return static_cast<int32_t>(candidates.size()); }
    UsedItemRecord Item(int32_t index) const override { return candidates.at(index); }
    void setReaded(bool readed) override { requests << (readed ? u"Readed True"_s : u"Readed False"_s); }

    QList<UsedItemRecord> candidates;
    bool cancel = false;
    bool fail = false;
    QStringList requests;
};

using testsupport::Candidate;

/// A program folder with an item file (fuel kinds レギュラー used once and
/// ハイオク five times; stations ShopA twice and ShopB seven times), a
/// vehicle with delivery odometer 10000 and fuel kind 軽油, and a fuel log
/// host whose log lies in Data/Car.
class FormTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        testsupport::ResetShellState();
        testsupport::writeCp932(itemFile(),
                                u"[Main]\nVersion=1.00\nCategory=ショップ<>Other\n"
                                "[Category]\nショップ=ガソリンスタンド\nOther=ガソリン\n"
                                "[Column]\nショップ=0<>1<>0<>0<>1<>1\nOther=0<>1<>0<>0<>0<>1\n"
                                "[ガソリン]\nItem1=<>レギュラー<><><><>1\nItem2=<>ハイオク<><><><>5\n"
                                "[ガソリンスタンド]\nItem1=<>ShopA<><><><>2\nItem2=<>ShopB<><><><>7\n"_s);
        mItemEditor::ItemFilePath = itemFile();
        auto spec = std::make_unique<FakeSpec>(shellHost);
        this->spec = spec.get();
        mRovana::gobjSpec = std::move(spec);
        host.logFile = logFile();
        testsupport::writeCp932(path(u"Data/Car/Car.rvd"_s), u"[SPEC]\n"_s);
    }
    void TearDown() override
    {
        testsupport::ReleaseShellState();
        mItemEditor::ItemFilePath.clear();
        ProgramFolderTest::TearDown();
    }

    QString itemFile() const { return path(u"Data/test.dat"_s); }
    QString logFile() const { return path(u"Data/Car/Mileage.log"_s); }
    QString stored(const QString& section, const QString& key) const
    {
        return mIniFile::Ini_GetString(section, key, u"<none>"_s, logFile());
    }
    QStringList sections() const
    {
        QStringList names;
        mIniFile::Ini_EnumSection(names, logFile());
        return names;
    }
    /// Installs a picker factory; the returned fake lives as long as the form's picker.
    FakePicker* installPicker()
    {
        auto* picker = new FakePicker;
        m_picker.reset(picker);
        shell::Services().extractItem = [this](QWidget*) {
            return std::unique_ptr<shell::IExtractItem>(m_picker.release());
        };
        return picker;
    }
    FakePurchase* installPurchase()
    {
        auto purchase = std::make_unique<FakePurchase>(shellHost);
        FakePurchase* p = purchase.get();
        p->file = path(u"Data/Car/Purchase.log"_s);
        mRovana::gobjPurchase = std::move(purchase);
        return p;
    }

    testsupport::FakeShellHost shellHost;
    FakeSpec* spec = nullptr;
    FakeFormHost host;

private:
    std::unique_ptr<FakePicker> m_picker;
};

} // namespace formtest
