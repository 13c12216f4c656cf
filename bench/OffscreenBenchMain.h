#pragma once

// The main() of a benchmark program that needs widgets: it runs on Qt's
// offscreen platform unless the caller chose one, and keeps the platform's
// size-hint warnings out of the report.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QLatin1String>
#include <QString>
#include <QtGlobal>

#include <cstdlib>

namespace bench_offscreen {

inline QtMessageHandler& DefaultHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The offscreen platform warns at every window's size hints.
inline void DropSizeHintWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) {
        return;
    }
    DefaultHandler()(type, context, message);
}

inline int RunWidgetBenchmarks(int argc, char** argv) {
    DefaultHandler() = qInstallMessageHandler(DropSizeHintWarnings);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_offscreen
