#pragma once

#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

namespace shell
{

class IMileage;

/// One row of the fuel-log column page: entry r - 1 of the five lists.
struct ColumnRow {
    QString Text;       ///< caption
    bool Check = false; ///< the column is shown
    QString Width;      ///< twips, as text
    QString Align;      ///< "0" left, "1" right
    QString Key;        ///< the record key the column shows

    bool operator==(const ColumnRow&) const = default;
};

/// The five lists as the fuel log keeps them, each joined with "<>".
struct ColumnLists {
    QString Check;
    QString Width;
    QString Text;
    QString Key;
    QString Align;

    bool operator==(const ColumnLists&) const = default;
};

/// The rows of the options dialog's 燃費ログ表示項目 page over the fuel log's
/// column lists: loaded from the current lists, reordered (row 1, the date
/// column, keeps first place), renamed, resized, shown or hidden, or set
/// back to the default lists, and stored into the fuel log only by OK.
/// Rows are numbered from 1.
class ColumnEditor
{
public:
    /// Reads the current lists of `mileage`: DefColumnCount rows, row r from
    /// entry r - 1 of each list. A list with fewer entries than that raises
    /// a VbError 9 (subscript out of range) and leaves the rows as they were;
    /// entries past the count are ignored.
    void Load(const IMileage& mileage);
    /// 初期値: the rows from the default lists. The selected row stays.
    void LoadDefaults(const IMileage& mileage);

    int32_t RowCount() const { return static_cast<int32_t>(m_rows.size()); }
    /// Row 1 .. RowCount(); another number raises a VbError 9.
    const ColumnRow& Row(int32_t row) const;
    /// The row's check box. Raises a VbError 9 for a row that does not exist.
    void SetChecked(int32_t row, bool shown);

    /// The row last clicked or moved to; 0 until a row is clicked.
    int32_t SelectedRow() const { return m_selected; }
    /// A click on a row. Raises a VbError 9 for a row that does not exist.
    void SelectRow(int32_t row);

    /// The buttons' states by the selected row: Up on row 3 and below, Down
    /// from row 2 to the row before the last; neither on row 1 or with no row.
    bool UpEnabled() const;
    bool DownEnabled() const;

    /// 上へ / 下へ: swaps the selected row with its neighbour in all five
    /// fields and follows it. Raises a VbError 5 when the move is not allowed
    /// (row 1 can neither move nor be passed).
    void MoveUp();
    void MoveDown();

    /// 変更: the selected row's caption and width as typed. Raises a VbError 9
    /// when no row is selected. A width that is empty or not a whole number
    /// of twips, or a caption the lists cannot hold ("<>" splits them, and
    /// the settings file holds only CP932 text), is refused: the message, and
    /// nothing changes.
    std::optional<QString> Change(const QString& caption, const QString& width);

    /// The rows as the five lists, entry k from row k + 1, flags "True"/"False".
    ColumnLists Lists() const;
    /// OK: sets the fuel log's lists in the order check, width, text, key, align.
    void Store(IMileage& mileage) const;

private:
    void Fill(int32_t count, const ColumnLists& lists);
    void Swap(int32_t row, int32_t other);

    QVector<ColumnRow> m_rows;
    int32_t m_selected = 0;
};

} // namespace shell
