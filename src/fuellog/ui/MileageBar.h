#pragma once

#include "shell/ui/BookPanel.h"

#include <QPointer>

namespace fuellog
{

/// The side frame of the "燃費ログ" tab, fraMileBar: the view combo, the four
/// totals and the record stepper.
struct MileageBar {
    /// Builds the frame, hidden, in the side bar; the book deletes `frame`.
    explicit MileageBar(QWidget* sideBar);

    QPointer<QFrame> frame;
    QComboBox* cmbMileage = nullptr;
    QLabel* lblMileageTP = nullptr;
    QLabel* lblAverageMile = nullptr;
    QLabel* lblAverageAmount = nullptr;
    QLabel* lblAverageUnit = nullptr;
    shell::UpDown* udMileageLog = nullptr;
};

} // namespace fuellog
