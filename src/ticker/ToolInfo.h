#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

/// What a tool file says about itself.
struct ToolInfo {
    QString Version;
    QString Title;
    QString Author;
    bool Menu = false;
    QString Description;
    bool ToolBar = false;
    QString Icon;
    QString URI;
    bool StartUp = false;
    QString SuOption;
    QString SuString;
};

namespace tools
{

/// Tool headers and hand-over files: UTF-8 when they carry a BOM or are valid
/// UTF-8, otherwise CP932.
QString decodeToolText(const QByteArray& bytes);

/// The text of the ".rovana_version" section of an ELF file; nullopt when the
/// file is no ELF file or has no such section. Every offset is checked
/// against the file size, so a damaged file reads as "no block".
std::optional<QByteArray> readElfVersionSection(const QString& path);

/// The string values of a PE file's version resource under
/// "\StringFileInfo\<lang><codepage>\", the pair taken from the first entry of
/// "\VarFileInfo\Translation" (0000 0000 without one); nullopt when the file
/// has no version resource. Bounded like the ELF reader.
std::optional<QMap<QString, QString>> readPeVersionStrings(const QByteArray& file);

/// Header kinds read line by line.
enum class HeaderKind { Hta, Script };

/// Reads the HTA:APPLICATION element or the ScriptInfo block of a tool file's
/// lines into `info`. A Boolean key whose value is not "True", "False" or a
/// number raises TypeMismatch; what was read before stays in `info`.
void readHeader(const QStringList& lines, HeaderKind kind, ToolInfo& info);

/// A whole file's text split into lines (CR LF, LF or CR).
QStringList splitToolLines(const QString& text);

/// Fills `info` from a version block's entries (a program's description).
void applyVersionEntries(const QMap<QString, QString>& entries, ToolInfo& info);

} // namespace tools
