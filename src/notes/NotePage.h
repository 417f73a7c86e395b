#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>

/// The note page "Note.html": one note, built from the skin's template
/// "Note.html" into the data folder, its photo block repeated once per photo.
namespace notes
{

struct NoteRecord;

/// `skinTemplateFolder` (ending in "/") + "Note.html".
QString TemplatePathIn(const QString& skinTemplateFolder);
/// `dataFolder` + "/Note.html".
QString PagePathIn(const QString& dataFolder);

/// The page text of `record` from `templateText`: every "{note_...}" and
/// "{tool_...}" placeholder filled in one pass, texts escaped, the memo's and
/// comments' lines each followed by "<br />", photo paths as file URLs. The
/// block from "<!-- BEGIN photo -->" to the first "<!-- END photo -->" is
/// found in the template before anything is filled in; its trimmed inner text
/// is repeated once per photo, photo 1 first, and the block with its markers
/// leaves the page when there is no photo. A template without the block is
/// filled as it stands. `index` is the row's 1-based list position, `count`
/// every loaded note.
QString NotePageText(const QString& templateText, const NoteRecord& record, int32_t index, int32_t count);

/// Builds the page of the listed row `Index` (1-based; 0 is taken as 1 and
/// the caller's variable becomes 1): `listed` holds the listed rows' section
/// names in list order, `count` the number of loaded notes. The note is read
/// from `logFile`. A failure (a missing template, a row outside the list) is
/// logged as "cNote.HtmlConv" and shown as "整備ノート　HTML変換エラー"; true
/// when the page was written.
bool HtmlConv(int32_t& Index, const QStringList& listed, int32_t count, const QString& logFile,
              const QString& templatePath, const QString& pagePath, const QDate& today);

} // namespace notes
