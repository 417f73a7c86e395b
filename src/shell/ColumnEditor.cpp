/*
 * Edits the fuel log's five column lists as rows, apart from the fuel log itself. Fill splits the
 * lists into rows, from the current or the default lists; the edits change those rows and the
 * selection; Lists joins them again and Store hands them back. Until Store runs, the fuel log
 * keeps its own lists. The rows stay numbered from 1 while the vector counts from 0, hence the "-
 * 1" at each access.
 */
#include "shell/ColumnEditor.h"

#include "common/failure/VbError.h"
#include "common/text/cp932.h"
#include "common/text/mFormat.h"
#include "shell/BookRegistry.h"

#include <QStringList>

#include <utility>

using namespace Qt::StringLiterals;

namespace shell
{

namespace
{

const QString Joiner = u"<>"_s;

QStringList Split(const QString& list)
{
    // Splitting an empty string would give one empty entry; an empty list must count as none, so
    // that Fill finds it short.
    return list.isEmpty() ? QStringList() : list.split(Joiner);
}

ColumnLists CurrentLists(const IMileage& m)
{
    // The order must match the fields of ColumnLists: all five are strings, so a mix-up would
    // still compile.
    return {m.ColumnCheck(), m.ColumnWidth(), m.ColumnText(), m.ColumnKey(), m.ColumnAlign()};
}

ColumnLists DefaultLists(const IMileage& m)
{
    return {m.DefColumnCheck(), m.DefColumnWidth(), m.DefColumnText(), m.DefColumnKey(), m.DefColumnAlign()};
}

/// A shown flag as the fuel list reads it (the Boolean conversion); a flag
/// that does not convert shows unticked, so OK writes it back as "False".
bool ReadFlag(const QString& text)
{
    try {
        return mFormat::TextToBoolean(text);
    } catch (const VbError&) {
        return false;
    }
}

} // namespace

void ColumnEditor::Load(const IMileage& mileage)
{
    Fill(mileage.DefColumnCount(), CurrentLists(mileage));
}

void ColumnEditor::LoadDefaults(const IMileage& mileage)
{
    Fill(mileage.DefColumnCount(), DefaultLists(mileage));
}

void ColumnEditor::Fill(int32_t count, const ColumnLists& lists)
{
    const QStringList check = Split(lists.Check);
    const QStringList width = Split(lists.Width);
    const QStringList text = Split(lists.Text);
    const QStringList key = Split(lists.Key);
    const QStringList align = Split(lists.Align);
    // With a count of 15, a list of 14 entries raises; one of 16 passes, and its last entry is
    // missing from what Lists returns.
    for (const QStringList* list : {&check, &width, &text, &key, &align}) {
        if (list->size() < count) {
            Raise(vberr::SubscriptOutOfRange);
        }
    }
    QVector<ColumnRow> rows;
    rows.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        rows.push_back(ColumnRow{text.at(i), ReadFlag(check.at(i)), width.at(i), align.at(i), key.at(i)});
    }
    // Replaced only once every row is built, so a raise above keeps the old rows; the selection is
    // not touched.
    m_rows = std::move(rows);
}

const ColumnRow& ColumnEditor::Row(int32_t row) const
{
    if (row < 1 || row > RowCount()) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return m_rows.at(row - 1);
}

void ColumnEditor::SetChecked(int32_t row, bool shown)
{
    // Called for its range check alone, before anything changes.
    Row(row);
    m_rows[row - 1].Check = shown;
}

void ColumnEditor::SelectRow(int32_t row)
{
    Row(row);
    m_selected = row;
}

bool ColumnEditor::UpEnabled() const
{
    // Row 2 is excluded because moving it up would displace row 1. With 5 rows, 3 to 5 may go up
    // and 2 to 4 down; selection 0 fails both tests.
    return m_selected >= 3 && m_selected <= RowCount();
}

bool ColumnEditor::DownEnabled() const
{
    return m_selected >= 2 && m_selected < RowCount();
}

void ColumnEditor::Swap(int32_t row, int32_t other)
{
    // Does not check its rows: MoveUp and MoveDown test the enabled state first.
    std::swap(m_rows[row - 1], m_rows[other - 1]);
    m_selected = other;
}

void ColumnEditor::MoveUp()
{
    if (!UpEnabled()) {
        Raise(vberr::InvalidCall);
    }
    Swap(m_selected, m_selected - 1);
}

void ColumnEditor::MoveDown()
{
    if (!DownEnabled()) {
        Raise(vberr::InvalidCall);
    }
    Swap(m_selected, m_selected + 1);
}

std::optional<QString> ColumnEditor::Change(const QString& caption, const QString& width)
{
    // Raises while the selection is still 0.
    Row(m_selected);
    // An empty or non-numeric width would make the fuel list's set-up fail
    // the next time the vehicle opens.
    const QString w = width.trimmed();
    bool isNumber = !w.isEmpty();
    for (const QChar c : w) {
        // Only the digits 0 to 9 pass, so "-5" and "1.5" are refused, while " 1200 " is stored
        // trimmed as "1200".
        isNumber = isNumber && c >= u'0' && c <= u'9';
    }
    if (!isNumber) {
        return u"カラム幅は数値（twip）で入力してください。"_s;
    }
    if (caption.contains(Joiner)) {
        return u"項目名に「<>」は使えません。"_s;
    }
    if (!cp932::canEncode(caption)) {
        return u"項目名に保存できない文字が含まれています。"_s;
    }
    // Reached only after all checks, so a refusal leaves both fields alone.
    ColumnRow& r = m_rows[m_selected - 1];
    r.Text = caption;
    r.Width = w;
    return std::nullopt;
}

ColumnLists ColumnEditor::Lists() const
{
    QStringList check, width, text, key, align;
    for (const ColumnRow& r : m_rows) {
        check << (r.Check ? u"True"_s : u"False"_s);
        width << r.Width;
        text << r.Text;
        key << r.Key;
        align << r.Align;
    }
    return {check.join(Joiner), width.join(Joiner), text.join(Joiner), key.join(Joiner), align.join(Joiner)};
}

void ColumnEditor::Store(IMileage& mileage) const
{
    const ColumnLists l = Lists();
    mileage.setColumnCheck(l.Check);
    mileage.setColumnWidth(l.Width);
    mileage.setColumnText(l.Text);
    mileage.setColumnKey(l.Key);
    mileage.setColumnAlign(l.Align);
}

} // namespace shell
