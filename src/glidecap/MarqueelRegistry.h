#pragma once

// The per-user registry file in which in-process libraries enter their
// classes (DllRegisterServer) and from which a host finds the library of a
// class by its name. Header-only, so a host reads it without linking the
// library.
//
// Place: $ROVANA_REGISTRY_FILE when set (tests), else
// $XDG_CONFIG_HOME/Rovana/registry.ini, $XDG_CONFIG_HOME defaulting to
// ~/.config.
//
// Format: UTF-8 text, LF line ends, sections of "key=value" lines. Blank
// lines and lines starting with ";" are comments; a rewrite keeps every line
// of the sections it does not replace byte for byte. The sections a library
// enters (ids in the braced form of Guid::toString):
//
//   [ProgID:Marqueel.Glidecap]      CLSID={class id}
//   [CLSID:{class id}]              ProgID, Name, Library (absolute path of
//                                   the shared library), Control=True, TypeLib
//   [TypeLib:{type library id}]     Name, HelpString, Version, Locale, Library
//   [Interface:{interface id}]      Name, TypeLib
//
// Section and key names compare without regard to letter case; sections of
// other libraries are kept as they are when one library rewrites the file.

#include "glidecap/MarqueelApi.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>

#include <algorithm>
#include <optional>

namespace marqueel::registry
{

inline constexpr char kPathVariable[] = "ROVANA_REGISTRY_FILE";

inline QString filePath()
{
    const QString forced = qEnvironmentVariable(kPathVariable);
    if (!forced.isEmpty()) {
        return forced;
    }
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/Rovana/registry.ini");
}

struct Section {
    QString name;
    QList<QPair<QString, QString>> entries;
    /// The section as the file holds it, from the comments and blank lines
    /// before its header to its last line, each line with its own line end.
    /// A rewrite writes it back byte for byte (another library's path in
    /// its own code page, comments, keys without a value); a section made
    /// here has none and is written from `entries`.
    QByteArray raw;

    QString value(const QString& key) const
    {
        for (const auto& e : entries) {
            if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
                return e.second;
            }
        }
        return {};
    }
};

using Document = QList<Section>;

/// The sections of the file. `damaged` is set for what no writer of this
/// format makes: a NUL byte, a section header without its "]", or a line
/// other than a comment before the first section; such a file is read as
/// far as it goes but never rewritten.
inline Document parse(const QByteArray& bytes, bool* damaged = nullptr)
{
    Document doc;
    QByteArray pending; // comments and blank lines before the first section
    bool broken = bytes.contains('\0');
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArray raw = bytes.mid(at, end - at);
        at = end;
        const QByteArray line = raw.trimmed();
        // Comments and blank lines stay with the section above them, so that
        // taking out a section takes its own and nobody else's.
        if (line.isEmpty() || line.startsWith(';')) {
            if (doc.isEmpty()) {
                pending += raw;
            } else {
                doc.last().raw += raw;
            }
            continue;
        }
        if (line.startsWith('[')) {
            if (!line.endsWith(']')) {
                broken = true;
            }
            const QByteArray name = line.endsWith(']') ? line.mid(1, line.size() - 2) : line.mid(1);
            doc.append(Section{QString::fromUtf8(name.trimmed()), {}, pending + raw});
            pending.clear();
            continue;
        }
        if (doc.isEmpty()) {
            // A stray line outside any section carries nothing, but is kept.
            broken = true;
            doc.append(Section{QString(), {}, pending});
            pending.clear();
        }
        Section& section = doc.last();
        section.raw += raw;
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) {
            section.entries.append(
                {QString::fromUtf8(line.left(eq).trimmed()), QString::fromUtf8(line.mid(eq + 1).trimmed())});
        }
    }
    if (!pending.isEmpty()) {
        if (doc.isEmpty()) {
            doc.append(Section{});
        }
        doc.last().raw += pending;
    }
    if (damaged) {
        *damaged = broken;
    }
    return doc;
}

inline QByteArray serialize(const Document& doc)
{
    QByteArray out;
    const bool fresh =
        std::none_of(doc.begin(), doc.end(), [](const Section& s) { return !s.raw.isEmpty(); });
    if (fresh) {
        out += "; Rovana: classes of in-process libraries, per user.\n\n";
    }
    for (const Section& s : doc) {
        if (!out.isEmpty() && !out.endsWith('\n')) {
            out += '\n';
        }
        if (!s.raw.isEmpty()) {
            out += s.raw;
            continue;
        }
        // The blank line that parts it from the next one is its own.
        QString text = QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const auto& e : s.entries) {
            text += e.first + QLatin1Char('=') + e.second + QLatin1Char('\n');
        }
        out += text.toUtf8() + '\n';
    }
    return out;
}

/// The document of the file; empty when it is missing or unreadable.
inline Document readFile(const QString& path = filePath(), bool* damaged = nullptr)
{
    if (damaged) {
        *damaged = false;
    }
    QFile f(path);
    // A FIFO or a device in the file's place is never waited on.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return parse(f.readAll(), damaged);
}

/// Moves a damaged file aside, under a name of its own beside it, so that a
/// new one can be made without losing what it held; the new name, or empty
/// when the file is sound, missing, or could not be moved.
inline QString keepAsideIfDamaged(const QString& path = filePath())
{
    bool damaged = false;
    readFile(path, &damaged);
    if (!damaged) {
        return {};
    }
    for (int n = 1; n < 1000; ++n) {
        const QString aside =
            path + QStringLiteral(".damaged") + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        if (!QFileInfo::exists(aside) && QFile::rename(path, aside)) {
            return aside;
        }
    }
    return {};
}

inline const Section* findSection(const Document& doc, const QString& name)
{
    for (const Section& s : doc) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &s;
        }
    }
    return nullptr;
}

inline QString progIdSection(const QString& progId)
{
    return QStringLiteral("ProgID:") + progId;
}
inline QString classSection(const Guid& id)
{
    return QStringLiteral("CLSID:") + id.toString();
}
inline QString typeLibrarySection(const Guid& id)
{
    return QStringLiteral("TypeLib:") + id.toString();
}
inline QString interfaceSection(const Guid& id)
{
    return QStringLiteral("Interface:") + id.toString();
}

struct ClassEntry {
    Guid classId;
    /// Absolute path of the library that serves the class.
    QString library;
};

/// The class registered under `progId` and its library, when both entries
/// are there and the class id is well formed. Whether the library file still
/// exists is for the caller to test.
inline std::optional<ClassEntry> findClass(const QString& progId, const QString& path = filePath())
{
    const Document doc = readFile(path);
    const Section* prog = findSection(doc, progIdSection(progId));
    if (!prog) {
        return std::nullopt;
    }
    const Guid id = Guid::fromString(prog->value(QStringLiteral("CLSID")));
    if (id.isNull()) {
        return std::nullopt;
    }
    const Section* cls = findSection(doc, classSection(id));
    if (!cls || cls->value(QStringLiteral("Library")).isEmpty()) {
        return std::nullopt;
    }
    return ClassEntry{id, cls->value(QStringLiteral("Library"))};
}

} // namespace marqueel::registry
