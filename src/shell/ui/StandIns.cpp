#include "StandIns.h"

#include "fMain.h"

#include "common/VbError.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace shell
{

StandInExtension::StandInExtension(MainWindowHost& host) : m_form(host.form())
{
    if (m_form) {
        connect(m_form->tmrStartUpTool, &QTimer::timeout, this, [this] { m_form->tmrStartUpTool->stop(); });
    }
}

StandInExtension::~StandInExtension()
{
    if (m_form) {
        disconnect(m_form->tmrStartUpTool, nullptr, this, nullptr);
    }
}

void StandInExtension::mctltmrStartUp(bool enabled)
{
    if (!m_form) {
        return;
    }
    if (enabled) {
        m_form->tmrStartUpTool->start();
    } else {
        m_form->tmrStartUpTool->stop();
    }
}

ITools& StandInExtension::Tools()
{
    return m_tools;
}

IExTool& StandInExtension::NoTools::Item(int32_t /*index*/)
{
    Raise(vberr::SubscriptOutOfRange);
}

} // namespace shell
