#pragma once

#include <QString>

class QDateEdit;
class QLabel;
class QWidget;

/// The stored date of a record an edit form shows in its date picker.
///
/// A date the program's date conversion reads ("2009/1/5" too) is shown in
/// the picker. One it cannot read, or the picker cannot show, is not
/// replaced behind the user's back by the picker's date: it is kept, a red
/// line says so, and it stays until the user chooses a date.
class KeptDate
{
public:
    /// The red line, hidden; its object name is "lblDateKept".
    static QLabel* NewLabel(QWidget* parent);

    /// Shows `stored` in `picker`, or keeps it and says so in `label`;
    /// `what` names the date in the message ("実施日", "購入日").
    void Show(QDateEdit* picker, QLabel* label, const QString& stored, const QString& what);

    /// The stored text kept; empty when the picker's date is the one to store.
    const QString& Kept() const { return m_kept; }

    /// The text a save writes: the kept one; the stored one while the picker
    /// still shows its date ("2009/1/5" stays as it is); else the picker's
    /// date as a short date.
    QString ToStore(const QDateEdit* picker) const;

private:
    QString m_stored;
    QString m_kept;
};
