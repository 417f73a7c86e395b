#pragma once

#include <QPointer>
#include <QWidget>

namespace shell
{

/// The ticker band under the tab strip (slTicker): a container that the
/// ticker moves and sizes and that hosts the ticker's one control, which
/// fills it.
class TickerBand final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TickerBand)

public:
    explicit TickerBand(QWidget* parent = nullptr);
    ~TickerBand() override;

    /// Hosts `control` (the band becomes its parent) in place of the one
    /// hosted before, which is deleted; nullptr leaves the band empty.
    void setControl(QWidget* control);
    QWidget* control() const { return m_control; }

private:
    QPointer<QWidget> m_control;
};

} // namespace shell
