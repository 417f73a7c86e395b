/*
 * Reads notes from the log file into records, and turns records into list texts and photo entries.
 * ReadRecord lets RecordLog::ReadDated fill the date and the plain texts, then adds numbers,
 * photos and memo itself. NoteLog is built on ReadRecord, so Listed works on the records it
 * produced. ParsePhoto and PhotoEntry must keep the same "$$" separator.
 */
#include "notes/NoteLog.h"

#include "common/ini/mIniFile.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace notes
{

QString Key::Photo(int32_t number)
{
    return u"Photo"_s + QString::number(number);
}

QString LogFileOf(const QString& vehicleFolder)
{
    return vehicleFolder + u"/Note.log"_s;
}

NotePhoto ParsePhoto(const QString& entry)
{
    // split returns at least one part even for an empty entry, so at(0) is valid. "a.jpg$$x$$y"
    // gives the path "a.jpg" and the comment "x".
    const QStringList parts = entry.split(u"$$"_s);
    return {parts.at(0), parts.size() > 1 ? parts.at(1) : QString()};
}

QString PhotoEntry(const NotePhoto& photo)
{
    return photo.path + u"$$"_s + photo.comment;
}

NoteRecord ReadRecord(const QString& file, const QString& section, const QDate& today)
{
    NoteRecord r = RecordLog::ReadDated<NoteRecord>(file, section, today,
                                                    {{Key::Assortment, &NoteRecord::Assortment},
                                                     {Key::Content, &NoteRecord::Content},
                                                     {Key::Place, &NoteRecord::Place}});
    // An unreadable number does not stop the reading: its key is noted and the value from
    // Ini_GetLng is used all the same.
    const auto number = [&](const QString& key) {
        if (!RecordLog::IsIntegerText(Ini_GetString(section, key, QString(), file))) {
            r.Unreadable << key;
        }
        return Ini_GetLng(section, key, 0, file);
    };
    r.Price = number(Key::Price);
    r.Od = number(Key::OD);
    r.PhotoNum = std::max(0, number(Key::PhotoNum));
    // Only the keys the count names are read; a count far beyond the keys
    // present (a damaged file) is cut to what the section can hold.
    QStringList keys;
    const int32_t keyCount = mIniFile::Ini_EnumKey(section, keys, file);
    // A PhotoNum of 5000 in a section of 9 keys becomes 9, which bounds both the reserve and the
    // loop. The limit counts every key, not just photos, so some entries may still come out empty.
    // The inner max keeps a negative key count from making PhotoNum negative.
    r.PhotoNum = std::min(r.PhotoNum, std::max(0, keyCount));
    r.Photos.reserve(r.PhotoNum);
    for (int32_t k = 1; k <= r.PhotoNum; ++k) {
        r.Photos << ParsePhoto(Ini_GetString(section, Key::Photo(k), QString(), file));
    }
    r.Memo = Ini_GetString(section, Key::Memo, QString(), file);
    return r;
}

QString ColumnText(const NoteRecord& r, const QString& key)
{
    if (key == Key::Date) {
        return r.Date;
    }
    // "Assort" and "Photo" are column names only; in the file the keys are Assortment, PhotoNum
    // and Photo1 onwards.
    if (key == u"Assort"_s) {
        return r.Assortment;
    }
    if (key == Key::Content) {
        return r.Content;
    }
    if (key == Key::Place) {
        return r.Place;
    }
    if (key == Key::Price) {
        return QString::number(r.Price);
    }
    if (key == Key::OD) {
        return QString::number(r.Od);
    }
    if (key == u"Photo"_s) {
        return r.PhotoNum != 0 ? QString::number(r.PhotoNum) + u"枚"_s : u"未登録"_s;
    }
    if (key == Key::Memo) {
        // remove changes the string it is called on, hence the copy: "a<>b" shows as "ab" and the
        // record keeps its separators.
        return QString(r.Memo).remove(u"<>"_s);
    }
    return {};
}

QStringList NoteLog::Listed(const QString& filter) const
{
    QStringList sections;
    for (const NoteRecord& r : Records()) {
        // Once a filter applies, a position in the result is no longer the record's index in the
        // log, so rows are identified by section name.
        if (filter == kAllKinds || r.Assortment == filter) {
            sections << r.Section;
        }
    }
    return sections;
}

} // namespace notes
