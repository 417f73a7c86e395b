/*
 * Ties a record book to the main window's events for its own lifetime, so the host must outlive
 * the book, and gives books helpers for the tab selection and toolbar buttons.
 */
#include "shell/TabController.h"

#include "shell/mRovana.h"

namespace shell
{

TabController::TabController(MainWindowHost& host) : m_host(&host)
{
    m_host->bindController(this);
}

TabController::~TabController()
{
    m_host->unbindController(this);
}

void TabController::StoreTabIndex()
{
    mRovana::TabIndex = m_host->selectedTabIndex();
}

void TabController::SetToolButtons(const ButtonSpec& b1, const ButtonSpec& b2, const ButtonSpec& b3,
                                   const ButtonSpec& b4)
{
    const ButtonSpec* specs[] = {&b1, &b2, &b3, &b4};
    for (int32_t i = 0; i < 4; ++i) {
        const ButtonSpec& b = *specs[i];
        if (b.enabled) {
            // The array counts from 0, the toolbar from 1.
            m_host->setToolButton(i + 1, b.key, b.toolTip, true);
        } else {
            m_host->disableToolButton(i + 1);
        }
    }
}

} // namespace shell
