#include "dialogs/FormsFolder.h"
#include "support/FitCheck.h"
#include "support/RecordText.h"
#include "support/RowName.h"

#include "catalog/ui/fItemCategory.h"
#include "catalog/ui/fItemOption.h"
#include "exchange/ExPart.h"
#include "exchange/ui/fExchange.h"
#include "purchase/ui/cPurchase.h"
#include "purchase/ui/fPurchase.h"
#include "shell/ui/fVersion.h"

#include <QComboBox>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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

class WindowFit : public dialogtest::FormsFolder, public ::testing::WithParamInterface<WindowCase>
{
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

/// The input forms over the catalogue's engine oil of a maker and its gas
/// station, the pickers answering with the oil's purchase.
class FilledFit : public dialogtest::FormsFolder, public ::testing::WithParamInterface<FilledCase>
{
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
