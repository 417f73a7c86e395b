/*
 * Keeps ticker messages in numbered slots and shows the first non-blank one in a label placed in
 * the main window's ticker band. Adding or editing a message refreshes the label only while the
 * ticker runs; the check timer or ItemArrangement can start it. Look and geometry setters store
 * their value, then push the whole look or rectangle out again. Without a form the slots and
 * settings still work, but nothing is drawn.
 */
#include "StandIns.h"

#include "TickerBand.h"
#include "fMain.h"

#include "common/Twips.h"
#include "common/VbError.h"
#include "common/ui/mWndFunction.h"

#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace shell
{

StandInTicker::StandInTicker(MainWindowHost& host) : m_form(host.form())
{
    if (!m_form) {
        return;
    }
    connect(m_form->tmrTickerCheck, &QTimer::timeout, this, &StandInTicker::tmrTickerCheck_Timer);
    auto* label = new QLabel;
    label->setObjectName(u"lblTicker"_s);
    label->setAutoFillBackground(true);
    label->setMargin(0);
    label->setIndent(TwipsToPixels(150));
    QPalette p = label->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, QColor(0, 255, 0));
    label->setPalette(p);
    label->setFont(QFont(u"ＭＳ Ｐゴシック"_s, 9));
    m_form->slTicker->setControl(label);
    m_label = label;
}

StandInTicker::~StandInTicker()
{
    m_run = false;
    if (m_form) {
        m_form->tmrTickerCheck->stop();
        disconnect(m_form->tmrTickerCheck, nullptr, this, nullptr);
        // The band is emptied only if it still holds this label, so a control put there by another
        // ticker stays in place.
        if (m_label && m_form->slTicker->control() == m_label) {
            m_form->slTicker->setControl(nullptr);
        }
    }
}

void StandInTicker::ItemClear()
{
    m_items.clear();
}

int32_t StandInTicker::ItemAdd(const QString& message)
{
    m_items.append(message);
    if (m_run) {
        show();
    }
    return ItemCount() - 1;
}

void StandInTicker::ItemEdit(int32_t slot, const QString& message)
{
    if (slot < 0 || slot >= ItemCount()) {
        Raise(vberr::SubscriptOutOfRange);
    }
    m_items[slot] = message;
    if (m_run) {
        show();
    }
}

void StandInTicker::ItemRemove(int32_t slot)
{
    if (slot < 0 || slot >= ItemCount()) {
        Raise(vberr::SubscriptOutOfRange);
    }
    // Blanked, not erased, so later slot numbers stay valid: with A, B, C, removing slot 1 leaves
    // A, blank, C and a count of 3. ItemArrangement then moves C from slot 2 to slot 1.
    m_items[slot].clear();
}

void StandInTicker::ItemArrangement()
{
    QStringList kept;
    for (const QString& item : std::as_const(m_items)) {
        if (!item.trimmed().isEmpty()) {
            kept.append(item);
        }
    }
    m_items = kept;
    if (!m_items.isEmpty()) {
        show();
        if (!m_run) {
            setActivate(true);
        }
    }
}

QString StandInTicker::ItemString(int32_t slot) const
{
    // value() gives an empty string for a slot out of range, where ItemEdit and ItemRemove raise
    // an error.
    return m_items.value(slot);
}

void StandInTicker::setActivate(bool run)
{
    m_run = run;
    if (run) {
        show();
    }
}

void StandInTicker::mctltmrTicker(bool enabled)
{
    if (!m_form) {
        return;
    }
    if (enabled) {
        m_form->tmrTickerCheck->start();
    } else {
        m_form->tmrTickerCheck->stop();
    }
}

void StandInTicker::tmrTickerCheck_Timer()
{
    if (m_items.isEmpty()) {
        ItemAdd(u"お知らせはありません"_s);
    }
    // Comes after the add, so show() finds the notice when the list was empty.
    setActivate(true);
    m_form->tmrTickerCheck->stop();
}

void StandInTicker::show()
{
    if (!m_label) {
        return;
    }
    for (const QString& item : std::as_const(m_items)) {
        if (!item.trimmed().isEmpty()) {
            m_label->setText(item);
            return;
        }
    }
}

void StandInTicker::setBackColor(const QString& v)
{
    // toInt() gives 0 for text that is not a decimal integer, which makes the background black.
    m_BackColor = v.toInt();
    applyLook();
}

void StandInTicker::setFontColor(const QString& v)
{
    m_FontColor = v.toInt();
    applyLook();
}

void StandInTicker::setFontBold(bool v)
{
    m_FontBold = v;
    applyLook();
}

void StandInTicker::setFontItalic(bool v)
{
    m_FontItalic = v;
    applyLook();
}

void StandInTicker::setFontName(const QString& v)
{
    m_FontName = v;
    applyLook();
}

void StandInTicker::setFontSize(int32_t v)
{
    m_FontSize = v;
    applyLook();
}

// The first call replaces the constructor's whole look, as fields not yet set supply their
// defaults: setting bold alone also brings in m_FontName and m_FontSize.
void StandInTicker::applyLook()
{
    if (!m_label) {
        return;
    }
    QLabel* label = m_label;
    QPalette p = label->palette();
    p.setColor(QPalette::Window, mWndFunction::ColorFromBgr(static_cast<uint32_t>(m_BackColor)));
    p.setColor(QPalette::WindowText, mWndFunction::ColorFromBgr(static_cast<uint32_t>(m_FontColor)));
    label->setPalette(p);
    QFont f(m_FontName);
    // setPointSize() needs a value above zero; otherwise the font keeps its default size.
    if (m_FontSize > 0) {
        f.setPointSize(m_FontSize);
    }
    f.setBold(m_FontBold);
    f.setItalic(m_FontItalic);
    label->setFont(f);
}

void StandInTicker::setLeft(int32_t twips)
{
    m_Left = twips;
    applyGeometry();
}

void StandInTicker::setTop(int32_t twips)
{
    m_Top = twips;
    applyGeometry();
}

void StandInTicker::setWidth(int32_t twips)
{
    m_Width = twips;
    applyGeometry();
}

void StandInTicker::setHeight(int32_t twips)
{
    m_Height = twips;
    applyGeometry();
}

int32_t StandInTicker::Height() const
{
    return m_Height;
}

void StandInTicker::applyGeometry()
{
    if (m_form) {
        m_form->slTicker->setGeometry(TwipsRectToPixels(TwipsRect{m_Left, m_Top, m_Width, m_Height}));
    }
}

} // namespace shell
