/*
 * Turns the form's input into a stored note. Check finds the first box to correct, BuildSave makes
 * the list of key edits, and Register counts the shop and the work in the catalogue. Save joins
 * them by handing BuildSave and Register to RecordLog::SaveRecord as callbacks. The caller has to
 * pass the same SaveState again when it retries.
 */
#include "notes/NoteForm.h"

#include "catalog/mItemEditor.h"
#include "common/failure/VbError.h"
#include "common/ini/StoredText.h"
#include "common/text/mFormat.h"
#include "fuellog/RecordLog.h"

using namespace Qt::StringLiterals;

namespace notes::Form
{

namespace
{

/// The boxes take six digits; a pasted text must be one too.
bool isSixDigits(const QString& text)
{
    if (text.isEmpty() || text.size() > 6) {
        return false;
    }
    for (const QChar c : text) {
        // Only the ASCII digits pass: full-width digits, signs and inner spaces fail. With the
        // length limit the value is at most 999999, which toInt can hold.
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

} // namespace

// The order of the tests decides which box gets the focus. Emptiness is tested before the digits
// because isSixDigits refuses an empty text too, and the user would then see the wrong message.
std::optional<Refusal> Check(const Input& in)
{
    if (in.assortment.trimmed().isEmpty()) {
        return Refusal{Field::Assortment, u"種別を入力してください｡ "_s};
    }
    if (in.content.trimmed().isEmpty()) {
        return Refusal{Field::Content, u"内容を入力してください。"_s};
    }
    if (in.place.trimmed().isEmpty()) {
        return Refusal{Field::Place, u"実施場所を入力してください。"_s};
    }
    if (in.price.trimmed().isEmpty()) {
        return Refusal{Field::Price, u"金額を入力してください。"_s};
    }
    if (!isSixDigits(in.price.trimmed())) {
        return Refusal{Field::Price, u"金額は6桁までの半角数字で入力してください。"_s};
    }
    if (in.od.trimmed().isEmpty()) {
        return Refusal{Field::Od, u"総走行距離を入力してください。"_s};
    }
    if (!isSixDigits(in.od.trimmed())) {
        return Refusal{Field::Od, u"総走行距離は6桁までの半角数字で入力してください。"_s};
    }
    return std::nullopt;
}

QList<mIniFile::IniEdit> BuildSave(const Input& in, const QString& section)
{
    // The conversions below depend on this: toInt returns 0 for a text it cannot read, which would
    // be stored as a real amount.
    if (Check(in)) {
        Raise(vberr::TypeMismatch);
    }
    const auto set = [&section](const QString& key, const QString& value) {
        return mIniFile::IniEdit{section, key, value};
    };
    // Texts are stored untrimmed although Check trims them for its tests. The numbers are
    // normalised: " 000120" is stored as "120".
    QList<mIniFile::IniEdit> edits{
        set(Key::Date, in.keptDate.isEmpty() ? mFormat::ShortDate(in.date) : in.keptDate),
        set(Key::Assortment, in.assortment),
        set(Key::Content, in.content),
        set(Key::Place, in.place),
        set(Key::Price, QString::number(in.price.trimmed().toInt())),
        set(Key::OD, QString::number(in.od.trimmed().toInt())),
        set(Key::PhotoNum, QString::number(in.photos.size())),
    };
    // Keys count from 1 and the list from 0, so photos.at(0) goes to Photo1. PhotoNum has to
    // match, since ReadRecord stops at that number.
    for (qsizetype k = 0; k < in.photos.size(); ++k) {
        edits << set(Key::Photo(static_cast<int32_t>(k + 1)), PhotoEntry(in.photos.at(k)));
    }
    // A memo of blanks alone is stored as empty.
    const QString memo =
        in.memo.trimmed().isEmpty() ? QString() : StoredText::MemoToStored(StoredText::FitMemo(in.memo));
    edits << set(Key::Memo, memo);
    return edits;
}

void Register(const Input& in)
{
    if (const auto shop = mItemEditor::SplitShop(in.place)) {
        mItemEditor::ItemAdd(u"ショップ"_s, shop->first, QString(), shop->second, 0, QString(), 0, QString(),
                             true);
    }
    mItemEditor::ItemAdd(u"整備ノート"_s, in.assortment, QString(), in.content, 0, QString(), 0, QString(),
                         true);
}

QString Save(const Input& in, const QString& logFile, SaveState& state, const QDateTime& now)
{
    // The edits are built in a callback because the section of a new note is settled only inside
    // SaveRecord.
    return RecordLog::SaveRecord(
        logFile, in.edit, in.editSection, state, now,
        [&in](const QString& section) { return BuildSave(in, section); }, [&in] { Register(in); });
}

} // namespace notes::Form
