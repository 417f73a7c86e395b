#include "MileageBar.h"

#include "shell/ui/BookPanel.h"

#include <QFrame>

using namespace Qt::StringLiterals;

namespace fuellog
{

MileageBar::MileageBar(QWidget* sideBar)
{
    using namespace shell::panel;
    frame = SideFrame(sideBar, u"fraMileBar"_s);
    cmbMileage = DropDownList(frame, u"cmbMileage"_s, 60);
    Caption(frame, u"合計金額："_s, 120, 480);
    lblMileageTP = TotalLabel(frame, u"lblMileageTP"_s, 750);
    Caption(frame, u"平均燃費： (km/l)"_s, 120, 1200);
    lblAverageMile = TotalLabel(frame, u"lblAverageMile"_s, 1470);
    Caption(frame, u"平均給油量： (L)"_s, 120, 1950);
    lblAverageAmount = TotalLabel(frame, u"lblAverageAmount"_s, 2220);
    Caption(frame, u"平均ガソリン単価："_s, 120, 2700);
    lblAverageUnit = TotalLabel(frame, u"lblAverageUnit"_s, 2970);
    udMileageLog = Stepper(frame, u"udMileageLog"_s, 3600);
}

} // namespace fuellog
