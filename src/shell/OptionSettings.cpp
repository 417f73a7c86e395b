/*
 * Moves settings between the program's settings record and a working copy for the options dialog,
 * and decides which values OK may store. Load fills the copy row by row from the settings table
 * and keeps a second copy as loaded; Store walks the same table in the other direction. In
 * between, the typed-text methods and CorrectForControls change just the working copy, while
 * CorrectSkinSize also writes the record at once. Check compares the working copy with the loaded
 * one, so some values are tested only when they were changed. Store tests nothing itself, so Check
 * has to pass first.
 */
#include "shell/OptionSettings.h"

#include "common/failure/Platform.h"
#include "common/files/StoredFile.h"
#include "common/ini/mIniFile.h"
#include "common/text/mFormat.h"
#include "shell/AppSettings.h"
#include "shell/ShellServices.h"
#include "shell/mRovana.h"
#include "shell/mRovanaPages.h"

#include <QDir>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace shell
{

namespace
{

/// A whole number typed into a box, or nothing ("10.5", "abc" and blanks are none).
std::optional<int32_t> WholeNumber(const QString& text)
{
    // The range is tested while the number is still a double, because converting one that does not
    // fit into int32_t is undefined. NaN fails the floor comparison, as it equals nothing, and an
    // infinity fails the range test.
    const std::optional<double> n = mFormat::ParseNumber(text);
    if (!n || std::floor(*n) != *n || *n < -2147483648.0 || *n > 2147483647.0) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*n);
}

/// Brings `value` into lo..hi and notes the correction.
void Clamp(int32_t& value, int32_t lo, int32_t hi, const QString& name, QStringList& notes)
{
    // std::clamp needs lo <= hi. A scroll delay of 1500 with the range 1 to 1000 becomes 1000 and
    // adds a note ending in "1500 → 1000"; a value already in range adds no note.
    const int32_t fixed = std::clamp(value, lo, hi);
    if (fixed != value) {
        notes << name + u"："_s + QString::number(value) + u" → "_s + QString::number(fixed);
        value = fixed;
    }
}

// Both ends belong to the range.
bool InRange(int32_t value, int32_t lo, int32_t hi)
{
    return value >= lo && value <= hi;
}

OptionProblem Problem(OptionPage page, const QString& message)
{
    return OptionProblem{page, message};
}

// The text is built from the same constants the checks use, for example "1～72" for font sizes, so
// a changed range changes the message with it.
QString RangeText(int32_t lo, int32_t hi)
{
    return QString::number(lo) + u"～"_s + QString::number(hi);
}

OptionProblem FontSizeProblem(OptionPage page, const QString& what)
{
    return Problem(page, what + u"のサイズは"_s +
                             RangeText(optionrange::FontSizeMin, optionrange::FontSizeMax) +
                             u"の整数で指定してください。"_s);
}

// Shared by takeScrollDelay and TickerProblem, so a refused text and a refused stored value give
// the same message.
OptionProblem ScrollDelayProblem()
{
    return Problem(OptionPage::Ticker,
                   u"スクロール時の遅延時間は"_s +
                       RangeText(optionrange::ScrollDelayMin, optionrange::ScrollDelayMax) +
                       u"msの整数で指定してください。"_s);
}

OptionProblem ScrollAmountProblem()
{
    return Problem(OptionPage::Ticker,
                   u"スクロールする量は"_s +
                       RangeText(optionrange::ScrollAmountMin, optionrange::ScrollAmountMax) +
                       u"pixelの整数で指定してください。"_s);
}

OptionProblem ListFontMissingProblem(const QString& name)
{
    return Problem(OptionPage::ListView,
                   u"フォント「"_s + name + u"」はインストールされていません。一覧から選んでください。"_s);
}

// Returns the spelling of the installed list, not the one asked for. FontProblem uses just whether
// there is a result, so a name differing in case alone passes.
std::optional<QString> InstalledName(const QString& name, const QStringList& installedFonts)
{
    for (const QString& font : installedFonts) {
        if (font.compare(name, Qt::CaseInsensitive) == 0) {
            return font;
        }
    }
    return std::nullopt;
}

/// The working copy of the row's value, in the dialog's unit.
void LoadField(OptionValues& values, const mRovana::AppSetting& row, const mRovana::AppSetting::Value& value)
{
    // row.option holds a pointer to one member of OptionValues, or monostate for a row without a
    // field in the working copy. The lambda is compiled once for each alternative, so the field's
    // type picks the branch at compile time.
    std::visit(
        [&](auto field) {
            using Field = decltype(field);
            if constexpr (!std::is_same_v<Field, std::monostate>) {
                using T = std::remove_reference_t<decltype(values.*field)>;
                // When the value holds another type than the field, get_if gives null and the
                // field keeps its default.
                if (const T* v = std::get_if<T>(&value)) {
                    if constexpr (std::is_same_v<T, int32_t>) {
                        // Integer division drops the remainder: a caption delay of 2500 ms with
                        // scale 1000 becomes 2 seconds, and StoreField then writes 2000. The scale
                        // must not be 0.
                        values.*field = *v / row.optionScale;
                    } else {
                        values.*field = *v;
                    }
                }
            }
        },
        row.option);
}

/// The working copy back into the record, in the record's unit.
void StoreField(const OptionValues& values, const mRovana::AppSetting& row)
{
    std::visit(
        [&](auto field) {
            using Field = decltype(field);
            // `values` is const here, so the type of the member carries const as well as a
            // reference; both must go before the comparison with int32_t can match.
            if constexpr (!std::is_same_v<Field, std::monostate>) {
                using T = std::remove_cvref_t<decltype(values.*field)>;
                if constexpr (std::is_same_v<T, int32_t>) {
                    // The product must fit int32_t. Check holds the caption delay to 10, which
                    // gives at most 10000 ms.
                    mRovana::SetValue(row, values.*field * row.optionScale);
                } else {
                    mRovana::SetValue(row, values.*field);
                }
            }
        },
        row.option);
}

} // namespace

// Check does not hold the size to these entries: a changed size of 13 passes, since it lies within
// 1 to 72.
QStringList ListFontSizeEntries()
{
    return {u"8"_s, u"9"_s, u"10"_s, u"11"_s, u"12"_s, u"14"_s, u"16"_s};
}

OptionSettings OptionSettings::Load(const ITicker* ticker)
{
    OptionSettings s;
    for (const mRovana::AppSetting& row : mRovana::AppSettings()) {
        std::optional<mRovana::AppSetting::Value> value;
        // The ticker's value comes first. With no ticker, no reader for the row, or a reader that
        // returns nothing, `value` stays empty and the record supplies it below.
        if (ticker != nullptr && row.fromTicker != nullptr) {
            value = row.fromTicker(*ticker);
        }
        if (!value) {
            value = mRovana::ValueOf(row);
        }
        LoadField(s.values, row, *value);
    }
    // Taken before any correction, so loaded() still shows the stored values after
    // CorrectForControls has changed the working copy.
    s.m_loaded = s.values;
    return s;
}

QStringList OptionSettings::CorrectForControls()
{
    namespace o = optionrange;
    QStringList notes;
    // Font sizes are not corrected here; FontProblem lets an out-of-range size stand as long as it
    // is unchanged.
    Clamp(values.OpacityWindowOpacity, o::OpacityMin, o::OpacityMax, u"不透明度"_s, notes);
    Clamp(values.OpacityWindowTarget, 0, o::TargetMax, u"対象ウィンドウ"_s, notes);
    Clamp(values.TickerBehavior, 0, o::BehaviorMax, u"ティッカーの動作方法"_s, notes);
    Clamp(values.TickerCaptionDelay, 0, o::CaptionDelayMax, u"ティッカーの切替間隔（秒）"_s, notes);
    Clamp(values.TickerFadeTime, 0, o::FadeTimeMax, u"ティッカーのフェード効果の長さ"_s, notes);
    Clamp(values.TickerScrollDelay, o::ScrollDelayMin, o::ScrollDelayMax, u"スクロール時の遅延時間"_s, notes);
    Clamp(values.TickerScrollAmount, o::ScrollAmountMin, o::ScrollAmountMax, u"スクロールする量"_s, notes);
    return notes;
}

bool OptionSettings::CorrectSkinSize()
{
    // Tests the record's size, not the working copy's.
    if (std::find(ToolbarSizes.begin(), ToolbarSizes.end(), mRovana::SkinSize) != ToolbarSizes.end()) {
        return false;
    }
    MsgBox(u"ツールバーのイメージサイズが規定外のサイズですので32x32にセットします。"_s);
    // As the message says, at once: a later Cancel keeps 32 too, since a
    // size the toolbar cannot load is of no use to keep.
    mRovana::SkinSize = 32;
    // Both copies take the new size, so comparing them does not show the correction as an edit.
    values.SkinSize = 32;
    m_loaded.SkinSize = 32;
    return true;
}

std::optional<OptionProblem> OptionSettings::takeScrollDelay(const QString& text)
{
    const std::optional<int32_t> n = WholeNumber(text);
    // `!n` comes first because an empty optional must not be dereferenced. 1000 is accepted; 0 and
    // 1001 are refused.
    if (!n || !InRange(*n, optionrange::ScrollDelayMin, optionrange::ScrollDelayMax)) {
        return ScrollDelayProblem();
    }
    values.TickerScrollDelay = *n;
    return std::nullopt;
}

std::optional<OptionProblem> OptionSettings::takeScrollAmount(const QString& text)
{
    const std::optional<int32_t> n = WholeNumber(text);
    if (!n || !InRange(*n, optionrange::ScrollAmountMin, optionrange::ScrollAmountMax)) {
        return ScrollAmountProblem();
    }
    values.TickerScrollAmount = *n;
    return std::nullopt;
}

namespace
{

/// The toolbar size, and a skin chosen anew: its folder and its icons.
std::optional<OptionProblem> SkinProblem(const OptionValues& v, const OptionValues& loaded)
{
    // Unlike the skin's name, the size is tested even when it was not changed.
    if (std::find(ToolbarSizes.begin(), ToolbarSizes.end(), v.SkinSize) == ToolbarSizes.end()) {
        return Problem(OptionPage::Skin, u"ツールバーイメージサイズは16、24、32のどれかを選んでください。"_s);
    }
    // An unchanged skin is accepted without looking at the disk, so a folder that has since gone
    // missing does not keep the other settings from being stored.
    if (v.SkinName == loaded.SkinName) {
        return std::nullopt;
    }
    const QString images = mRovana::SkinFolder + v.SkinName + u"/images/"_s;
    const mRovana::SkinCheck skin = mRovana::CheckSkin(images);
    // An empty name needs its own test: its path would be an images folder directly below
    // SkinFolder, which might exist.
    if (v.SkinName.isEmpty() || skin.folderMissing) {
        return Problem(OptionPage::Skin,
                       u"スキン「"_s + v.SkinName +
                           u"」にはimagesフォルダがありません。別のスキンを選んでください。"_s);
    }
    if (!skin.ok()) {
        return Problem(OptionPage::Skin, u"スキン「"_s + v.SkinName + u"」にはアイコンファイル"_s +
                                             skin.missingIcon +
                                             u"がありません。別のスキンを選んでください。"_s);
    }
    return std::nullopt;
}

/// The fonts of the list views and of the ticker, where they were changed.
std::optional<OptionProblem> FontProblem(const OptionValues& v, const OptionValues& loaded,
                                         const QStringList& installedFonts)
{
    namespace o = optionrange;
    // An unchanged font passes even if it is no longer installed. The sizes below follow the same
    // rule: a loaded 80 may stay, but changing 12 to 80 is refused.
    if (v.ListViewFontName != loaded.ListViewFontName && !InstalledName(v.ListViewFontName, installedFonts)) {
        return ListFontMissingProblem(v.ListViewFontName);
    }
    if (v.ListViewFontSize != loaded.ListViewFontSize &&
        !InRange(v.ListViewFontSize, o::FontSizeMin, o::FontSizeMax)) {
        return FontSizeProblem(OptionPage::ListView, u"リストビューのフォント"_s);
    }
    if (v.TickerFontName != loaded.TickerFontName && !InstalledName(v.TickerFontName, installedFonts)) {
        return Problem(OptionPage::Ticker, u"ティッカーのフォント「"_s + v.TickerFontName +
                                               u"」はインストールされていません。"_s);
    }
    if (v.TickerFontSize != loaded.TickerFontSize &&
        !InRange(v.TickerFontSize, o::FontSizeMin, o::FontSizeMax)) {
        return FontSizeProblem(OptionPage::Ticker, u"ティッカーのフォント"_s);
    }
    return std::nullopt;
}

/// The ticker's behaviour, timings and scrolling.
std::optional<OptionProblem> TickerProblem(const OptionValues& v)
{
    namespace o = optionrange;
    // These values are tested whether changed or not. CorrectForControls brings the same fields
    // into the same ranges, so after it a refusal here can come only from a later edit.
    if (!InRange(v.TickerBehavior, 0, o::BehaviorMax)) {
        return Problem(OptionPage::Ticker, u"ティッカーの動作方法を選んでください。"_s);
    }
    if (!InRange(v.TickerCaptionDelay, 0, o::CaptionDelayMax)) {
        return Problem(OptionPage::Ticker, u"切替間隔は0～10秒で指定してください。"_s);
    }
    if (!InRange(v.TickerFadeTime, 0, o::FadeTimeMax)) {
        return Problem(OptionPage::Ticker, u"フェード効果の長さは0～10で指定してください。"_s);
    }
    if (!InRange(v.TickerScrollDelay, o::ScrollDelayMin, o::ScrollDelayMax)) {
        return ScrollDelayProblem();
    }
    if (!InRange(v.TickerScrollAmount, o::ScrollAmountMin, o::ScrollAmountMax)) {
        return ScrollAmountProblem();
    }
    return std::nullopt;
}

/// The translucent windows' opacity and target.
std::optional<OptionProblem> WindowProblem(const OptionValues& v)
{
    namespace o = optionrange;
    if (!InRange(v.OpacityWindowOpacity, o::OpacityMin, o::OpacityMax)) {
        return Problem(OptionPage::Window, u"不透明度は"_s + RangeText(o::OpacityMin, o::OpacityMax) +
                                               u"％の間で指定してください。"_s);
    }
    if (!InRange(v.OpacityWindowTarget, 0, o::TargetMax)) {
        return Problem(OptionPage::Window, u"対象ウィンドウを選んでください。"_s);
    }
    return std::nullopt;
}

} // namespace

std::optional<OptionProblem> OptionSettings::Check(const QStringList& installedFonts) const
{
    // The first problem found is the one the dialog shows.
    if (std::optional<OptionProblem> p = SkinProblem(values, m_loaded)) {
        return p;
    }
    if (std::optional<OptionProblem> p = FontProblem(values, m_loaded, installedFonts)) {
        return p;
    }
    if (std::optional<OptionProblem> p = TickerProblem(values)) {
        return p;
    }
    return WindowProblem(values);
}

void OptionSettings::Store() const
{
    namespace r = mRovana;
    for (const r::AppSetting& row : r::AppSettings()) {
        StoreField(values, row);
    }
    // Both paths are derived from the skin's name, the images one exactly as SkinProblem builds it
    // for its test. SkinFolder is joined without a separator, so it has to end in one.
    r::SkinImagesFolder = r::SkinFolder + values.SkinName + u"/images/"_s;
    r::SkinTemplateFolder = r::SkinFolder + values.SkinName + u"/Template/"_s;
    // Without translucency (a system of major version 4 or lower) the
    // window page is never filled, and OK turns translucency off.
    r::OpacityWindowTransparency = r::OsVersionInfo.dwMajorVersion >= 5 && values.OpacityWindowTransparency;
}

QStringList SkinNames(const QString& skinFolder)
{
    return StoredFile::entries(skinFolder, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
}

TwipsRect LoadOptionWindowPlace(const QSize& screenTwips)
{
    const QString& file = mRovana::SettingsFile;
    TwipsRect place;
    // On a screen 28800 twips wide the default Left is 14400 - 4000 = 10400. A screen narrower
    // than 8000 twips gives a negative default, which is not corrected.
    place.Left = mIniFile::Ini_GetLng(u"OptionWindow"_s, u"Left"_s, screenTwips.width() / 2 - 4000, file);
    place.Top = mIniFile::Ini_GetLng(u"OptionWindow"_s, u"Top"_s, screenTwips.height() / 2 - 2525, file);
    // The size comes from the constants, whatever Width and Height the settings file holds.
    place.Width = OptionWindowWidth;
    place.Height = OptionWindowHeight;
    return place;
}

void SaveOptionWindowPlace(const TwipsRect& place)
{
    const QString section = u"OptionWindow"_s;
    // LoadOptionWindowPlace reads back just Top and Left from these four keys, so their section
    // and key names must match the ones used there.
    mIniFile::Ini_SetKeys({{section, u"Top"_s, QString::number(place.Top)},
                           {section, u"Left"_s, QString::number(place.Left)},
                           {section, u"Height"_s, QString::number(place.Height)},
                           {section, u"Width"_s, QString::number(place.Width)}},
                          mRovana::SettingsFile);
}

} // namespace shell
