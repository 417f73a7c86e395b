#pragma once

/// How long a test waits for what it cannot hurry. A loaded two-core machine
/// can starve a window system's answer, a worker thread, a child process or
/// a lock held elsewhere for many seconds, so a bound of a few seconds makes
/// a test fail by the machine's speed alone. Every wait returns as soon as
/// its condition holds: only a failing test waits the bound out, and it
/// still ends. Every test source sees these (the test support library's
/// compile options); tests/structure checks that no wait is shorter.
namespace testsupport
{

/// This process's event loop, its threads, a child process, a lock.
inline constexpr int kPatience = 60'000;
/// A real web engine: its helper processes start, then the page loads.
inline constexpr int kEnginePatience = 120'000;

} // namespace testsupport
