/*
 * Checks how a note becomes an HTML page, first as text in memory and then as a file. NotePageText
 * gets a template string and a hand-built record, and small helpers cut the result into named
 * lines and photo copies for comparison. The file tests start from a loaded log, pass HtmlConv a
 * row of a filtered list and read back the page it wrote. Their template and log are put on disk
 * in SetUp, before the log is loaded.
 */
#include "notes_fixture.h"

#include "notes/NoteLog.h"
#include "notes/NotePage.h"
#include "shell/PageFiller.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using notestest::Keys;
using notestest::Section;

namespace
{

/// Every placeholder, one per line, and a photo block between them.
const QString kTemplate = u"index={note_index}\ncount={note_count}\ndate={note_date}\n"
                          u"kind={note_assortment}\ncontent={note_content}\nplace={note_place}\n"
                          u"price={note_price}\nod={note_od}\nmemo={note_memo}\n"
                          u"<!-- BEGIN photo -->\n  photo={note_photo}|{note_comment}|{note_content}\n"
                          u"<!-- END photo -->\nend\n"_s;

// The values are chosen to disturb the filling: markup in the kind, a placeholder in the content,
// an ampersand in the place and a <> line mark in the memo.
notes::NoteRecord noteWith(QList<notes::NotePhoto> photos)
{
    notes::NoteRecord r;
    r.Section = u"s"_s;
    r.Date = u"2009/01/10"_s;
    r.Assortment = u"<b>オイル</b>"_s;
    r.Content = u"交換 {note_price}"_s;
    r.Place = u"A&B"_s;
    r.Price = 3000;
    r.Od = 12000;
    r.Memo = u"一行目<>二行目"_s;
    // Taken before the list is moved away below, since the size of a moved-from list can no longer
    // be relied on. The count and the list must agree.
    r.PhotoNum = static_cast<int32_t>(photos.size());
    r.Photos = std::move(photos);
    return r;
}

// Carriage returns go first, so the checks do not depend on the line ending. The page is copied
// because remove() changes the string it is called on.
QStringList lines(const QString& page)
{
    return QString(page).remove(u'\r').split(u'\n');
}

/// The filled copies of the photo block; the copies stand one after another.
QStringList photoLines(const QString& page)
{
    QStringList found;
    const QStringList pieces = QString(page).remove(u'\r').split(u"photo="_s);
    // Piece 0 is the text in front of the first "photo=", so a page without photos gives an empty
    // list. The copies are indented in the template, so looking at how a line starts would not
    // find them.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        found << u"photo="_s + pieces.at(i).section(u'\n', 0, 0);
    }
    return found;
}

// Returns what follows "name=" in the first line that starts so. The special text for a missing
// line keeps it apart from a line whose value is empty.
QString lineOf(const QString& page, const QString& name)
{
    for (const QString& line : lines(page)) {
        if (line.startsWith(name + u'=')) {
            return line.mid(name.size() + 1);
        }
    }
    return u"<no line>"_s;
}

TEST(NotePageText, FillsTheNoteEscapedAndOneBlockCopyPerPhoto)
{
    const QString page = notes::NotePageText(
        kTemplate,
        noteWith(
            {{u"/car/a 1.jpg"_s, u"前<>後"_s}, {u"/car/b.jpg"_s, QString()}, {u"/car/c.jpg"_s, u"<i>"_s}}),
        2, 10);
    // Position and count are the caller's arguments 2 and 10; the record knows neither.
    EXPECT_EQ(lineOf(page, u"index"_s), u"2"_s);
    EXPECT_EQ(lineOf(page, u"count"_s), u"10"_s);
    EXPECT_EQ(lineOf(page, u"kind"_s), u"&lt;b&gt;オイル&lt;/b&gt;"_s);
    // A value is never scanned again for placeholders.
    EXPECT_EQ(lineOf(page, u"content"_s), u"交換 {note_price}"_s);
    EXPECT_EQ(lineOf(page, u"place"_s), u"A&amp;B"_s);
    EXPECT_EQ(lineOf(page, u"od"_s), u"12000"_s);
    // Each line of a memo or comment ends in a break, the last one too, so two lines give two
    // breaks. An empty comment gives none, as the second photo below shows.
    EXPECT_EQ(lineOf(page, u"memo"_s), u"一行目<br />二行目<br />"_s);
    // The expected addresses come from fileUrl itself, so this checks that paths pass through it,
    // not how it encodes the space in "a 1.jpg".
    EXPECT_EQ(
        photoLines(page),
        (QStringList{
            u"photo="_s + PageFiller::fileUrl(u"/car/a 1.jpg"_s) + u"|前<br />後<br />|交換 {note_price}"_s,
            u"photo="_s + PageFiller::fileUrl(u"/car/b.jpg"_s) + u"||交換 {note_price}"_s,
            u"photo="_s + PageFiller::fileUrl(u"/car/c.jpg"_s) + u"|&lt;i&gt;<br />|交換 {note_price}"_s}));
    EXPECT_FALSE(page.contains(u"<!--"_s));
    EXPECT_TRUE(page.endsWith(u"end\n"_s));
}

TEST(NotePageText, WithoutPhotosTheBlockAndItsMarkersLeave)
{
    const QString page = notes::NotePageText(kTemplate, noteWith({}), 1, 1);
    EXPECT_TRUE(photoLines(page).isEmpty());
    EXPECT_FALSE(page.contains(u"BEGIN photo"_s));
    EXPECT_FALSE(page.contains(u"END photo"_s));
    // Only the block goes. The line end before its BEGIN marker and the one after its END marker
    // both stay, which leaves one blank line before "end".
    EXPECT_TRUE(page.contains(u"memo=一行目<br />二行目<br />\n\nend\n"_s)) << page.toStdString();
}

// Values that spell the markers come out as escaped text and do not move the block's bounds: one
// photo still gives one copy, and the template's last line survives.
TEST(NotePageText, BlockIsFoundInTheTemplateNotInTheValues)
{
    notes::NoteRecord r = noteWith({{u"/car/a.jpg"_s, u"<!-- END photo -->"_s}});
    r.Memo = u"<!-- BEGIN photo -->"_s;
    const QString page = notes::NotePageText(kTemplate, r, 1, 1);
    EXPECT_EQ(photoLines(page).size(), 1);
    EXPECT_EQ(lineOf(page, u"memo"_s), u"&lt;!-- BEGIN photo --&gt;<br />"_s);
    EXPECT_TRUE(page.endsWith(u"end\n"_s));
}

// A BEGIN marker without its END makes no block. It stays as text and {note_photo} stays unfilled
// although the note has a photo, while {note_od} is filled as usual.
TEST(NotePageText, TemplateWithoutBlockIsFilledAsItStands)
{
    EXPECT_EQ(notes::NotePageText(u"{note_od} <!-- BEGIN photo --> {note_photo}"_s,
                                  noteWith({{u"/a.jpg"_s, {}}}), 1, 1),
              u"12000 <!-- BEGIN photo --> {note_photo}"_s);
}

// {note_photo} and {note_comment} have a value only within a copy of the block. {note_od} on the
// same tail line is filled, so the line itself is not skipped.
TEST(NotePageText, PhotoPlaceholdersOutsideTheBlockStayAsTheyStand)
{
    const QString page = notes::NotePageText(
        u"head {note_photo} {note_comment}\n<!-- BEGIN photo -->[{note_photo}]<!-- END photo -->\n"
        u"tail {note_photo} {note_comment} {note_od}\n"_s,
        noteWith({{u"/car/a.jpg"_s, u"一"_s}, {u"/car/b.jpg"_s, u"二"_s}}), 1, 1);
    EXPECT_TRUE(page.startsWith(u"head {note_photo} {note_comment}\n["_s)) << page.toStdString();
    EXPECT_TRUE(page.endsWith(u"]\ntail {note_photo} {note_comment} 12000\n"_s)) << page.toStdString();
}

// A drive-letter path gives an empty address, but the block copy stays, so the photo's comment can
// still be read.
TEST(NotePageText, WindowsPathShowsNoPicture)
{
    const QString page = notes::NotePageText(kTemplate, noteWith({{u"C:\\写真\\a.jpg"_s, u"c"_s}}), 1, 1);
    EXPECT_EQ(photoLines(page), QStringList{u"photo=|c<br />|交換 {note_price}"_s});
}

// ---- The page file -----------------------------------------------------------------------

class NotePageTest : public notestest::NoteLogTest
{
protected:
    // Two of the three notes are オイル, so a row in the filtered list (a, c) differs from the note's
    // place in the log (a, b, c). A mix-up of the two would show the wrong date.
    void SetUp() override
    {
        NoteLogTest::SetUp();
        testsupport::writeCp932(templatePath(), kTemplate);
        writeLog(Section(u"a"_s, {{u"Date"_s, u"2009/01/01"_s}, {u"Assortment"_s, u"オイル"_s}}) +
                 Section(u"b"_s, {{u"Date"_s, u"2009/01/02"_s},
                                  {u"Assortment"_s, u"タイヤ"_s},
                                  {u"PhotoNum"_s, u"1"_s},
                                  {u"Photo1"_s, u"/car/t.jpg$$溝"_s}}) +
                 Section(u"c"_s, {{u"Date"_s, u"2009/01/03"_s}, {u"Assortment"_s, u"オイル"_s}}));
        load();
    }
    QString templatePath() const { return notes::TemplatePathIn(path(u"Skin/Default/Template/"_s)); }
    QString pagePath() const { return notes::PagePathIn(path(u"Data"_s)); }
    // Reads the file anew at each call, so it shows what the latest conversion wrote.
    QString page() const { return testsupport::readCp932(pagePath()); }
};

TEST_F(NotePageTest, ShowsTheNoteOfTheListedRow)
{
    const QStringList listed = log.Listed(u"オイル"_s);
    // Rows count from 1 in the filtered list, so 2 in (a, c) is c of 2009/01/03. The count shown
    // is the one passed in, here the 3 notes of the whole log.
    int32_t index = 2;
    ASSERT_TRUE(notes::HtmlConv(index, listed, log.LogCount(), logFile(), templatePath(), pagePath(), today));
    EXPECT_EQ(lineOf(page(), u"index"_s), u"2"_s);
    EXPECT_EQ(lineOf(page(), u"count"_s), u"3"_s);
    EXPECT_EQ(lineOf(page(), u"date"_s), u"2009/01/03"_s);

    // A row below the first is raised to 1 and written back through the argument, so the caller
    // learns which row is shown.
    index = 0;
    ASSERT_TRUE(
        notes::HtmlConv(index, log.Listed(u"タイヤ"_s), 3, logFile(), templatePath(), pagePath(), today));
    EXPECT_EQ(index, 1);
    // Note b has no Content key, so nothing follows the last bar.
    EXPECT_EQ(photoLines(page()),
              QStringList{u"photo="_s + PageFiller::fileUrl(u"/car/t.jpg"_s) + u"|溝<br />|"_s});
}

TEST_F(NotePageTest, MissingTemplateOrRowIsReported)
{
    // Row 4 lies past the three listed notes. Unlike row 0 it is not brought into range but
    // refused.
    int32_t index = 4;
    EXPECT_FALSE(notes::HtmlConv(index, log.Listed(notes::kAllKinds), 3, logFile(), templatePath(),
                                 pagePath(), today));
    EXPECT_TRUE(ui->messageTexts().join(u' ').contains(u"整備ノート　HTML変換エラー"_s));
    // Both failures show the same text, so a message left from the first would satisfy the second
    // check. The row is valid next time, which leaves the removed template as the cause.
    ui->clear();
    QFile::remove(templatePath());
    index = 1;
    EXPECT_FALSE(notes::HtmlConv(index, log.Listed(notes::kAllKinds), 3, logFile(), templatePath(),
                                 pagePath(), today));
    EXPECT_TRUE(ui->messageTexts().join(u' ').contains(u"整備ノート　HTML変換エラー"_s));
}

} // namespace
