#include "support/FitCheck.h"
#include "support/RecordingUi.h"
#include "support/RowName.h"
#include "support/ShellFixture.h"
#include "support/TestEnv.h"

#include "catalog/mItemEditor.h"
#include "catalog/ui/fItemCategory.h"
#include "catalog/ui/fItemOption.h"
#include "shell/mRovana.h"
#include "shell/ui/fVersion.h"

#include <QDialog>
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

TEST_P(WindowFit, EveryTextFitsItsControlAndNoControlCoversAFrameTitle)
{
    std::unique_ptr<QDialog> window = GetParam().open();
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kPatience));
    std::string all;
    for (const std::string& p : fitcheck::Problems(*window)) {
        all += "\n  " + p;
    }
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

} // namespace
