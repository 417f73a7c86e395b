// Tool descriptions: HTA and script headers, version blocks of native and
// Windows programs, the text encodings of tool files.
#include "common/failure/VbError.h"
#include "common/files/VersionBlock.h"
#include "common/text/cp932.h"
#include "support/RowName.h"
#include "support/TestEnv.h"
#include "ticker/ToolInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::StringLiterals;

// Checks the readers that fill a ToolInfo from a tool file: text headers go through readHeader,
// while the version data of ELF and PE files is first read into named entries and then passed to
// applyVersionEntries. The test program carries this block itself and reads its own file back, so
// the ELF tests expect exactly these values. PE files are put together in memory from nested
// resource nodes. The damage tests start from bytes that read well and alter or cut them, so that
// a refusal comes from that damage.
ROVANA_VERSION_BLOCK("ProductName=Tool test\n"
                     "FileVersion=3.01.0002\n"
                     "LegalCopyright=(C) Rovana\n"
                     "FileDescription=Reads its own block\n");

namespace
{

// When fails is set, readHeader must throw, and expected then holds what had been filled in before
// the throw.
struct HeaderRow {
    const char* name;
    tools::HeaderKind kind;
    const char16_t* text;
    ToolInfo expected;
    bool fails = false;
};
// GoogleTest finds this by the argument's type and uses it to print a parameter, so a failing row
// shows its name instead of raw bytes.
void PrintTo(const HeaderRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// Fields not given keep the defaults of ToolInfo, so comparing a row with this also proves that no
// other key was set.
ToolInfo info(QString title, QString description = {}, QString uri = {})
{
    ToolInfo i;
    i.Title = std::move(title);
    i.Description = std::move(description);
    i.URI = std::move(uri);
    return i;
}

// Both the HTA and the script row with all keys must give this same result, although they write
// their true values differently: "True", "-1" and "true" in one, "TRUE", "1" and "True" in the
// other.
ToolInfo full()
{
    ToolInfo i;
    i.Title = u"燃費チェッカー"_s;
    i.Version = u"1.2"_s;
    i.Author = u"作者"_s;
    i.Menu = true;
    i.Icon = u"tool.ico"_s;
    i.ToolBar = true;
    i.Description = u"説明"_s;
    i.URI = u"https://example.org/"_s;
    i.StartUp = true;
    i.SuOption = u"/T"_s;
    i.SuString = u"確認中"_s;
    return i;
}

ToolInfo menuOnly(bool menu)
{
    ToolInfo i = info(u"A"_s);
    i.Menu = menu;
    return i;
}

const HeaderRow kHeaderRows[] = {
    {"hta_all_keys", tools::HeaderKind::Hta,
     u"<html><head>\n<HTA:APPLICATION\n APPLICATIONNAME=\"燃費チェッカー\"\n VERSION=\"1.2\"\n "
     u"AUTHOR=\"作者\"\n"
     u" CALLMENU=\"True\"\n ICON=\"tool.ico\"\n TOOLBAR=\"-1\"\n DESCRIPTION=\"説明\"\n"
     u" URI=\"https://example.org/\"\n StartUp=\"true\"\n StartUpOption=\"/T\"\n "
     u"StartUpString=\"確認中\"\n>\n"
     u"APPLICATIONNAME=\"after the end\"\n",
     full()},
    {"script_all_keys", tools::HeaderKind::Script,
     u"#!/bin/sh\n/*ScriptInfo\nApplicationName=燃費チェッカー\nVersion=1.2\n// Author=作者\nCallMenu=TRUE\n"
     u"Icon=tool.ico\nToolBar=1\nDescription=説明\nURI=https://example.org/\nStartUp=True\nStartUpOption=/T\n"
     u"StartUpString=確認中\n*/\nApplicationName=after\n",
     full()},
    {"hta_unquoted_value_is_empty", tools::HeaderKind::Hta, u"<HTA:APPLICATION\nAPPLICATIONNAME=Plain\n>\n",
     info({})},
    {"hta_quote_then_bracket_is_empty_and_ends", tools::HeaderKind::Hta,
     u"<HTA:APPLICATION\nAPPLICATIONNAME=\"A\"\nDESCRIPTION=\"D\">\nURI=\"u\"\n", info(u"A"_s)},
    {"hta_bad_callmenu_keeps_earlier_keys", tools::HeaderKind::Hta,
     u"<HTA:APPLICATION\nAPPLICATIONNAME=\"A\"\nCALLMENU=\"yes\"\nDESCRIPTION=\"D\"\n>\n", info(u"A"_s),
     true},
    {"hta_unquoted_callmenu_fails", tools::HeaderKind::Hta,
     u"<HTA:APPLICATION\nAPPLICATIONNAME=\"A\"\nCALLMENU=True\n>\n", info(u"A"_s), true},
    {"script_markers_on_one_line", tools::HeaderKind::Script,
     u"/*ScriptInfo ApplicationName=A */\nVersion=2\n", info(u"A */"_s)},
    {"script_key_inside_another_value", tools::HeaderKind::Script,
     u"/*ScriptInfo\nDescription=see URI=http://x/\n*/\n", info({}, u"see URI=http://x/"_s, u"http://x/"_s)},
    {"script_value_kept_unchanged", tools::HeaderKind::Script,
     u"/*ScriptInfo\nApplicationName= spaced \"q\" \n*/\n", info(u" spaced \"q\" "_s)},
    {"script_last_line_wins", tools::HeaderKind::Script,
     u"/*ScriptInfo\nApplicationName=A\nApplicationName=B\n*/\n", info(u"B"_s)},
    {"script_start_marker_case_counts", tools::HeaderKind::Script, u"/*scriptinfo\nApplicationName=A\n*/\n",
     info({})},
    {"script_without_block", tools::HeaderKind::Script, u"var x = 1;\nApplicationName=A\n", info({})},
    {"script_menu_false_number", tools::HeaderKind::Script,
     u"/*ScriptInfo\nApplicationName=A\nCallMenu=0\n*/\n", menuOnly(false)},
    {"script_empty_boolean_fails", tools::HeaderKind::Script,
     u"/*ScriptInfo\nApplicationName=A\nCallMenu=\n*/\n", info(u"A"_s), true},
};

class HeaderTest : public ::testing::TestWithParam<HeaderRow>
{
};

TEST_P(HeaderTest, ReadsTheKeysOfItsBlock)
{
    const HeaderRow& row = GetParam();
    // Filled by reference, so it keeps the keys read before a throw, and the comparisons below
    // hold for failing rows too.
    ToolInfo got;
    const QStringList lines = tools::splitToolLines(QString::fromUtf16(row.text));
    if (row.fails) {
        EXPECT_THROW(tools::readHeader(lines, row.kind, got), VbError);
    } else {
        tools::readHeader(lines, row.kind, got);
    }
    const ToolInfo& e = row.expected;
    EXPECT_EQ(got.Title, e.Title);
    EXPECT_EQ(got.Version, e.Version);
    EXPECT_EQ(got.Author, e.Author);
    EXPECT_EQ(got.Menu, e.Menu);
    EXPECT_EQ(got.Icon, e.Icon);
    EXPECT_EQ(got.ToolBar, e.ToolBar);
    EXPECT_EQ(got.Description, e.Description);
    EXPECT_EQ(got.URI, e.URI);
    EXPECT_EQ(got.StartUp, e.StartUp);
    EXPECT_EQ(got.SuOption, e.SuOption);
    EXPECT_EQ(got.SuString, e.SuString);
}

// GoogleTest allows only letters, digits and underscores in these names and wants each one once,
// which binds the name of every new row.
INSTANTIATE_TEST_SUITE_P(Headers, HeaderTest, ::testing::ValuesIn(kHeaderRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolText, Cp932AndUtf8AreBothRead)
{
    // The wave dash and the circled digit are characters where CP932 differs from plain Shift_JIS
    // tables, so a near-miss codec would not return the same text.
    const QString text = u"ApplicationName=燃費～①"_s;
    EXPECT_EQ(tools::decodeToolText(cp932::encode(text)), text);
    EXPECT_EQ(tools::decodeToolText(text.toUtf8()), text);
    // The byte order mark must be dropped; left in, it would stand before the first key of the
    // text.
    EXPECT_EQ(tools::decodeToolText("\xEF\xBB\xBF" + text.toUtf8()), text);
}

// ---- Native programs -------------------------------------------------------------

TEST(ElfVersionBlock, OwnExecutableShowsItsBlock)
{
    const std::optional<QByteArray> section =
        tools::readElfVersionSection(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(section);
    ToolInfo got;
    tools::applyVersionEntries(rovana::parseVersionBlock(*section), got);
    EXPECT_EQ(got.Title, u"Tool test"_s);
    EXPECT_EQ(got.Version, u"3.01.0002"_s);
    EXPECT_EQ(got.Author, u"(C) Rovana"_s);
    EXPECT_EQ(got.Description, u"Reads its own block"_s);
    // The block names no menu switch, yet a program described by one is to appear in the menu.
    EXPECT_TRUE(got.Menu);
}

/// The test executable's own ELF file (64-bit, little-endian) with its
/// section table found, so that a row can damage one field of one entry.
struct OwnElf {
    // Byte positions inside one 64-bit section header, for the section's place in the file and its
    // size. Both fields are eight bytes wide, as field() and set() assume.
    static constexpr int kOffset = 0x18;
    static constexpr int kSize = 0x20;

    QByteArray bytes;
    qsizetype table = 0;
    int entry = 0;
    int count = 0;
    // Index of the section that holds the section names; nameOf() gives offsets into that section.
    int names = 0;
    // Index of the version section, or -1 when the file could not be opened or has none. Check it
    // before passing it to at().
    int version = -1;

    static OwnElf read()
    {
        OwnElf e;
        QFile self(QCoreApplication::applicationFilePath());
        if (!self.open(QIODevice::ReadOnly)) {
            return e;
        }
        e.bytes = self.readAll();
        // From here on the section table's place, entry size, entry count and name section are
        // taken from the fixed fields of the 64-bit ELF header.
        e.table = static_cast<qsizetype>(qFromLittleEndian<quint64>(e.bytes.constData() + 0x28));
        e.entry = qFromLittleEndian<quint16>(e.bytes.constData() + 0x3A);
        e.count = qFromLittleEndian<quint16>(e.bytes.constData() + 0x3C);
        e.names = qFromLittleEndian<quint16>(e.bytes.constData() + 0x3E);
        const auto namesAt = static_cast<qsizetype>(e.field(e.names, kOffset));
        // The closing NUL is part of the comparison, so a section whose name merely begins with
        // the wanted one does not match.
        const QByteArray wanted = QByteArray(rovana::kVersionSection) + '\0';
        for (int i = 0; i < e.count; ++i) {
            if (e.bytes.mid(namesAt + e.nameOf(i), wanted.size()) == wanted) {
                e.version = i;
            }
        }
        return e;
    }
    // With a table at 0x1000 and entries of 64 bytes, kOffset of section 3 lies at 0x1000 + 0xC0 +
    // 0x18 = 0x10D8. Nothing is checked here; the section must be below count.
    qsizetype at(int section, int field) const { return table + qsizetype(section) * entry + field; }
    quint64 field(int section, int field) const
    {
        return qFromLittleEndian<quint64>(bytes.constData() + at(section, field));
    }
    quint32 nameOf(int section) const
    {
        return qFromLittleEndian<quint32>(bytes.constData() + at(section, 0));
    }
    // Returns the object so that a row can copy, damage and take the bytes in one expression, as
    // in OwnElf(own).set(...).bytes. The copy detaches when written to, and own stays intact for
    // the next row.
    OwnElf& set(int section, int field, quint64 value)
    {
        qToLittleEndian<quint64>(value, bytes.data() + at(section, field));
        return *this;
    }
    OwnElf& setName(int section, quint32 value)
    {
        qToLittleEndian<quint32>(value, bytes.data() + at(section, 0));
        return *this;
    }
};

// Each row is damaged so that one bound alone stands between it and a read
// past what the file or a table holds.
TEST(ElfVersionBlock, DamagedFilesReadAsNoBlock)
{
    const OwnElf own = OwnElf::read();
    ASSERT_GE(own.version, 0) << "the executable's own block";
    const QByteArray& whole = own.bytes;
    QByteArray badTable = whole;
    // Section headers pointed past the end of the file.
    qToLittleEndian<quint64>(quint64(whole.size()) + 16, badTable.data() + 0x28);
    QByteArray hugeCount = whole;
    qToLittleEndian<quint16>(0xFFFF, hugeCount.data() + 0x3C);
    const quint64 versionAt = own.field(own.version, OwnElf::kOffset);
    // The file must go on for 1 MiB behind the block's start. Otherwise block_too_large would
    // already be refused for reaching past the end, and the size limit itself would go untested.
    ASSERT_LT(versionAt + (1u << 20), quint64(whole.size()));
    // The version section's name as the last of the names, without its NUL.
    OwnElf unended = own;
    // The other names move to offset 0 so that they stay inside the name table once it is
    // shortened below.
    for (int i = 0; i < own.count; ++i) {
        if (i != own.version) {
            unended.setName(i, 0);
        }
    }
    // The table now ends right behind the last letter: a name of 8 letters at offset 300 gives a
    // size of 308, which leaves its NUL just outside.
    unended.set(own.names, OwnElf::kSize, own.nameOf(own.version) + std::strlen(rovana::kVersionSection));
    // In block_before_the_file the offset is 2^64 - 256, which becomes -256 as a signed number and
    // wraps round when a size of 256 or more is added.
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"empty", {}},
        {"header_only", whole.left(64)},
        {"cut_in_half", whole.left(whole.size() / 2)},
        {"table_past_end", badTable},
        {"huge_section_count", hugeCount},
        {"not_elf", QByteArray(4096, 'x')},
        {"block_too_large", OwnElf(own).set(own.version, OwnElf::kSize, 1u << 20).bytes},
        {"block_before_the_file", OwnElf(own).set(own.version, OwnElf::kOffset, ~quint64(0) - 255).bytes},
        {"name_past_the_names", OwnElf(own).setName(own.version, 0xFFFFFF00u).bytes},
        {"name_without_its_end", unended.bytes},
    };
    QTemporaryDir dir;
    const QString intact = dir.filePath(u"intact"_s);
    testsupport::writeBytes(intact, whole);
    ASSERT_TRUE(tools::readElfVersionSection(intact)) << "the rows damage a file that reads";
    for (const auto& row : rows) {
        const QString path = dir.filePath(QString::fromLatin1(row.name));
        testsupport::writeBytes(path, row.bytes);
        EXPECT_FALSE(tools::readElfVersionSection(path)) << row.name;
    }
    EXPECT_FALSE(tools::readElfVersionSection(dir.filePath(u"missing"_s)));
}

// ---- Windows programs --------------------------------------------------------------

// A version resource node: length, value length, type, UTF-16 key, value,
// children, 32-bit aligned.
QByteArray node(const QString& key, const QByteArray& value, int valueLength, bool text,
                const QList<QByteArray>& kids = {})
{
    QByteArray body;
    body.append(reinterpret_cast<const char*>(key.utf16()), key.size() * 2);
    body.append(2, '\0');
    // The 6 header bytes are put in front only at the end, so they are counted in here. The key
    // "Translation" takes 22 bytes plus 2 for its NUL; with the header that is 30, so two bytes of
    // padding follow.
    while ((body.size() + 6) % 4) {
        body.append('\0');
    }
    body.append(value);
    for (const QByteArray& k : kids) {
        // Padding goes before each child and not behind the last, so the node's length ends with
        // its content. Every child starts on a multiple of four in its parent, which keeps deeper
        // levels aligned as well.
        while ((body.size() + 6) % 4) {
            body.append('\0');
        }
        body.append(k);
    }
    QByteArray out(6, '\0');
    qToLittleEndian<quint16>(quint16(body.size() + 6), out.data());
    // Passed in by the caller because the unit differs: text counts UTF-16 units, binary values
    // count bytes.
    qToLittleEndian<quint16>(quint16(valueLength), out.data() + 2);
    qToLittleEndian<quint16>(text ? 1 : 0, out.data() + 4);
    return out + body;
}

QByteArray stringNode(const QString& key, const QString& value)
{
    QByteArray v(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
    v.append(2, '\0');
    // The length includes the closing NUL: "1.0.3" is given as 6 units and takes 12 bytes.
    return node(key, v, int(value.size()) + 1, true);
}

QByteArray versionInfo(const QString& table, bool translation)
{
    QList<QByteArray> top{
        node(u"StringFileInfo"_s, {}, 0, true,
             {node(table, {}, 0, true,
                   {stringNode(u"ProductName"_s, u"給油メモ"_s), stringNode(u"FileVersion"_s, u"1.0.3"_s),
                    stringNode(u"LegalCopyright"_s, u"Maker"_s),
                    stringNode(u"FileDescription"_s, u"Fuel notes"_s)})})};
    // The pair names the string table to use: language 0x0411 and code page 0x04B0 together spell
    // the key "041104B0". Without it a reader has no hint which table to take.
    if (translation) {
        QByteArray pair(4, '\0');
        qToLittleEndian<quint16>(0x0411, pair.data());
        qToLittleEndian<quint16>(0x04B0, pair.data() + 2);
        top.append(node(u"VarFileInfo"_s, {}, 0, true, {node(u"Translation"_s, pair, 4, false)}));
    }
    return node(u"VS_VERSION_INFO"_s, QByteArray(52, '\0'), 52, false, top);
}

// A minimal PE32 file with one ".rsrc" section holding the version resource.
QByteArray peFile(const QByteArray& version)
{
    constexpr int kRaw = 0x200;
    constexpr quint32 kRva = 0x1000;
    // Three directories of 0x18 bytes, each a 16-byte head with one entry, fill 0x48 bytes. The
    // 16-byte data entry ends at 0x58, and the rest up to 0x60 keeps the version node aligned.
    QByteArray rsrc(0x60, '\0');
    const auto dir = [&](int at, quint32 id, quint32 target) {
        qToLittleEndian<quint16>(1, rsrc.data() + at + 14);
        qToLittleEndian<quint32>(id, rsrc.data() + at + 16);
        qToLittleEndian<quint32>(target, rsrc.data() + at + 20);
    };
    // The levels are type 16 (version), name 1 and language 0x411. A set top bit marks the target
    // as a further directory, counted from the section's start; the third target lacks it and so
    // leads to the data entry at 0x48.
    dir(0x00, 16, 0x80000018);
    dir(0x18, 1, 0x80000030);
    dir(0x30, 0x411, 0x48);
    // Unlike the directory targets, this is an address in the loaded image: 0x1060. The section
    // lies at 0x1000 in memory and at 0x200 in the file, so the bytes are found at file offset
    // 0x260.
    qToLittleEndian<quint32>(kRva + 0x60, rsrc.data() + 0x48);
    qToLittleEndian<quint32>(quint32(version.size()), rsrc.data() + 0x4C);
    rsrc.append(version);

    QByteArray f(kRaw, '\0');
    f[0] = 'M';
    f[1] = 'Z';
    qToLittleEndian<quint32>(0x40, f.data() + 0x3C);
    memcpy(f.data() + 0x40, "PE\0\0", 4);
    const int coff = 0x44;
    qToLittleEndian<quint16>(0x14C, f.data() + coff);
    qToLittleEndian<quint16>(1, f.data() + coff + 2);
    qToLittleEndian<quint16>(0xE0, f.data() + coff + 16);
    const int opt = coff + 20;
    qToLittleEndian<quint16>(0x10B, f.data() + opt);
    qToLittleEndian<quint32>(16, f.data() + opt + 92);
    // The data directories of a PE32 header begin at 96 with 8 bytes each, so the resource
    // directory, index 2, is 16 bytes further on.
    qToLittleEndian<quint32>(kRva, f.data() + opt + 96 + 16);
    qToLittleEndian<quint32>(quint32(rsrc.size()), f.data() + opt + 96 + 20);
    // This comes to 0x58 + 0xE0 = 0x138. The one 40-byte section header ends at 0x160, well before
    // the section's data at 0x200.
    const int section = opt + 0xE0;
    memcpy(f.data() + section, ".rsrc", 5);
    qToLittleEndian<quint32>(quint32(rsrc.size()), f.data() + section + 8);
    qToLittleEndian<quint32>(kRva, f.data() + section + 12);
    qToLittleEndian<quint32>(quint32(rsrc.size()), f.data() + section + 16);
    qToLittleEndian<quint32>(kRaw, f.data() + section + 20);
    return f + rsrc;
}

TEST(PeVersionResource, ReadsTheStringsOfTheFirstTranslation)
{
    const auto strings = tools::readPeVersionStrings(peFile(versionInfo(u"041104B0"_s, true)));
    ASSERT_TRUE(strings);
    ToolInfo got;
    tools::applyVersionEntries(*strings, got);
    EXPECT_EQ(got.Title, u"給油メモ"_s);
    EXPECT_EQ(got.Version, u"1.0.3"_s);
    EXPECT_EQ(got.Author, u"Maker"_s);
    EXPECT_EQ(got.Description, u"Fuel notes"_s);
}

TEST(PeVersionResource, WithoutTranslationOnlyTheZeroTableCounts)
{
    const auto other = tools::readPeVersionStrings(peFile(versionInfo(u"041104B0"_s, false)));
    ASSERT_TRUE(other);
    // The resource itself was found, so the result is present but empty: a table under another key
    // is not taken when no translation names it.
    EXPECT_TRUE(other->isEmpty());
    const auto zero = tools::readPeVersionStrings(peFile(versionInfo(u"00000000"_s, false)));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->value(u"ProductName"_s), u"給油メモ"_s);
}

TEST(PeVersionResource, DamagedFilesReadAsNoResource)
{
    const QByteArray good = peFile(versionInfo(u"041104B0"_s, true));
    QByteArray badLength = good;
    // The size field of the data entry, which now claims far more bytes than the file has.
    qToLittleEndian<quint32>(0x7FFFFFFF, badLength.data() + 0x200 + 0x4C);
    QByteArray loop = good;
    // The root's only entry now leads back to offset 0, the root itself, so a reader that follows
    // it never gets to a data entry of its own level.
    qToLittleEndian<quint32>(0x80000000, loop.data() + 0x200 + 20);
    QByteArray badRoot = good;
    // The length of the outermost node: 7 bytes hold its 6-byte header but not its key.
    qToLittleEndian<quint16>(7, badRoot.data() + 0x200 + 0x60);
    // The cut at 0x150 falls inside the section header, the one at 0x230 just before the third
    // resource directory.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("MZ"), good.left(0x150), good.left(0x230),
                                    badLength, loop, badRoot, QByteArray(2048, '\xFF')}) {
        EXPECT_FALSE(tools::readPeVersionStrings(bytes)) << bytes.size();
    }
}

} // namespace
