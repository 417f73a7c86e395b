#include "common/ui/DateBox.h"

#include "common/text/mFormat.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QTextCharFormat>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace
{

constexpr int kSections = 3;
constexpr qsizetype kWidths[kSections] = {4, 2, 2};
constexpr QDateTimeEdit::Section kQtSections[kSections] = {
    QDateTimeEdit::YearSection, QDateTimeEdit::MonthSection, QDateTimeEdit::DaySection};

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'-' || c == u'.';
}

/// Full-width digits and separators (a pasted text, a keyboard's full-width
/// keys) as ASCII.
QString narrow(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC);
}

/// Whether a section with these digits is complete: no further digit could
/// make it a year, a month or a day.
bool complete(int section, const QString& digits)
{
    if (digits.size() >= kWidths[section]) {
        return true;
    }
    if (digits.size() != 1) {
        return false;
    }
    const int first = digits.at(0).digitValue();
    return (section == 1 && first >= 2) || (section == 2 && first >= 4);
}

/// A closed month or day shows two digits ("3" as "03"); a year shows what
/// was typed, which mFormat::ParseDate reads ("26" is 2026).
QString closed(int section, const QString& digits)
{
    if (section == 0 || digits.isEmpty()) {
        return digits;
    }
    return digits.rightJustified(kWidths[section], u'0');
}

/// The year, month and day of a text split at its "/", missing ones empty.
std::array<QString, 3> partsOf(const QStringList& pieces)
{
    std::array<QString, 3> parts;
    for (int i = 0; i < kSections; ++i) {
        parts[i] = pieces.value(i);
    }
    return parts;
}

/// Where each section of `parts` starts in their joined text.
std::array<qsizetype, kSections> starts(const std::array<QString, 3>& parts)
{
    return {0, parts[0].size() + 1, parts[0].size() + parts[1].size() + 2};
}

/// The section a cursor position stands in: a position at a section's end
/// (before its "/") belongs to it.
int sectionOf(const std::array<QString, 3>& parts, qsizetype pos)
{
    const auto at = starts(parts);
    for (int i = 0; i < kSections - 1; ++i) {
        if (pos <= at[i] + parts[i].size()) {
            return i;
        }
    }
    return kSections - 1;
}

/// The calendar as a Japanese one reads, whatever the system's locale:
/// Japanese month and day names, the week from Sunday, Saturday blue and
/// Sunday red, and "2026年4月" where Qt's navigation bar shows "4月 2026".
void makeJapanese(QCalendarWidget* calendar)
{
    calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    calendar->setFirstDayOfWeek(Qt::Sunday);
    for (const auto& [day, color] :
         {std::pair{Qt::Saturday, QColor(Qt::blue)}, std::pair{Qt::Sunday, QColor(Qt::red)}}) {
        QTextCharFormat format = calendar->weekdayTextFormat(day);
        format.setForeground(color);
        calendar->setWeekdayTextFormat(day, format);
    }
    // Qt sets the year button's text itself whenever the page changes, so
    // the "年" is a label of its own between the year and the month. Qt's
    // spacer before the year stays before it: it holds the year's place
    // while the year is edited.
    auto* month = calendar->findChild<QToolButton*>(u"qt_calendar_monthbutton"_s);
    auto* year = calendar->findChild<QToolButton*>(u"qt_calendar_yearbutton"_s);
    auto* bar = month ? qobject_cast<QBoxLayout*>(month->parentWidget()->layout()) : nullptr;
    if (!year || !bar || bar->indexOf(year) < 0 || bar->indexOf(month) < 0) {
        return; // another navigation bar than Qt 6's: left as it is
    }
    QLayoutItem* monthItem = bar->takeAt(bar->indexOf(month));
    auto* unit = new QLabel(u"年"_s, month->parentWidget());
    unit->setObjectName(u"lblYearUnit"_s);
    unit->setFont(month->font());
    unit->setForegroundRole(month->foregroundRole());
    const int after = bar->indexOf(year) + 1;
    bar->insertWidget(after, unit);
    bar->insertItem(after + 1, monthItem);
}

} // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(u"yyyy/MM/dd"_s);
    setCalendarPopup(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    makeJapanese(calendarWidget());
    // A click into the text ends the typing before it moves the cursor.
    lineEdit()->installEventFilter(this);
    // A date set from elsewhere while a typing was red is no typing.
    connect(this, &QDateTimeEdit::dateChanged, this, [this] {
        if (!Typing()) {
            Mark(false);
            setToolTip(QString());
            m_leftRefused.clear();
        }
    });
}

DateBox::~DateBox() = default;

bool DateBox::HoldsBackSave(QWidget* form)
{
    for (DateBox* box : form->findChildren<DateBox*>()) {
        if (!box->m_leftRefused.isEmpty() && box->isVisibleTo(form)) {
            const QString typed = std::exchange(box->m_leftRefused, QString());
            box->setFocus(Qt::OtherFocusReason);
            QApplication::beep();
            box->TellRefused(typed);
            return true;
        }
    }
    return false;
}

std::optional<QDate> DateBox::ReadTyped(const QString& text)
{
    const QString t = narrow(text).trimmed();
    static const QRegularExpression leadingDigits(u"^\\d*"_s);
    const qsizetype digits = leadingDigits.match(t).capturedLength();
    if (digits == 8 && t.size() == 8) {
        const QDate date(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    // A year of one or three digits is one still being typed.
    if (digits != 2 && digits != 4) {
        return std::nullopt;
    }
    return mFormat::ParseDate(t);
}

std::optional<QDate> DateBox::RealDate(const QString& text) const
{
    const std::optional<QDate> date = ReadTyped(text);
    if (!date || *date < minimumDate() || *date > maximumDate()) {
        return std::nullopt;
    }
    return date;
}

// ---- Typing ---------------------------------------------------------------------------------

bool DateBox::Typing() const
{
    const QLineEdit* edit = lineEdit();
    return m_entry && m_entry->shown == edit->text() && m_entry->cursor == edit->cursorPosition() &&
           m_entry->selection == edit->selectionStart();
}

DateBox::Entry& DateBox::Begin()
{
    if (Typing()) {
        return *m_entry;
    }
    m_leftRefused.clear();
    // Begun afresh, also when the date was set or the cursor moved from
    // elsewhere meanwhile.
    QLineEdit* edit = lineEdit();
    setToolTip(QString()); // a refused typing before is told no more
    Entry e;
    e.before = date();
    // The box shows its date as "yyyy/MM/dd" whenever no typing is under
    // way. What the line edit's own keys and menu left there (a part cut,
    // "2026/3/7" pasted) is typed on from where it stands; anything else is
    // typed over from the year.
    static const QRegularExpression sections(u"^(\\d{0,4})/(\\d{0,2})/(\\d{0,2})$"_s);
    const QRegularExpressionMatch shown = sections.match(edit->text());
    e.parts =
        partsOf(shown.hasMatch() ? shown.capturedTexts().mid(1) : mFormat::ShortDate(e.before).split(u'/'));
    const qsizetype pos = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    e.section = shown.hasMatch() ? sectionOf(e.parts, pos) : 0;
    e.shown = edit->text();
    e.cursor = edit->cursorPosition();
    e.selection = edit->selectionStart();
    m_entry = e;
    return *m_entry;
}

bool DateBox::Type(QChar c)
{
    const bool under = Typing();
    if (!TypeInto(Begin(), c)) {
        if (!under) {
            m_entry.reset(); // nothing was typed: no typing begun
        }
        return false;
    }
    Show();
    return true;
}

bool DateBox::TypeInto(Entry& e, QChar c)
{
    if (isSeparator(c)) {
        if (e.movedOn) {
            e.movedOn = false;
            return true;
        }
        if (e.done || e.section == kSections - 1) {
            return false;
        }
        if (!e.fresh) {
            e.parts[e.section] = closed(e.section, e.parts[e.section]);
        }
        ++e.section;
        e.fresh = true;
        return true;
    }
    if (!c.isDigit() || c.unicode() > 0x7F || e.done) {
        return false;
    }
    QString& part = e.parts[e.section];
    if (e.fresh) {
        part = c;
        e.fresh = false;
    } else if (part.size() < kWidths[e.section]) {
        part += c;
    } else {
        return false;
    }
    e.movedOn = false;
    if (complete(e.section, part)) {
        part = closed(e.section, part);
        if (e.section < kSections - 1) {
            ++e.section;
            e.fresh = true;
            e.movedOn = true;
        } else {
            e.done = true;
        }
    }
    return true;
}

void DateBox::Erase(bool backwards)
{
    QLineEdit* edit = lineEdit();
    const bool under = Typing();
    Entry& e = Begin();
    e.movedOn = false;
    e.done = false;
    // No section is ever left half erased behind the cursor: Backspace into
    // the section before selects it, and the next empties it.
    const auto selectBefore = [&e](int s) {
        if (s > 0) {
            e.section = s - 1;
            e.fresh = true;
        } else {
            e.section = s;
            e.fresh = false;
        }
    };
    if (!under && edit->hasSelectedText()) {
        // The selected part goes, from its first section to its last.
        const qsizetype from = edit->selectionStart();
        const qsizetype to = from + edit->selectedText().size();
        const int first = sectionOf(e.parts, from);
        const int last = sectionOf(e.parts, std::max<qsizetype>(from, to - 1));
        e.parts[first] = e.parts[first].left(std::max<qsizetype>(0, from - starts(e.parts)[first]));
        for (int i = first + 1; i <= last; ++i) {
            e.parts[i].clear();
        }
        e.section = first;
        e.fresh = false;
    } else if (!under) {
        // Back from the cursor, or the rest of its section for Delete.
        const qsizetype pos = edit->cursorPosition();
        const int s = sectionOf(e.parts, pos);
        const qsizetype offset = pos - starts(e.parts)[s];
        if (!backwards) {
            e.parts[s] = e.parts[s].left(offset);
            e.section = s;
            e.fresh = false;
        } else if (offset > 0) {
            e.parts[s] = e.parts[s].left(offset - 1);
            e.section = s;
            e.fresh = false;
        } else {
            selectBefore(s);
        }
    } else if (e.fresh && !e.parts[e.section].isEmpty()) {
        // The section shows what it had, selected: it goes.
        e.parts[e.section].clear();
        e.fresh = false;
    } else if (backwards) {
        if (e.parts[e.section].isEmpty()) {
            selectBefore(e.section);
        } else {
            e.parts[e.section].chop(1);
        }
    }
    Show();
}

void DateBox::Show()
{
    Entry& e = *m_entry;
    const QString text = e.parts[0] + u'/' + e.parts[1] + u'/' + e.parts[2];
    // date() is the date shown, or the one before the typing while the text
    // is none; setting it rewrites the text, which is put back below. The
    // change is told once, when the typing ends.
    const QDate target = RealDate(text).value_or(e.before);
    if (date() != target) {
        const QSignalBlocker quiet(this);
        setDate(target);
    }
    // Red: a text no further digit makes a date, every section filled and
    // none still open to one ("2026/02/30", a month 13, a year closed at "2").
    const bool open = !e.fresh && !e.done && !complete(e.section, e.parts[e.section]);
    Mark(!RealDate(text) && !open &&
         std::none_of(e.parts.begin(), e.parts.end(), [](const QString& part) { return part.isEmpty(); }));
    QLineEdit* edit = lineEdit();
    const QSignalBlocker block(edit);
    edit->setText(text);
    const qsizetype start = starts(e.parts)[e.section];
    const qsizetype size = e.parts[e.section].size();
    if (e.fresh && size > 0) {
        edit->setSelection(static_cast<int>(start), static_cast<int>(size));
    } else {
        edit->setCursorPosition(static_cast<int>(start + (e.fresh ? 0 : size)));
    }
    e.shown = text;
    e.cursor = edit->cursorPosition();
    e.selection = edit->selectionStart();
}

bool DateBox::Finish(bool keepSection)
{
    if (!m_entry) {
        return true;
    }
    const Entry e = *m_entry;
    m_entry.reset();
    Mark(false);
    if (e.shown != lineEdit()->text()) {
        return true; // the date was set from elsewhere: that is shown
    }
    const bool real = RealDate(e.shown).has_value();
    {
        const QSignalBlocker block(lineEdit());
        lineEdit()->setText(textFromDateTime(dateTime()));
    }
    if (!real) {
        TellRefused(e.shown);
    }
    if (keepSection) {
        setCurrentSection(kQtSections[e.section]);
        setSelectedSection(kQtSections[e.section]);
    }
    if (date() != e.before) {
        Q_EMIT dateTimeChanged(dateTime());
        Q_EMIT dateChanged(date());
    }
    return real;
}

void DateBox::Paste(const QString& text)
{
    if (const std::optional<QDate> whole = RealDate(text)) {
        Finish(false);
        setDate(*whole);
        setSelectedSection(QDateTimeEdit::DaySection);
        return;
    }
    for (const QChar c : narrow(text).trimmed()) {
        if (!Type(c)) {
            return;
        }
    }
}

void DateBox::MoveSection(int step)
{
    int section = 0;
    if (Typing()) {
        section = m_entry->section;
    } else {
        const QLineEdit* edit = lineEdit();
        section = sectionOf(partsOf(edit->text().split(u'/')),
                            edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition());
    }
    Finish(false);
    setSelectedSection(kQtSections[std::clamp(section + step, 0, kSections - 1)]);
}

void DateBox::OpenCalendar()
{
    if (isReadOnly()) {
        return; // as a click on the arrow does nothing then
    }
    Finish(false);
    // QDateTimeEdit opens its calendar from a press on its arrow, found as
    // its own hit test finds it.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    if (arrow.isValid()) {
        const QPointF at = arrow.center();
        QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QDateEdit::mousePressEvent(&press);
    }
    QCalendarWidget* calendar = calendarWidget();
    if (calendar && !calendar->isVisible()) {
        // A style without that arrow: the popup opens below the box.
        calendar->setDateRange(minimumDate(), maximumDate());
        calendar->setSelectedDate(date());
        QWidget* popup = calendar->window();
        popup->move(mapToGlobal(rect().bottomLeft()));
        popup->show();
    }
}

void DateBox::Mark(bool impossible)
{
    if (impossible == m_marked) {
        return;
    }
    m_marked = impossible;
    QLineEdit* edit = lineEdit();
    if (!impossible) {
        edit->setPalette(QPalette()); // the palette it inherits
        return;
    }
    QPalette red = edit->palette();
    red.setColor(QPalette::Text, Qt::red);
    edit->setPalette(red);
}

void DateBox::TellRefused(const QString& typed)
{
    const QString why = u"「"_s + typed + u"」は日付になりません。元の日付 "_s + mFormat::ShortDate(date()) +
                        u" に戻しました。"_s;
    setToolTip(why);
    // Shown once the focus has settled: a tooltip closes when any widget
    // gains or loses the focus, as Tab away from the box does right after.
    QMetaObject::invokeMethod(
        this,
        [this, why] {
            if (toolTip() == why) {
                QToolTip::showText(mapToGlobal(QPoint(0, height())), why, this);
            }
        },
        Qt::QueuedConnection);
}

// ---- Events ---------------------------------------------------------------------------------

void DateBox::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        // Looked at only: the arrows and the copy of a read-only box.
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        Paste(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        // Nothing selected, nothing cut: no digit goes.
        if (lineEdit()->hasSelectedText()) {
            lineEdit()->copy();
            Erase(true);
        }
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers typing = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        // A modifier alone does not end the typing.
        QDateEdit::keyPressEvent(event);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (typing == Qt::NoModifier) {
            Erase(event->key() == Qt::Key_Backspace);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Ctrl too: QDateTimeEdit would move the focus out of the box.
        if ((typing & ~Qt::ControlModifier) == Qt::NoModifier && !(event->modifiers() & Qt::ShiftModifier)) {
            MoveSection(event->key() == Qt::Key_Right ? 1 : -1);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Down:
        if (typing == Qt::AltModifier) {
            OpenCalendar();
            event->accept();
            return;
        }
        break;
    case Qt::Key_F4:
        if (typing == Qt::NoModifier) {
            OpenCalendar();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (!Finish(true)) {
            // The date before the typing is shown again; the driver sees it
            // before a second Enter saves it.
            QApplication::beep();
            event->accept();
            return;
        }
        break;
    default: {
        const QString text = narrow(event->text());
        if (typing == Qt::NoModifier && !text.isEmpty() && text.at(0).isPrint()) {
            for (const QChar c : text) {
                Type(c);
            }
            event->accept();
            return;
        }
        break;
    }
    }
    // Arrows, Home, End, Ctrl+A and the rest work on the date as shown.
    Finish(true);
    QDateEdit::keyPressEvent(event);
}

QVariant DateBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The input method stays out of the box (the spin box would hand what
    // it composes to the line edit, past the typing here).
    if (query == Qt::ImEnabled) {
        return false;
    }
    return QDateEdit::inputMethodQuery(query);
}

void DateBox::focusInEvent(QFocusEvent* event)
{
    const bool hadFocus = m_hadFocus;
    m_hadFocus = true;
    QDateEdit::focusInEvent(event);
    switch (event->reason()) {
    case Qt::MouseFocusReason: // the section clicked
    case Qt::PopupFocusReason: // back from the calendar or a menu
        return;
    case Qt::ActiveWindowFocusReason:
        if (hadFocus) {
            return; // back from another window: where it was
        }
        break;
    default:
        break;
    }
    // QDateTimeEdit selects the day after Shift+Tab, and a whole date typed
    // from there would go astray.
    setSelectedSection(QDateTimeEdit::YearSection);
}

void DateBox::focusOutEvent(QFocusEvent* event)
{
    Leave();
    QDateEdit::focusOutEvent(event);
}

bool DateBox::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab leave the box, where QDateTimeEdit moves through
    // its sections.
    Leave();
    return QWidget::focusNextPrevChild(next);
}

void DateBox::Leave()
{
    const QString typed = Typing() ? m_entry->shown : QString();
    if (!Finish(false)) {
        m_leftRefused = typed;
    }
}

void DateBox::mousePressEvent(QMouseEvent* event)
{
    // The calendar opens on the date as shown.
    Finish(false);
    QDateEdit::mousePressEvent(event);
}

#if QT_CONFIG(wheelevent)
void DateBox::wheelEvent(QWheelEvent* event)
{
    Finish(true);
    QDateEdit::wheelEvent(event);
}
#endif

bool DateBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        Finish(false);
    }
    return QDateEdit::eventFilter(watched, event);
}

// ---- The text -------------------------------------------------------------------------------

QValidator::State DateBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos)
    if (RealDate(input)) {
        return QValidator::Acceptable;
    }
    // What typing passes through: sections not yet filled, or a date that
    // does not exist, which is never taken.
    static const QRegularExpression partial(u"^\\d{0,4}/\\d{0,2}/\\d{0,2}$|^\\d{0,8}$"_s);
    return partial.match(narrow(input)).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void DateBox::fixup(QString& input) const
{
    // QDateTimeEdit's fixup clamps a day to its month (2026/02/30 becomes
    // 2026/02/28): a date nobody typed. The text is left as it is, so the
    // box keeps its date.
    Q_UNUSED(input)
}

QDateTime DateBox::dateTimeFromText(const QString& text) const
{
    const std::optional<QDate> typed = RealDate(text);
    return typed ? QDateTime(*typed, QTime(0, 0)) : dateTime();
}

QString DateBox::textFromDateTime(const QDateTime& dateTime) const
{
    return mFormat::ShortDate(dateTime.date());
}
