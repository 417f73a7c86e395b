#include "exchange/form_fixture.h"
#include "fuellog/form_fixture.h"
#include "support/FitCheck.h"
#include "support/RecordingUi.h"
#include "support/RowName.h"
#include "support/ShellFixture.h"
#include "support/TestEnv.h"

#include "catalog/mItemEditor.h"
#include "catalog/ui/fItemCategory.h"
#include "catalog/ui/fItemOption.h"
#include "exchange/ExPart.h"
#include "exchange/ui/fExchange.h"
#include "purchase/ui/cPurchase.h"
#include "purchase/ui/fPurchase.h"
#include "shell/mRovana.h"
#include "shell/ui/fVersion.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

/// The windows the input-dialog table does not open: the item editor's
/// category and options dialogs and the version dialog.
struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> open;
};
void PrintTo(const WindowCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class WindowFit : public testsupport::ProgramFolderTest, public ::testing::WithParamInterface<WindowCase>
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        testsupport::ResetShellState();
        testsupport::writeCp932(path(u"test.dat"_s), u"[Main]\nVersion=1.00\nCategory=ケミカル\n"
                                                     "[Category]\nケミカル=添加剤\n"
                                                     "[Column]\nケミカル=1<>1<>1<>1<>1<>1\n"_s);
        mItemEditor::ItemFilePath = path(u"test.dat"_s);
        mItemEditor::ItemEditorIniFile = path(u"ItemEditor.ini"_s);
        mRovana::SettingsFile = path(u"Rovana.ini"_s);
    }
    void TearDown() override
    {
        testsupport::ReleaseShellState();
        mItemEditor::ItemFilePath.clear();
        mItemEditor::ItemEditorIniFile.clear();
        ProgramFolderTest::TearDown();
    }
};

/// The findings of the check in `window`, shown, one per line.
std::string ProblemsShown(QWidget& window)
{
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kPatience));
    std::string all;
    for (const std::string& p : fitcheck::Problems(window)) {
        all += "\n  " + p;
    }
    return all;
}

TEST_P(WindowFit, EveryTextFitsItsControlAndNoControlCoversAFrameTitle)
{
    const fitcheck::ProgramFonts fonts;
    std::unique_ptr<QDialog> window = GetParam().open();
    ASSERT_NE(window, nullptr);
    const std::string all = ProblemsShown(*window);
    EXPECT_TRUE(all.empty()) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowFit,
    ::testing::Values(WindowCase{"ItemCategory",
                                 [] {
                                     CategoryDialogSetup setup;
                                     setup.rename = true;
                                     setup.oldName = u"ケミカル"_s;
                                     return std::make_unique<fItemCategory>(setup);
                                 }},
                      WindowCase{"ItemOption", [] { return std::make_unique<fItemOption>(); }},
                      WindowCase{"Version", [] { return std::make_unique<fVersion>(nullptr); }}),
    [](const auto& info) { return std::string(info.param.name); });

class FilledFit;

/// An input form with what a driver chose in it: the names of a real
/// catalogue and purchase list, as long as they come.
struct FilledCase {
    const char* name;
    std::function<std::shared_ptr<QDialog>(FilledFit&)> open;
};
void PrintTo(const FilledCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

/// A catalogue with an engine oil of a maker and a gas station, a vehicle
/// Data/Car, and pickers that answer with the oil's purchase.
class FilledFit : public testsupport::ProgramFolderTest, public ::testing::WithParamInterface<FilledCase>
{
public:
    testsupport::FakeShellHost host;
    std::unique_ptr<cPurchase> book;
    std::optional<exchange::ExPart> part;
    std::vector<exchangeform::FakePicker*> pickers;

protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        testsupport::ResetShellState();
        QDir().mkpath(path(u"Data/Car"_s));
        testsupport::writeCp932(path(u"Data/test.dat"_s),
                                u"[Main]\nVersion=1.00\nCategory=ショップ<>オイル\n"
                                "[Category]\nショップ=ガソリンスタンド\nオイル=エンジンオイル\n"
                                "[Column]\nショップ=0<>1<>0<>0<>1<>1\nオイル=1<>1<>1<>1<>1<>1\n"
                                "[ガソリンスタンド]\nItem1=<>エネオス多摩店<><><><>2\n"
                                "[エンジンオイル]\nItem1=純正<>エンジンオイル 0W-20<>4 [L]<>3280<><>1\n"_s);
        mItemEditor::ItemFilePath = path(u"Data/test.dat"_s);
        mItemEditor::ItemEditorIniFile = path(u"ItemEditor.ini"_s);
        mRovana::SettingsFile = path(u"Rovana.ini"_s);
        book = std::make_unique<cPurchase>(host);
        part.emplace(exchange::DefinitionResult{u"01_EngineOil.xml"_s, exchangeform::OilDefinition(), {}},
                     path(u"Data/Car"_s));
        exchangeform::RegisterPickers(pickers);
    }
    void TearDown() override
    {
        book.reset();
        part.reset();
        testsupport::ReleaseShellState();
        mItemEditor::ItemFilePath.clear();
        mItemEditor::ItemEditorIniFile.clear();
        ProgramFolderTest::TearDown();
    }
};

/// Chooses the entry `text` of the list as the driver does.
void choose(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
    Q_EMIT combo->activated(i);
}

TEST_P(FilledFit, EveryTextFitsItsControlAndEveryNameShowsItsStart)
{
    const fitcheck::ProgramFonts fonts;
    std::shared_ptr<QDialog> form = GetParam().open(*this);
    ASSERT_NE(form, nullptr);
    const std::string all = ProblemsShown(*form);
    EXPECT_TRUE(all.empty()) << all;
}

INSTANTIATE_TEST_SUITE_P(Forms, FilledFit,
                         ::testing::Values(FilledCase{"PurchaseGoodsChosen",
                                                      [](FilledFit& t) {
                                                          auto f =
                                                              std::make_shared<fPurchase>(*t.book, nullptr);
                                                          // The cascade chooses the maker and its first
                                                          // goods.
                                                          choose(f->cmbCategory, u"オイル"_s);
                                                          return f;
                                                      }},
                                           FilledCase{"ExchangeItemChosen",
                                                      [](FilledFit& t) {
                                                          auto f = std::make_shared<fExchange>(*t.part);
                                                          UsedItemRecord oil =
                                                              testsupport::Candidate(u"P1"_s, 4, true);
                                                          oil.Maker = u"純正"_s;
                                                          oil.ItemName = u"エンジンオイル"_s;
                                                          oil.Unit = u"L"_s;
                                                          oil.Quantity = 4;
                                                          t.pickers.at(0)->candidates = {oil};
                                                          f->ItemField_Click(0, fExchange::kPick);
                                                          return f;
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
