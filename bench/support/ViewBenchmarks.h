#pragma once

#include "ui/style/Appearance.h"
#include "ui/style/ApplicationLook.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace kelmo::bench {

// The main() of a benchmark of the views: an application with the application's look, light,
// drawing offscreen unless QT_QPA_PLATFORM says otherwise.
inline int runViewBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::installApplicationLook();
    ui::setEffectiveAppearance(ui::Appearance::light);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kelmo::bench
