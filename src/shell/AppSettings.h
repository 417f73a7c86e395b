#pragma once

#include "shell/OptionSettings.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace shell
{
class ITicker;
}

namespace mRovana
{

/// One key of "Rovana.ini" and the settings-record variable it fills: the
/// read (GetAppSetting, start-up's data folder), the write (SetAppSetting,
/// WriteHistory), the reset of the record and the options dialog's working
/// copy all go through these rows, so a key is spelled in one place.
struct AppSetting {
    using Value = std::variant<bool, int32_t, QString>;
    using Variable = std::variant<bool*, int32_t*, QString*>;
    using OptionField = std::variant<std::monostate, bool shell::OptionValues::*,
                                     int32_t shell::OptionValues::*, QString shell::OptionValues::*>;
    using TickerValue = std::optional<Value> (*)(const shell::ITicker&);

    /// How the file holds the value.
    enum class Form {
        Plain,        ///< Booleans "True"/"False", numbers as decimal text, texts as they are
        ProgramFile,  ///< a file path relative to the program folder; empty when it cannot be
        ProgramFolder ///< a folder path relative to the program folder
    };

    QString section;
    QString key;
    Variable variable;
    Value fallback;
    Form form = Form::Plain;
    /// A default worked out from keys read before it (the window's place,
    /// centred on the screen for the size as read); such keys are read last.
    int32_t (*computedDefault)() = nullptr;
    /// The running ticker's own value, which the write and the options
    /// dialog take instead of the record's; nothing when the ticker holds a
    /// text that is no number.
    TickerValue fromTicker = nullptr;
    /// The options dialog's working copy of the value, when it edits it.
    OptionField option;
    /// The working copy's unit: the record's value divided by this (the
    /// caption delay is offered in whole seconds).
    int32_t optionScale = 1;
    /// Read by start-up itself (the data folder, with its own fallback), not
    /// by GetAppSetting.
    bool readAtStartUp = false;

    /// The default, the computed one included.
    Value defaultValue() const;
};

/// Every key of the settings record, in the order SetAppSetting writes them.
/// Built afresh on every call: the history rows point into HistoryFiles as
/// it stands (five elements).
QList<AppSetting> AppSettings();

/// The row of one record variable (&DataFolder, &MainLightBox, ...). Every
/// variable asked for has a row.
AppSetting AppSettingOf(const void* variable);

/// The record variable's value, and setting it.
AppSetting::Value ValueOf(const AppSetting& row);
void SetValue(const AppSetting& row, const AppSetting::Value& value);

/// Reads one key into its variable: the default when missing or empty; a
/// stored path that is not blank becomes the native absolute path (a folder
/// without trailing "/"), but a history entry copied from Windows ("D:\...")
/// stays as stored, naming no file here. The value read is remembered as
/// what the file holds.
void ReadAppSetting(const AppSetting& row, const QString& file);
/// The variable's value now stands for the stored line (a Windows data
/// folder replaced by the default for this run): the line is not rewritten
/// while the value stays.
void KeepStoredLine(const AppSetting& row, const QString& file);
/// Writes one key: the ticker's own value when `ticker` is given and the row
/// has one, otherwise the variable's. A key the file already holds with that
/// value is left as it is.
void WriteAppSetting(const AppSetting& row, const QString& file, const shell::ITicker* ticker = nullptr);
/// Writes `value` under the row's key, in the row's stored form.
void WriteAppSettingValue(const AppSetting& row, const AppSetting::Value& value, const QString& file);
/// Writes the rows, as WriteAppSetting does, in one save of the file.
void WriteAppSettingRows(const QList<AppSetting>& rows, const QString& file,
                         const shell::ITicker* ticker = nullptr);

/// The history's entry `index` (0 the most recent) as ReadAppSetting reads
/// it, without setting anything.
QString StoredHistoryEntry(int32_t index, const QString& file);

/// Every key GetAppSetting reads (all but the data folder), the computed
/// defaults after the keys they are worked out from. No corrections.
void ReadAppSettings(const QString& file);
/// Every key, in the table's order, in one save of the file.
void WriteAppSettings(const QString& file, const shell::ITicker* ticker);
/// Every variable to its default; nothing is known of any file's keys.
void ResetAppSettings();

} // namespace mRovana
