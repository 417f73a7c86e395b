#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

/// One INI file held as its CP932 bytes, with an index of its sections and
/// keys as the Windows private-profile functions see them.
///
/// Everything works on bytes, never on decoded text, so that a line nobody
/// changes is written back exactly as it was read, invalid bytes included.
/// Scanning is lead-byte aware: the trail byte of a two-byte character may be
/// "[", "]", "\" or a letter, and is never taken for one.
///
/// Names given to the lookups and edits are CP932 bytes already trimmed of
/// blanks; they are compared with ASCII letter case folded.
///
/// Line rules (those of the Windows functions):
/// - a line whose first non-blank byte is "[" and which holds a "]" is a
///   section header; the name lies between "[" and the last "]", trimmed, and
///   text after that "]" is ignored;
/// - a line whose first non-blank byte is ";" is a comment, a line of blanks
///   is blank, and so is a line of NUL bytes (and blanks); both are kept and
///   are no keys;
/// - any other line is a key line: the name is the text before the first "="
///   and the value the text after it, both trimmed. A line without "=" (a lone
///   "[" among them) is a key without a value: it reads as missing, and the
///   section listing sees it without "=";
/// - lines before the first header belong to no section that can be named;
/// - of sections with the same name only the first is read and written, and
///   of keys with the same name in it the first.
class IniDocument
{
public:
    /// A key line of a section, as the section listing returns it.
    struct Entry {
        QByteArray name;
        /// False for a line without "=".
        bool hasValue = false;
    };

    /// Offsets are kept in 32 bits: larger files are not taken.
    static constexpr qsizetype kMaxSize = 0x7FFFFFF0;

    IniDocument() = default;
    /// Bytes over kMaxSize give an empty document.
    static IniDocument parse(const QByteArray& bytes);

    const QByteArray& bytes() const { return m_bytes; }

    bool hasSection(const QByteArray& section) const { return findSection(section) >= 0; }

    /// The raw value of the key (trimmed, quotes kept), or nothing when the
    /// section or key is missing or the key line has no "=".
    std::optional<QByteArray> rawValue(const QByteArray& section, const QByteArray& key) const
    {
        return rawValue(sectionIndex(section), key);
    }

    /// The first section of that name, -1 when there is none; for callers
    /// that read many keys of one section.
    int sectionIndex(QByteArrayView section) const { return findSection(section); }
    std::optional<QByteArray> rawValue(int section, QByteArrayView key) const;
    /// The same bytes where the document holds them: valid while it lives.
    std::optional<QByteArrayView> rawView(int section, QByteArrayView key) const;

    /// The key lines of the first section of that name, in file order.
    std::vector<Entry> entries(const QByteArray& section) const;

    /// A name as the lookups compare it: ASCII letters made lower case, the
    /// bytes of a two-byte character as they are.
    static QByteArray foldedName(QByteArrayView name);

    /// Every section name in file order, duplicates included. A header with
    /// an empty name is left out: in the Windows list it would end the list
    /// early and hide every section after it.
    QList<QByteArray> sectionNames() const;

    /// What the file's last line is when no line break ends it, for a reader
    /// that tells a file cut short from one saved without a last line break
    /// (as Notepad saves files).
    enum class LastLine {
        Ended,          ///< the file is empty or ends with a line break
        Whole,          ///< a section header, a key line, a comment or a blank line
        SplitCharacter, ///< it ends with the first byte of a two-byte character
        OpenHeader,     ///< a "[" whose "]" is missing
        NoKey,          ///< any other line without "="
    };
    LastLine lastLine() const;

    /// True when the last section lacks a key that every other section (one
    /// at least) has.
    bool lastSectionLacksSharedKey() const;

    // Edits give the new file content, or nothing when the file stays as it is.
    // Changed and new lines are written with CR LF; all other bytes stay.

    /// Sets the key, creating it after the last key line of its section, and
    /// the section at the end of the file, when missing.
    std::optional<QByteArray> withValue(const QByteArray& section, const QByteArray& key,
                                        const QByteArray& value) const;
    /// Removes the first key line of that name.
    std::optional<QByteArray> withoutKey(const QByteArray& section, const QByteArray& key) const;
    /// Removes every section of that name with all its lines.
    std::optional<QByteArray> withoutSection(const QByteArray& section) const;

    /// One change of a batch: the key set to `value`, or removed when it has none.
    struct Edit {
        QByteArray section;
        QByteArray key;
        std::optional<QByteArray> value;
    };
    /// Every edit applied in a single pass over the file, with the keys and
    /// values that withValue/withoutKey give one after the other: a later edit
    /// of the same key wins (in the place of the key's line, if it has one);
    /// new keys follow the section's last key line in the order given, new
    /// sections the end of the file. A key whose value stays as it is keeps
    /// its line as it is, line break (or none) included.
    std::optional<QByteArray> withEdits(const std::vector<Edit>& edits) const;

    /// The document withEdits gives, indexed. Edits that only give keys new
    /// values move the lines after them instead of parsing the file again.
    std::optional<IniDocument> afterEdits(const std::vector<Edit>& edits) const;

private:
    enum class Kind : uint8_t { Blank, Comment, Section, Key, Bare };

    /// A line as the lookups and edits see it, made from what is kept.
    struct Line {
        int32_t start = 0;
        int32_t end = 0;  // end of the text, before the line break
        int32_t next = 0; // start of the next line
        int32_t nameStart = 0;
        int32_t nameEnd = 0;
        int32_t valueStart = 0;
        int32_t valueEnd = 0;
        Kind kind = Kind::Blank;
    };

    /// The lines as kept: eight bytes each, where a line's places follow
    /// from its start, the next line's start and three small numbers (the
    /// key lines "Name=Value" of a record log). A line of any other shape
    /// (blanks around its name or value, a name too long) is kept whole
    /// beside them. Gives each line as a Line, by value.
    class Lines
    {
    public:
        void reserve(size_t count) { m_packed.reserve(count); }
        /// Lines are pushed in file order, each starting where the one
        /// before it ends (its `next`).
        void push_back(const Line& line);
        /// Gives back the room a generous reserve left unused.
        void shrink();
        size_t size() const { return m_packed.size(); }
        bool empty() const { return m_packed.empty(); }
        Line operator[](size_t i) const;
        /// The kind of line `i`, without the rest of it.
        Kind kind(size_t i) const { return static_cast<Kind>(m_packed[i].bits & 0x07); }
        Line back() const { return (*this)[m_packed.size() - 1]; }

    private:
        struct Packed {
            int32_t start = 0;
            uint16_t nameLength = 0;
            /// valueStart - nameEnd: the "=" and the blanks around it.
            uint8_t gap = 0;
            /// The kind (3 bits), the length of the line break (2 bits) and
            /// whether the line is kept whole in m_whole.
            uint8_t bits = 0;
        };
        static constexpr uint8_t kWhole = 0x20;
        std::vector<Packed> m_packed;
        /// The lines of other shapes, by line index, in order.
        std::vector<std::pair<int32_t, Line>> m_whole;
        /// Where the last line ends: the `next` of the last line.
        int32_t m_end = 0;
    };

    struct Section {
        int header = -1; // line index of the header, -1 for the lines before the first one
        int firstLine = 0;
        int endLine = 0;   // one past the last line
        bool first = true; // false for a later section of a name already seen
    };

    /// A slot of the open-addressing tables: part of the name's hash, and
    /// the section index (section table) or the line index (key table), -1
    /// for an empty slot. The key table's lines tell their section by
    /// where they lie.
    struct Slot {
        uint32_t check = 0;
        int32_t ref = -1;
    };

    // The steps of withEdits.
    struct KeyEdit {
        QByteArray key;
        std::optional<QByteArray> value;
    };
    struct EditGroup {
        int section = -1; // index in m_sections, -1 for a section the file lacks
        QByteArray name;
        std::vector<KeyEdit> keys;
    };
    struct Splice {
        qsizetype from;
        qsizetype to;
        QByteArray text;
        /// The key line `text` replaces with a line of the same name, -1 for
        /// any other change.
        int line = -1;
    };
    /// The edits by section and, within one, by key, the last value of a
    /// key winning.
    std::vector<EditGroup> groupEdits(const std::vector<Edit>& edits) const;
    /// A section the file lacks, with its new keys; empty when it gets none.
    static QByteArray newSectionBlock(const EditGroup& group);
    /// The changes of a section the file has.
    void spliceGroup(const EditGroup& group, std::vector<Splice>& splices) const;
    /// The splices and the new sections' text of a batch; false when
    /// nothing changes.
    bool planEdits(const std::vector<Edit>& edits, std::vector<Splice>& splices, QByteArray& appended) const;
    /// Sorts the splices by place and applies them.
    QByteArray applySplices(std::vector<Splice>& splices, const QByteArray& appended) const;
    /// The document of `bytes`, which are this one's with every splice (each
    /// a same-name key line) applied, made from this index; nothing when a
    /// new line is no key line of its own.
    std::optional<IniDocument> movedLines(const std::vector<Splice>& splices, QByteArray bytes) const;

    /// One line of the file, its kind and the places of its name and value.
    static Line scanLine(const char* p, qsizetype pos, qsizetype eol, qsizetype next);

    int findSection(QByteArrayView name) const;
    int findKey(int section, QByteArrayView name) const;
    /// The slot of the name in the table: its own when it is there, else the
    /// empty one where it goes. `sameName` compares a slot's line with it.
    template <typename Same>
    static size_t probe(const std::vector<Slot>& table, uint64_t hash, Same&& sameName);
    /// The line after which a new key of the section goes: its last key
    /// line, or its header when it has none.
    int lastKeyLine(const Section& sec) const;
    /// Splits the lines into sections and indexes them and their keys.
    void index();
    /// m_sections from the section lines.
    void splitSections();
    /// The table of the first section of each name; gives the number of
    /// lines in those sections, what the key table is sized for.
    size_t indexSections();
    /// The table of the first key of each name in those sections.
    void indexKeys(size_t keyCount);
    bool nameEquals(const Line& line, QByteArrayView name) const;
    /// True when the section has a key line of the name `key` has.
    bool sectionHasKey(const Section& sec, const Line& key) const;
    bool sameLineNames(const Line& a, const Line& b) const;
    QByteArray lineName(const Line& line) const;
    /// True when the key line already holds that value: it stays as it is.
    bool keepsValue(const Line& line, const QByteArray& value) const;

    QByteArray m_bytes;
    Lines m_lines;
    std::vector<Section> m_sections;
    std::vector<Slot> m_sectionTable; // Slot::ref holds the section index
    std::vector<Slot> m_keyTable;     // Slot::ref holds the line index
};
