/*
 * Splits INI text in code page 932 into lines, indexes section and key names, and answers lookups
 * and edits against that index. parse() keeps the original bytes and records each line as offsets
 * into them; index() then groups the lines into sections and fills two open-addressing hash
 * tables. Lookups go from a section name to a section number, and from that number plus a key name
 * to a line. The edit methods are const: they plan replacements as byte ranges and build new text,
 * or return nullopt when nothing would change, so untouched lines keep their exact bytes.
 */
#include "common/ini/IniDocument.h"

#include "common/text/cp932.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{

// Plain char may be signed, so bytes from 0x80 up would be negative and fail the range tests below
// without this cast.
inline unsigned char byteAt(const char* p, qsizetype i)
{
    return static_cast<unsigned char>(p[i]);
}

inline bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

// Some Windows writers pad the end of a file with NUL bytes; Windows reads
// such a line as a blank one.
inline bool onlyNuls(const char* p, qsizetype from, qsizetype to)
{
    // Reads p[from] without a bounds check, so the caller must pass a range that is not empty. The
    // first byte has to be NUL; blanks may be mixed in after it.
    if (p[from] != '\0') {
        return false;
    }
    for (qsizetype i = from; i < to; ++i) {
        if (p[i] != '\0' && !isBlank(byteAt(p, i))) {
            return false;
        }
    }
    return true;
}

// A lead byte takes the next byte along only when that one can be a trail
// byte; a damaged lead byte before "=", a blank or a line break stays alone.
inline bool isTrail(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// The answer holds only when i is the start of a character. Asked about the second byte of a pair,
// it could take that byte for a lead byte, so callers walk from the start of the name or line and
// step over both bytes.
inline bool isPair(const char* p, qsizetype i, qsizetype end)
{
    return cp932::isLeadByte(byteAt(p, i)) && i + 1 < end && isTrail(byteAt(p, i + 1));
}

inline unsigned char fold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

} // namespace

// Folds by the same rule as foldedEqual(): trail bytes can lie in the range of "A".."Z", so a pair
// is copied untouched and only single bytes are made lower case.
QByteArray IniDocument::foldedName(QByteArrayView name)
{
    QByteArray folded(name.size(), Qt::Uninitialized);
    const char* p = name.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isPair(p, i, name.size())) {
            folded[i] = p[i];
            ++i;
            folded[i] = p[i];
        } else {
            folded[i] = static_cast<char>(fold(byteAt(p, i)));
        }
    }
    return folded;
}

namespace
{

constexpr uint64_t kFnvBasis = 14695981039346656037ULL;
constexpr uint64_t kFnvPrime = 1099511628211ULL;
constexpr uint64_t kEachByte = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// Eight ASCII bytes with "A".."Z" made lower case, each byte at once.
inline uint64_t foldedWord(uint64_t w)
{
    // Adding 0x3F sets a byte's high bit from "A" (0x41) on, and adding 0x25 sets it from "["
    // (0x5B) on. Bytes with the first bit but not the second are upper case, and 0x80 >> 2 is the
    // 0x20 to set: 0x41 gives 0x80 and 0x66, so it becomes 0x61. The input must be pure ASCII: at
    // most 0x7F + 0x3F = 0xBE, so no byte carries into its neighbour.
    const uint64_t atLeastA = w + (0x80 - 'A') * kEachByte;
    const uint64_t aboveZ = w + (0x80 - 'Z' - 1) * kEachByte;
    return w | (((atLeastA & ~aboveZ) & kHighBits) >> 2);
}

// Hash of a name with ASCII letters folded; trail bytes are hashed as they
// are, so "ア" (83 41) and "ヂ" (83 61) stay apart. Runs of eight ASCII
// bytes (section names are dates) are taken a word at a time.
uint64_t foldedHash(const char* p, qsizetype n, uint64_t seed)
{
    // Section names are hashed with seed 0 and keys with their section's number, so one key name
    // used in many sections spreads over the table instead of piling up in one run of slots.
    uint64_t h = kFnvBasis ^ (seed * 0x9E3779B97F4A7C15ULL);
    qsizetype i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            uint64_t w = 0;
            // memcpy reads the word at any alignment. The byte order only affects the hash value,
            // which stays in memory.
            std::memcpy(&w, p + i, sizeof w);
            // With no high bit set there is no lead byte among the eight, so no pair can be cut in
            // two at the end of the word. Names that differ only in ASCII case pass this test at
            // the same positions and so get the same hash.
            if ((w & kHighBits) == 0) {
                h = (h ^ foldedWord(w)) * kFnvPrime;
                // Multiplication carries only upward, so the upper half is mixed back into the
                // lower one before the next word.
                h ^= h >> 32;
                i += 8;
                continue;
            }
        }
        const unsigned char c = byteAt(p, i);
        if (c < 0x80) {
            h = (h ^ fold(c)) * kFnvPrime;
            ++i;
        } else if (isPair(p, i, n)) {
            h = (h ^ (static_cast<uint64_t>(c) << 8 | byteAt(p, i + 1))) * kFnvPrime;
            i += 2;
        } else {
            h = (h ^ c) * kFnvPrime;
            ++i;
        }
    }
    // FNV leaves the low bits, which pick the slot, poorly mixed.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    return h ^ (h >> 33);
}

// Must agree with foldedHash(): names equal here have to hash alike, or a probe would miss them.
// Looking for pairs in a alone is enough, since both bytes of a pair must match exactly and a lone
// lead byte is not changed by fold().
bool foldedEqual(const char* a, qsizetype an, const char* b, qsizetype bn)
{
    if (an != bn) {
        return false;
    }
    for (qsizetype i = 0; i < an; ++i) {
        if (isPair(a, i, an)) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) {
                return false;
            }
            ++i;
            continue;
        }
        if (fold(byteAt(a, i)) != fold(byteAt(b, i))) {
            return false;
        }
    }
    return true;
}

// Twice the names it holds: half the slots stay empty, so a name that is
// not there is told after a probe or two. Slots are picked by the hash's low
// half scaled to the size, so that no power of two is needed.
size_t tableSize(size_t count)
{
    // The result always exceeds the count, so at least one slot stays empty. probe() relies on
    // that to end.
    return std::max<size_t>(8, count * 2);
}

inline size_t slotOf(uint64_t hash, size_t size)
{
    // Maps the low 32 bits onto 0..size-1 by multiplying instead of taking a remainder: with a
    // size of 10, a low half of 0x80000000 gives slot 5.
    return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(hash)) * size) >> 32);
}

// The high half of the hash, independent of the half that picks the slot. It is stored in the slot
// so that most names that differ are turned down without reading their bytes.
inline uint32_t checkOf(uint64_t hash)
{
    return static_cast<uint32_t>(hash >> 32);
}

bool endsWithBreak(const QByteArray& bytes)
{
    return bytes.endsWith('\n') || bytes.endsWith('\r');
}

// Replaces the bytes [from, to) by insert. With from == to it only inserts, with an empty insert
// it only removes.
QByteArray splice(const QByteArray& bytes, qsizetype from, qsizetype to, const QByteArray& insert)
{
    QByteArray out;
    out.reserve(bytes.size() - (to - from) + insert.size());
    out.append(bytes.constData(), from);
    out.append(insert);
    out.append(bytes.constData() + to, bytes.size() - to);
    return out;
}

} // namespace

namespace
{

qsizetype skipBlanks(const char* p, qsizetype from, qsizetype to)
{
    while (from < to && isBlank(byteAt(p, from))) {
        ++from;
    }
    return from;
}

qsizetype trimBlanksBefore(const char* p, qsizetype from, qsizetype end)
{
    while (end > from && isBlank(byteAt(p, end - 1))) {
        --end;
    }
    return end;
}

/// Finds the line ends of a buffer: CR LF, LF or a lone CR. The next CR and
/// LF are searched once each and reused, so a file without any CR costs one
/// scan.
class LineBreaks
{
public:
    LineBreaks(const char* p, qsizetype n) : m_p(p), m_n(n) {}

    /// The end of the text of the line starting at `pos`.
    qsizetype endOf(qsizetype pos)
    {
        // Positions must not go backwards between calls, since a remembered hit is searched again
        // only once pos has passed it. A byte that is not found is remembered as m_n, which no
        // line start reaches, so it is not searched for again.
        if (m_nextLf < pos) {
            m_nextLf = find('\n', pos);
        }
        if (m_nextCr < pos) {
            m_nextCr = find('\r', pos);
        }
        return std::min(m_nextLf, m_nextCr);
    }

    /// The start of the line after the one whose text ends at `eol`.
    qsizetype after(qsizetype eol) const
    {
        // Text that runs to the end of the buffer has no break, so the next line starts where this
        // one ends; that equality is how later code recognises a last line without a break.
        if (eol >= m_n) {
            return eol;
        }
        return (m_p[eol] == '\r' && eol + 1 < m_n && m_p[eol + 1] == '\n') ? eol + 2 : eol + 1;
    }

private:
    qsizetype find(char c, qsizetype from) const
    {
        const void* hit = std::memchr(m_p + from, c, static_cast<size_t>(m_n - from));
        return hit ? static_cast<const char*>(hit) - m_p : m_n;
    }

    const char* m_p;
    qsizetype m_n;
    qsizetype m_nextLf = -1;
    qsizetype m_nextCr = -1;
};

/// The last "]" of a header line starting at s, -1 when it has none; a "]"
/// that is the trail byte of a character does not count.
qsizetype closingBracket(const char* p, qsizetype s, qsizetype e)
{
    // Taking the last "]" lets a name contain brackets: "[a]b]" is the section "a]b".
    qsizetype closing = -1;
    for (qsizetype i = s + 1; i < e; ++i) {
        if (isPair(p, i, e)) {
            ++i;
        } else if (p[i] == ']') {
            closing = i;
        }
    }
    return closing;
}

} // namespace

// Stores a line in a few bytes when the rest can be worked out from its start and its neighbour.
// Lines that do not fit, for example because of an indent or trailing blanks, are also kept in
// full in m_whole. Lines must come in file order without gaps, because a packed line's end is
// derived from the start of the one after it.
void IniDocument::Lines::push_back(const Line& line)
{
    const int32_t breakLength = line.next - line.end;
    const int32_t nameLength = line.nameEnd - line.nameStart;
    // The distance from the name to the value covers the "=" and the blanks on both sides of it:
    // in "a = 1" the name ends at 1 and the value starts at 4, so the gap is 3.
    const int32_t gap = line.valueStart - line.nameEnd;
    bool regular = breakLength <= 2 && nameLength <= 0xFFFF;
    switch (line.kind) {
    case Kind::Key:
        regular = regular && line.nameStart == line.start && gap <= 0xFF && line.valueEnd == line.end;
        break;
    case Kind::Bare:
        regular = regular && line.nameStart == line.start && line.nameEnd == line.end;
        break;
    case Kind::Section:
        // "[name]" with nothing around it.
        regular = regular && line.nameStart == line.start + 1 && line.nameEnd + 1 == line.end;
        break;
    case Kind::Blank:
    case Kind::Comment:
        break;
    }
    Packed packed;
    packed.start = line.start;
    // The kind takes the low three bits and the length of the break the two above them. The cap at
    // 3 keeps a longer break out of the other flags; such a line is not regular and is read from
    // m_whole.
    packed.bits = static_cast<uint8_t>(static_cast<uint8_t>(line.kind) | (std::min(breakLength, 3) << 3));
    if (regular) {
        packed.nameLength = static_cast<uint16_t>(
            line.kind == Kind::Key || line.kind == Kind::Bare || line.kind == Kind::Section ? nameLength : 0);
        packed.gap = static_cast<uint8_t>(line.kind == Kind::Key ? gap : 0);
    } else {
        packed.bits |= kWhole;
        // Indexes are added in rising order, which keeps m_whole sorted for the binary search in
        // operator[].
        m_whole.emplace_back(static_cast<int32_t>(m_packed.size()), line);
    }
    m_packed.push_back(packed);
    // The last packed line has no neighbour to take its end from, so the end of the newest line is
    // kept here.
    m_end = line.next;
}

void IniDocument::Lines::shrink()
{
    // Shrinking copies the whole array, so it is done only when more than an eighth of the used
    // size is spare.
    if (m_packed.capacity() - m_packed.size() > m_packed.size() / 8) {
        m_packed.shrink_to_fit();
    }
    m_whole.shrink_to_fit();
}

// Builds the line anew and returns it by value. Callers that write "const Line& line = m_lines[i]"
// hold a temporary that lives as long as the reference, not an element of the array.
IniDocument::Line IniDocument::Lines::operator[](size_t i) const
{
    const Packed& packed = m_packed[i];
    if (packed.bits & kWhole) {
        // A line with kWhole set has an entry in m_whole, as push_back() writes both together, so
        // the search result needs no check.
        const auto found = std::lower_bound(
            m_whole.begin(), m_whole.end(), static_cast<int32_t>(i),
            [](const std::pair<int32_t, Line>& whole, int32_t index) { return whole.first < index; });
        return found->second;
    }
    Line line;
    line.kind = static_cast<Kind>(packed.bits & 0x07);
    line.start = packed.start;
    // For "a=1" with CR LF at offset 0, the next line starts at 5 and the break length is 2, so
    // the text ends at 3.
    line.next = i + 1 < m_packed.size() ? m_packed[i + 1].start : m_end;
    line.end = line.next - ((packed.bits >> 3) & 0x03);
    switch (line.kind) {
    case Kind::Key:
        line.nameStart = line.start;
        line.nameEnd = line.start + packed.nameLength;
        line.valueStart = line.nameEnd + packed.gap;
        line.valueEnd = line.end;
        break;
    case Kind::Bare:
        line.nameStart = line.start;
        line.nameEnd = line.start + packed.nameLength;
        break;
    case Kind::Section:
        line.nameStart = line.start + 1;
        line.nameEnd = line.nameStart + packed.nameLength;
        break;
    case Kind::Blank:
    case Kind::Comment:
        break;
    }
    return line;
}

// Bytes beyond kMaxSize give an empty document, not an error. It is still indexed, so lookups on
// it run normally and find nothing.
IniDocument IniDocument::parse(const QByteArray& bytes)
{
    IniDocument d;
    if (bytes.size() > kMaxSize) {
        d.index();
        return d;
    }
    d.m_bytes = bytes;
    const char* p = d.m_bytes.constData();
    const qsizetype n = d.m_bytes.size();
    // Generous: pages of the reserve that are never used are never touched.
    d.m_lines.reserve(static_cast<size_t>(n / 12 + 16));

    LineBreaks breaks(p, n);
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype eol = breaks.endOf(pos);
        const qsizetype next = breaks.after(eol);
        d.m_lines.push_back(scanLine(p, pos, eol, next));
        pos = next;
    }
    d.m_lines.shrink();
    d.index();
    return d;
}

// Sorts one line into a kind and sets the offsets that kind uses. The order of the tests matters:
// blank lines go first because the later tests read p[s], and a header is tried before "=" so that
// "[a=b]" is a section.
IniDocument::Line IniDocument::scanLine(const char* p, qsizetype pos, qsizetype eol, qsizetype next)
{
    Line line;
    line.start = static_cast<int32_t>(pos);
    line.end = static_cast<int32_t>(eol);
    line.next = static_cast<int32_t>(next);

    const qsizetype s = skipBlanks(p, pos, eol);
    // From here on [s, e) is the line without the blanks around it, while line.end still marks the
    // end of the raw text.
    const qsizetype e = trimBlanksBefore(p, s, eol);
    if (s == e || onlyNuls(p, s, e)) {
        line.kind = Kind::Blank;
        return line;
    }
    if (p[s] == ';') {
        line.kind = Kind::Comment;
        return line;
    }
    // A "[" without a closing "]" is no header: the line falls through and "[a=1" becomes a key
    // named "[a". Text after the last "]" of a real header is ignored.
    const qsizetype closing = p[s] == '[' ? closingBracket(p, s, e) : -1;
    if (closing >= 0) {
        line.kind = Kind::Section;
        const qsizetype ns = skipBlanks(p, s + 1, closing);
        line.nameStart = static_cast<int32_t>(ns);
        line.nameEnd = static_cast<int32_t>(trimBlanksBefore(p, ns, closing));
        return line;
    }
    line.nameStart = static_cast<int32_t>(s);
    // "=" (0x3D) is never a trail byte, so a plain search is safe.
    const void* eq = std::memchr(p + s, '=', static_cast<size_t>(e - s));
    if (!eq) {
        line.kind = Kind::Bare;
        line.nameEnd = static_cast<int32_t>(e);
        return line;
    }
    // The first "=" divides the line, so a value may hold more of them: "a=b=c" has the value
    // "b=c". The name may be empty, as in "=x", and so may the value.
    const qsizetype at = static_cast<const char*>(eq) - p;
    line.kind = Kind::Key;
    line.nameEnd = static_cast<int32_t>(trimBlanksBefore(p, s, at));
    line.valueStart = static_cast<int32_t>(skipBlanks(p, at + 1, e));
    line.valueEnd = static_cast<int32_t>(e);
    return line;
}

// Linear probing: returns the slot that holds the name, or the empty slot where it would go, so
// the same call serves lookup and insertion. The table must have at least one empty slot, and
// sameName is called only for a used slot whose check matches.
template <typename Same>
size_t IniDocument::probe(const std::vector<Slot>& table, uint64_t hash, Same&& sameName)
{
    const size_t size = table.size();
    const uint32_t check = checkOf(hash);
    size_t i = slotOf(hash, size);
    while (table[i].ref >= 0 && !(table[i].check == check && sameName(table[i]))) {
        i = i + 1 == size ? 0 : i + 1;
    }
    return i;
}

void IniDocument::index()
{
    // The order is fixed: sections need their line ranges before their names are indexed, and
    // indexKeys() needs both the key count and the marks on repeated sections that indexSections()
    // leaves.
    splitSections();
    indexKeys(indexSections());
}

void IniDocument::splitSections()
{
    m_sections.clear();
    // Section 0 collects the lines before the first header and has no header line of its own. The
    // indexing loops start at 1, so its keys cannot be looked up.
    m_sections.push_back(Section{-1, 0, 0, true});
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        if (m_lines.kind(static_cast<size_t>(i)) == Kind::Section) {
            m_sections.back().endLine = i;
            m_sections.push_back(Section{i, i + 1, i + 1, true});
        }
    }
    m_sections.back().endLine = static_cast<int>(m_lines.size());
}

bool IniDocument::sameLineNames(const Line& a, const Line& b) const
{
    const char* p = m_bytes.constData();
    return foldedEqual(p + a.nameStart, a.nameEnd - a.nameStart, p + b.nameStart, b.nameEnd - b.nameStart);
}

size_t IniDocument::indexSections()
{
    const char* p = m_bytes.constData();
    m_sectionTable.assign(tableSize(m_sections.size()), Slot{});
    size_t keyCount = 0;
    for (int s = 1; s < static_cast<int>(m_sections.size()); ++s) {
        Section& sec = m_sections[static_cast<size_t>(s)];
        const Line& header = m_lines[static_cast<size_t>(sec.header)];
        const uint64_t h = foldedHash(p + header.nameStart, header.nameEnd - header.nameStart, 0);
        Slot& slot = m_sectionTable[probe(m_sectionTable, h, [&](const Slot& other) {
            return sameLineNames(
                m_lines[static_cast<size_t>(m_sections[static_cast<size_t>(other.ref)].header)], header);
        })];
        // Only the first section of a name is reachable by lookup. A later one keeps its lines in
        // the text but is marked, so that indexKeys() passes it over.
        if (slot.ref >= 0) {
            sec.first = false;
            continue;
        }
        slot = Slot{checkOf(h), s};
        for (int li = sec.firstLine; li < sec.endLine; ++li) {
            const Kind kind = m_lines.kind(static_cast<size_t>(li));
            // Repeated keys are counted too, so the total may exceed the number of slots used;
            // that only leaves the table emptier.
            keyCount += kind == Kind::Key || kind == Kind::Bare ? 1 : 0;
        }
    }
    return keyCount;
}

void IniDocument::indexKeys(size_t keyCount)
{
    const char* p = m_bytes.constData();
    m_keyTable.assign(tableSize(keyCount), Slot{});
    for (int s = 1; s < static_cast<int>(m_sections.size()); ++s) {
        const Section& sec = m_sections[static_cast<size_t>(s)];
        if (!sec.first) {
            continue;
        }
        for (int li = sec.firstLine; li < sec.endLine; ++li) {
            const Line& line = m_lines[static_cast<size_t>(li)];
            if (line.kind != Kind::Key && line.kind != Kind::Bare) {
                continue;
            }
            const uint64_t h =
                foldedHash(p + line.nameStart, line.nameEnd - line.nameStart, static_cast<uint64_t>(s));
            Slot& slot = m_keyTable[probe(m_keyTable, h, [&](const Slot& other) {
                // Slots hold line numbers, and one table serves all sections, so the range test
                // keeps an equal key name of another section from matching.
                return other.ref >= sec.firstLine && other.ref < sec.endLine &&
                       sameLineNames(m_lines[static_cast<size_t>(other.ref)], line);
            })];
            // The first key of a name wins; later ones are kept but not indexed.
            if (slot.ref < 0) {
                // Bare lines take slots as well. With "foo" before "foo=1" the bare line is the
                // one found, and rawView() then reports no value.
                slot = Slot{checkOf(h), li};
            }
        }
    }
}

bool IniDocument::nameEquals(const Line& line, QByteArrayView name) const
{
    return foldedEqual(m_bytes.constData() + line.nameStart, line.nameEnd - line.nameStart, name.constData(),
                       name.size());
}

QByteArray IniDocument::lineName(const Line& line) const
{
    return m_bytes.mid(line.nameStart, line.nameEnd - line.nameStart);
}

int IniDocument::findSection(QByteArrayView name) const
{
    // A document that was never indexed has a table of size 0, where probe() would read a slot
    // that does not exist.
    if (m_sectionTable.empty()) {
        return -1;
    }
    const uint64_t h = foldedHash(name.constData(), name.size(), 0);
    const Slot& slot = m_sectionTable[probe(m_sectionTable, h, [&](const Slot& other) {
        return nameEquals(m_lines[static_cast<size_t>(m_sections[static_cast<size_t>(other.ref)].header)],
                          name);
    })];
    // The probe ends on a match or on an empty slot, whose ref is negative, so "not found" needs
    // no separate case.
    return slot.ref;
}

int IniDocument::findKey(int section, QByteArrayView name) const
{
    if (m_keyTable.empty()) {
        return -1;
    }
    // The seed must be the section number that indexKeys() used, or the search starts at the wrong
    // slot. The number must be a valid section index, since it is used unchecked.
    const uint64_t h = foldedHash(name.constData(), name.size(), static_cast<uint64_t>(section));
    const Section& sec = m_sections[static_cast<size_t>(section)];
    const Slot& slot = m_keyTable[probe(m_keyTable, h, [&](const Slot& other) {
        return other.ref >= sec.firstLine && other.ref < sec.endLine &&
               nameEquals(m_lines[static_cast<size_t>(other.ref)], name);
    })];
    return slot.ref;
}

std::optional<QByteArray> IniDocument::rawValue(int s, QByteArrayView key) const
{
    const std::optional<QByteArrayView> view = rawView(s, key);
    return view ? std::optional<QByteArray>(view->toByteArray()) : std::nullopt;
}

// The view points into m_bytes and must not outlive them; rawValue() returns a copy for callers
// that need to keep it. A missing section, a missing key and a line without "=" all give nullopt,
// whereas "a=" gives an empty value.
std::optional<QByteArrayView> IniDocument::rawView(int s, QByteArrayView key) const
{
    if (s < 0) {
        return std::nullopt;
    }
    const int li = findKey(s, key);
    if (li < 0) {
        return std::nullopt;
    }
    const Line& line = m_lines[static_cast<size_t>(li)];
    if (line.kind != Kind::Key) {
        return std::nullopt;
    }
    return QByteArrayView(m_bytes).sliced(line.valueStart, line.valueEnd - line.valueStart);
}

// Reads the first section of that name and lists its lines in file order, including repeated keys
// and lines without "=", which findKey() might not return.
std::vector<IniDocument::Entry> IniDocument::entries(const QByteArray& section) const
{
    std::vector<Entry> out;
    const int s = findSection(section);
    if (s < 0) {
        return out;
    }
    const Section& sec = m_sections[static_cast<size_t>(s)];
    for (int li = sec.firstLine; li < sec.endLine; ++li) {
        const Line& line = m_lines[static_cast<size_t>(li)];
        if (line.kind == Kind::Key || line.kind == Kind::Bare) {
            out.push_back(Entry{lineName(line), line.kind == Kind::Key});
        }
    }
    return out;
}

QList<QByteArray> IniDocument::sectionNames() const
{
    QList<QByteArray> out;
    out.reserve(static_cast<qsizetype>(m_sections.size()));
    for (size_t s = 1; s < m_sections.size(); ++s) {
        const Line& header = m_lines[static_cast<size_t>(m_sections[s].header)];
        // Headers with an empty name, such as "[]", are left out; repeated names are listed each
        // time.
        if (header.nameEnd > header.nameStart) {
            out.append(lineName(header));
        }
    }
    return out;
}

// Tells how the text breaks off at its end. The checks run from the smallest damage up: half a
// character first, then a header without "]", then a line without "=".
IniDocument::LastLine IniDocument::lastLine() const
{
    if (m_lines.empty() || endsWithBreak(m_bytes)) {
        return LastLine::Ended;
    }
    const Line& last = m_lines.back();
    const char* p = m_bytes.constData();
    // Walks from the start of the line because a trail byte can look like a lead byte: 83 83 is
    // one full character, while 83 83 83 ends in half of one.
    for (qsizetype i = last.start; i < last.end;) {
        if (!cp932::isLeadByte(byteAt(p, i))) {
            ++i;
        } else if (i + 1 == last.end) {
            return LastLine::SplitCharacter;
        } else {
            i += isTrail(byteAt(p, i + 1)) ? 2 : 1;
        }
    }
    const qsizetype s = skipBlanks(p, last.start, last.end);
    if (last.kind != Kind::Section && s < last.end && p[s] == '[') {
        return LastLine::OpenHeader;
    }
    return last.kind == Kind::Bare ? LastLine::NoKey : LastLine::Whole;
}

// Scans the lines instead of using the key table, which has no keys of repeated sections. Bare
// lines do not count as keys here.
bool IniDocument::sectionHasKey(const Section& sec, const Line& key) const
{
    for (int li = sec.firstLine; li < sec.endLine; ++li) {
        const Line& line = m_lines[static_cast<size_t>(li)];
        if (line.kind == Kind::Key && sameLineNames(line, key)) {
            return true;
        }
    }
    return false;
}

// True when some key of the first section is present in every section but the last. With A holding
// x and y, B holding x and y, and C holding only x, the key y makes it true.
bool IniDocument::lastSectionLacksSharedKey() const
{
    // m_sections[0] holds the lines before the first header.
    if (m_sections.size() < 3) {
        return false;
    }
    const Section& last = m_sections.back();
    const Section& first = m_sections[1];
    for (int li = first.firstLine; li < first.endLine; ++li) {
        const Line& key = m_lines[static_cast<size_t>(li)];
        if (key.kind != Kind::Key || sectionHasKey(last, key)) {
            continue;
        }
        // With just two named sections this range is empty and all_of() is true, so one key of the
        // first that the last lacks is enough.
        const auto others = std::next(m_sections.begin(), 2);
        if (std::all_of(others, std::prev(m_sections.end()),
                        [&](const Section& sec) { return sectionHasKey(sec, key); })) {
            return true;
        }
    }
    return false;
}

std::optional<QByteArray> IniDocument::withValue(const QByteArray& section, const QByteArray& key,
                                                 const QByteArray& value) const
{
    const int s = findSection(section);
    if (s < 0) {
        QByteArray out = m_bytes;
        if (!out.isEmpty() && !endsWithBreak(out)) {
            out += "\r\n";
        }
        out += '[' + section + "]\r\n" + key + '=' + value + "\r\n";
        return out;
    }
    const int li = findKey(s, key);
    if (li >= 0) {
        const Line& line = m_lines[static_cast<size_t>(li)];
        if (keepsValue(line, value)) {
            // No new text is built when the stored value already equals the new one.
            return std::nullopt;
        }
        // The file's own spelling of the key name stays.
        return splice(m_bytes, line.start, line.next, lineName(line) + '=' + value + "\r\n");
    }
    const Section& sec = m_sections[static_cast<size_t>(s)];
    // A new key goes right after the last key of the section, or after its header, so blank lines
    // and comments that follow stay below it.
    const int after = lastKeyLine(sec);
    const Line& line = m_lines[static_cast<size_t>(after)];
    QByteArray insert = key + '=' + value + "\r\n";
    if (line.next == line.end) {
        // The last line of the file had no line break.
        insert.prepend("\r\n");
    }
    return splice(m_bytes, line.next, line.next, insert);
}

std::optional<QByteArray> IniDocument::withoutKey(const QByteArray& section, const QByteArray& key) const
{
    const int s = findSection(section);
    if (s < 0) {
        return std::nullopt;
    }
    const int li = findKey(s, key);
    if (li < 0) {
        return std::nullopt;
    }
    const Line& line = m_lines[static_cast<size_t>(li)];
    return splice(m_bytes, line.start, line.next, QByteArray());
}

// Unlike the other edits, this removes every section of the name, repeated ones included, by
// copying the stretches between them.
std::optional<QByteArray> IniDocument::withoutSection(const QByteArray& section) const
{
    QByteArray out;
    qsizetype kept = 0;
    bool found = false;
    for (size_t s = 1; s < m_sections.size(); ++s) {
        const Section& sec = m_sections[s];
        const Line& header = m_lines[static_cast<size_t>(sec.header)];
        if (!nameEquals(header, section)) {
            continue;
        }
        if (!found) {
            out.reserve(m_bytes.size());
            found = true;
        }
        out.append(m_bytes.constData() + kept, header.start - kept);
        // A section covers at least its header line, so endLine - 1 is valid even for a section
        // without lines.
        kept = m_lines[static_cast<size_t>(sec.endLine - 1)].next;
    }
    if (!found) {
        return std::nullopt;
    }
    out.append(m_bytes.constData() + kept, m_bytes.size() - kept);
    return out;
}

// Merges the edits so that each section and each key is handled once; two edits of one key would
// otherwise give overlapping splices. Groups and keys keep the order in which they were first
// named.
std::vector<IniDocument::EditGroup> IniDocument::groupEdits(const std::vector<Edit>& edits) const
{
    // File sections by index, new ones by name; the last value of a key wins.
    std::vector<EditGroup> groups;
    auto sameName = [](const QByteArray& a, const QByteArray& b) {
        return foldedEqual(a.constData(), a.size(), b.constData(), b.size());
    };
    for (const Edit& e : edits) {
        const int s = findSection(e.section);
        auto g = std::find_if(groups.begin(), groups.end(), [&](const EditGroup& grp) {
            return s >= 0 ? grp.section == s : (grp.section < 0 && sameName(grp.name, e.section));
        });
        if (g == groups.end()) {
            groups.push_back(EditGroup{s, e.section, {}});
            g = groups.end() - 1;
        }
        auto k = std::find_if(g->keys.begin(), g->keys.end(),
                              [&](const KeyEdit& ke) { return sameName(ke.key, e.key); });
        if (k == g->keys.end()) {
            g->keys.push_back(KeyEdit{e.key, e.value});
        } else {
            k->value = e.value;
        }
    }
    return groups;
}

// Edits without a value are removals and mean nothing in a section that does not exist. If the
// group holds no others, the block stays empty and no bare header is written.
QByteArray IniDocument::newSectionBlock(const EditGroup& group)
{
    QByteArray block;
    for (const KeyEdit& ke : group.keys) {
        if (ke.value) {
            block += ke.key + '=' + *ke.value + "\r\n";
        }
    }
    return block.isEmpty() ? block : '[' + group.name + "]\r\n" + block;
}

void IniDocument::spliceGroup(const EditGroup& group, std::vector<Splice>& splices) const
{
    const Section& sec = m_sections[static_cast<size_t>(group.section)];
    const int after = lastKeyLine(sec);
    // Set when the line after which new keys go is itself replaced or removed. A replacement ends
    // in CR LF and a removal leaves no open line, so the missing break of the old last line needs
    // no making up.
    bool afterTouched = false;
    QByteArray inserted;
    for (const KeyEdit& ke : group.keys) {
        const int li = findKey(group.section, ke.key);
        if (li < 0) {
            if (ke.value) {
                inserted += ke.key + '=' + *ke.value + "\r\n";
            }
            continue;
        }
        const Line& line = m_lines[static_cast<size_t>(li)];
        if (!ke.value) {
            afterTouched = afterTouched || li == after;
            splices.push_back(Splice{line.start, line.next, QByteArray()});
            continue;
        }
        if (!keepsValue(line, *ke.value)) {
            afterTouched = afterTouched || li == after;
            // Only a replaced value carries its line number. afterEdits() uses that to tell value
            // changes from insertions and removals.
            splices.push_back(Splice{line.start, line.next, lineName(line) + '=' + *ke.value + "\r\n", li});
        }
    }
    if (!inserted.isEmpty()) {
        const Line& line = m_lines[static_cast<size_t>(after)];
        if (line.next == line.end && !afterTouched) {
            // The last line of the file had no line break.
            inserted.prepend("\r\n");
        }
        splices.push_back(Splice{line.next, line.next, inserted});
    }
}

// Copies the text between the splices and puts in the new parts. The splices must not overlap. The
// vector is sorted in place, and movedLines() later relies on that order.
QByteArray IniDocument::applySplices(std::vector<Splice>& splices, const QByteArray& appended) const
{
    // Insertions sit at the end of a line whose own edit (if any) covers the
    // line up to that point, so ordering by start keeps every edit apart.
    std::stable_sort(splices.begin(), splices.end(),
                     [](const Splice& a, const Splice& b) { return a.from < b.from; });
    QByteArray out;
    out.reserve(m_bytes.size() + appended.size() + 64);
    qsizetype kept = 0;
    for (const Splice& sp : splices) {
        out.append(m_bytes.constData() + kept, sp.from - kept);
        out.append(sp.text);
        kept = sp.to;
    }
    out.append(m_bytes.constData() + kept, m_bytes.size() - kept);
    if (!appended.isEmpty()) {
        if (!out.isEmpty() && !endsWithBreak(out)) {
            out += "\r\n";
        }
        out += appended;
    }
    return out;
}

// Returns false when the edits change nothing, for instance when values are already as asked or
// keys to remove are not there.
bool IniDocument::planEdits(const std::vector<Edit>& edits, std::vector<Splice>& splices,
                            QByteArray& appended) const
{
    for (const EditGroup& g : groupEdits(edits)) {
        if (g.section < 0) {
            appended += newSectionBlock(g);
        } else {
            spliceGroup(g, splices);
        }
    }
    return !splices.empty() || !appended.isEmpty();
}

std::optional<QByteArray> IniDocument::withEdits(const std::vector<Edit>& edits) const
{
    std::vector<Splice> splices;
    QByteArray appended;
    if (!planEdits(edits, splices, appended)) {
        return std::nullopt;
    }
    return applySplices(splices, appended);
}

std::optional<IniDocument> IniDocument::afterEdits(const std::vector<Edit>& edits) const
{
    std::vector<Splice> splices;
    QByteArray appended;
    if (!planEdits(edits, splices, appended)) {
        return std::nullopt;
    }
    QByteArray bytes = applySplices(splices, appended);
    const bool valuesOnly = appended.isEmpty() && std::all_of(splices.begin(), splices.end(),
                                                              [](const Splice& sp) { return sp.line >= 0; });
    // When only values changed, the number and order of lines stay the same and the index can be
    // reused. All else is parsed from the start.
    if (valuesOnly && bytes.size() <= kMaxSize) {
        if (std::optional<IniDocument> moved = movedLines(splices, bytes)) {
            return moved;
        }
    }
    return parse(bytes);
}

// Derives the edited document from this one by moving offsets, scanning only the replaced lines.
// Returns nullopt when a new value changes the structure of the lines, and the caller then parses
// the bytes.
std::optional<IniDocument> IniDocument::movedLines(const std::vector<Splice>& splices, QByteArray bytes) const
{
    IniDocument d;
    d.m_bytes = std::move(bytes);
    d.m_lines.reserve(m_lines.size());
    const char* p = d.m_bytes.constData();
    qsizetype shift = 0;
    size_t next = 0; // the next splice, in line order as in byte order
    for (size_t li = 0; li < m_lines.size(); ++li) {
        Line line = m_lines[li];
        if (next < splices.size() && static_cast<size_t>(splices[next].line) == li) {
            const Splice& sp = splices[next++];
            const qsizetype start = line.start + shift;
            const qsizetype end = start + sp.text.size() - 2; // before the new CR LF
            // A break inside the new value would turn one line into several and make every later
            // line number wrong.
            if (std::memchr(p + start, '\r', static_cast<size_t>(end - start)) ||
                std::memchr(p + start, '\n', static_cast<size_t>(end - start))) {
                return std::nullopt;
            }
            line = scanLine(p, start, end, start + sp.text.size());
            // Same name, so the same slots; a line that became another kind
            // (a header, say) needs the whole index made again.
            if (line.kind != Kind::Key) {
                return std::nullopt;
            }
            // Later lines move by the difference in length: "a=1" with LF is 4 bytes and "a=22"
            // with CR LF is 6, so the shift grows by 2.
            shift += sp.text.size() - (sp.to - sp.from);
            d.m_lines.push_back(line);
            continue;
        }
        // All offsets move by the same amount, so their distances stay as they were and
        // push_back() packs the line just as before.
        line.start = static_cast<int32_t>(line.start + shift);
        line.end = static_cast<int32_t>(line.end + shift);
        line.next = static_cast<int32_t>(line.next + shift);
        line.nameStart = static_cast<int32_t>(line.nameStart + shift);
        line.nameEnd = static_cast<int32_t>(line.nameEnd + shift);
        line.valueStart = static_cast<int32_t>(line.valueStart + shift);
        line.valueEnd = static_cast<int32_t>(line.valueEnd + shift);
        d.m_lines.push_back(line);
    }
    // Sections and slots hold line and section numbers, not byte offsets, so plain copies stay
    // right.
    d.m_sections = m_sections;
    d.m_sectionTable = m_sectionTable;
    d.m_keyTable = m_keyTable;
    return d;
}

// Compares the exact bytes, case included, with the value as trimmed by scanLine(). A bare line
// never keeps its value, so setting an empty one still turns "foo" into "foo=".
bool IniDocument::keepsValue(const Line& line, const QByteArray& value) const
{
    return line.kind == Kind::Key &&
           QByteArrayView(m_bytes).sliced(line.valueStart, line.valueEnd - line.valueStart) == value;
}

// Falls back to the header when the section has no keys. For section 0 that would be -1, so
// callers pass only sections found by name.
int IniDocument::lastKeyLine(const Section& sec) const
{
    int after = sec.header;
    for (int i = sec.firstLine; i < sec.endLine; ++i) {
        const Kind kind = m_lines[static_cast<size_t>(i)].kind;
        if (kind == Kind::Key || kind == Kind::Bare) {
            after = i;
        }
    }
    return after;
}
