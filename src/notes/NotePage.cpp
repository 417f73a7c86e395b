/*
 * Builds the HTML page of one note. HtmlConv leaves the row and file handling to
 * mRovana::BuildRowPage and gives it a callback, which reads the note and passes it to
 * NotePageText. There noteFiller sets the values the whole page shares, and the photo values are
 * added to the same filler later, so the order of the fill calls matters.
 */
#include "notes/NotePage.h"

#include "notes/NoteLog.h"
#include "shell/PageFiller.h"
#include "shell/mRovanaPages.h"

using namespace Qt::StringLiterals;

namespace notes
{

namespace
{

const QString kBegin = u"<!-- BEGIN photo -->"_s;
const QString kEnd = u"<!-- END photo -->"_s;

PageFiller noteFiller(const NoteRecord& r, int32_t index, int32_t count)
{
    PageFiller filler;
    mRovana::SetToolPlaceholders(filler);
    filler.setText(u"note_index"_s, QString::number(index));
    filler.setText(u"note_count"_s, QString::number(count));
    filler.setText(u"note_date"_s, r.Date);
    filler.setText(u"note_assortment"_s, r.Assortment);
    filler.setText(u"note_content"_s, r.Content);
    filler.setText(u"note_place"_s, r.Place);
    filler.setText(u"note_price"_s, QString::number(r.Price));
    filler.setText(u"note_od"_s, QString::number(r.Od));
    // The memo is stored as lines joined with "<>", so it goes through setLines, not setText.
    filler.setLines(u"note_memo"_s, r.Memo);
    return filler;
}

} // namespace

QString TemplatePathIn(const QString& skinTemplateFolder)
{
    // No slash is added here, unlike in PagePathIn: "skin/" gives "skin/Note.html", while "data"
    // gives "data/Note.html" there.
    return skinTemplateFolder + u"Note.html"_s;
}

QString PagePathIn(const QString& dataFolder)
{
    return dataFolder + u"/Note.html"_s;
}

QString NotePageText(const QString& templateText, const NoteRecord& record, int32_t index, int32_t count)
{
    PageFiller filler = noteFiller(record, index, count);
    const std::optional<PageFiller::Block> block = PageFiller::splitBlock(templateText, kBegin, kEnd);
    // Without the block the record's photos do not appear on the page.
    if (!block) {
        return filler.fill(templateText);
    }
    // The photo placeholders belong to the block: outside it they stay as
    // they stand, so the rest of the page is filled before any photo's.
    const QString before = filler.fill(block->before);
    const QString after = filler.fill(block->after);
    // Trimming drops the line breaks next to the markers, so the copies follow each other
    // directly.
    const QString photoTemplate = block->inner.trimmed();
    QString photos;
    for (const NotePhoto& photo : record.Photos) {
        // Each copy gets its own photo's values; the note's values stand in
        // the copy too.
        filler.setFileUrl(u"note_photo"_s, photo.path);
        // Both photo values are set on every pass, even when empty; otherwise a photo without a
        // comment would show the one before it.
        filler.setLines(u"note_comment"_s, photo.comment);
        photos += filler.fill(photoTemplate);
    }
    return before + photos + after;
}

bool HtmlConv(int32_t& Index, const QStringList& listed, int32_t count, const QString& logFile,
              const QString& templatePath, const QString& pagePath, const QDate& today)
{
    // The note is read from the log file by section name, not taken from the loaded records.
    // `count` covers all loaded notes, not the filtered rows: with 3 of 10 notes listed, the
    // second row shows index 2 and count 10.
    return mRovana::BuildRowPage(
        Index, listed, templatePath, pagePath, u"cNote.HtmlConv"_s, u"整備ノート　HTML変換エラー"_s,
        [&](const QString& text, const QString& section, int32_t index) -> QString {
            return NotePageText(text, ReadRecord(logFile, section, today), index, count);
        });
}

} // namespace notes
