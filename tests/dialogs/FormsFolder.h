#pragma once

#include "exchange/form_fixture.h"
#include "fuellog/form_fixture.h"
#include "support/ShellFixture.h"
#include "support/TestEnv.h"

#include "exchange/ExPart.h"
#include "purchase/ui/cPurchase.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace dialogtest
{

/// The catalogue (Data/test.dat) the input forms are opened over:
/// - shop kinds ガソリンスタンド (エネオス多摩店, the most used shop) and
///   ディーラー (市内店 and D1);
/// - the note kind 点検 with 日常点検;
/// - オイル with エンジンオイル (純正 "エンジンオイル 0W-20", 4 [L], 3280);
/// - ケミカル with 添加剤 (ワコーズ "フューエルワン", 300 [ml], 1800, its one item);
/// - the fuel kind レギュラー under Other.
extern const QString kCatalogue;

/// A program folder for the input forms: the catalogue, the settings and
/// item-editor files and the data folder Data in it, a vehicle folder
/// Data/Car, the vehicle (a FakeSpec), a fuel log host whose log is
/// Data/Car/Mileage.log, the purchase book (not bound to a vehicle) and the
/// engine oil's part in Data/Car. Item pickers are FakePickers, appended to
/// `pickers` as the forms make them, unless the test asks for none.
class FormsFolder : public testsupport::ProgramFolderTest
{
public:
    enum class Pickers { Fake, None };

    explicit FormsFolder(Pickers pickers = Pickers::Fake) : m_pickers(pickers) {}

    QString at(const QString& relative) const { return path(relative); }
    /// A file of the vehicle folder Data/Car.
    QString vehicle(const QString& name) const { return path(QStringLiteral("Data/Car/") + name); }

    testsupport::FakeShellHost host;
    formtest::FakeFormHost mileageHost;
    std::unique_ptr<cPurchase> book;
    std::optional<exchange::ExPart> part;
    std::vector<exchangeform::FakePicker*> pickers;

protected:
    void SetUp() override;
    void TearDown() override;

private:
    Pickers m_pickers;
};

} // namespace dialogtest
