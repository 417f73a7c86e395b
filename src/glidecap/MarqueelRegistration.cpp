/*
 * Adds and removes the library's own sections in the registry file. Registering and unregistering
 * take the same path: load the whole file as a Document, drop the library's sections by name, then
 * write back what is left, with new sections appended when registering. A file that is unreadable
 * or damaged stops both at the load, so they return false and leave it untouched.
 */
#include "glidecap/MarqueelRegistration.h"

#include "common/files/AtomicFile.h"
#include "common/files/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace marqueel::registry
{

namespace
{

/// The file's document, or nothing when it exists but cannot be read or is
/// damaged: then it must not be rewritten, or other libraries' entries would
/// be lost. A host keeps a damaged file aside first (keepAsideIfDamaged).
std::optional<Document> load(const QString& file)
{
    const StoredFile::Contents stored = StoredFile::read(file);
    // A missing file counts as an empty document, so a first registration can create it.
    if (stored.status == StoredFile::Contents::Status::Missing) {
        return Document{};
    }
    if (!stored.ok()) {
        return std::nullopt;
    }
    bool damaged = false;
    Document doc = parse(stored.bytes, &damaged);
    if (damaged) {
        return std::nullopt;
    }
    return doc;
}

// Names every section registerGlidecap appends; one left out here would be duplicated by each new
// registration and survive unregistering.
QStringList ourSections()
{
    return {progIdSection(QString::fromUtf16(kGlidecapClassName)), classSection(ids::GlidecapClass),
            typeLibrarySection(ids::TypeLibrary), interfaceSection(ids::IGlidecap),
            interfaceSection(ids::IGlidecapEvents)};
}

void removeOurs(Document& doc)
{
    const QStringList ours = ourSections();
    doc.erase(
        std::remove_if(doc.begin(), doc.end(),
                       [&ours](const Section& s) { return ours.contains(s.name, Qt::CaseInsensitive); }),
        doc.end());
}

bool store(const QString& file, const Document& doc)
{
    // The first registration may come before the directory exists; mkpath also succeeds when it is
    // already there.
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        return false;
    }
    return AtomicFile::writeFile(file, serialize(doc));
}

} // namespace

bool registerGlidecap(const QString& libraryPath, const QString& file)
{
    std::optional<Document> doc = load(file);
    if (!doc) {
        return false;
    }
    // Must come before the appends: findSection returns the first match, so an old section left in
    // front would hide the new one.
    removeOurs(*doc);
    const QString classId = ids::GlidecapClass.toString();
    const QString typeLib = ids::TypeLibrary.toString();
    // Made absolute because a host may look it up from another working directory.
    const QString library = QFileInfo(libraryPath).absoluteFilePath();
    // The empty last field is `raw`, which makes serialize write the section from its entries.
    doc->append({progIdSection(QString::fromUtf16(kGlidecapClassName)), {{u"CLSID"_s, classId}}, {}});
    doc->append({classSection(ids::GlidecapClass),
                 {{u"ProgID"_s, QString::fromUtf16(kGlidecapClassName)},
                  {u"Name"_s, u"Glidecap"_s},
                  {u"Library"_s, library},
                  {u"Control"_s, u"True"_s},
                  {u"TypeLib"_s, typeLib}},
                 {}});
    doc->append({typeLibrarySection(ids::TypeLibrary),
                 {{u"Name"_s, u"Marqueel"_s},
                  {u"HelpString"_s, u"VX_Glidecap"_s},
                  {u"Version"_s, u"17.0"_s},
                  {u"Locale"_s, u"0x0409"_s},
                  {u"Library"_s, library}},
                 {}});
    doc->append(
        {interfaceSection(ids::IGlidecap), {{u"Name"_s, u"_Glidecap"_s}, {u"TypeLib"_s, typeLib}}, {}});
    doc->append({interfaceSection(ids::IGlidecapEvents),
                 {{u"Name"_s, u"__Glidecap"_s}, {u"TypeLib"_s, typeLib}},
                 {}});
    return store(file, *doc);
}

bool unregisterGlidecap(const QString& file)
{
    std::optional<Document> doc = load(file);
    if (!doc) {
        return false;
    }
    // With 7 sections, 5 of them ours, 2 remain and are stored; a missing file stays at 0 and
    // returns true before the remove.
    const qsizetype before = doc->size();
    removeOurs(*doc);
    if (doc->size() == before) {
        return true;
    }
    if (doc->isEmpty()) {
        return QFile::remove(file);
    }
    return store(file, *doc);
}

} // namespace marqueel::registry
