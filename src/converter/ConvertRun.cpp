#include "ConvertRun.h"

#include "common/Platform.h"
#include "common/StoredFile.h"
#include "common/StoredPath.h"
#include "common/mFileOperation.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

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

/// Copies the content of `from` (not the folder itself) into `to`; false on
/// the first file or folder that cannot be made.
bool CopyContent(const QString& from, const QString& to)
{
    QString top = to;
    if (!MakeFolder(top)) {
        return false;
    }
    const QDir base(from);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + u'/' + base.relativeFilePath(path);
        if (info.isDir() && !info.isSymLink()) {
            QString folder = target;
            if (!MakeFolder(folder)) {
                return false;
            }
        } else if (info.isFile() && FileCopy(path, target, true) != 0) {
            return false;
        }
    }
    return true;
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

bool Backup(const QString& from, const QString& base, const QString& what, const StatusAdd& status)
{
    const QString folder = FreshBackupFolder(base);
    if (!CopyContent(from, folder)) {
        status(folder + u" に"_s + what + u"のログをバックアップできませんでした。ログ変換を中止します。"_s);
        return false;
    }
    status(folder + u" に"_s + what + u"のログをバックアップしました。"_s);
    return true;
}

} // namespace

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
    if (IsSameOrInside(src, backup)) {
        return u"変換元データフォルダがバックアップフォルダ "_s + backup +
               u" の中にあります。別のフォルダを指定してください。"_s;
    }
    return {};
}

RunResult LogChange(const QString& source, const QString& destination, const Kinds& kinds,
                    const StatusAdd& status)
{
    if (!FolderExists(source)) {
        MsgBox(u"変換元データフォルダが存在しません。\r\n確認してください。"_s);
        return RunResult::NotStarted;
    }
    if (!FolderExists(destination)) {
        MsgBox(u"変換先データフォルダが存在しません。\r\n確認してください。"_s);
        return RunResult::NotStarted;
    }
    if (const QString why = RefusalOf(source, destination); !why.isEmpty()) {
        status(why);
        return RunResult::NotStarted;
    }
    const QString src = RealFolder(source);
    const QString dst = RealFolder(destination);
    const QList<Vehicle> vehicles = VehiclesOf(src, dst);
    if (vehicles.isEmpty()) {
        MsgBox(u"変換元データフォルダにデータがありません。"_s);
        return RunResult::NotStarted;
    }
    const QString backup = BackupParent(dst) + u"/Backup"_s;
    if (!Backup(src, backup + u"/0.7x"_s, u"変換元"_s, status) ||
        !Backup(dst, backup + u"/1.00x"_s, u"変換先"_s, status)) {
        return RunResult::BackupFailed;
    }

    bool failed = false;
    bool fuelLogWritten = false;
    const auto note = [&](Outcome o) { failed = failed || HasFailure(o); };
    for (const Vehicle& v : vehicles) {
        QString folder = v.newFolder;
        if (!MakeFolder(folder)) {
            status(v.newFolder + u" を作れませんでした。"_s + v.name + u"のログは変換しません。"_s);
            status(QString());
            failed = true;
            continue;
        }
        status(v.name + u"のログ変換開始"_s);
        if (kinds.spec) {
            note(SpecChange(v.oldFolder + u'/' + v.name + u".rvd"_s, v.newFolder + u'/' + v.name + u".rvd"_s,
                            status));
        }
        if (kinds.mileage) {
            const Outcome o =
                MileageChange(v.oldFolder + u"/Mileage.log"_s, v.newFolder + u"/Mileage.log"_s, status);
            note(o);
            fuelLogWritten = fuelLogWritten || o == Outcome::Converted || o == Outcome::Partial;
        }
        if (kinds.note) {
            note(NoteChange(v.oldFolder + u"/Note.log"_s, v.newFolder + u"/Note.log"_s, status));
        }
        if (kinds.exchange) {
            KeyRegistry keys;
            for (const PartFile& part : Parts()) {
                note(PartsConvert(v.oldFolder + u'/' + part.oldName, v.newFolder + u'/' + part.newName, part,
                                  keys, status));
            }
        }
        status(v.oldFolder + u'/' + v.name + u"のログ変換終了"_s);
        status(QString());
    }
    if (fuelLogWritten) {
        // The old fuel log kept no trips: until the fuel log's recalculation
        // has run, every converted fill-up shows 0 km and 0 km/L.
        status(
            u"変換した燃費ログの区間走行距離と燃費は、Rovanaの燃費ログタブで「燃費再計算」を実行すると計算されます。"_s);
    }
    if (failed) {
        status(
            u"ログの変換が終わりましたが、変換できなかったログや記録があります。上の行を確認してください。"_s);
        return RunResult::WithFailures;
    }
    status(u"ログの変換が完了しました。"_s);
    return RunResult::Completed;
}

} // namespace mVantorm
