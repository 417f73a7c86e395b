#include "shell/AppSettings.h"

#include "common/files/ProgramFolder.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/ini/mIniFile.h"
#include "shell/ShellServices.h"
#include "shell/mRovana.h"

#include <QHash>
#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace mRovana
{

namespace
{

using Value = AppSetting::Value;
using shell::ITicker;
using shell::OptionValues;

template <class T> AppSetting Key(const QString& section, const QString& key, T* variable, T fallback)
{
    AppSetting row;
    row.section = section;
    row.key = key;
    row.variable = variable;
    row.fallback = std::move(fallback);
    return row;
}

AppSetting Key(const QString& section, const QString& key, QString* variable, const char16_t* fallback)
{
    return Key<QString>(section, key, variable, QString::fromUtf16(fallback));
}

/// The options dialog edits the value in `field` (in units of `scale`).
template <class T> AppSetting Edited(AppSetting row, T OptionValues::*field, int32_t scale = 1)
{
    Q_ASSERT(std::holds_alternative<T*>(row.variable));
    row.option = field;
    row.optionScale = scale;
    return row;
}

AppSetting FromTicker(AppSetting row, AppSetting::TickerValue value)
{
    row.fromTicker = value;
    return row;
}

AppSetting Computed(AppSetting row, int32_t (*computedDefault)())
{
    row.computedDefault = computedDefault;
    return row;
}

AppSetting Stored(AppSetting row, AppSetting::Form form)
{
    row.form = form;
    return row;
}

/// One of the running ticker's values.
template <auto Getter> std::optional<Value> Live(const ITicker& ticker)
{
    return Value((ticker.*Getter)());
}

/// A ticker colour: decimal text, or nothing when the ticker holds none.
std::optional<Value> Colour(const QString& text)
{
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok);
    return ok ? std::optional<Value>(value) : std::nullopt;
}

QString WithoutTrailingSeparator(QString path, QChar separator)
{
    while (path.size() > 1 && path.endsWith(separator)) {
        path.chop(1);
    }
    return path;
}

QString StoredForm(const AppSetting& row, const QString& native)
{
    switch (row.form) {
    case AppSetting::Form::Plain:
        return native;
    case AppSetting::Form::ProgramFile:
        if (native.trimmed().isEmpty()) {
            return QString();
        }
        return GetRelativePath(ProgramFolder(), FILE_ATTRIBUTE_DIRECTORY, native, 0);
    case AppSetting::Form::ProgramFolder:
        return WithoutTrailingSeparator(
            GetRelativePath(ProgramFolder(), FILE_ATTRIBUTE_DIRECTORY, native, FILE_ATTRIBUTE_DIRECTORY),
            u'\\');
    }
    return native;
}

QString NativeForm(const AppSetting& row, const QString& stored)
{
    // A blank history entry stays as read; a blank data folder is none.
    if (row.form == AppSetting::Form::Plain || stored.trimmed().isEmpty()) {
        return row.form == AppSetting::Form::ProgramFolder ? QString() : stored;
    }
    const QString native = StoredPath::toNative(stored);
    if (row.form == AppSetting::Form::ProgramFolder) {
        return WithoutTrailingSeparator(native, u'/');
    }
    // A history entry copied from Windows ("D:\Car\Car.rvd") names no file
    // here; it stays in the history as it was stored, as a missing file.
    return native.isEmpty() ? stored : native;
}

QString StoredText(const AppSetting& row, const Value& value)
{
    if (const bool* b = std::get_if<bool>(&value)) {
        return *b ? u"True"_s : u"False"_s;
    }
    if (const int32_t* n = std::get_if<int32_t>(&value)) {
        return QString::number(*n);
    }
    const QString& text = std::get<QString>(value);
    // A kept Windows history entry is written back as it was read.
    if (row.form == AppSetting::Form::ProgramFile && !text.trimmed().isEmpty() && !text.startsWith(u'/')) {
        return text;
    }
    return StoredForm(row, text);
}

/// What each settings file holds of each key, as far as this run knows: the
/// value it was read as, or last written. A key whose variable still holds
/// that value is not written again, so a line as the driver (or Windows)
/// wrote it ("true", "3 ", a Windows path) stays byte for byte.
QHash<QString, Value>& StoredValues()
{
    static QHash<QString, Value> values;
    return values;
}

QString StoredKey(const AppSetting& row, const QString& file)
{
    return file + u'\n' + row.section.toLower() + u'\n' + row.key.toLower();
}

bool HoldsAlready(const AppSetting& row, const QString& file, const Value& value)
{
    const auto it = StoredValues().constFind(StoredKey(row, file));
    return it != StoredValues().cend() && *it == value;
}

/// Writes the rows that changed in one save; the file keeps every other line.
void WriteRows(const QList<std::pair<AppSetting, Value>>& rows, const QString& file)
{
    QList<mIniFile::IniEdit> edits;
    QList<std::pair<QString, Value>> written;
    for (const auto& [row, value] : rows) {
        if (HoldsAlready(row, file, value)) {
            continue;
        }
        edits.append(mIniFile::IniEdit{row.section, row.key, StoredText(row, value)});
        written.append({StoredKey(row, file), value});
    }
    if (edits.isEmpty() || !mIniFile::Ini_SetKeys(edits, file)) {
        return;
    }
    for (const auto& [key, value] : written) {
        StoredValues().insert(key, value);
    }
}

/// The value a row writes: the ticker's own when it has one.
Value ValueToWrite(const AppSetting& row, const ITicker* ticker)
{
    if (ticker != nullptr && row.fromTicker != nullptr) {
        if (std::optional<Value> live = row.fromTicker(*ticker)) {
            return *live;
        }
    }
    return ValueOf(row);
}

} // namespace

namespace
{

/// Every row, those with a computed default after the keys it is worked out from.
template <class Visit> void ForEachInReadOrder(const Visit& visit)
{
    const QList<AppSetting> rows = AppSettings();
    for (const bool computed : {false, true}) {
        for (const AppSetting& row : rows) {
            if ((row.computedDefault != nullptr) == computed) {
                visit(row);
            }
        }
    }
}

} // namespace

Value AppSetting::defaultValue() const
{
    return computedDefault ? Value(computedDefault()) : fallback;
}

namespace
{

QList<AppSetting> WindowRows()
{
    const QString window = u"Window"_s;
    return {
        Key(window, u"MAXIMIZE"_s, &WindowMaximize, false),
        // The place defaults to the centre of the screen for the size as read.
        Computed(Key(window, u"TOP"_s, &WindowTop, 0),
                 [] { return ScreenSizeTwips.height() / 2 - WindowHeight / 2; }),
        Computed(Key(window, u"LEFT"_s, &WindowLeft, 0),
                 [] { return ScreenSizeTwips.width() / 2 - WindowWidth / 2; }),
        Key(window, u"HEIGHT"_s, &WindowHeight, MinWindowHeight),
        Key(window, u"WIDTH"_s, &WindowWidth, MinWindowWidth),
    };
}

QList<AppSetting> MainAndTabRows()
{
    const QString main = u"Main"_s, tab = u"Tab"_s;
    return {
        Edited(Key(main, u"TopMost"_s, &MainTopMost, true), &OptionValues::MainTopMost),
        Edited(Key(main, u"StartTab"_s, &MainStartTab, true), &OptionValues::MainStartTab),
        Key(main, u"TabIndex"_s, &TabIndex, 1),
        Key(main, u"LightBox"_s, &MainLightBox, 0),

        Key(tab, u"Mileage"_s, &TabMileage, true),
        Key(tab, u"Exchange"_s, &TabExchange, true),
        Key(tab, u"Maintenance"_s, &TabMaintenance, true),
        Key(tab, u"Purchase"_s, &TabPurchase, true),
        Key(tab, u"Help"_s, &TabHelp, true),
    };
}

/// The data folder, which start-up reads itself, and the five history files.
QList<AppSetting> DataAndHistoryRows()
{
    using Form = AppSetting::Form;
    while (HistoryFiles.size() < 5) {
        HistoryFiles.append(QString());
    }
    QList<AppSetting> rows{
        Edited(Stored(Key(u"Data"_s, u"Path"_s, &DataFolder, QString()), Form::ProgramFolder),
               &OptionValues::DataFolder),
    };
    rows.last().readAtStartUp = true;
    for (int i = 0; i < 5; ++i) {
        rows.append(Stored(Key(u"History"_s, u"File"_s + QString::number(i + 1), &HistoryFiles[i], QString()),
                           Form::ProgramFile));
    }
    return rows;
}

QList<AppSetting> SkinAndListViewRows()
{
    const QString skin = u"Skin"_s, list = u"ListView"_s;
    return {
        Edited(Key(skin, u"Name"_s, &SkinName, u"Default"), &OptionValues::SkinName),
        Edited(Key(skin, u"Size"_s, &SkinSize, 32), &OptionValues::SkinSize),

        Edited(Key(list, u"FontName"_s, &ListViewFontName, u"ＭＳ Ｐゴシック"),
               &OptionValues::ListViewFontName),
        Edited(Key(list, u"FontSize"_s, &ListViewFontSize, 10), &OptionValues::ListViewFontSize),
        Edited(Key(list, u"FontBold"_s, &ListViewFontBold, false), &OptionValues::ListViewFontBold),
        Edited(Key(list, u"FontItalic"_s, &ListViewFontItalic, false), &OptionValues::ListViewFontItalic),
        Edited(Key(list, u"FontColor"_s, &ListViewFontColor, 0), &OptionValues::ListViewFontColor),
        Edited(Key(list, u"BackColor"_s, &ListViewBackColor, 16777215), &OptionValues::ListViewBackColor),
        Edited(Key(list, u"Grid"_s, &ListViewGrid, true), &OptionValues::ListViewGrid),
    };
}

/// The ticker keys hold what the ticker itself holds: what SetTickerSetting
/// last handed over, or what the ticker made of it.
QList<AppSetting> TickerRows()
{
    const QString ticker = u"Ticker"_s;
    return {
        Edited(FromTicker(Key(ticker, u"FontName"_s, &TickerFontName, u"ＭＳ Ｐゴシック"),
                          &Live<&ITicker::FontName>),
               &OptionValues::TickerFontName),
        Edited(FromTicker(Key(ticker, u"FontSize"_s, &TickerFontSize, 10), &Live<&ITicker::FontSize>),
               &OptionValues::TickerFontSize),
        Edited(FromTicker(Key(ticker, u"FontBold"_s, &TickerFontBold, true), &Live<&ITicker::FontBold>),
               &OptionValues::TickerFontBold),
        Edited(
            FromTicker(Key(ticker, u"FontItalic"_s, &TickerFontItalic, false), &Live<&ITicker::FontItalic>),
            &OptionValues::TickerFontItalic),
        Edited(FromTicker(Key(ticker, u"FontColor"_s, &TickerFontColor, 65280),
                          [](const ITicker& t) { return Colour(t.FontColor()); }),
               &OptionValues::TickerFontColor),
        Edited(FromTicker(Key(ticker, u"BackColor"_s, &TickerBackColor, 0),
                          [](const ITicker& t) { return Colour(t.BackColor()); }),
               &OptionValues::TickerBackColor),
        Edited(
            FromTicker(Key(ticker, u"ScrollDelay"_s, &TickerScrollDelay, 100), &Live<&ITicker::ScrollDelay>),
            &OptionValues::TickerScrollDelay),
        Edited(FromTicker(Key(ticker, u"ScrollAmount"_s, &TickerScrollAmount, 10),
                          &Live<&ITicker::ScrollAmount>),
               &OptionValues::TickerScrollAmount),
        FromTicker(Key(ticker, u"Direction"_s, &TickerDirection, 0), &Live<&ITicker::Direction>),
        Edited(FromTicker(Key(ticker, u"Behavior"_s, &TickerBehavior, 1), &Live<&ITicker::Behavior>),
               &OptionValues::TickerBehavior),
        Edited(FromTicker(Key(ticker, u"FadeTime"_s, &TickerFadeTime, 3), &Live<&ITicker::FadeTime>),
               &OptionValues::TickerFadeTime),
        Edited(
            FromTicker(Key(ticker, u"CaptionDelay"_s, &TickerCaptionDelay, 5000), &Live<&ITicker::CapDelay>),
            &OptionValues::TickerCaptionDelay, 1000),
        FromTicker(Key(ticker, u"CaptionPosition"_s, &TickerCaptionPosition, 10),
                   &Live<&ITicker::CapPosition>),
    };
}

QList<AppSetting> OpacityRows()
{
    const QString opacity = u"OpacityWindow"_s;
    return {
        Edited(Key(opacity, u"Opacity"_s, &OpacityWindowOpacity, 90), &OptionValues::OpacityWindowOpacity),
        Edited(Key(opacity, u"Transparency"_s, &OpacityWindowTransparency, false),
               &OptionValues::OpacityWindowTransparency),
        Edited(Key(opacity, u"Target"_s, &OpacityWindowTarget, 0), &OptionValues::OpacityWindowTarget),
    };
}

} // namespace

QList<AppSetting> AppSettings()
{
    return WindowRows() + MainAndTabRows() + DataAndHistoryRows() + SkinAndListViewRows() + TickerRows() +
           OpacityRows();
}

AppSetting AppSettingOf(const void* variable)
{
    for (const AppSetting& row : AppSettings()) {
        const void* own = std::visit([](auto* p) -> const void* { return p; }, row.variable);
        if (own == variable) {
            return row;
        }
    }
    Q_ASSERT_X(false, "AppSettingOf", "a settings variable without a key");
    return AppSetting{};
}

Value ValueOf(const AppSetting& row)
{
    return std::visit([](auto* p) { return Value(*p); }, row.variable);
}

void SetValue(const AppSetting& row, const Value& value)
{
    std::visit(
        [&](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            if (const T* v = std::get_if<T>(&value)) {
                *p = *v;
            }
        },
        row.variable);
}

void ReadAppSetting(const AppSetting& row, const QString& file)
{
    const Value fallback = row.defaultValue();
    if (const bool* b = std::get_if<bool>(&fallback)) {
        SetValue(row, mIniFile::Ini_GetBool(row.section, row.key, *b, file));
    } else if (const int32_t* n = std::get_if<int32_t>(&fallback)) {
        SetValue(row, mIniFile::Ini_GetLng(row.section, row.key, *n, file));
    } else {
        const QString text = mIniFile::Ini_GetString(row.section, row.key, std::get<QString>(fallback), file);
        SetValue(row, NativeForm(row, text));
    }
    // A missing or empty key is written at the close whatever its value;
    // in a file said to be damaged it may be one that could not be read, and
    // is written only when the driver changes its value.
    if (mIniFile::Ini_GetString(row.section, row.key, QString(), file).isEmpty() &&
        !mIniFile::Ini_IsKeptDamaged(file)) {
        StoredValues().remove(StoredKey(row, file));
    } else {
        StoredValues().insert(StoredKey(row, file), ValueOf(row));
    }
}

void KeepStoredLine(const AppSetting& row, const QString& file)
{
    StoredValues().insert(StoredKey(row, file), ValueOf(row));
}

void WriteAppSetting(const AppSetting& row, const QString& file, const ITicker* ticker)
{
    WriteRows({{row, ValueToWrite(row, ticker)}}, file);
}

void WriteAppSettingValue(const AppSetting& row, const Value& value, const QString& file)
{
    WriteRows({{row, value}}, file);
}

void WriteAppSettingRows(const QList<AppSetting>& rows, const QString& file, const ITicker* ticker)
{
    QList<std::pair<AppSetting, Value>> values;
    values.reserve(rows.size());
    for (const AppSetting& row : rows) {
        values.append({row, ValueToWrite(row, ticker)});
    }
    WriteRows(values, file);
}

QString StoredHistoryEntry(int32_t index, const QString& file)
{
    const QString key = u"File"_s + QString::number(index + 1);
    for (const AppSetting& row : AppSettings()) {
        if (row.section == u"History"_s && row.key == key) {
            return NativeForm(row, mIniFile::Ini_GetString(row.section, row.key, QString(), file));
        }
    }
    return QString();
}

void ReadAppSettings(const QString& file)
{
    ForEachInReadOrder([&](const AppSetting& row) {
        if (!row.readAtStartUp) {
            ReadAppSetting(row, file);
        }
    });
}

void WriteAppSettings(const QString& file, const ITicker* ticker)
{
    WriteAppSettingRows(AppSettings(), file, ticker);
}

void ResetAppSettings()
{
    ForEachInReadOrder([](const AppSetting& row) { SetValue(row, row.defaultValue()); });
    StoredValues().clear();
}

namespace
{
// The record's variables start from the table's defaults. This runs after
// the variables themselves are initialised: the header defines them before
// it in this file.
[[maybe_unused]] const bool kDefaultsSet = (ResetAppSettings(), true);
} // namespace

} // namespace mRovana
