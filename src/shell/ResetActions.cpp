#include "shell/ResetActions.h"

#include "common/failure/Trap.h"
#include "common/files/ProgramFolder.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "shell/AppSettings.h"
#include "shell/mRovana.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ResetActions
{

namespace
{

const QString kNotDeleted = u"を削除できませんでした。"_s;
const QString kNotRestored = u"を元に戻せませんでした。"_s;

struct ItemDef {
    const char16_t* label;
    const char16_t* file;
};

constexpr ItemDef kItems[ItemCount] = {
    {u"ROVANA設定ファイル削除(Rovana.ini)", u"Rovana.ini"},
    {u"燃費ログ設定ファイル削除(Mileage.ini)", u"Mileage.ini"},
    {u"交換ログ設定ファイル削除(Exchange.ini)", u"Exchange.ini"},
    {u"整備ノート設定ファイル削除(Note.ini)", u"Note.ini"},
    {u"購入リスト設定ファイル削除(Purchage.ini)", u"Purchase.ini"},
    {u"ヘルプ設定ファイル削除(Help.ini)", u"Help.ini"},
    {u"アイテムエディター設定ファイル削除(ItemEditor.ini)", u"ItemEditor.ini"},
    {u"LightBox Plus初期化", u""},
    {u"以前のバージョンで使用していたフォルダ･ファイルの削除", u""},
};

} // namespace

QStringList SettingsFileNames()
{
    QStringList names;
    for (const ItemDef& item : kItems) {
        if (item.file[0] != u'\0') {
            names.append(QString::fromUtf16(item.file));
        }
    }
    return names;
}

namespace
{

/// What an older version kept in every vehicle folder.
const QStringList kOldVehicleFiles{u"spec.html"_s, u"style.css"_s,     u"Mileage.html"_s,
                                   u"Note.html"_s, u"Purchase.html"_s, u"ExchangeCycle.ini"_s};
const QStringList kOldVehicleFolders{u"Mileage"_s, u"Exchange"_s, u"Note"_s, u"Purchase"_s};

QString canonicalFolder(const QString& folder)
{
    if (folder.isEmpty()) {
        return {};
    }
    const QFileInfo info(folder);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

bool within(const QString& canonical, const QString& canonicalBase)
{
    return !canonical.isEmpty() && !canonicalBase.isEmpty() &&
           (canonical == canonicalBase || canonical.startsWith(canonicalBase + u'/') ||
            canonicalBase == u"/"_s);
}

/// Deletes one named file (or the link of that name). Missing: nothing to do.
void deleteFile(const QString& path, const QString& base, Outcome& out)
{
    const QString resolved = ResolvePath(path);
    const QFileInfo info(resolved);
    if (!info.exists() && !info.isSymLink()) {
        return;
    }
    if (!LiesInside(resolved, base) || FileDelete(resolved) != 0) {
        out.failures << resolved + kNotDeleted;
    }
}

/// Deletes one named folder with everything in it; a link of that name is
/// removed itself. Anything else of that name is not the folder named.
void deleteFolder(const QString& path, const QString& base, Outcome& out)
{
    const QString resolved = ResolvePath(path);
    if (!QFileInfo(resolved).isDir()) {
        return;
    }
    if (!LiesInside(resolved, base) || CatchFailure([&] { FolderDelete(resolved, true); })) {
        out.failures << resolved + kNotDeleted;
    }
}

/// Copies "def_" + name over name in the image viewer's folder.
void restore(const QString& folder, const QString& name, const QString& base, Outcome& out)
{
    const QString source = ResolvePath(folder + u"def_"_s + name);
    const QString target = ResolvePathForWrite(folder + name);
    if (!LiesInside(source, base) || !LiesInside(target, base) || FileCopy(source, target, false) != 0) {
        out.failures << target + kNotRestored;
    }
}

void removeOldVersion(const Folders& folders, Outcome& out)
{
    const QString& program = folders.programFolder;
    deleteFolder(program + u"/tool/lightbox"_s, program, out);
    deleteFile(program + u"/help/help.html"_s, program, out);

    const QString data = canonicalFolder(ResolvePath(folders.dataFolder));
    if (data.isEmpty()) {
        return;
    }
    const QDir dir(ResolvePath(folders.dataFolder));
    for (const QString& name :
         StoredFile::entries(dir.path(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString vehicle = dir.filePath(name);
        // A vehicle folder that is a link leading out of the data folder is
        // not the data folder's: nothing in it is named by the reset.
        if (!within(QFileInfo(vehicle).canonicalFilePath(), data)) {
            continue;
        }
        for (const QString& file : kOldVehicleFiles) {
            deleteFile(vehicle + u'/' + file, folders.dataFolder, out);
        }
        for (const QString& sub : kOldVehicleFolders) {
            deleteFolder(vehicle + u'/' + sub, folders.dataFolder, out);
        }
    }
}

} // namespace

QStringList ItemLabels()
{
    QStringList labels;
    for (const ItemDef& item : kItems) {
        labels << QString::fromUtf16(item.label);
    }
    return labels;
}

QString SettingsFileName(int32_t item)
{
    if (item < 0 || item >= ItemCount) {
        return {};
    }
    return QString::fromUtf16(kItems[item].file);
}

int32_t CheckedCount(const Choice& choice)
{
    return static_cast<int32_t>(std::count(choice.begin(), choice.end(), true));
}

Folders CurrentFolders()
{
    return Folders{ProgramFolder(), mRovana::DataFolder, mRovana::SettingsFile};
}

bool LiesInside(const QString& path, const QString& folder)
{
    const QString base = canonicalFolder(ResolvePath(folder));
    if (base.isEmpty() || path.isEmpty()) {
        return false;
    }
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (info.fileName().isEmpty() || info.fileName() == u".."_s) {
        return false;
    }
    // The folders above are resolved; the entry itself may be a link, which
    // is deleted as a link and so never leads anywhere.
    return within(canonicalFolder(info.absolutePath()), base);
}

void ReleaseObjects()
{
    mRovana::gobjExtension.reset();
    mRovana::gobjHelp.reset();
    mRovana::gobjPurchase.reset();
    mRovana::gobjNote.reset();
    mRovana::gobjExchange.reset();
    mRovana::gobjMileage.reset();
    mRovana::gobjSpec.reset();
}

Outcome Carry(const Choice& choice, const Folders& folders)
{
    Outcome out;
    const QString& program = folders.programFolder;
    for (int32_t item = RovanaIni; item <= ItemEditorIni; ++item) {
        if (choice[static_cast<size_t>(item)]) {
            deleteFile(program + u'/' + SettingsFileName(item), program, out);
        }
    }

    if (choice[LightBox]) {
        const QString viewer = program + u"/tool/lightbox_plus/"_s;
        restore(viewer, u"lightbox.css"_s, program, out);
        restore(viewer, u"lightbox_plus.js"_s, program, out);
        // The next start rewrites the restored files; without Rovana.ini the
        // key reads 0 anyway.
        if (!choice[RovanaIni]) {
            mRovana::WriteAppSettingValue(mRovana::AppSettingOf(&mRovana::MainLightBox), int32_t{0},
                                          folders.settingsFile);
            out.lightBoxKeyWritten = true;
        }
    }

    if (choice[OldVersion]) {
        removeOldVersion(folders, out);
    }
    return out;
}

} // namespace ResetActions
