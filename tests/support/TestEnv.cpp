/*
 * Gives tests their files on disk and a program folder of their own. The CP932 helpers convert
 * text and go through the byte helpers, while others build files that cannot be read or wait for
 * time stamps to settle. The fixture points process-wide state (program folder, title, clock,
 * photo folder) at known values in SetUp, and TearDown resets the failure records and the folder
 * before the directory goes.
 */
#include "TestEnv.h"

#include "common/desktop/mFunction.h"
#include "common/failure/NamedFailure.h"
#include "common/files/AtomicFile.h"
#include "common/files/FileSignature.h"
#include "common/files/ProgramFolder.h"
#include "common/ini/mIniFile.h"
#include "common/text/Clock.h"
#include "common/text/cp932.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace testsupport
{

void writeCp932(const QString& path, const QString& text)
{
    QString t = text;
    // Reducing to LF first keeps an existing CR LF from growing a second CR: "a\r\nb\nc" becomes
    // "a\nb\nc", then "a\r\nb\r\nc".
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(u"\n"_s, u"\r\n"_s);
    writeBytes(path, cp932::encode(t));
}

QString readCp932(const QString& path)
{
    return cp932::decode(readBytes(path));
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened reads like an empty one; a test that must tell them apart
        // has to check that it exists.
        return {};
    }
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed assertion returns from this helper alone; the caller runs on unless it checks for
    // fatal failures.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

void makeFifo(const QString& file)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0) << file.toStdString();
}

void makeLinkLoop(const QString& file, const QString& other)
{
    // The first link dangles until the second one is made, which a symbolic link allows.
    ASSERT_TRUE(QFile::link(other, file)) << file.toStdString();
    ASSERT_TRUE(QFile::link(file, other)) << other.toStdString();
}

void makeUnreadable(const QString& file)
{
    ASSERT_TRUE(QFile::link(u"/proc/self/mem"_s, file)) << file.toStdString();
}

QStringList leftoverTemps(const QString& folder)
{
    // Without Hidden, names that begin with a dot would be missed.
    QStringList temps = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    temps.removeIf([](const QString& name) { return !AtomicFile::isTempName(name); });
    return temps;
}

bool waitUntilSettled(const QStringList& files)
{
    return QTest::qWaitFor(
        [&files] {
            // One reading of the clock serves all files of a poll. A missing file keeps the wait
            // going, and an empty list succeeds at once.
            const int64_t now = RealTimeNow();
            return std::all_of(files.cbegin(), files.cend(), [now](const QString& file) {
                const std::optional<FileSignature> signature = FileSignature::ofFile(QFile::encodeName(file));
                return signature && signature->settledAt(now);
            });
        },
        kPatience);
}

void ProgramFolderTest::SetUp()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    SetProgramFolder(m_dir->path());
    SetAppTitle(u"Rovana"_s);
    Clock::setFixed(QDateTime(QDate(2009, 3, 15), QTime(8, 5, 9)));
    // The photo pickers' memory of the run starts empty for every test.
    mFunction::RememberPhotoFolder(QString());
    ui = std::make_unique<RecordingUi>();
}

void ProgramFolderTest::TearDown()
{
    AtomicFile::failNextSaves(0);
    mIniFile::Ini_ClearQuietWriteFailures();
    mIniFile::Ini_ClearKeptDamaged();
    NamedFailure::Clear();
    ui.reset();
    Clock::setFixed(QDateTime());
    // The folder setting is dropped before the directory is deleted, so it does not name a folder
    // that is gone.
    SetProgramFolder(QString());
    m_dir.reset();
}

QString ProgramFolderTest::path(const QString& relative) const
{
    return m_dir->path() + u'/' + relative;
}

} // namespace testsupport
