#pragma once

// The main of a benchmark that needs widgets: offscreen unless a platform is
// set, the benchmarks run in a QApplication (or an `App` made from it), then
// `done` before it goes.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

template <class App = QApplication>
int RunOffscreenBenchmarks(int argc, char** argv, const std::function<void()>& done = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (done) {
        done();
    }
    benchmark::Shutdown();
    return 0;
}
