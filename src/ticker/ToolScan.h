#pragma once

#include <QString>
#include <QStringList>

namespace tools
{

/// The tool files of a tool folder: for every subfolder N (by name), the
/// first of N (a native program), N.exe, N.hta, N.wsf, N.js and N.vbs that
/// exists. A subfolder with none of them gives nothing. A missing folder
/// raises PathNotFound.
QStringList findToolFiles(const QString& toolFolder);

/// The kind of a tool file: empty for a native program (whatever dots its
/// name holds), else the text after the last "." of the file's name in lower
/// case, empty without one.
QString toolFileType(const QString& path);

/// True when the file is a native program we can start (an ELF executable).
bool isNativeProgram(const QString& path);

} // namespace tools
