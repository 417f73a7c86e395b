#include "ToolStartUp.h"

#include "ToolInfo.h"
#include "ToolLauncher.h"

#include "common/StoredFile.h"
#include "common/VbError.h"
#include "common/mFileOperation.h"
#include "shell/ShellServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tools
{

namespace
{

// A hand-over message is a line or two; a huge file is not one.
constexpr qint64 kMaxHandOver = 64 * 1024;

} // namespace

void waitProcessingEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(std::max(0, ms), &loop, &QEventLoop::quit);
    loop.exec();
}

void runStartUp(const StartUpJob& job, const TickerSource& tickerSource, const StartUpBounds& bounds,
                const std::shared_ptr<bool>& alive)
{
    if (job.FileType != u"js"_s && job.FileType != u"vbs"_s && job.FileType != u"wsf"_s) {
        return;
    }
    const bool handOver = job.SuOption == u"/T"_s;
    LaunchPlan plan;
    if (handOver) {
        plan = planLaunch(job.FileName, {u"/T"_s},
                          [](const QString& name) { return QStandardPaths::findExecutable(name); });
        if (!plan.failure.isEmpty()) {
            Raise(vberr::ObjectRequired, plan.failure);
        }
    }
    shell::ITicker* ticker = tickerSource ? tickerSource() : nullptr;
    if (!ticker) {
        return;
    }
    const int32_t slot = ticker->ItemAdd(job.SuString);
    const uint64_t generation = ticker->SlotGeneration();
    if (!handOver) {
        return;
    }
    const auto gone = [&] { return !alive || !*alive; };

    {
        QProcess process;
        process.setWorkingDirectory(plan.workingFolder);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // A group of its own, so that giving up stops what the tool started
        // too, not only its interpreter.
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        process.start(plan.program, plan.arguments);
        if (!process.waitForStarted(5000)) {
            Raise(vberr::FileNotFound, process.errorString());
        }
        QElapsedTimer clock;
        clock.start();
        while (process.state() != QProcess::NotRunning) {
            if (gone() || clock.elapsed() >= bounds.toolMs) {
                // Given up: the first message stays, the tool is stopped.
                if (const qint64 pid = process.processId(); pid > 0) {
                    ::kill(static_cast<pid_t>(-pid), SIGKILL);
                }
                process.kill();
                process.waitForFinished(1000);
                return;
            }
            waitProcessingEvents(bounds.pollMs);
        }
    }

    const QString path = QDir(job.Folder).filePath(u"ticker.txt"_s);
    QElapsedTimer clock;
    clock.start();
    // "TICKER.TXT" written by a Windows script is the hand-over file too; a
    // FIFO or a folder of that name is none, and is never opened.
    while (!StoredFile::isFile(path)) {
        if (gone() || clock.elapsed() >= bounds.fileMs) {
            return;
        }
        waitProcessingEvents(bounds.pollMs);
    }
    // Without its ticker (the window closed, or made another) the message
    // has nowhere to go: the file stays for the next run.
    if (gone() || tickerSource() != ticker) {
        return;
    }
    QFile file;
    if (!StoredFile::openForReading(file, path)) {
        Raise(vberr::PermissionDenied);
    }
    const QByteArray bytes = file.read(kMaxHandOver);
    file.close();
    const QString message = splitToolLines(decodeToolText(bytes)).join(QString());
    if (!message.isEmpty()) {
        // The slot is ours only while the same ticker has neither cleared
        // nor compacted its list and still holds our first message there:
        // otherwise the number may name another message, or ours of an
        // earlier opening of the vehicle.
        shell::ITicker* now = tickerSource();
        if (now == ticker && now->SlotGeneration() == generation && slot >= 0 && slot < now->ItemCount() &&
            now->ItemString(slot) == job.SuString) {
            now->ItemEdit(slot, message);
        }
    }
    // A read-only file is kept, as Windows keeps it, and read again next time.
    if (mFileOperation::FileDelete(path) != 0) {
        Raise(vberr::PermissionDenied);
    }
}

} // namespace tools
