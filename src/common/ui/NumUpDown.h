#pragma once

#include <QVariantMap>
#include <QWidget>

#include <cstdint>

class QLineEdit;
class QToolButton;

/// A text box showing a whole number, with up-down arrows inside its border.
///
/// It keeps Value between Min and Max, steps it by Increment with the arrows
/// or the Up and Down keys (wrapping to the other bound when Wrap is set),
/// accepts typed numbers, clamping them, and raises Change whenever its text
/// changes, a Value set from code included. Digits typed one after another
/// build the number ("2", "25"); the whole text is selected when the box
/// takes the focus, after an arrow step or a Value set from code, and after
/// a typed text was rewritten (clamped, or not a number), so the next digit
/// typed then starts a new number.
///
/// Properties are getter/setter pairs (`Value()` / `setValue`). Enabled and
/// Font are the widget's own enabled state and font (QWidget::setEnabled,
/// QWidget::setFont), which reach the text box and the arrows. Colours are
/// 0x00BBGGRR, or a system colour with the high bit set (0x80000005 the
/// window colour, 0x80000008 the window text colour).
///
/// Child names: the text box "txtUpDown", the arrows "udUpDown" with the
/// buttons "udUp" (up, or right when horizontal) and "udDown".
class NumUpDown final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NumUpDown)

public:
    static constexpr uint32_t DefaultBackColor = 0x80000005u;
    static constexpr uint32_t DefaultForeColor = 0x80000008u;

    explicit NumUpDown(QWidget* parent = nullptr);
    ~NumUpDown() override;

    uint32_t BackColor() const { return m_BackColor; }
    void setBackColor(uint32_t value);
    uint32_t ForeColor() const { return m_ForeColor; }
    void setForeColor(uint32_t value);
    bool Enabled() const { return isEnabled(); }
    /// The text cannot be typed into; the arrows still step it.
    bool Locked() const;
    void setLocked(bool value);
    /// 0 no border, 1 fixed single.
    int16_t BorderStyle() const { return m_BorderStyle; }
    void setBorderStyle(int16_t value);
    int32_t Value() const { return m_Value; }
    /// Shows the value (held within Min and Max) and, when that changes the
    /// text, raises Change before returning.
    void setValue(int32_t value);
    int32_t Max() const { return m_Max; }
    /// Lowers Value to the new bound when it is above it; the text follows at
    /// the next change.
    void setMax(int32_t value);
    int32_t Min() const { return m_Min; }
    /// Raises Value to the new bound when it is below it; the text follows at
    /// the next change.
    void setMin(int32_t value);
    int32_t Increment() const { return m_Increment; }
    void setIncrement(int32_t value) { m_Increment = value; }
    /// 0 arrows at the left (number right-aligned), 1 at the right (number
    /// left-aligned), 2 arrows at the left, text alignment left as it is.
    int32_t Alignment() const { return m_Alignment; }
    void setAlignment(int32_t value);
    /// 0 up and down arrows, 1 left and right arrows.
    int32_t Orientation() const { return m_Orientation; }
    void setOrientation(int32_t value);
    bool Wrap() const { return m_Wrap; }
    void setWrap(bool value);

    /// The properties that differ from their defaults, under their own names
    /// ("BackColor", "ForeColor", "Enabled", "Locked", "Font", "BorderStyle",
    /// "Value", "Max", "Min", "Increment", "Alignment", "Orientation", "Wrap").
    QVariantMap SaveProperties() const;
    /// Reads every property, a missing entry as its default.
    void LoadProperties(const QVariantMap& bag);

    QLineEdit* textBox() const { return m_txtUpDown; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void Change();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateUpDown();
    void DestroyUpDown();
    void MoveUpDown();
    void RecreateUpDown();
    void txtUpDown_Change();
    void selectWhole();
    void stepBy(int direction);
    int32_t clampToRange(int64_t value) const;
    /// Brings the stored value back within a changed Min or Max (the text
    /// is left as it stands).
    void keepValueInRange();
    void applyColors();

    QLineEdit* m_txtUpDown = nullptr;
    QWidget* m_arrows = nullptr;
    uint32_t m_BackColor = DefaultBackColor;
    uint32_t m_ForeColor = DefaultForeColor;
    int16_t m_BorderStyle = 1;
    int32_t m_Value = 0;
    int32_t m_Max = 100;
    int32_t m_Min = 0;
    int32_t m_Increment = 1;
    int32_t m_Alignment = 1;
    int32_t m_Orientation = 0;
    bool m_Wrap = false;
    /// The text change under way is the box's own edit (typing, pasting).
    bool m_edited = false;
};
