#pragma once

#include "support/ShellFixture.h"
#include "support/TestEnv.h"

#include "shell/mRovana.h"
#include "shell/ui/fMain.h"

#include <memory>

namespace tickertest
{

/// A fresh program folder and shell with the real main window, not loaded:
/// what the tool manager binds its menu entries, buttons and timer to.
class MainWindowTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        testsupport::ResetShellState();
        window = std::make_unique<fMain>();
    }
    void TearDown() override
    {
        mRovana::gobjTicker.reset();
        window.reset();
        testsupport::ReleaseShellState();
        ProgramFolderTest::TearDown();
    }

    std::unique_ptr<fMain> window;
};

} // namespace tickertest
