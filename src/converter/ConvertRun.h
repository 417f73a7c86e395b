#pragma once

#include "converter/mVantorm.h"

#include <QString>
#include <QTime>

#include <functional>

/// The conversion run: its checks, the two backups beside the destination
/// and the loop over the vehicle folders of the source.
namespace mVantorm
{

/// The kinds of data a run converts.
struct Kinds {
    bool spec = false;
    bool mileage = false;
    bool note = false;
    bool exchange = false;
    bool any() const { return spec || mileage || note || exchange; }
};

/// The program folder of the main program a converter in `ownFolder`
/// belongs to: two folder levels up ("tool/Vantorm" in it).
QString MainProgramFolder(const QString& ownFolder);

/// Whether the main program of that folder runs now with its windows always
/// on top: it holds its instance lock "Rovana.lock" there, and its settings
/// ("Rovana.ini", [Main] TopMost) keep it on top, as they do when they say
/// nothing. Reads only; the lock is tried and let go at once.
bool MainProgramOnTop(const QString& ownFolder);

/// The destination a converter in `ownFolder` offers first: the data folder
/// of the main program two folder levels up, as its settings name it
/// ("Rovana.ini", [Data] Path, relative to that program folder and resolved
/// as the program resolves it); its "Data" when the settings name none, or
/// name a folder that cannot exist here (a Windows drive path).
QString DefaultDestination(const QString& ownFolder);

/// One line of the status box: "■", the time, four blanks, the text, CR LF.
QString StatusLine(const QTime& time, const QString& text);

/// Why a run may not start with these folders (both must exist), or an
/// empty text: the same folder, one inside the other, a destination without
/// a parent, or a backup folder that would lie inside either.
QString RefusalOf(const QString& source, const QString& destination);

/// Called before each file a backup copies; tests stop a run there.
void SetBackupStep(std::function<void(const QString& file)> step);

/// A backup folder that does not exist yet: `base`, or else `base` with
/// " (2)", " (3)" ... behind it, so an earlier backup is never overwritten.
QString FreshBackupFolder(const QString& base);

enum class RunResult {
    Completed,    // every conversion done
    WithFailures, // done, some conversions failed or skipped records, or old files were damaged
    NotStarted,   // refused or nothing to convert: nothing written
    BackupFailed, // stopped before converting anything
};

/// The run of the "ログ変換" button. Shows the messages for missing folders
/// and an empty source; everything else goes to the status lines.
RunResult LogChange(const QString& source, const QString& destination, const Kinds& kinds,
                    const StatusAdd& status);

} // namespace mVantorm
