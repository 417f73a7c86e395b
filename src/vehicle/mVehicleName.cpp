/*
 * Turns a typed model name into the paths of a new vehicle and turns down names that cannot serve.
 * CheckNewVehicle runs CheckModelName on the text first and looks at the disk only once that
 * passed, so a separator or ".." does not get into the paths it builds. The path builders
 * themselves check nothing and use the name untrimmed, so callers check first.
 */
#include "vehicle/mVehicleName.h"

#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/text/cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace mVehicleName
{

namespace
{

// Room for ".rvd" and the temporary names of an atomic save within the
// 255-byte name limit of Linux file systems.
constexpr qsizetype kMaxNameBytes = 200;

QString withSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

NameCheck CheckModelName(const QString& model)
{
    // Only the blank and dot tests use the trimmed text; the rest judge the name as typed, because
    // that is what the paths are made of.
    const QString trimmed = model.trimmed();
    if (trimmed.isEmpty()) {
        return NameCheck::Blank;
    }
    if (model.contains(u'/') || model.contains(u'\\')) {
        return NameCheck::Separator;
    }
    if (trimmed == u"."_s || trimmed == u".."_s) {
        return NameCheck::DotName;
    }
    for (const QChar c : model) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            return NameCheck::ControlChar;
        }
    }
    if (!cp932::canEncode(model)) {
        return NameCheck::NotStorable;
    }
    // The limit counts encoded bytes, not characters: in UTF-8 a kanji takes three, so 66 of them
    // (198) pass and 67 (201) do not.
    if (QFile::encodeName(model).size() > kMaxNameBytes) {
        return NameCheck::TooLong;
    }
    return NameCheck::Ok;
}

NameCheck CheckNewVehicle(const QString& dataFolder, const QString& model)
{
    const NameCheck check = CheckModelName(model);
    if (check != NameCheck::Ok) {
        return check;
    }
    if (FileExists(NewVehicleFile(dataFolder, model))) {
        return NameCheck::Exists;
    }
    const QString folder = NewVehicleFolder(dataFolder, model);
    if (FileExists(folder)) {
        // Both paths have their links resolved before the compare, so a data folder that is itself
        // a link still matches its own subfolders.
        const QString real = QFileInfo(folder).canonicalFilePath();
        const QString base = QFileInfo(dataFolder).canonicalFilePath();
        if (!real.isEmpty() && !base.isEmpty() && QFileInfo(real).absolutePath() != base) {
            return NameCheck::Outside;
        }
    }
    return NameCheck::Ok;
}

QString NameCheckMessage(NameCheck check, const QString& model)
{
    switch (check) {
    case NameCheck::Ok:
        return {};
    case NameCheck::Blank:
        return u"車種名が未入力です。"_s;
    case NameCheck::Separator:
        return u"車種名に「/」や「\\」は使えません。"_s;
    case NameCheck::DotName:
        return u"車種名に「.」や「..」は使えません。"_s;
    case NameCheck::ControlChar:
        return u"車種名に改行などの制御文字は使えません。"_s;
    case NameCheck::NotStorable:
        return u"車種名に保存できない文字が含まれています。"_s;
    case NameCheck::TooLong:
        return u"車種名が長すぎます。"_s;
    case NameCheck::Exists:
        return u"車種名「"_s + model + u"」のデータはすでに存在します。別の車種名を入力してください。"_s;
    case NameCheck::Outside:
        return u"車種名「"_s + model + u"」のフォルダはデータフォルダの外を指しているため使えません。"_s;
    }
    return {};
}

QString NewVehicleFolder(const QString& dataFolder, const QString& model)
{
    const QString folder = withSlash(dataFolder) + model;
    // Data copied from Windows may name the folder in another letter case.
    return FileExists(folder) ? ResolvePath(folder) : folder;
}

QString NewVehicleFile(const QString& dataFolder, const QString& model)
{
    // Only the folder part takes the case found on disk: "GTO" typed over a folder "gto" gives
    // "gto/GTO.rvd".
    return NewVehicleFolder(dataFolder, model) + u'/' + model + u".rvd"_s;
}

} // namespace mVehicleName
