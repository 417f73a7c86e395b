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
// lines and lines starting with ";" are ignored. The sections a library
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
#include <QList>
#include <QPair>
#include <QString>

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

inline Document parse(const QByteArray& bytes)
{
    Document doc;
    const QString text = QString::fromUtf8(bytes);
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            doc.append(Section{line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || doc.isEmpty()) {
            continue; // a stray line outside any section carries nothing
        }
        doc.last().entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return doc;
}

inline QByteArray serialize(const Document& doc)
{
    QString text = QStringLiteral("; Rovana: classes of in-process libraries, per user.\n");
    for (const Section& s : doc) {
        text += QLatin1Char('\n') + QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const auto& e : s.entries) {
            text += e.first + QLatin1Char('=') + e.second + QLatin1Char('\n');
        }
    }
    return text.toUtf8();
}

/// The document of the file; empty when it is missing or unreadable.
inline Document readFile(const QString& path = filePath())
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return parse(f.readAll());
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
