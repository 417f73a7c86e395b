/*
 * Builds the mileage side frame with the shared panel helpers and keeps the pointers they return,
 * so other code can reach each control.
 */
#include "fuellog/ui/MileageBar.h"

#include "shell/ui/BookPanel.h"

#include <QFrame>

using namespace Qt::StringLiterals;

namespace fuellog
{

MileageBar::MileageBar(QWidget* sideBar)
{
    using namespace shell::panel;
    // Must run first: std::tie fills frame here, and every later call passes it on; before this it
    // is a null QPointer.
    std::tie(frame, cmbMileage, lblMileageTP) =
        ListFrame(sideBar, u"fraMileBar"_s, u"cmbMileage"_s, u"lblMileageTP"_s);
    lblAverageMile = CaptionedTotal(frame, u"平均燃費： (km/l)"_s, u"lblAverageMile"_s, 1200);
    lblAverageAmount = CaptionedTotal(frame, u"平均給油量： (L)"_s, u"lblAverageAmount"_s, 1950);
    lblAverageUnit = CaptionedTotal(frame, u"平均ガソリン単価："_s, u"lblAverageUnit"_s, 2700);
    udMileageLog = Stepper(frame, u"udMileageLog"_s, 3600);
}

} // namespace fuellog
