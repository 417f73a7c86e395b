/*
 * Turns the text of the purchase boxes into a stored record, with no widget involved. Save hands
 * RecordLog::SaveRecord two callbacks, BuildSave for the keys and Register for the catalogue, and
 * then reloads the log. BuildSave runs Check again before it converts anything, while Register
 * relies on input that has been checked. The conversions in BuildSave have to agree with the
 * limits in Check, or a text could pass and be stored as another value.
 */
#include "purchase/PurchaseForm.h"

#include "catalog/mItemEditor.h"
#include "common/failure/VbError.h"
#include "common/ini/StoredText.h"
#include "common/text/mFormat.h"
#include "fuellog/RecordLog.h"
#include "purchase/PurchaseLog.h"
#include "shell/UsedItem.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace purchase::Form
{

namespace
{

/// A whole number from `low` to the 32-bit maximum, as the digits-only boxes
/// can hold it (a pasted text may be anything).
std::optional<int32_t> wholeNumber(const QString& text, int32_t low)
{
    const std::optional<double> value = mFormat::ParseNumber(text);
    // The range comes before the whole-number test, which would otherwise
    // convert a 20-digit number that no integer holds.
    if (!value || !(*value >= low && *value <= std::numeric_limits<int32_t>::max()) ||
        *value != std::trunc(*value)) {
        // The negated range test also turns away NaN, for which both comparisons are false.
        // "2147483648" fails the range and "12.5" the whole-number test.
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

// The upper bound keeps the cast defined, as a double beyond the float range has no valid
// conversion to float. Zero is accepted.
std::optional<float> amount(const QString& text)
{
    const std::optional<double> value = mFormat::ParseNumber(text);
    if (!value || *value < 0 || *value > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

Refusal refusal(Field field, const QString& message)
{
    return {field, message, false};
}

} // namespace

std::optional<Refusal> Check(const Input& in)
{
    if (in.category.trimmed().isEmpty()) {
        return refusal(Field::Category, u"カテゴリーを入力してください。"_s);
    }
    if (in.subCategory.trimmed().isEmpty()) {
        return refusal(Field::SubCategory, u"サブカテゴリーを入力してください。"_s);
    }
    if (in.goods.trimmed().isEmpty()) {
        return refusal(Field::Goods, u"商品名を入力してください。"_s);
    }
    if (in.quantity.trimmed().isEmpty()) {
        return refusal(Field::Quantity, u"内容量を入力してください。"_s);
    }
    const std::optional<float> quantity = amount(in.quantity.trimmed());
    if (!quantity) {
        return refusal(Field::Quantity, u"内容量は0以上の数値で入力してください。"_s);
    }
    if (in.place.trimmed().isEmpty()) {
        return refusal(Field::Place, u"購入店を入力してください。"_s);
    }
    if (in.price.trimmed().isEmpty()) {
        return refusal(Field::Price, u"金額を入力してください。"_s);
    }
    if (!wholeNumber(in.price.trimmed(), 0)) {
        return refusal(Field::Price, u"金額は0から2147483647までの整数で入力してください。"_s);
    }
    if (in.number.trimmed().isEmpty()) {
        return refusal(Field::Number, u"個数を入力してください。"_s);
    }
    // Zero is picked out before the range check so that it gets its own message and selectOnly;
    // "-1" goes on to the range message below.
    if (const std::optional<double> n = mFormat::ParseNumber(in.number.trimmed()); n && *n == 0) {
        return Refusal{Field::Number, u"個数は1以上を入力してください。"_s, true};
    }
    const std::optional<int32_t> number = wholeNumber(in.number.trimmed(), 1);
    if (!number) {
        return refusal(Field::Number, u"個数は1から2147483647までの整数で入力してください。"_s);
    }
    if (in.used.trimmed().isEmpty()) {
        return refusal(Field::Used, u"使用内容量を入力してください。"_s);
    }
    const std::optional<float> used = amount(in.used.trimmed());
    // Quantity and number both hold a value here, as the earlier returns caught the failures. With
    // 4 per piece and 3 pieces the content is 12: a used amount of 12 passes, while 12.5 is
    // refused and the message names the 12.
    const double content = UsedItems::Content(*quantity, *number);
    if (!used || UsedItems::Exceeds(*used, content)) {
        return refusal(Field::Used, u"使用内容量は0から"_s + mFormat::DoubleToText(content) +
                                        u"（内容量×個数）までの数値で入力してください。"_s);
    }
    return std::nullopt;
}

QList<mIniFile::IniEdit> BuildSave(const Input& in, const QString& section)
{
    if (Check(in)) {
        Raise(vberr::TypeMismatch);
    }
    const auto set = [&section](const QString& key, const QString& value) {
        return mIniFile::IniEdit{section, key, value};
    };
    // FitMemo gets the box text, before the line breaks become "<>". A blank memo still yields its
    // key with an empty value, so that an edit which clears the memo passes the change on.
    const QString memo =
        in.memo.trimmed().isEmpty() ? QString() : StoredText::MemoToStored(StoredText::FitMemo(in.memo));
    // A kept date wins over the picker's, so the caller has to empty keptDate once the user
    // changes the date.
    return {
        set(Key::Date, in.keptDate.isEmpty() ? mFormat::ShortDate(in.date) : in.keptDate),
        set(Key::Category, in.category),
        set(Key::SubCategory, in.subCategory),
        set(Key::Maker, in.maker),
        set(Key::Goods, in.goods),
        set(Key::Quantity, mFormat::SingleToText(mFormat::TextToSingle(in.quantity.trimmed()))),
        set(Key::Unit, in.unit),
        set(Key::Place, in.place),
        set(Key::Price, QString::number(mFormat::TextToLong(in.price.trimmed()))),
        set(Key::Number, QString::number(mFormat::TextToLong(in.number.trimmed()))),
        set(Key::Used, mFormat::SingleToText(mFormat::TextToSingle(in.used.trimmed()))),
        set(Key::Photo, in.photo),
        set(Key::Memo, memo),
    };
}

void Register(const Input& in)
{
    // A shop typed without its kind cannot be filed in the catalogue; the
    // purchase is kept all the same.
    if (const auto shop = SplitShop(in.place)) {
        mItemEditor::ItemAdd(u"ショップ"_s, shop->first, QString(), shop->second, 0, QString(), 0, QString(),
                             true);
    }
    mItemEditor::ItemAdd(in.category, in.subCategory, in.maker, in.goods,
                         mFormat::TextToSingle(in.quantity.trimmed()), in.unit, 0, QString(), true);
}

QString Save(const Input& in, PurchaseLog& log, SaveState& state, const QDateTime& now)
{
    // SaveRecord settles the section and passes it to the builder, since a new record has none
    // yet. A retry has to come with the same state object, which carries the progress of the
    // earlier attempt.
    const QString section = RecordLog::SaveRecord(
        log.LogFile(), in.edit, in.editSection, state, now,
        [&in](const QString& section) { return BuildSave(in, section); }, [&in] { Register(in); });
    // Reached only when SaveRecord returns; an error it raises skips the reload, and log keeps the
    // records it held.
    log.LogGetData(now.date());
    return section;
}

} // namespace purchase::Form
