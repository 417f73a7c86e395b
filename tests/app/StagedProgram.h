#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport
{

/// A copy of the staged program folder, so a run writes nothing into the build.
bool copyTree(const QString& from, const QString& to);

/// A program of the delivery run from a fresh copy of the staged program
/// folder: the main program, or the converter staged as its tool.
class StagedProgram : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Absolute path of a file in the copied program folder.
    QString at(const QString& name) const { return folder + u'/' + name; }

    /// Starts the program at `relative` in the copy; `closeAfterMs` >= 0 asks
    /// it to close its window after that long, `grab` to save the window first.
    void start(int closeAfterMs, const QString& grab = QString(),
               const QString& relative = QStringLiteral("Rovana"));

    /// Waits for the end of the run (the program's output on failure): a
    /// normal exit with code 0, no "Error.log" in the folder of the program
    /// and its instance lock given back.
    void expectCleanEnd();

    QTemporaryDir dir;
    QString folder;
    QProcess program;
};

} // namespace testsupport
