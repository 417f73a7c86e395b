#pragma once

#include <QWidget>

#include <cstdint>

class QToolButton;

namespace shell
{

/// Up-down buttons without a text box (the record and photo steppers of the
/// side frames: udMileageLog, udPurchaseLog, udNoteLog, udNotePhoto,
/// udExchangeLog). Laid out left and right: the left button is Down
/// (previous), the right one Up (next). Value stays within Min and Max and is
/// stepped by the buttons; UpClick and DownClick are raised on every press,
/// also at a bound.
class UpDown final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpDown)

public:
    explicit UpDown(QWidget* parent = nullptr);
    ~UpDown() override;

    int32_t Min() const { return m_Min; }
    void setMin(int32_t value);
    int32_t Max() const { return m_Max; }
    void setMax(int32_t value);
    int32_t Value() const { return m_Value; }
    void setValue(int32_t value);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

Q_SIGNALS:
    void UpClick();
    void DownClick();
    void Change();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void step(int direction);

    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int32_t m_Min = 0;
    int32_t m_Max = 10;
    int32_t m_Value = 0;
};

} // namespace shell
