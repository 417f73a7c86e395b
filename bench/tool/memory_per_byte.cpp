// What the parsed files of the full vehicle take on the heap, per byte of
// file: every part log read into its XML tree, every record log parsed into
// its INI document with its key index, all kept at once as an opened
// vehicle keeps them. Heap as glibc counts it (mallinfo2: the arena's pieces
// in use and the large pieces mapped on their own).
//
//     memory_per_byte [scale] [program folder]
//
// The scale (default 10) multiplies every count of the vehicle; the part
// definitions come from the program folder (default: the build's).

#include "../FullVehicle.h"

#include "common/ini/IniDocument.h"
#include "common/xml/XmlTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <vector>

namespace
{

size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void report(const char* what, size_t heap, qint64 bytes)
{
    std::printf("%-34s %10lld bytes of file %11zu bytes of heap  %5.2f per byte\n", what,
                static_cast<long long>(bytes), heap, bytes > 0 ? double(heap) / double(bytes) : 0.0);
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace Qt::StringLiterals;
    const int scale = argc > 1 ? std::atoi(argv[1]) : 10;
    const QString program =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ROVANA_PROGRAM_FOLDER);
    if (scale < 1 || scale > 100) {
        std::fprintf(stderr, "usage: memory_per_byte [scale, 1 to 100] [program folder]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString car = fullvehicle::write(dir.path(), program + u"/xml/ExchangeParts"_s, scale);
    const QString folder = QFileInfo(car).path();

    // The part logs, each tree kept as the open vehicle keeps it.
    std::vector<std::unique_ptr<XmlTree::Element>> trees;
    qint64 xmlBytes = 0;
    const QStringList logs = QDir(folder).entryList({u"*.xml"_s}, QDir::Files, QDir::Name);
    const size_t beforeXml = heapInUse();
    for (const QString& name : logs) {
        const QString path = folder + u'/' + name;
        xmlBytes += QFileInfo(path).size();
        XmlTree::ReadResult r = XmlTree::readFile(path);
        if (!r.ok()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(r.error));
            return 1;
        }
        trees.push_back(std::move(r.root));
    }
    const size_t xmlHeap = heapInUse() - beforeXml;

    // The record logs, each held as its bytes with the line and key index.
    std::vector<IniDocument> documents;
    documents.reserve(3);
    qint64 iniBytes = 0;
    size_t indexHeap = 0;
    const size_t beforeIni = heapInUse();
    for (const QString& name : {u"Mileage.log"_s, u"Purchase.log"_s, u"Note.log"_s}) {
        QByteArray bytes = samplelogs::read(folder + u'/' + name);
        iniBytes += bytes.size();
        const size_t beforeIndex = heapInUse();
        documents.push_back(IniDocument::parse(bytes));
        indexHeap += heapInUse() - beforeIndex;
    }
    const size_t iniHeap = heapInUse() - beforeIni;

    std::printf("full vehicle at %dx\n", scale);
    report("XML trees (12 part logs)", xmlHeap, xmlBytes);
    report("INI documents (bytes and index)", iniHeap, iniBytes);
    report("  of which the line and key index", indexHeap, iniBytes);
    return trees.size() == static_cast<size_t>(logs.size()) && documents.size() == 3 ? 0 : 1;
}
