#pragma once

#include "common/failure/VbError.h"
#include "common/ini/mIniFile.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace fuellog
{

/// The list-column keys every list-shaped record book keeps in its settings
/// file (Mileage.ini [Mileage], Purchase.ini [Purchase], Note.ini [Note],
/// Exchange.ini [Exchange]): five parallel lists joined with "<>", entry i of
/// each describing list column i in display order, and the view LogType.
///
/// - Key: the record key the column shows, also the list column's key, by
///   which live widths are matched.
/// - Text: the caption.
/// - Width: twips, a decimal integer.
/// - Check: "True" shown, "False" hidden.
/// - Align: "0" left, "1" right.
///
/// Each table has a fixed column count and default lists of that length; a
/// missing or empty list key takes its default. Consumers read entries 0 to
/// count - 1 by position; entries past the count are ignored and kept.
struct ColumnDefaults {
    int32_t count = 0;
    QString Width;
    QString Text;
    QString Check;
    QString Key;
    QString Align;
};

/// One shown column of a list set-up.
struct ListColumn {
    /// Position of the entry in the lists (0-based), not in the list view.
    int32_t entry = 0;
    QString Key;
    QString Text;
    /// Whole twips (the stored text converted as the whole-number conversion does).
    int32_t Width = 0;
    /// 0 left, 1 right (other numbers passed on as stored).
    int32_t Align = 0;
    /// The width is the table's default for this key: the list may widen it
    /// on screen to show the caption whole (a width the driver set stays).
    bool DefaultWidth = false;
};

/// The shown columns of a list set-up, in list order, as far as the lists
/// could be read. `failure` is set when an entry could not be used: a list
/// with fewer than `count` entries (9, subscript out of range), or a Check,
/// Width or Align entry that does not convert (13, type mismatch). The
/// columns before the failing entry stay in `columns`; the caller adds them
/// and then reports the failure with its own place and message.
struct ShownColumns {
    QList<ListColumn> columns;
    std::optional<ErrObject> failure;
};

/// The column lists and view of one table, as read from and written to its
/// section.
class ColumnSettings
{
public:
    explicit ColumnSettings(ColumnDefaults defaults);

    const ColumnDefaults& defaults() const { return m_defaults; }
    int32_t count() const { return m_defaults.count; }

    // The current lists, "<>"-joined. A let only stores the text.
    QString Width;
    QString Text;
    QString Check;
    QString Key;
    QString Align;
    /// 0 the list view ("一覧表示"), 1 the single-record view ("個別表示").
    int32_t LogType = 0;

    /// Sets the lists back to the defaults and LogType to 0.
    void Reset();

    /// Reads Width, Check, Text, Key, Align (strings, each with its default
    /// list) and LogType (a Long, default `logTypeDefault`) from `section` of
    /// `file`. Missing keys, a missing file or a failed read (which the INI
    /// layer reports) give the defaults.
    void Read(const QString& section, const QString& file, int32_t logTypeDefault = 0);

    /// The edits that write the five lists, in the order the settings files
    /// have always had them: Check, Width, Text, Key, Align.
    QList<mIniFile::IniEdit> ListEdits(const QString& section) const;
    /// The edit that writes LogType as decimal text.
    mIniFile::IniEdit LogTypeEdit(const QString& section) const;

    /// Applying the lists to a list: for i from 0 to count - 1, every entry
    /// whose Check converts to True gives a column (see ShownColumns).
    ShownColumns Shown() const;

    /// Takes the live widths of the list's columns before the lists are
    /// written: for every (key, width in twips) pair and every entry j of the
    /// Key list whose text equals that key, width entry j becomes the width
    /// rounded to a whole twip (half to even), as decimal text. Entries of
    /// hidden columns (no pair) keep their stored width. A Width list shorter
    /// than the Key list is padded with empty entries where a width is set.
    /// A width that cannot be made a whole number leaves its entry unchanged.
    void RefreshWidths(const QList<QPair<QString, double>>& liveWidths);

    /// Splits a "<>"-joined list; an empty text gives no entries.
    static QStringList SplitList(const QString& list);
    static QString JoinList(const QStringList& entries);

private:
    ColumnDefaults m_defaults;
};

} // namespace fuellog
