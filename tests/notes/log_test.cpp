/*
 * Tests the note log from the stored text upwards: splitting and joining a photo entry first, then
 * reading whole log files. The photo tests pass literal strings to free functions and touch no
 * file. The loading tests write a log through the fixture, or leave it out, then call load(),
 * which hands over the fixed day 2009/03/15 so that results do not depend on the clock. Order,
 * sums, filters and column texts are then checked on the loaded records.
 */
#include "notes_fixture.h"
#include "support/RowName.h"

#include "notes/NoteLog.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using notestest::Keys;
using notestest::Note;
using notestest::Section;

namespace
{

// ---- Photo entries -----------------------------------------------------------------------

struct PhotoCase {
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    const char16_t* entry;
    const char16_t* path;
    const char16_t* comment;
};
// GoogleTest finds this through the row's namespace, so it must stay beside the struct. Without it
// a failing row would be printed as raw bytes.
void PrintTo(const PhotoCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class PhotoEntryTest : public ::testing::TestWithParam<PhotoCase>
{
};

// The path ends at the first $$ and the comment at the next one, so "/p/a.jpg$$一$$二" gives the
// comment 一 and drops 二. The <> in a comment is kept as stored.
TEST_P(PhotoEntryTest, SplitsAtTheFirstMarker)
{
    const PhotoCase& c = GetParam();
    const notes::NotePhoto photo = notes::ParsePhoto(QString::fromUtf16(c.entry));
    EXPECT_EQ(photo.path, QString::fromUtf16(c.path));
    EXPECT_EQ(photo.comment, QString::fromUtf16(c.comment));
}

// QString compares null and empty as equal, so the rows with an empty comment or path do not tell
// the two apart.
INSTANTIATE_TEST_SUITE_P(
    Table, PhotoEntryTest,
    ::testing::Values(PhotoCase{"PathAndComment", u"/p/a.jpg$$前<>後", u"/p/a.jpg", u"前<>後"},
                      PhotoCase{"EmptyComment", u"/p/a.jpg$$", u"/p/a.jpg", u""},
                      PhotoCase{"NoMarkerIsAPathAlone", u"/p/a.jpg", u"/p/a.jpg", u""},
                      PhotoCase{"FurtherPartsIgnored", u"/p/a.jpg$$一$$二", u"/p/a.jpg", u"一"},
                      PhotoCase{"WindowsPathKeptAsStored", u"C:\\写真\\a.jpg$$x", u"C:\\写真\\a.jpg", u"x"},
                      PhotoCase{"Missing", u"", u"", u""}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored "/p/a.jpg" parses to the same photo as "/p/a.jpg$$" but is written back in the second
// form: the photo survives a round trip, the exact text need not.
TEST(PhotoEntry, WritesTheMarkerAlsoAfterAnEmptyComment)
{
    EXPECT_EQ(notes::PhotoEntry({u"/p/a.jpg"_s, QString()}), u"/p/a.jpg$$"_s);
    EXPECT_EQ(notes::PhotoEntry({u"/p/a.jpg"_s, u"a<>b"_s}), u"/p/a.jpg$$a<>b"_s);
}

// ---- Loading -----------------------------------------------------------------------------

using NoteLoadTest = notestest::NoteLogTest;

TEST_F(NoteLoadTest, MissingLogLoadsEmpty)
{
    // -1 tells a log that was not loaded yet from one that loaded and holds no notes, which counts
    // 0.
    EXPECT_EQ(log.LogCount(), -1);
    load();
    EXPECT_EQ(log.LogCount(), 0);
    EXPECT_EQ(log.TotalPrice(), 0);
    EXPECT_TRUE(log.Listed(notes::kAllKinds).isEmpty());
    EXPECT_EQ(log.LogFile(), path(u"Data/Car/Note.log"_s));
}

// The file holds b, a, c, n. Notes b and c share a date and come out in the order they were
// written.
TEST_F(NoteLoadTest, NotesStandInDateOrderAndAMissingDateFirst)
{
    writeLog(Note(u"b"_s, u"2009/02/01"_s, u"オイル"_s, u"B"_s, u"100"_s) +
             Note(u"a"_s, u"2008/12/24"_s, u"タイヤ"_s, u"A"_s, u"200"_s) +
             Note(u"c"_s, u"2009/02/01"_s, u"オイル"_s, u"C"_s, u"300"_s) +
             Section(u"n"_s, {{u"Assortment"_s, u"洗車"_s}}));
    load();
    ASSERT_EQ(log.LogCount(), 4);
    EXPECT_EQ((QStringList{log.Section(0), log.Section(1), log.Section(2), log.Section(3)}),
              (QStringList{u"n"_s, u"a"_s, u"b"_s, u"c"_s}));
    // It sorts first but shows today's date.
    EXPECT_EQ(log.Dates(0), u"2009/03/15"_s);
    EXPECT_EQ(log.TotalPrice(), 600);
    // Kinds are listed once each, in the order they first appear among the sorted notes, so the
    // second オイル adds nothing.
    EXPECT_EQ(log.Assortments(), (QStringList{u"洗車"_s, u"タイヤ"_s, u"オイル"_s}));
    EXPECT_EQ(log.IndexOf(u"c"_s), 3);
    EXPECT_EQ(log.IndexOf(u"x"_s), -1);
    // Index 4 is one past the last of four notes and raises an error, whereas an unknown section
    // name just gives -1.
    EXPECT_THROW(log.Record(4), VbError);
}

// Note 3 has its kind in half-width letters, which does not match the full-width オイル, so the
// filter gives 1 and 4.
TEST_F(NoteLoadTest, FilterListsOneKindExactlyAndAllForTheAllEntry)
{
    writeLog(Note(u"1"_s, u"2009/01/01"_s, u"オイル"_s) + Note(u"2"_s, u"2009/01/02"_s, u"タイヤ"_s) +
             Note(u"3"_s, u"2009/01/03"_s, u"ｵｲﾙ"_s) + Note(u"4"_s, u"2009/01/04"_s, u"オイル"_s));
    load();
    EXPECT_EQ(log.Listed(notes::kAllKinds), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_EQ(log.Listed(u"オイル"_s), (QStringList{u"1"_s, u"4"_s}));
    EXPECT_TRUE(log.Listed(u"無い種別"_s).isEmpty());
}

// One unreadable value must not cost the note or those after it: all three sections load.
TEST_F(NoteLoadTest, DamagedNumbersAndPhotoCountsReadWhatCanBeRead)
{
    writeLog(
        Section(u"s"_s, {{u"Date"_s, u"2009/01/01"_s},
                         {u"Price"_s, u"三千円"_s},
                         {u"OD"_s, u"12k"_s},
                         {u"PhotoNum"_s, u"2147483647"_s},
                         {u"Photo1"_s, u"/gone/a.jpg"_s},
                         {u"Memo"_s, u"m"_s}}) +
        Section(u"t"_s, {{u"Date"_s, u"2009/01/02"_s}, {u"PhotoNum"_s, u"-3"_s}, {u"Photo1"_s, u"/x$$"_s}}) +
        Section(u"u"_s, {{u"Date"_s, u"2009/01/03"_s}, {u"Photo1"_s, u"/x$$"_s}}));
    load();
    ASSERT_EQ(log.LogCount(), 3);
    const notes::NoteRecord& s = log.Record(0);
    // A price that starts with no digit reads as 0, while "12k" keeps its leading 12.
    EXPECT_EQ(s.Price, 0);
    EXPECT_EQ(s.Od, 12);
    // A count far beyond the section's keys does not read on for ever.
    EXPECT_LE(s.PhotoNum, 6);
    ASSERT_GE(s.Photos.size(), 1);
    EXPECT_EQ(s.Photos.at(0), (notes::NotePhoto{u"/gone/a.jpg"_s, QString()}));
    EXPECT_EQ(s.Memo, u"m"_s);
    // A negative count reads as 0, so the Photo1 key of this section is ignored.
    EXPECT_EQ(log.PhotoNum(1), 0);
    // Photo keys beyond PhotoNum, or without it, are never read.
    EXPECT_TRUE(log.Record(2).Photos.isEmpty());
    EXPECT_EQ(notes::ColumnText(log.Record(2), u"Photo"_s), u"未登録"_s);
}

// Column keys are not the file's key names: Assort shows the value stored as Assortment. The photo
// column turns the count 2 into 2枚, the memo 一<>二 loses its line mark, and the unknown key Other
// gives an empty text.
TEST_F(NoteLoadTest, RowTextsByColumnKey)
{
    writeLog(Section(u"s"_s, {{u"Date"_s, u"2009/01/01"_s},
                              {u"Assortment"_s, u"オイル"_s},
                              {u"Content"_s, u"交換"_s},
                              {u"Place"_s, u"[ディーラー] 市内店"_s},
                              {u"Price"_s, u"3000"_s},
                              {u"OD"_s, u"12000"_s},
                              {u"PhotoNum"_s, u"2"_s},
                              {u"Photo1"_s, u"/a.jpg$$"_s},
                              {u"Photo2"_s, u"/b.jpg$$"_s},
                              {u"Memo"_s, u"一<>二"_s}}));
    load();
    const notes::NoteRecord& r = log.Record(0);
    const QStringList keys{u"Date"_s, u"Assort"_s, u"Content"_s, u"Place"_s, u"Price"_s,
                           u"OD"_s,   u"Photo"_s,  u"Memo"_s,    u"Other"_s};
    QStringList texts;
    for (const QString& key : keys) {
        texts << notes::ColumnText(r, key);
    }
    EXPECT_EQ(texts, (QStringList{u"2009/01/01"_s, u"オイル"_s, u"交換"_s, u"[ディーラー] 市内店"_s,
                                  u"3000"_s, u"12000"_s, u"2枚"_s, u"一二"_s, QString()}));
}

// Each note costs 1, so the count and the total must both be 3000; a note dropped or read twice
// would show in both.
TEST_F(NoteLoadTest, ThousandsOfNotesAllLoad)
{
    QString text;
    for (int i = 0; i < 3000; ++i) {
        text += Note(u"n"_s + QString::number(i), u"2009/01/01"_s, u"オイル"_s, u"c"_s, u"1"_s);
    }
    writeLog(text);
    load();
    EXPECT_EQ(log.LogCount(), 3000);
    EXPECT_EQ(log.TotalPrice(), 3000);
}

} // namespace
