#pragma once

#include <QString>

/// The model name typed for a new vehicle becomes the name of its folder in
/// the data folder and of its vehicle data file, so it must be a plain name.
namespace mVehicleName
{

enum class NameCheck {
    Ok,
    /// Empty or blanks only.
    Blank,
    /// Holds "/" or "\".
    Separator,
    /// "." or ".." (blanks around them ignored).
    DotName,
    /// Holds a control character (line breaks, tabs, ...).
    ControlChar,
    /// Holds a character code page 932 cannot store.
    NotStorable,
    /// Too long for a folder and file name.
    TooLong,
    /// A vehicle data file of that name exists already.
    Exists,
    /// The name's folder exists but is a link that leads out of the data folder.
    Outside,
};

/// Checks the name alone (Blank to TooLong).
NameCheck CheckModelName(const QString& model);

/// Checks the name and what the data folder holds under it.
NameCheck CheckNewVehicle(const QString& dataFolder, const QString& model);

/// The message the vehicle form shows for a failed check; empty for Ok.
QString NameCheckMessage(NameCheck check, const QString& model);

/// The new vehicle's folder: the data folder, "/" unless it ends in one, and
/// the model name as typed, with a folder that exists in another letter case
/// taken as it is.
QString NewVehicleFolder(const QString& dataFolder, const QString& model);

/// The new vehicle's data file: NewVehicleFolder, "/", model name, ".rvd".
QString NewVehicleFile(const QString& dataFolder, const QString& model);

} // namespace mVehicleName
