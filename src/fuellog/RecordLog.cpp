#include "RecordLog.h"

#include "FillUp.h"

#include "common/Platform.h"
#include "common/SectionOrder.h"
#include "common/StoredFile.h"
#include "common/cp932.h"
#include "common/mDebug.h"
#include "common/mIniFile.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace RecordLog
{

QString FileDamage(const QString& file)
{
    const StoredFile::Contents contents = StoredFile::read(file);
    switch (contents.status) {
    case StoredFile::Contents::Status::Ok:
        break;
    case StoredFile::Contents::Status::Missing:
        return {};
    case StoredFile::Contents::Status::NotAFile:
        return StoredFile::kind(file) == StoredFile::Kind::Folder
                   ? u"ファイルの代わりに同じ名前のフォルダーがあるため読み込めません。"_s
                   : u"普通のファイルではないため読み込めません。"_s;
    case StoredFile::Contents::Status::TooLarge:
        return u"ファイルが大きすぎるため読み込めません。"_s;
    case StoredFile::Contents::Status::Unreadable:
        return u"ファイルを読み取れません（読み取りの許可がありません）。"_s;
    }
    const QByteArray& bytes = contents.bytes;
    if (bytes.contains('\0')) {
        return u"テキストではないデータが含まれているため、一部しか読み込めません。"_s;
    }
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) {
        // Shift-JIS text is almost never valid UTF-8; UTF-8 text written by
        // another editor is, and would be read as garbled characters.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString asUtf8 = utf8.decode(bytes);
        if (!asUtf8.isEmpty() && !utf8.hasError()) {
            return u"Shift-JIS ではなく UTF-8 で保存されているため、文字が正しく読み込めません。"_s;
        }
    }
    // Every line the system writes ends in CR LF; a last line without one was
    // cut, perhaps inside a character.
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r')) {
        return u"ファイルが途中で切れているため、最後の行が欠けている可能性があります。"_s;
    }
    if (!ascii && cp932::decode(bytes).contains(QChar::ReplacementCharacter)) {
        return u"Shift-JIS として読めない文字が含まれているため、一部が正しく読み込めません。"_s;
    }
    return {};
}

bool IsIntegerText(const QString& stored)
{
    static const QRegularExpression leadingNumber(u"^\\s*[+-]?[0-9]"_s);
    return stored.trimmed().isEmpty() || leadingNumber.match(stored).hasMatch();
}

void ReportLoadProblem(const QString& place, const QString& message, const QString& file,
                       const QString& problem, QObject* owner)
{
    WriteErrorLog(place, ErrObject{0, problem + u" ("_s + file + u")"_s, u"Rovana"_s});
    MsgBox(message + u"\n"_s + file + u"\n"_s + problem, platform::MsgIcon::Critical,
           platform::MsgButtons::OK, {}, 0, owner);
}

int32_t EnumRecords(const QString& file, QStringList& sections)
{
    return Ini_EnumSection(sections, file);
}

QStringList OrderByDate(const QStringList& sections, const QString& file, QStringList* dates)
{
    QStringList texts;
    texts.reserve(sections.size());
    for (const QString& section : sections) {
        texts.append(Ini_GetString(section, Key::Date, QString(), file));
    }
    QStringList ordered = SortSectionsByText(sections, texts);
    if (dates) {
        // Sections are unique keys of the sort, but a hand-made file may
        // repeat a name; the INI layer reads the first of them either way, so
        // the Date of any copy is the same text.
        QHash<QString, QString> byName;
        byName.reserve(sections.size());
        for (qsizetype i = 0; i < sections.size(); ++i) {
            byName.insert(sections.at(i), texts.at(i));
        }
        dates->clear();
        dates->reserve(ordered.size());
        for (const QString& section : std::as_const(ordered)) {
            dates->append(byName.value(section));
        }
    }
    return ordered;
}

Ordered Load(const QString& file)
{
    Ordered result;
    QStringList sections;
    result.count = EnumRecords(file, sections);
    if (result.count < 1) {
        return result;
    }
    result.sections = OrderByDate(sections, file, &result.dates);
    return result;
}

int32_t IndexOf(const QStringList& sections, const QString& section)
{
    const qsizetype i = sections.indexOf(section);
    return i < 0 ? 0 : static_cast<int32_t>(i);
}

QString SectionToWrite(const QString& known, const QString& file, const QDateTime& now)
{
    if (!known.isEmpty()) {
        return known;
    }
    QStringList existing;
    mIniFile::Ini_EnumSection(existing, file);
    return fuellog::FillUp::NewSectionName(now, existing);
}

QString SaveRecord(const QString& file, bool edit, const QString& editSection, SaveState& state,
                   const QDateTime& now,
                   const std::function<QList<mIniFile::IniEdit>(const QString& section)>& build,
                   const std::function<void()>& registerUses)
{
    const QString section = SectionToWrite(edit ? editSection : state.savedSection, file, now);
    if (!mIniFile::Ini_SetKeys(build(section), file)) {
        Raise(vberr::SaveError);
    }
    state.savedSection = section;
    if (!state.registered) {
        registerUses();
        state.registered = true;
    }
    return section;
}

} // namespace RecordLog
