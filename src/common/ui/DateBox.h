#pragma once

#include <QDate>
#include <QDateEdit>
#include <QString>

#include <array>
#include <optional>

/// The date box of every input form: a QDateEdit showing "yyyy/MM/dd", with
/// its calendar popup and its arrow keys, that takes a date as a driver
/// types it.
///
/// QDateTimeEdit's own section editing loses typed dates: a filled year moves
/// on by itself and the "/" typed after it then skips the month, typing over
/// a selected whole text or into a clicked, full section is refused, and a
/// day that does not fit the month is clamped. The box does the typing
/// itself, section by section:
/// - Typing starts in the section of the cursor or of the selection's start
///   and the first digit replaces what the section showed. Entering the box
///   by the keyboard (Tab, Shift+Tab, the label's shortcut, the form opening
///   on it) selects the year; a click keeps the section clicked.
/// - A section moves on by itself once it is full (four year digits, two
///   month or day digits) or no further digit could follow (a month from 2,
///   a day from 4); a "/" ("-" and "." too) typed right after that is
///   swallowed. A "/" closes a shorter section ("2026/3/7"). Digits alone
///   ("20260317") fill the sections in turn.
/// - Backspace erases the digit before the cursor; on a selected section it
///   empties the section, and in an empty one or at a section's start it
///   selects the section before. The separators stay.
/// - A pasted whole date ("2026/3/7") replaces the date.
/// - An input method left on does not compose into it: keys arrive as typed,
///   as in the Windows date picker.
/// As in the Windows date picker, Tab and Shift+Tab leave the box, Left and
/// Right (and "/") move to the section before or after and select it, and
/// Alt+Down or F4 opens the calendar (Esc in it closes it alone). The
/// calendar is Japanese whatever the system's locale: the year before the
/// month, Saturday blue, Sunday red.
/// While the text is a real date within the range, date() is that date; while
/// it is not (a part erased, "2026/02/30", a one-digit year), date() stays
/// the date the box had before the typing, a text that no further digit
/// makes a date is red, and when the typing ends (focus leaving, Enter, an
/// arrow, a click) the box shows that date again and a tooltip says why.
/// Enter then only puts it back and does not reach the dialog's default
/// button, so a save never stores a date the driver did not see. dateChanged
/// is emitted when the typing ends, once, if it changed the date (a date kept
/// by KeptDate stays kept after a typing that came to nothing).
class DateBox final : public QDateEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DateBox)

public:
    explicit DateBox(QWidget* parent = nullptr);
    ~DateBox() override;

    /// A date as a driver types or pastes it: the forms of mFormat::ParseDate
    /// ("2026/3/7", "2026/03/17", "26/3/7", full-width digits) with a year of
    /// four or two digits, or eight digits ("20260317"); nothing for a date
    /// that does not exist.
    static std::optional<QDate> ReadTyped(const QString& text);

    /// True, once, when a box of `form` was left with a text that was no
    /// date (a click on the save button right after "2026/02/30"): the box
    /// showed its earlier date again as the focus left, and a save now would
    /// store a date the driver may not have seen. The box takes the focus
    /// back and says so; a second press saves. Every form's save asks first.
    static bool HoldsBackSave(QWidget* form);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent* event) override;
#endif
    bool eventFilter(QObject* watched, QEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    QString textFromDateTime(const QDateTime& dateTime) const override;

private:
    /// The typing under way: what each section shows and where it goes on.
    struct Entry {
        QDate before;                 ///< the date when the typing began
        std::array<QString, 3> parts; ///< year, month, day as shown
        int section = 0;              ///< the section typed into
        bool fresh = true;            ///< the section shows what it had: a digit replaces it
        bool movedOn = false;         ///< it moved on by itself: one separator is swallowed
        bool done = false;            ///< the day moved on by itself: no digit follows
        QString shown;                ///< the text the box was given last
        int cursor = 0;               ///< and its cursor
        int selection = -1;           ///< and its selection's start, -1 for none
    };

    /// The real date of `text` within the box's range.
    std::optional<QDate> RealDate(const QString& text) const;
    /// Whether typing is under way: the box still shows what it put there.
    bool Typing() const;
    /// The typing under way, begun at the cursor or selection if there is none.
    Entry& Begin();
    /// One typed character; false when it was not taken.
    bool Type(QChar c);
    /// The step of one typed character in `e`; false when it was not taken.
    static bool TypeInto(Entry& e, QChar c);
    /// Backspace (`backwards`) or Delete.
    void Erase(bool backwards);
    /// Puts the entry into the box: its text, its date, its cursor.
    void Show();
    /// Ends the typing: the box shows its date, and the section typed in
    /// becomes the current one when `keepSection`. False when the typed text
    /// was no real date (the date before the typing is shown again).
    bool Finish(bool keepSection);
    /// A pasted text: a whole date replaces the date, a piece is typed.
    void Paste(const QString& text);
    /// Selects the section `step` sections on from the one typed in or
    /// selected, within the three.
    void MoveSection(int step);
    /// Ends the typing as the focus leaves; a text that was no date is
    /// remembered for HoldsBackSave.
    void Leave();
    /// Opens the calendar on the date shown, as a click on the arrow does.
    void OpenCalendar();
    /// Shows the text red while `impossible`.
    void Mark(bool impossible);
    /// Says, at the box, that `typed` was no date and the date before is
    /// shown again.
    void TellRefused(const QString& typed);

    std::optional<Entry> m_entry;
    /// The text that was no date when the focus left with it, until a save
    /// was held back for it or the driver typed or chose again.
    QString m_leftRefused;
    bool m_hadFocus = false; ///< the focus was here before
    bool m_marked = false;   ///< the text is red
};
