#include "common/ui/NumUpDown.h"

#include "common/text/mFormat.h"
#include "common/ui/mWndFunction.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace
{

QColor systemColor(uint32_t value, QPalette::ColorRole fallback)
{
    const QPalette pal = QApplication::palette();
    switch (value & 0xFFu) {
    case 5: // window
        return pal.color(QPalette::Base);
    case 8: // window text
        return pal.color(QPalette::Text);
    case 13: // highlight
        return pal.color(QPalette::Highlight);
    case 14: // highlighted text
        return pal.color(QPalette::HighlightedText);
    case 15: // button face
        return pal.color(QPalette::Button);
    case 18: // button text
        return pal.color(QPalette::ButtonText);
    default:
        return pal.color(fallback);
    }
}

QColor toColor(uint32_t value, QPalette::ColorRole fallback)
{
    if ((value & 0x80000000u) != 0) {
        return systemColor(value, fallback);
    }
    return mWndFunction::ColorFromBgr(value);
}

} // namespace

NumUpDown::NumUpDown(QWidget* parent) : QWidget(parent)
{
    m_txtUpDown = new QLineEdit(this);
    m_txtUpDown->setObjectName(u"txtUpDown"_s);
    m_txtUpDown->setText(u"0"_s);
    m_txtUpDown->installEventFilter(this);
    setFocusProxy(m_txtUpDown);
    setFocusPolicy(m_txtUpDown->focusPolicy());
    connect(m_txtUpDown, &QLineEdit::textChanged, this, &NumUpDown::txtUpDown_Change);
    connect(m_txtUpDown, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    CreateUpDown();
    MoveUpDown();
}

NumUpDown::~NumUpDown() = default;

QSize NumUpDown::sizeHint() const
{
    return m_txtUpDown->sizeHint();
}

void NumUpDown::setBackColor(uint32_t value)
{
    m_BackColor = value;
    applyColors();
}

void NumUpDown::setForeColor(uint32_t value)
{
    m_ForeColor = value;
    applyColors();
}

void NumUpDown::applyColors()
{
    QPalette pal = m_txtUpDown->palette();
    pal.setColor(QPalette::Base, toColor(m_BackColor, QPalette::Base));
    pal.setColor(QPalette::Text, toColor(m_ForeColor, QPalette::Text));
    m_txtUpDown->setPalette(pal);
}

bool NumUpDown::Locked() const
{
    return m_txtUpDown->isReadOnly();
}

void NumUpDown::setLocked(bool value)
{
    m_txtUpDown->setReadOnly(value);
}

void NumUpDown::setBorderStyle(int16_t value)
{
    m_BorderStyle = value;
    m_txtUpDown->setFrame(value != 0);
    MoveUpDown();
}

int32_t NumUpDown::clampToRange(int64_t value) const
{
    if (value < m_Min) {
        return m_Min;
    }
    if (value > m_Max) {
        return m_Max;
    }
    return static_cast<int32_t>(value);
}

void NumUpDown::setValue(int32_t value)
{
    // The arrows hold their position within the range, and the text shows it.
    const int32_t shown = clampToRange(value);
    const QString text = QString::number(shown);
    if (m_txtUpDown->text() != text) {
        m_txtUpDown->setText(text);
    }
    m_Value = shown;
}

void NumUpDown::keepValueInRange()
{
    // The upper bound is looked at first, so with Min above Max a value
    // above Max lands on Max (clampToRange would give Min).
    if (m_Value > m_Max) {
        m_Value = m_Max;
    } else if (m_Value < m_Min) {
        m_Value = m_Min;
    }
}

void NumUpDown::setMax(int32_t value)
{
    m_Max = value;
    keepValueInRange();
}

void NumUpDown::setMin(int32_t value)
{
    m_Min = value;
    keepValueInRange();
}

void NumUpDown::setAlignment(int32_t value)
{
    m_Alignment = value;
    RecreateUpDown();
}

void NumUpDown::setOrientation(int32_t value)
{
    m_Orientation = value;
    RecreateUpDown();
}

void NumUpDown::setWrap(bool value)
{
    m_Wrap = value;
    RecreateUpDown();
}

void NumUpDown::txtUpDown_Change()
{
    // Typed or pasted text (the box's own edit) builds the number digit by
    // digit; a text set from code or by the arrows is selected whole, so the
    // next digit typed starts a new number.
    const bool edited = std::exchange(m_edited, false);
    bool taken = false;
    if (const std::optional<double> read = mFormat::ParseNumber(m_txtUpDown->text())) {
        const double number = *read;
        // Clamp first, so a number too large for 32 bits takes the bound.
        if (number < m_Min) {
            m_Value = m_Min;
        } else if (number > m_Max) {
            m_Value = m_Max;
        } else {
            // Half to even, as whole-number conversion always goes.
            m_Value = static_cast<int32_t>(std::nearbyint(number));
            taken = true;
        }
    }
    // Rewriting with a different text runs this again, Change included,
    // before this run ends, and selects the rewritten text whole.
    const QString text = QString::number(m_Value);
    if (m_txtUpDown->text() != text) {
        m_txtUpDown->setText(text);
        if (edited && taken) {
            // Only the form changed ("02", "1,234"): typing goes on behind it.
            m_txtUpDown->setCursorPosition(static_cast<int>(text.size()));
        }
    } else if (!edited) {
        selectWhole();
    }
    Q_EMIT Change();
}

void NumUpDown::selectWhole()
{
    // A box without the focus shows no selection, as on Windows: Qt would
    // draw it and make the box look like the one being typed in.
    if (!m_txtUpDown->hasFocus()) {
        m_txtUpDown->deselect();
        return;
    }
    m_txtUpDown->setCursorPosition(0);
    m_txtUpDown->selectAll();
}

void NumUpDown::stepBy(int direction)
{
    const int64_t lo = std::min(m_Min, m_Max);
    const int64_t hi = std::max(m_Min, m_Max);
    int64_t next = int64_t{clampToRange(m_Value)} + int64_t{direction} * m_Increment;
    if (next > hi) {
        next = m_Wrap ? lo : hi;
    } else if (next < lo) {
        next = m_Wrap ? hi : lo;
    }
    const QString text = QString::number(next);
    if (m_txtUpDown->text() != text) {
        m_txtUpDown->setText(text);
    }
}

void NumUpDown::CreateUpDown()
{
    m_arrows = new QWidget(this);
    m_arrows->setObjectName(u"udUpDown"_s);
    auto* layout =
        new QBoxLayout(m_Orientation == 1 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_arrows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto makeButton = [this](const QString& name, Qt::ArrowType arrow, int direction) {
        auto* b = new QToolButton(m_arrows);
        b->setObjectName(name);
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        connect(b, &QToolButton::clicked, this, [this, direction] {
            // The arrows hand the focus to the number, so the digit typed
            // next replaces the stepped value.
            if (!m_txtUpDown->hasFocus() && m_txtUpDown->isEnabled()) {
                m_txtUpDown->setFocus(Qt::MouseFocusReason);
            }
            stepBy(direction);
        });
        return b;
    };
    QToolButton* up = makeButton(u"udUp"_s, m_Orientation == 1 ? Qt::RightArrow : Qt::UpArrow, +1);
    QToolButton* down = makeButton(u"udDown"_s, m_Orientation == 1 ? Qt::LeftArrow : Qt::DownArrow, -1);
    if (m_Orientation == 1) {
        layout->addWidget(down);
        layout->addWidget(up);
    } else {
        layout->addWidget(up);
        layout->addWidget(down);
    }

    if (m_Alignment == 0) {
        m_txtUpDown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else if (m_Alignment == 1) {
        m_txtUpDown->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The text box lies directly behind the arrows.
    m_arrows->raise();
    m_arrows->show();
}

void NumUpDown::DestroyUpDown()
{
    if (m_arrows == nullptr) {
        return;
    }
    // An arrow click may be what led here; let its signal finish first. Until
    // then the old arrows stay a hidden, nameless child.
    m_arrows->hide();
    m_arrows->setObjectName(QString());
    for (QObject* child : m_arrows->children()) {
        child->setObjectName(QString());
    }
    m_arrows->deleteLater();
    m_arrows = nullptr;
}

void NumUpDown::RecreateUpDown()
{
    DestroyUpDown();
    CreateUpDown();
    MoveUpDown();
}

void NumUpDown::MoveUpDown()
{
    if (m_arrows == nullptr) {
        return;
    }
    const int border =
        m_txtUpDown->hasFrame()
            ? m_txtUpDown->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_txtUpDown)
            : 0;
    const int arrowWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int w = width();
    const int h = height();
    m_txtUpDown->setGeometry(0, 0, w, h);
    const int left = m_Alignment == 1 ? w - arrowWidth - border : border;
    m_arrows->setGeometry(left, border, arrowWidth, std::max(0, h - 2 * border));
    // Keep the number clear of the arrows that lie over the text box.
    if (m_Alignment == 1) {
        m_txtUpDown->setTextMargins(0, 0, arrowWidth, 0);
    } else {
        m_txtUpDown->setTextMargins(arrowWidth, 0, 0, 0);
    }
}

void NumUpDown::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    MoveUpDown();
}

void NumUpDown::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    MoveUpDown();
}

void NumUpDown::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        MoveUpDown();
    }
}

bool NumUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtUpDown && event->type() == QEvent::FocusIn) {
        // After the box's own handling, which a mouse click ends by placing
        // the cursor: whichever way the focus came, the number is selected.
        QTimer::singleShot(0, m_txtUpDown, [this] {
            if (m_txtUpDown->hasFocus()) {
                selectWhole();
            }
        });
    }
    if (watched == m_txtUpDown && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up) {
            stepBy(+1);
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            stepBy(-1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QVariantMap NumUpDown::SaveProperties() const
{
    QVariantMap bag;
    auto put = [&bag](const QString& name, const QVariant& value, const QVariant& def) {
        if (value != def) {
            bag.insert(name, value);
        }
    };
    put(u"BackColor"_s, QVariant::fromValue(m_BackColor), QVariant::fromValue(DefaultBackColor));
    put(u"ForeColor"_s, QVariant::fromValue(m_ForeColor), QVariant::fromValue(DefaultForeColor));
    put(u"Enabled"_s, !testAttribute(Qt::WA_ForceDisabled), true);
    put(u"Locked"_s, Locked(), false);
    // The font is the container's until one is set on the control itself.
    if (testAttribute(Qt::WA_SetFont)) {
        bag.insert(u"Font"_s, QVariant::fromValue(font()));
    }
    put(u"BorderStyle"_s, QVariant::fromValue(m_BorderStyle), QVariant::fromValue(int16_t{1}));
    put(u"Value"_s, m_Value, 0);
    put(u"Max"_s, m_Max, 100);
    put(u"Min"_s, m_Min, 0);
    put(u"Increment"_s, m_Increment, 1);
    put(u"Alignment"_s, m_Alignment, 1);
    put(u"Orientation"_s, m_Orientation, 0);
    put(u"Wrap"_s, m_Wrap, false);
    return bag;
}

void NumUpDown::LoadProperties(const QVariantMap& bag)
{
    m_BackColor = bag.value(u"BackColor"_s, QVariant::fromValue(DefaultBackColor)).toUInt();
    m_ForeColor = bag.value(u"ForeColor"_s, QVariant::fromValue(DefaultForeColor)).toUInt();
    applyColors();
    setEnabled(bag.value(u"Enabled"_s, true).toBool());
    setLocked(bag.value(u"Locked"_s, false).toBool());
    if (bag.contains(u"Font"_s)) {
        setFont(bag.value(u"Font"_s).value<QFont>());
    }
    setBorderStyle(static_cast<int16_t>(bag.value(u"BorderStyle"_s, 1).toInt()));
    m_Max = bag.value(u"Max"_s, 100).toInt();
    m_Min = bag.value(u"Min"_s, 0).toInt();
    m_Increment = bag.value(u"Increment"_s, 1).toInt();
    m_Alignment = bag.value(u"Alignment"_s, 1).toInt();
    m_Orientation = bag.value(u"Orientation"_s, 0).toInt();
    m_Wrap = bag.value(u"Wrap"_s, false).toBool();
    setValue(bag.value(u"Value"_s, 0).toInt());
    RecreateUpDown();
}
