#pragma once

// The version block of Rovana's programs and libraries: what a tool scan
// reads of an executable in place of a Windows version resource.
//
// Format: an ELF section named ".rovana_version" holding UTF-8 text that
// starts with the line "RovanaVersion/1" and then has one "Key=Value" line
// per entry, each ending in "\n"; the text ends at the first NUL byte (or at
// the end of the section). Keys are case-sensitive, values run to the end
// of their line. The entries, all optional:
//
//   FileDescription, FileVersion (the version as text, e.g. "2.03.0047"),
//   FileVersionNumber (four dotted numbers, e.g. "2.3.0.47"),
//   ProductName, ProductVersion, InternalName, OriginalFilename,
//   CompanyName, LegalCopyright, Comments, and OLESelfRegister (empty
//   value: the file registers itself through DllRegisterServer).
//
// A file places its block once, at namespace scope of one source file:
//
//   ROVANA_VERSION_BLOCK("ProductName=Rovana\n"
//                        "FileVersion=1.00.0000\n");
//
// A reader finds the section by name (readelf -p .rovana_version shows it)
// and splits it with rovana::parseVersionBlock.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#define ROVANA_VERSION_BLOCK(entries)                                                                        \
    [[maybe_unused]] __attribute__((section(".rovana_version"),                                              \
                                    used)) static const char rovana_version_block[] =                        \
        "RovanaVersion/1\n" entries

namespace rovana
{

inline constexpr char kVersionSection[] = ".rovana_version";
inline constexpr char kVersionHeader[] = "RovanaVersion/1";

/// The entries of a version block's text; empty when the header is missing.
inline QMap<QString, QString> parseVersionBlock(const QByteArray& section)
{
    QMap<QString, QString> entries;
    QByteArray text = section;
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0) {
        text.truncate(nul);
    }
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != kVersionHeader) {
        return entries;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) {
            continue;
        }
        entries.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).remove(u'\r'));
    }
    return entries;
}

} // namespace rovana
