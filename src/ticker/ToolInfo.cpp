/*
 * Gets a tool's descriptive fields out of raw file contents by three routes: a named section of an
 * ELF file, the version resource of a PE file, and "key=value" lines in the header of an HTA or
 * script. The binary routes read numbers through Reader, whose ok flag stays false after the first
 * read out of bounds, so a run of reads can be checked once at its end. The PE route yields a map
 * of strings in the form applyVersionEntries takes, while readHeader works on lines such as
 * decodeToolText and splitToolLines produce. The binary readers report unusable input as nullopt;
 * only a bad Boolean in a header raises an error.
 */
#include "ticker/ToolInfo.h"

#include "common/failure/VbError.h"
#include "common/files/StoredFile.h"
#include "common/files/VersionBlock.h"
#include "common/text/cp932.h"

#include <QFile>
#include <QStringDecoder>

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace tools
{

// The order of the tests matters: plain ASCII passes as UTF-8, and CP932 is tried only once the
// bytes have proved not to be valid UTF-8. Text with a BOM never falls back to CP932.
QString decodeToolText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes.mid(3));
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object and the conversion runs on assignment to QString, so
    // hasError() means something only after this line; declaring text as auto would break the
    // test.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    return cp932::decode(bytes);
}

QStringList splitToolLines(const QString& text)
{
    QString t = text;
    // CR LF has to go first, or the next step would turn each pair into two line breaks.
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    // A final line break does not count as an extra line: "a\nb\n" gives two lines, and empty text
    // gives none. Only one empty entry is dropped, so "a\n\n" keeps its blank second line.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

namespace
{

// A version block is a few hundred bytes; anything far larger is not ours.
constexpr qint64 kMaxSection = 64 * 1024;
// Limit for the ELF section-name table, tested before that table is loaded into memory.
constexpr qint64 kMaxNames = 1024 * 1024;

// Reads unsigned integers of a given byte order from a buffer it only refers to, so the buffer
// must outlive it. A failed read returns 0 and clears ok, which is not set again; callers test ok
// before they trust a value.
struct Reader {
    const QByteArray& data;
    bool little = true;
    bool ok = true;

    quint64 get(qint64 at, int size)
    {
        // Subtracting on the right avoids an overflow in at + size; a buffer shorter than size
        // makes the right side negative and fails too.
        if (at < 0 || size <= 0 || at > data.size() - size) {
            ok = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < size; ++i) {
            const auto b = static_cast<quint64>(static_cast<unsigned char>(data[at + i]));
            // The bytes 34 12 give 0x1234 when little is set and 0x3412 otherwise.
            v |= little ? b << (8 * i) : b << (8 * (size - 1 - i));
        }
        return v;
    }
};

// Returns an empty array for a range outside the file. The read itself may still come up short,
// which is why readWhole compares the length.
QByteArray readAt(QFile& f, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || offset > f.size() || size > f.size() - offset || !f.seek(offset)) {
        return {};
    }
    return f.read(size);
}

/// What the ELF header says of the section table.
struct ElfHeader {
    bool is64 = false;
    bool little = true;
    // Width in bytes of the header fields that hold offsets and sizes: 4 in 32-bit files, 8 in
    // 64-bit ones.
    int word = 4;
    quint64 shoff = 0;
    quint64 shentsize = 0;
    quint64 shnum = 0;
    quint64 shstrndx = 0;
};

/// One entry of the section table.
struct ElfSection {
    quint64 name = 0;
    quint64 offset = 0;
    quint64 size = 0;
};

// Reads from the current position, so the file must be freshly opened. A 64-bit header takes 64
// bytes and a 32-bit one 52; a 64-bit file with fewer than 64 bytes passes the first test but
// fails in Reader.
std::optional<ElfHeader> readElfHeader(QFile& f)
{
    const QByteArray header = f.read(64);
    if (header.size() < 52 || !header.startsWith("\x7F"
                                                 "ELF")) {
        return std::nullopt;
    }
    const bool is64 = header[4] == 2;
    // Byte 4 gives the class (1 for 32-bit, 2 for 64-bit), byte 5 the byte order (1 for
    // little-endian, 2 for big-endian).
    if ((header[4] != 1 && !is64) || (header[5] != 1 && header[5] != 2)) {
        return std::nullopt;
    }
    Reader h{header, header[5] == 1};
    ElfHeader e;
    e.is64 = is64;
    e.little = h.little;
    e.word = is64 ? 8 : 4;
    e.shoff = h.get(is64 ? 0x28 : 0x20, e.word);
    e.shentsize = h.get(is64 ? 0x3A : 0x2E, 2);
    e.shnum = h.get(is64 ? 0x3C : 0x30, 2);
    e.shstrndx = h.get(is64 ? 0x3E : 0x32, 2);
    // Size of a standard section entry. Larger entries are accepted, because sectionAt steps by
    // the size the file states.
    const quint64 minEnt = is64 ? 64 : 40;
    if (!h.ok || e.shnum == 0 || e.shentsize < minEnt || e.shstrndx >= e.shnum ||
        e.shoff > static_cast<quint64>(f.size())) {
        return std::nullopt;
    }
    return e;
}

/// Exactly `size` bytes at `offset`, or nothing.
std::optional<QByteArray> readWhole(QFile& f, quint64 offset, quint64 size)
{
    // A value too large for qint64 turns negative in the cast; readAt refuses it, and the length
    // comparison below then fails.
    QByteArray bytes = readAt(f, static_cast<qint64>(offset), static_cast<qint64>(size));
    if (bytes.size() != static_cast<qsizetype>(size)) {
        return std::nullopt;
    }
    return bytes;
}

// Does not report failure itself: the caller must test table.ok. In a 64-bit file with 64-byte
// entries, entry 3 starts at 192, with its file offset at 216 and its size at 224.
ElfSection sectionAt(Reader& table, const ElfHeader& e, quint64 i)
{
    const auto base = static_cast<qint64>(i * e.shentsize);
    ElfSection s;
    s.name = table.get(base, 4);
    s.offset = table.get(base + (e.is64 ? 0x18 : 0x10), e.word);
    s.size = table.get(base + (e.is64 ? 0x20 : 0x14), e.word);
    return s;
}

/// Whether the name at `at` of the names section is the version section's;
/// a name without its terminating NUL is none.
bool isVersionSectionName(const QByteArray& names, quint64 at)
{
    // Requires at to be less than names.size(); the search loop checks this before calling, and
    // room would wrap around otherwise.
    const char* n = names.constData() + at;
    const auto room = static_cast<size_t>(static_cast<quint64>(names.size()) - at);
    // strnlen returns room when no NUL was found; testing that first keeps strcmp from running
    // past the buffer.
    return ::strnlen(n, room) != room && std::strcmp(n, rovana::kVersionSection) == 0;
}

} // namespace

std::optional<QByteArray> readElfVersionSection(const QString& path)
{
    QFile f;
    if (!StoredFile::openForReading(f, path)) {
        return std::nullopt;
    }
    const std::optional<ElfHeader> e = readElfHeader(f);
    if (!e) {
        return std::nullopt;
    }
    // Both factors come from 16-bit fields, so the product cannot overflow.
    const std::optional<QByteArray> table = readWhole(f, e->shoff, e->shentsize * e->shnum);
    if (!table) {
        return std::nullopt;
    }
    Reader t{*table, e->little};
    // The names section is loaded before the search because every entry gives its name only as an
    // offset into it.
    const ElfSection namesSection = sectionAt(t, *e, e->shstrndx);
    if (!t.ok || namesSection.size > static_cast<quint64>(kMaxNames)) {
        return std::nullopt;
    }
    const std::optional<QByteArray> names = readWhole(f, namesSection.offset, namesSection.size);
    if (!names) {
        return std::nullopt;
    }
    for (quint64 i = 0; i < e->shnum; ++i) {
        const ElfSection s = sectionAt(t, *e, i);
        // One entry with a bad name offset ends the whole search; it is not skipped.
        if (!t.ok || s.name >= namesSection.size) {
            return std::nullopt;
        }
        if (!isVersionSectionName(*names, s.name)) {
            continue;
        }
        if (s.size > static_cast<quint64>(kMaxSection)) {
            return std::nullopt;
        }
        // The first section with the name decides, even if its bytes cannot be read in full.
        return readWhole(f, s.offset, s.size);
    }
    return std::nullopt;
}

namespace
{

// One node of a version resource: length, value length, type, a UTF-16 key,
// the value and the children, each aligned to 32 bits.
struct VersionNode {
    // The positions below are offsets from the start of the whole resource, not from the node; end
    // is exclusive.
    QString key;
    qint64 valueAt = 0;
    qint64 valueBytes = 0;
    bool textValue = false;
    qint64 childrenAt = 0;
    qint64 end = 0;
};

// Reads one node that starts at `at` and must end by limit. Alignment is worked out on offsets
// from the start of the data, which fits because the root sits at 0 and children() rounds each
// start up to a multiple of 4.
std::optional<VersionNode> readNode(Reader& r, qint64 at, qint64 limit)
{
    const auto length = static_cast<qint64>(r.get(at, 2));
    const auto valueLength = static_cast<qint64>(r.get(at + 2, 2));
    const auto type = r.get(at + 4, 2);
    // Six bytes is the size of the three leading fields. This minimum also guarantees that the
    // loop in children() moves forward.
    if (!r.ok || length < 6 || at + length > limit) {
        return std::nullopt;
    }
    VersionNode node;
    node.end = at + length;
    qint64 p = at + 6;
    while (true) {
        const auto c = static_cast<char16_t>(r.get(p, 2));
        // The key must reach its NUL inside the node; running into the next node makes this one
        // invalid.
        if (!r.ok || p + 2 > node.end) {
            return std::nullopt;
        }
        p += 2;
        if (c == 0) {
            break;
        }
        node.key.append(QChar(c));
    }
    // Rounds up to a multiple of 4. For a node at 0 with the key "Translation", 6 + 24 bytes end
    // at 30, so the value starts at 32.
    p = (p + 3) & ~qint64(3);
    node.textValue = type == 1;
    node.valueAt = p;
    // Text values give their length in UTF-16 units, others in bytes: a text length of 5 means 10
    // bytes.
    node.valueBytes = node.textValue ? valueLength * 2 : valueLength;
    // A value that claims to go beyond its node is cut at the node's end, not rejected.
    if (node.valueAt + node.valueBytes > node.end) {
        node.valueBytes = std::max<qint64>(0, node.end - node.valueAt);
    }
    node.childrenAt = (node.valueAt + node.valueBytes + 3) & ~qint64(3);
    return node;
}

// Lists the direct children only. A malformed child ends the list, and those read before it are
// kept.
QList<VersionNode> children(Reader& r, const VersionNode& parent)
{
    QList<VersionNode> list;
    qint64 p = parent.childrenAt;
    while (p + 6 <= parent.end) {
        const std::optional<VersionNode> child = readNode(r, p, parent.end);
        if (!child) {
            break;
        }
        list.append(*child);
        p = (child->end + 3) & ~qint64(3);
    }
    return list;
}

QString nodeText(Reader& r, const VersionNode& node)
{
    QString text;
    // Stops at the first NUL or at the end of the value; an odd last byte is ignored.
    for (qint64 p = node.valueAt; p + 2 <= node.valueAt + node.valueBytes; p += 2) {
        const auto c = static_cast<char16_t>(r.get(p, 2));
        if (c == 0) {
            break;
        }
        text.append(QChar(c));
    }
    return text;
}

// Works in two passes, because the language pair from VarFileInfo is needed to pick the string
// table and may be stored after it. A valid resource with no matching table gives an empty map,
// not nullopt.
std::optional<QMap<QString, QString>> parseVersionInfo(const QByteArray& data)
{
    Reader r{data, true};
    const std::optional<VersionNode> root = readNode(r, 0, data.size());
    if (!root || root->key != u"VS_VERSION_INFO"_s) {
        return std::nullopt;
    }
    quint32 language = 0;
    quint32 codePage = 0;
    const QList<VersionNode> top = children(r, *root);
    for (const VersionNode& n : top) {
        if (n.key != u"VarFileInfo"_s) {
            continue;
        }
        for (const VersionNode& var : children(r, n)) {
            if (var.key == u"Translation"_s && var.valueBytes >= 4) {
                language = static_cast<quint32>(r.get(var.valueAt, 2));
                codePage = static_cast<quint32>(r.get(var.valueAt + 2, 2));
                break;
            }
        }
    }
    // Language 0x0411 with code page 0x04B0 gives "041104B0".
    const QString table =
        u"%1%2"_s.arg(language, 4, 16, QChar(u'0')).arg(codePage, 4, 16, QChar(u'0')).toUpper();
    QMap<QString, QString> strings;
    for (const VersionNode& n : top) {
        if (n.key != u"StringFileInfo"_s) {
            continue;
        }
        for (const VersionNode& t : children(r, n)) {
            if (t.key.compare(table, Qt::CaseInsensitive) != 0) {
                continue;
            }
            for (const VersionNode& s : children(r, t)) {
                // When a key occurs twice, the later value replaces the earlier one.
                strings.insert(s.key, nodeText(r, s));
            }
        }
    }
    return strings;
}

} // namespace

namespace
{

/// Where a PE file keeps its sections and its resources.
struct PeLayout {
    // The number of sections; sectionTable is the file offset where their entries begin.
    qint64 sections = 0;
    qint64 sectionTable = 0;
    quint64 resourceRva = 0;
};

// Follows the chain from the "MZ" stub through the offset at 0x3C to the PE signature, the 20-byte
// COFF header and the optional header, whose end is where the section table starts.
std::optional<PeLayout> readPeLayout(Reader& r, const QByteArray& file)
{
    if (!file.startsWith("MZ")) {
        return std::nullopt;
    }
    const auto pe = static_cast<qint64>(r.get(0x3C, 4));
    if (!r.ok || r.get(pe, 4) != 0x00004550u || !r.ok) {
        return std::nullopt;
    }
    const qint64 coff = pe + 4;
    const auto sections = static_cast<qint64>(r.get(coff + 2, 2));
    const auto optionalSize = static_cast<qint64>(r.get(coff + 16, 2));
    const qint64 opt = coff + 20;
    const auto magic = r.get(opt, 2);
    if (!r.ok || (magic != 0x10B && magic != 0x20B)) {
        return std::nullopt;
    }
    // The data directories begin 96 bytes into a PE32 optional header and 112 into a PE32+ one,
    // with their count in the 4 bytes before them.
    const qint64 dirs = opt + (magic == 0x20B ? 112 : 96);
    const auto dirCount = r.get(dirs - 4, 4);
    // Resources are the third directory, so three entries of 8 bytes must exist and fit in the
    // optional header.
    if (!r.ok || dirCount < 3 || dirs + 3 * 8 > opt + optionalSize) {
        return std::nullopt;
    }
    return PeLayout{sections, opt + optionalSize, r.get(dirs + 2 * 8, 4)};
}

/// The file offset of a relative virtual address; -1 when no section holds it.
qint64 fileOffset(Reader& r, const PeLayout& layout, quint64 rva)
{
    for (qint64 i = 0; i < layout.sections; ++i) {
        const qint64 s = layout.sectionTable + i * 40;
        const auto va = r.get(s + 12, 4);
        const auto rawSize = r.get(s + 16, 4);
        const auto raw = r.get(s + 20, 4);
        if (!r.ok) {
            return -1;
        }
        // The sum is taken in 64 bits and cannot wrap. With va 0x3000 and raw 0x1A00, rva 0x3010
        // maps to 0x1A10.
        if (rva >= va && rva < va + rawSize) {
            return static_cast<qint64>(raw + (rva - va));
        }
    }
    return -1;
}

/// The target of a resource directory's entry `id`, or of its first entry.
std::optional<quint32> directoryEntry(Reader& r, qint64 dir, std::optional<quint32> id)
{
    const auto named = r.get(dir + 12, 2);
    const auto ids = r.get(dir + 14, 2);
    // Named entries come before numbered ones, so both counts are added to cover the whole
    // directory.
    for (quint64 i = 0; r.ok && i < named + ids; ++i) {
        const qint64 e = dir + 16 + static_cast<qint64>(i) * 8;
        const auto name = static_cast<quint32>(r.get(e, 4));
        if (!id || name == *id) {
            const auto target = static_cast<quint32>(r.get(e + 4, 4));
            return r.ok ? std::optional<quint32>(target) : std::nullopt;
        }
    }
    return std::nullopt;
}

/// The version resource's data entry, from the resource root: type 16,
/// then the first name and the first language.
std::optional<qint64> versionDataEntry(Reader& r, qint64 root)
{
    std::optional<quint32> step = directoryEntry(r, root, 16u);
    // Offsets in the tree count from the resource root, not from the current directory. The high
    // bit marks a subdirectory: it must be set for the name and language levels and clear on the
    // final data entry.
    for (int level = 0; level < 2 && step; ++level) {
        if ((*step & 0x80000000u) == 0) {
            return std::nullopt;
        }
        step = directoryEntry(r, root + (*step & 0x7FFFFFFFu), std::nullopt);
    }
    if (!step || (*step & 0x80000000u) != 0) {
        return std::nullopt;
    }
    return root + *step;
}

} // namespace

std::optional<QMap<QString, QString>> readPeVersionStrings(const QByteArray& file)
{
    Reader r{file, true};
    const std::optional<PeLayout> layout = readPeLayout(r, file);
    if (!layout) {
        return std::nullopt;
    }
    const qint64 root = fileOffset(r, *layout, layout->resourceRva);
    // Also catches a failed read of resourceRva, which readPeLayout passes on unchecked. An
    // address of 0 means the file has no resources.
    if (!r.ok || layout->resourceRva == 0 || root < 0) {
        return std::nullopt;
    }
    const std::optional<qint64> dataEntry = versionDataEntry(r, root);
    if (!dataEntry) {
        return std::nullopt;
    }
    // Unlike the tree's offsets, the data entry holds a virtual address, so it goes through
    // fileOffset again.
    const auto dataRva = r.get(*dataEntry, 4);
    const auto dataSize = static_cast<qint64>(r.get(*dataEntry + 4, 4));
    const qint64 data = fileOffset(r, *layout, dataRva);
    if (!r.ok || data < 0 || dataSize > kMaxSection || data > file.size() - dataSize) {
        return std::nullopt;
    }
    return parseVersionInfo(file.mid(data, dataSize));
}

// Missing entries come back as empty strings and overwrite what info held. Menu is set in any
// case; the other fields stay as they were.
void applyVersionEntries(const QMap<QString, QString>& entries, ToolInfo& info)
{
    info.Title = entries.value(u"ProductName"_s);
    info.Description = entries.value(u"FileDescription"_s);
    info.Version = entries.value(u"FileVersion"_s);
    info.Author = entries.value(u"LegalCopyright"_s);
    info.Menu = true;
}

namespace
{

bool toBoolean(const QString& value)
{
    if (value.compare(u"True"_s, Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (value.compare(u"False"_s, Qt::CaseInsensitive) == 0) {
        return false;
    }
    // Only numbers are trimmed: " 1 " is true, but " True " raises. Any nonzero number counts as
    // true, such as -1, and an empty value raises.
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok) {
        Raise(vberr::TypeMismatch);
    }
    return number != 0.0;
}

enum class Field {
    Title,
    Version,
    Author,
    Menu,
    Icon,
    ToolBar,
    Description,
    URI,
    StartUp,
    SuOption,
    SuString
};

// The spellings are matched with case. The "=" belongs to the key, so "StartUp=" does not match a
// "StartUpOption=" line.
struct Key {
    Field field;
    const char16_t* hta;
    const char16_t* script;
};

constexpr std::array<Key, 11> kKeys{{
    {Field::Title, u"APPLICATIONNAME=", u"ApplicationName="},
    {Field::Version, u"VERSION=", u"Version="},
    {Field::Author, u"AUTHOR=", u"Author="},
    {Field::Menu, u"CALLMENU=", u"CallMenu="},
    {Field::Icon, u"ICON=", u"Icon="},
    {Field::ToolBar, u"TOOLBAR=", u"ToolBar="},
    {Field::Description, u"DESCRIPTION=", u"Description="},
    {Field::URI, u"URI=", u"URI="},
    {Field::StartUp, u"StartUp=", u"StartUp="},
    {Field::SuOption, u"StartUpOption=", u"StartUpOption="},
    {Field::SuString, u"StartUpString=", u"StartUpString="},
}};

// For the three Boolean fields toBoolean runs before the assignment, so a value that raises leaves
// the field unchanged.
void setField(ToolInfo& info, Field field, const QString& value)
{
    switch (field) {
    case Field::Title:
        info.Title = value;
        break;
    case Field::Version:
        info.Version = value;
        break;
    case Field::Author:
        info.Author = value;
        break;
    case Field::Menu:
        info.Menu = toBoolean(value);
        break;
    case Field::Icon:
        info.Icon = value;
        break;
    case Field::ToolBar:
        info.ToolBar = toBoolean(value);
        break;
    case Field::Description:
        info.Description = value;
        break;
    case Field::URI:
        info.URI = value;
        break;
    case Field::StartUp:
        info.StartUp = toBoolean(value);
        break;
    case Field::SuOption:
        info.SuOption = value;
        break;
    case Field::SuString:
        info.SuString = value;
        break;
    }
}

} // namespace

void readHeader(const QStringList& lines, HeaderKind kind, ToolInfo& info)
{
    const bool hta = kind == HeaderKind::Hta;
    const QString start = hta ? u"<HTA:APPLICATION"_s : u"/*ScriptInfo"_s;
    const QString end = hta ? u">"_s : u"*/"_s;
    bool inside = false;
    for (const QString& line : lines) {
        // Lines before the start marker are skipped, but the marker's own line is searched for
        // keys as well.
        if (!inside && !line.contains(start)) {
            continue;
        }
        inside = true;
        // Every key is tried on each line, so one line can set several fields; a key repeated on a
        // later line overwrites the earlier value.
        for (const Key& key : kKeys) {
            const QString name = QString::fromUtf16(hta ? key.hta : key.script);
            const qsizetype at = line.indexOf(name);
            if (at < 0) {
                continue;
            }
            QString value = line.mid(at + name.size());
            if (hta) {
                // An HTA value counts only when the rest of the line is one quoted string:
                // ICON="a.ico" gives a.ico, and anything after the closing quote makes it empty.
                // Script values take the rest of the line as it is.
                value = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')
                            ? value.mid(1, value.size() - 2)
                            : QString();
            }
            setField(info, key.field, value);
        }
        // Tested after the keys, so those on the closing line still count.
        if (line.contains(end)) {
            return;
        }
    }
}

} // namespace tools
