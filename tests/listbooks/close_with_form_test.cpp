#include "close_under_form.h"
#include "fuellog/tab_fixture.h"
#include "support/RowName.h"

#include "common/files/AtomicFile.h"
#include "fuellog/ui/fMileage.h"
#include "vehicle/ui/RegisterVehicleBook.h"
#include "vehicle/ui/fSpec.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace
{

/// A form the driver opens from a tab's toolbar button, and what it does
/// before the close.
struct OpenFormCase {
    const char* name;
    const char16_t* tab;
    int button;
    /// Runs in the open form (the active modal window); may fail a save.
    std::function<void(QWidget& form)> inForm;
    /// The file a save of the form writes, relative to the program folder.
    const char16_t* stored;
};
void PrintTo(const OpenFormCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

/// The real main window closed while a form of a book is open, as the smoke
/// exit, a log-out or SIGTERM closes it.
class CloseWithForm : public tabtest::TabTest, public ::testing::WithParamInterface<OpenFormCase>
{
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        RegisterVehicleBook();
        writeThree();
    }
};

TEST_P(CloseWithForm, CancelsTheFormAndRunsTheNormalUnload)
{
    load(QString::fromUtf16(GetParam().tab));
    const QString stored = path(QString::fromUtf16(GetParam().stored));
    const QByteArray before = testsupport::readBytes(stored);
    EXPECT_TRUE(closetest::CloseUnderForm(
        *window, [&] { clickButton(GetParam().button); }, [](QDialog& form) { GetParam().inForm(form); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, testsupport::kPatience))
        << "the close went through";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the form was cancelled";
    // The normal unload ran: the books were released, the settings written.
    EXPECT_EQ(mRovana::gobjMileage, nullptr);
    EXPECT_TRUE(window->isUnloaded());
    EXPECT_EQ(testsupport::readBytes(stored), before) << "nothing stored changed";
}

void FailedFillUp(QWidget& form)
{
    auto& f = dynamic_cast<fMileage&>(form);
    f.cmbDistance->setCurrentIndex(0);
    f.cmbPrice->setCurrentIndex(0);
    f.txtOd->setText(u"11600"_s);
    f.txtAmount->setText(u"30"_s);
    f.txtPrice[0]->setText(u"138"_s);
    AtomicFile::failNextSaves(1000);
    f.cmdInput->click();
    AtomicFile::failNextSaves(0);
    EXPECT_TRUE(f.isVisible()) << "the failed save leaves the form open";
}

void FailedSpecEdit(QWidget& form)
{
    auto& f = dynamic_cast<fSpec&>(form);
    f.txtBrand->setText(u"New"_s);
    AtomicFile::failNextSaves(1000);
    f.cmdInput_Click();
    AtomicFile::failNextSaves(0);
    EXPECT_TRUE(f.isVisible()) << "the failed save leaves the form open";
}

void Untouched(QWidget&) {}

INSTANTIATE_TEST_SUITE_P(
    Forms, CloseWithForm,
    ::testing::Values(
        OpenFormCase{"NewFillUpAfterAFailedSave", u"燃費ログ", 1, FailedFillUp, u"Data/Car/Mileage.log"},
        OpenFormCase{"NewFillUpUntouched", u"燃費ログ", 1, Untouched, u"Data/Car/Mileage.log"},
        OpenFormCase{"VehicleEditAfterAFailedSave", u"スペック", 2, FailedSpecEdit, u"Data/Car/Car.rvd"},
        OpenFormCase{"NewVehicleUntouched", u"スペック", 1, Untouched, u"Data/Car/Car.rvd"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
