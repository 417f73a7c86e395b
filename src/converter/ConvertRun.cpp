#include "converter/ConvertRun.h"

#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/files/AtomicFile.h"
#include "common/files/SaveJournal.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/ini/mIniFile.h"
#include "common/startup/InstanceName.h"
#include "common/startup/ProcessTable.h"
#include "common/text/Clock.h"
#include "common/text/mFormat.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mVantorm
{

namespace
{

/// The folder's path with letter case, links and "." / ".." resolved: a
/// folder typed as ".../data" finds ".../Data", whose vehicles are then listed.
QString RealFolder(const QString& path)
{
    const QString resolved = ResolvePath(path);
    const QString real = QFileInfo(resolved).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(QDir(resolved).absolutePath()) : real;
}

bool IsSameOrInside(const QString& inner, const QString& outer)
{
    return inner == outer || inner.startsWith(outer.endsWith(u'/') ? outer : outer + u'/');
}

/// The parent the backups go into; empty for a root folder.
QString BackupParent(const QString& destination)
{
    const QString real = RealFolder(destination);
    if (real == u"/"_s) {
        return {};
    }
    return QFileInfo(real).absolutePath();
}

/// Called before each file a backup copies (tests stop a run there).
std::function<void(const QString&)>& BackupStep()
{
    static std::function<void(const QString&)> step;
    return step;
}

/// The name part of a backup folder still being written: it takes its
/// final name only when the copy is complete.
const QString kIncomplete = u".incomplete-"_s;

const auto kEntries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

/// The name of a backup folder being written: its final name, the marker
/// and eight hex digits; the final name is captured.
const QRegularExpression& IncompletePattern()
{
    static const QRegularExpression pattern(u"^(.+)"_s + QRegularExpression::escape(kIncomplete) +
                                            u"[0-9a-f]{8}$"_s);
    return pattern;
}

/// The interrupted backups of each kind kept for the driver; older ones go.
constexpr int kIncompleteKept = 3;

/// What a backup leaves out: the temporaries of saves that were killed, the
/// journals the program set aside (they stay where they are, and every new
/// backup would copy them again) and the unfinished copies of earlier runs.
bool LeftOutOfBackups(const QFileInfo& entry)
{
    const QString name = entry.fileName();
    if (entry.isDir()) {
        return IncompletePattern().match(name).hasMatch();
    }
    return AtomicFile::isTempName(name) || SaveJournal::IsAsideName(name);
}

/// A pending journal of an interrupted save, copied into a backup, under
/// the name it got there.
struct AsideJournal {
    QString from;
    QString to;
};

/// Copies one file; why it failed, or empty. What is no file (a link that
/// leads nowhere, a device) holds nothing to keep and is passed over. A
/// pending journal is copied under a name no opening applies: in a backup,
/// or in a vehicle restored from one, it would be finished on files that
/// are not the ones it was written for.
QString CopyOneFile(const QFileInfo& file, QString target, QList<AsideJournal>& journals)
{
    if (!file.isFile()) {
        return {};
    }
    if (BackupStep()) {
        BackupStep()(file.absoluteFilePath());
    }
    const bool journal = file.fileName() == SaveJournal::kFileName;
    if (journal) {
        target = QFileInfo(target).absolutePath() + u'/' + SaveJournal::AsideName(Clock::now());
    }
    if (FileCopy(file.absoluteFilePath(), target, true) != 0) {
        return file.absoluteFilePath() + u" をコピーできません"_s;
    }
    if (journal) {
        journals.append({file.absoluteFilePath(), target});
    }
    return {};
}

/// Copies one entry of a folder, a file or a folder with everything below
/// it, into `target`; why it could not be copied whole, or empty. Links to
/// folders are followed, so a vehicle kept on another disk is backed up
/// through its link; one that leads back into the backup being written, or
/// round in a loop, cannot be.
QString CopyEntry(const QFileInfo& entry, const QString& target, const QString& backupBeingWritten,
                  QList<AsideJournal>& journals)
{
    if (!entry.isDir()) {
        return CopyOneFile(entry, target, journals);
    }
    struct Folder {
        QString from;
        QString to;
        QStringList above; // the real folders it lies in, for loops
    };
    std::vector<Folder> pending{{entry.absoluteFilePath(), target, {}}};
    while (!pending.empty()) {
        const Folder folder = pending.back();
        pending.pop_back();
        const QString real = QFileInfo(folder.from).canonicalFilePath();
        if (real.isEmpty()) {
            return folder.from + u" のリンク先がありません"_s;
        }
        if (IsSameOrInside(real, backupBeingWritten)) {
            return folder.from + u" はバックアップ先のフォルダを指しています"_s;
        }
        if (folder.above.contains(real)) {
            return folder.from + u" のリンクが輪になっています"_s;
        }
        QString made = folder.to;
        if (!MakeFolder(made)) {
            return folder.to + u" を作れません"_s;
        }
        const QStringList above = folder.above + QStringList{real};
        for (const QFileInfo& child : QDir(folder.from).entryInfoList(kEntries, QDir::Name)) {
            const QString to = folder.to + u'/' + child.fileName();
            if (LeftOutOfBackups(child)) {
                continue;
            }
            if (child.isDir()) {
                pending.push_back({child.absoluteFilePath(), to, above});
            } else if (const QString why = CopyOneFile(child, to, journals); !why.isEmpty()) {
                return why;
            }
        }
    }
    return {};
}

/// An entry of a backed-up folder that could not be copied whole.
struct NotCopied {
    QString name;
    QString why;
};

struct BackupResult {
    bool made = false;
    /// Top-level entries of the backed-up folder missing from the backup.
    QList<NotCopied> missing;
    QList<AsideJournal> journals;
};

/// Copies the content of `from` (not the folder itself) into `to`, which is
/// made here. False when `to` cannot be made; entries that could not be
/// copied whole are named in the result's `missing`.
bool CopyContent(const QString& from, const QString& to, BackupResult& result)
{
    QString top = to;
    if (!MakeFolder(top)) {
        return false;
    }
    const QString guard = RealFolder(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(kEntries, QDir::Name)) {
        if (LeftOutOfBackups(entry)) {
            continue;
        }
        const QString why = CopyEntry(entry, to + u'/' + entry.fileName(), guard, result.journals);
        if (!why.isEmpty()) {
            result.missing.append({entry.fileName(), why});
        }
    }
    return true;
}

/// Syncs every folder of a finished copy, so that none of its entries is
/// lost to a power cut once the copy is taken for whole.
bool SyncTree(const QString& top)
{
    bool ok = AtomicFile::syncFolder(top);
    QDirIterator it(top, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        ok = AtomicFile::syncFolder(it.next()) && ok;
    }
    return ok;
}

/// Puts the finished copy `writing` in place as `folder` and syncs the
/// folders above it, so that the backup is on disk before any destination
/// file is replaced; why not, or empty.
QString PutInPlace(const QString& writing, const QString& folder)
{
    if (!SyncTree(writing)) {
        return writing + u" をディスクに書き込みきれませんでした。"_s;
    }
    if (!QDir().rename(writing, folder)) {
        return writing + u" を "_s + folder + u" にできませんでした。"_s;
    }
    const QString backup = QFileInfo(folder).absolutePath();
    if (!AtomicFile::syncFolder(backup) || !AtomicFile::syncFolder(QFileInfo(backup).absolutePath())) {
        return backup + u" をディスクに書き込みきれませんでした。"_s;
    }
    return {};
}

/// A folder beside `base` to write its backup into: `base`, a marker and a
/// random part, made here; empty when none can be made.
QString NewIncompleteFolder(const QString& base)
{
    QString parent = QFileInfo(base).absolutePath();
    if (!MakeFolder(parent)) {
        return {};
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString folder =
            base + kIncomplete +
            QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0');
        if (QDir().mkdir(folder)) {
            return folder;
        }
    }
    return {};
}

/// Backs up the content of `from` into a fresh folder named after `base`
/// ("0.7x", "0.7x (2)", ...). The copy is written under a name of its own
/// and renamed only when complete, so an interrupted backup never looks
/// whole.
BackupResult Backup(const QString& from, const QString& base, const QString& what, const StatusAdd& status)
{
    BackupResult result;
    const QString writing = NewIncompleteFolder(base);
    if (writing.isEmpty() || !CopyContent(from, writing, result)) {
        status(base + u" に"_s + what + u"のログをバックアップできませんでした。ログ変換を中止します。"_s);
        return result;
    }
    for (const NotCopied& n : result.missing) {
        status(n.name + u" をバックアップできませんでした（"_s + n.why + u"）。"_s);
    }
    const QString folder = FreshBackupFolder(base);
    if (const QString why = PutInPlace(writing, folder); !why.isEmpty()) {
        status(why + u"ログ変換を中止します。"_s);
        return result;
    }
    for (const AsideJournal& j : result.journals) {
        // The copy took its final place with the rename above.
        const QString kept = folder + j.to.mid(writing.size());
        status(j.from + u" は中断された保存の記録のため、適用されない名前で "_s + kept +
               u" にバックアップしました。"_s);
    }
    status(folder + u" に"_s + what + u"のログをバックアップしました。"_s +
           (result.missing.isEmpty() ? QString() : u"（上の行のものを除く）"_s));
    result.made = true;
    return result;
}

/// Names the backups earlier runs left unfinished (a run killed midway),
/// keeping the newest few of each kind and removing the older ones, so that
/// runs killed again and again do not fill the disk with them.
void TidyIncompleteBackups(const QString& backupFolder, const StatusAdd& status)
{
    QMap<QString, QFileInfoList> byKind;
    for (const QFileInfo& f :
         QDir(backupFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Time)) {
        const QRegularExpressionMatch m = IncompletePattern().match(f.fileName());
        if (m.hasMatch() && !f.isSymLink()) {
            byKind[m.captured(1)].append(f); // newest first
        }
    }
    for (const QFileInfoList& found : std::as_const(byKind)) {
        for (qsizetype i = 0; i < found.size(); ++i) {
            const QString folder = found.at(i).absoluteFilePath();
            if (i < kIncompleteKept) {
                status(folder + u" は途中で終わったバックアップです。完全なバックアップではありません。"_s);
            } else if (QDir(folder).removeRecursively()) {
                status(folder + u" は古い途中で終わったバックアップのため削除しました。"_s);
            } else {
                status(folder + u" は古い途中で終わったバックアップですが、削除できませんでした。"_s);
            }
        }
    }
}

struct Vehicle {
    QString name;
    QString oldFolder;
    QString newFolder;
};

QList<Vehicle> VehiclesOf(const QString& source, const QString& destination)
{
    QList<Vehicle> vehicles;
    for (const QString& n : StoredFile::entries(source, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        vehicles.append({n, source + u'/' + n, destination + u'/' + n});
    }
    return vehicles;
}

/// Whether a run may start with these folders; says why not.
bool FoldersAccepted(const QString& source, const QString& destination, const StatusAdd& status)
{
    if (!FolderExists(source)) {
        MsgBox(u"変換元データフォルダが存在しません。\r\n確認してください。"_s);
        return false;
    }
    if (!FolderExists(destination)) {
        MsgBox(u"変換先データフォルダが存在しません。\r\n確認してください。"_s);
        return false;
    }
    if (const QString why = RefusalOf(source, destination); !why.isEmpty()) {
        status(why);
        return false;
    }
    return true;
}

/// Backs up the source whole, then the destination, into "Backup" beside
/// the destination; false when the run stops there. The destination's
/// top-level entries its backup misses go into `notBackedUp`.
bool BackUpBoth(const QString& src, const QString& dst, const StatusAdd& status, QSet<QString>& notBackedUp)
{
    const QString backup = BackupParent(dst) + u"/Backup"_s;
    TidyIncompleteBackups(backup, status);
    const BackupResult old = Backup(src, backup + u"/0.7x"_s, u"変換元"_s, status);
    if (!old.made || !old.missing.isEmpty()) {
        if (old.made) {
            status(u"変換元のバックアップが完全ではないため、ログ変換を中止します。"_s);
        }
        return false;
    }
    const BackupResult current = Backup(dst, backup + u"/1.00x"_s, u"変換先"_s, status);
    if (!current.made) {
        return false;
    }
    for (const NotCopied& n : current.missing) {
        notBackedUp.insert(n.name);
    }
    return true;
}

/// What the conversions of a run came to.
struct RunTally {
    bool failed = false;
    bool damaged = false;
    bool fuelLogWritten = false;

    void note(Outcome o)
    {
        failed = failed || HasFailure(o);
        damaged = damaged || HasDamage(o);
    }
};

/// Whether the vehicle's old data file exists and cannot be read as
/// written: the vehicle is then left unconverted, and the status says why.
bool VehicleFileDamaged(const Vehicle& v, const StatusAdd& status)
{
    const QString file = v.oldFolder + u'/' + v.name + u".rvd"_s;
    const QString damage = VehicleFileDamage(file);
    if (damage.isEmpty()) {
        return false;
    }
    status(DamageLine(u"愛車ファイル"_s, file, damage));
    // Its spec would come out empty, and its logs would belong to no vehicle.
    status(v.name + u"の愛車ファイルが読めないため、"_s + v.name +
           u"のログは変換しません（変換先はそのままです）。"_s);
    status(QString());
    return true;
}

/// Whether the vehicle's destination folder may be written: it was backed
/// up and it exists. Says why not.
bool VehicleFolderReady(const Vehicle& v, const QSet<QString>& notBackedUp, const StatusAdd& status)
{
    if (notBackedUp.contains(v.name)) {
        // Its files would be replaced with no copy of them kept.
        status(v.newFolder + u" はバックアップできなかったため、"_s + v.name + u"のログは変換しません。"_s);
        status(QString());
        return false;
    }
    const bool existed = FileExists(v.newFolder);
    QString folder = v.newFolder;
    if (!MakeFolder(folder)) {
        status(v.newFolder + u" を作れませんでした。"_s + v.name + u"のログは変換しません。"_s);
        status(QString());
        return false;
    }
    // The files written into it are synced in it; the folder itself must be
    // in its parent too, or a power cut after the run could lose it whole.
    if (!existed && !AtomicFile::syncFolder(QFileInfo(v.newFolder).absolutePath())) {
        status(v.newFolder + u" をディスクに書き込みきれませんでした。"_s + v.name +
               u"のログは変換しません。"_s);
        status(QString());
        return false;
    }
    return true;
}

/// Converts the kinds of log asked for of one vehicle.
void ConvertVehicle(const Vehicle& v, const Kinds& kinds, RunTally& tally, const StatusAdd& status)
{
    status(v.name + u"のログ変換開始"_s);
    if (kinds.spec) {
        tally.note(SpecChange(v.oldFolder + u'/' + v.name + u".rvd"_s,
                              v.newFolder + u'/' + v.name + u".rvd"_s, status));
    }
    if (kinds.mileage) {
        const Outcome o =
            MileageChange(v.oldFolder + u"/Mileage.log"_s, v.newFolder + u"/Mileage.log"_s, status);
        tally.note(o);
        tally.fuelLogWritten = tally.fuelLogWritten || Written(o);
    }
    if (kinds.note) {
        tally.note(NoteChange(v.oldFolder + u"/Note.log"_s, v.newFolder + u"/Note.log"_s, status));
    }
    if (kinds.exchange) {
        KeyRegistry keys;
        for (const PartFile& part : Parts()) {
            tally.note(PartsConvert(v.oldFolder + u'/' + part.oldName, v.newFolder + u'/' + part.newName,
                                    part, keys, status));
        }
    }
    status(v.oldFolder + u'/' + v.name + u"のログ変換終了"_s);
    status(QString());
}

/// The run's last status lines and its result.
RunResult FinishRun(const RunTally& tally, const StatusAdd& status)
{
    if (tally.fuelLogWritten) {
        // The old fuel log kept no trips: until the fuel log's recalculation
        // has run, every converted fill-up shows 0 km and 0 km/L.
        status(
            u"変換した燃費ログの区間走行距離と燃費は、Rovanaの燃費ログタブで「燃費再計算」を実行すると計算されます。"_s);
    }
    if (tally.damaged) {
        status(
            tally.failed
                ? u"ログの変換が終わりましたが、壊れていたファイルと、変換できなかったログや記録があります。"
                  u"上の行を確認してください。"_s
                : u"ログの変換が終わりましたが、壊れていたファイルがあります。上の行を確認してください。"_s);
        return RunResult::WithFailures;
    }
    if (tally.failed) {
        status(
            u"ログの変換が終わりましたが、変換できなかったログや記録があります。上の行を確認してください。"_s);
        return RunResult::WithFailures;
    }
    status(u"ログの変換が完了しました。"_s);
    return RunResult::Completed;
}

/// True when a process holds a lock on the lock file, as an older main
/// program holds only that. Looked up, never taken, so that a main program
/// starting meanwhile finds it free; opened for reading only, never created,
/// never waited on (a FIFO in its place opens at once too).
bool FileLockHeld(const QString& lockFile)
{
    const int fd =
        ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    const bool held = ProcessTable::locked(fd);
    ::close(fd);
    return held;
}

} // namespace

void SetBackupStep(std::function<void(const QString& file)> step)
{
    BackupStep() = std::move(step);
}

QString MainProgramFolder(const QString& ownFolder)
{
    return QDir::cleanPath(ownFolder + u"/../.."_s);
}

bool MainProgramOnTop(const QString& ownFolder)
{
    const QString programFolder = MainProgramFolder(ownFolder);
    if (!InstanceName::held(programFolder) && !FileLockHeld(programFolder + u"/Rovana.lock"_s)) {
        return false;
    }
    // Read as the main program reads it; a file it could not read either
    // leaves it at its own default only when the file is missing.
    const QString settings = programFolder + u"/Rovana.ini"_s;
    const mIniFile::IniFileState state = mIniFile::Ini_FileState(settings);
    if (state == mIniFile::IniFileState::Unreadable || state == mIniFile::IniFileState::TooLarge) {
        return false;
    }
    const QString text = Ini_GetString(u"Main"_s, u"TopMost"_s, QString(), settings);
    if (text.isEmpty()) {
        return true;
    }
    bool onTop = false;
    return !CatchFailure([&] { onTop = mFormat::TextToBoolean(text); }) && onTop;
}

QString DefaultDestination(const QString& ownFolder)
{
    const QString programFolder = MainProgramFolder(ownFolder);
    const QString stored =
        Ini_GetString(u"Data"_s, u"Path"_s, QString(), programFolder + u"/Rovana.ini"_s).trimmed();
    const QString named = stored.isEmpty() ? QString() : StoredPath::toNative(stored, programFolder);
    return named.isEmpty() ? programFolder + u"/Data"_s : named;
}

QString StatusLine(const QTime& time, const QString& text)
{
    return u"■"_s + time.toString(u"H:mm:ss"_s) + u"    "_s + text + u"\r\n"_s;
}

QString FreshBackupFolder(const QString& base)
{
    QString folder = base;
    for (int n = 2; FileExists(folder); ++n) {
        folder = base + u" ("_s + QString::number(n) + u')';
    }
    return folder;
}

QString RefusalOf(const QString& source, const QString& destination)
{
    const QString src = RealFolder(source);
    const QString dst = RealFolder(destination);
    if (src == dst) {
        return u"変換元データフォルダと変換先データフォルダが同じフォルダです。別々のフォルダを指定してください。"_s;
    }
    if (IsSameOrInside(dst, src)) {
        return u"変換先データフォルダが変換元データフォルダの中にあります。別々のフォルダを指定してください。"_s;
    }
    if (IsSameOrInside(src, dst)) {
        return u"変換元データフォルダが変換先データフォルダの中にあります。別々のフォルダを指定してください。"_s;
    }
    const QString parent = BackupParent(destination);
    if (parent.isEmpty()) {
        return u"変換先データフォルダの上にバックアップ用のフォルダを作れません。別のフォルダを指定してください。"_s;
    }
    const QString backup = parent + u"/Backup"_s;
    for (const QString& folder : {src, dst}) {
        if (IsSameOrInside(backup, folder)) {
            return u"バックアップフォルダ "_s + backup + u" が"_s +
                   (folder == src ? u"変換元"_s : u"変換先"_s) +
                   u"データフォルダの中になります。別のフォルダを指定してください。"_s;
        }
    }
    // A source inside the backup folder (a retry from "Backup/0.7x") is
    // fine: its copy goes into a fresh folder beside it, never into itself.
    return {};
}

RunResult LogChange(const QString& source, const QString& destination, const Kinds& kinds,
                    const StatusAdd& status)
{
    if (!FoldersAccepted(source, destination, status)) {
        return RunResult::NotStarted;
    }
    const QString src = RealFolder(source);
    const QString dst = RealFolder(destination);
    const QList<Vehicle> vehicles = VehiclesOf(src, dst);
    if (vehicles.isEmpty()) {
        MsgBox(u"変換元データフォルダにデータがありません。"_s);
        return RunResult::NotStarted;
    }
    QSet<QString> notBackedUp;
    if (!BackUpBoth(src, dst, status, notBackedUp)) {
        return RunResult::BackupFailed;
    }
    RunTally tally;
    for (const Vehicle& v : vehicles) {
        if (VehicleFileDamaged(v, status)) {
            tally.damaged = true;
            continue;
        }
        if (!VehicleFolderReady(v, notBackedUp, status)) {
            tally.failed = true;
            continue;
        }
        ConvertVehicle(v, kinds, tally, status);
    }
    return FinishRun(tally, status);
}

} // namespace mVantorm
