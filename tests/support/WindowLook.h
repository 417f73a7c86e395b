#pragma once

#include "shell/mRovana.h"

#include <cstdint>

namespace testsupport
{

/// Gives the shared window look (opacity, target, always-on-top) the values
/// of a test for its lifetime and puts the earlier ones back when it goes.
class WindowLook
{
public:
    WindowLook(bool transparency, int32_t opacity, int32_t target, bool topMost)
        : m_transparency(mRovana::OpacityWindowTransparency), m_opacity(mRovana::OpacityWindowOpacity),
          m_target(mRovana::OpacityWindowTarget), m_topMost(mRovana::MainTopMost)
    {
        mRovana::OpacityWindowTransparency = transparency;
        mRovana::OpacityWindowOpacity = opacity;
        mRovana::OpacityWindowTarget = target;
        mRovana::MainTopMost = topMost;
    }
    ~WindowLook()
    {
        mRovana::OpacityWindowTransparency = m_transparency;
        mRovana::OpacityWindowOpacity = m_opacity;
        mRovana::OpacityWindowTarget = m_target;
        mRovana::MainTopMost = m_topMost;
    }
    WindowLook(const WindowLook&) = delete;
    WindowLook& operator=(const WindowLook&) = delete;

private:
    bool m_transparency;
    int32_t m_opacity;
    int32_t m_target;
    bool m_topMost;
};

} // namespace testsupport
