#include "ticker/ToolStartUp.h"

#include "common/failure/VbError.h"
#include "common/files/StoredFile.h"
#include "common/files/mFileOperation.h"
#include "shell/ShellServices.h"
#include "ticker/ToolInfo.h"
#include "ticker/ToolLauncher.h"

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

bool isGone(const std::shared_ptr<bool>& alive)
{
    return !alive || !*alive;
}

/// Whether the job's tool runs at start-up: a script. An HTML application
/// cannot: no script host runs one, and like a script without its
/// interpreter it says so instead of placing nothing silently.
bool runsAtStartUp(const StartUpJob& job)
{
    if (job.FileType == u"hta"_s) {
        Raise(vberr::ObjectRequired, kNoStartUpHost);
    }
    return job.FileType == u"js"_s || job.FileType == u"vbs"_s || job.FileType == u"wsf"_s;
}

/// Looks until `done`, processing events between looks; false when the run
/// is gone or `limitMs` has passed first.
bool waitUntil(const std::function<bool()>& done, const std::shared_ptr<bool>& alive, int limitMs, int pollMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (isGone(alive) || clock.elapsed() >= limitMs) {
            return false;
        }
        waitProcessingEvents(pollMs);
    }
    return true;
}

/// Stops the tool and everything it started.
void stopProcessGroup(QProcess& process)
{
    if (const qint64 pid = process.processId(); pid > 0) {
        ::kill(static_cast<pid_t>(-pid), SIGKILL);
    }
    process.kill();
    process.waitForFinished(1000);
}

/// Runs the script with "/T" to its end; false when the run gave up on it
/// (the first message stays, the tool is stopped).
bool runToolToEnd(const LaunchPlan& plan, const StartUpBounds& bounds, const std::shared_ptr<bool>& alive)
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
        Raise(vberr::FileNotFound, u"インタープリタ "_s + plan.program + u" を起動できませんでした。"_s);
    }
    const bool ended = waitUntil([&process] { return process.state() == QProcess::NotRunning; }, alive,
                                 bounds.toolMs, bounds.pollMs);
    if (!ended) {
        stopProcessGroup(process);
    }
    return ended;
}

/// The hand-over file's lines joined into one message.
QString readHandOver(const QString& path)
{
    QFile file;
    if (!StoredFile::openForReading(file, path)) {
        Raise(vberr::PermissionDenied, path + u" を読み込めません。"_s);
    }
    const QByteArray bytes = file.read(kMaxHandOver);
    file.close();
    return splitToolLines(decodeToolText(bytes)).join(QString());
}

/// Where the first message was placed, and in which state of the ticker.
struct PlacedMessage {
    shell::ITicker* ticker = nullptr;
    int32_t slot = -1;
    uint64_t generation = 0;
};

/// Puts `message` in place of the first message. The slot is ours only
/// while the same ticker has neither cleared nor compacted its list and
/// still holds our first message there: otherwise the number may name
/// another message, or ours of an earlier opening of the vehicle.
void replaceFirstMessage(const PlacedMessage& placed, const StartUpJob& job, const TickerSource& tickerSource,
                         const QString& message)
{
    shell::ITicker* now = tickerSource();
    if (now == placed.ticker && now->SlotGeneration() == placed.generation && placed.slot >= 0 &&
        placed.slot < now->ItemCount() && now->ItemString(placed.slot) == job.SuString) {
        now->ItemEdit(placed.slot, message);
    }
}

/// Waits for the tool's "ticker.txt", puts its message in place of the
/// first one and deletes it.
void takeHandOver(const StartUpJob& job, const TickerSource& tickerSource, const PlacedMessage& placed,
                  const StartUpBounds& bounds, const std::shared_ptr<bool>& alive)
{
    const QString path = QDir(job.Folder).filePath(u"ticker.txt"_s);
    // "TICKER.TXT" written by a Windows script is the hand-over file too; a
    // FIFO or a folder of that name is none, and is never opened.
    if (!waitUntil([&path] { return StoredFile::isFile(path); }, alive, bounds.fileMs, bounds.pollMs)) {
        return;
    }
    // Without its ticker (the window closed, or made another) the message
    // has nowhere to go: the file stays for the next run.
    if (isGone(alive) || tickerSource() != placed.ticker) {
        return;
    }
    const QString message = readHandOver(path);
    if (!message.isEmpty()) {
        replaceFirstMessage(placed, job, tickerSource, message);
    }
    // A read-only file is kept, as Windows keeps it, and read again next time.
    if (mFileOperation::FileDelete(path) != 0) {
        Raise(vberr::PermissionDenied, path + u" を削除できません（読み取り専用などのため）。"_s);
    }
}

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
    if (!runsAtStartUp(job)) {
        return;
    }
    const bool handOver = job.SuOption == u"/T"_s;
    // The script host is looked for first, also when the script is not to
    // run: without it the tool places nothing.
    const LaunchPlan plan =
        planLaunch(job.FileName, handOver ? QStringList{u"/T"_s} : QStringList{},
                   [](const QString& name) { return QStandardPaths::findExecutable(name); });
    if (!plan.failure.isEmpty()) {
        Raise(vberr::ObjectRequired, plan.failure);
    }
    shell::ITicker* ticker = tickerSource ? tickerSource() : nullptr;
    if (!ticker) {
        return;
    }
    const PlacedMessage placed{ticker, ticker->ItemAdd(job.SuString), ticker->SlotGeneration()};
    if (handOver && runToolToEnd(plan, bounds, alive)) {
        takeHandOver(job, tickerSource, placed, bounds, alive);
    }
}

} // namespace tools
