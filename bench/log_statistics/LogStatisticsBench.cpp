// The log dock's cost per message (one paragraph, one kept entry, one
// flushed file write) and of a filter change that redraws 100 000 kept
// messages; the statistics dock's in-place update against its rebuild.

#include "../OffscreenBenchMain.h"

#include "common/desktop/LogPanel.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/TabWidgetOverrideScroll.h"
#include "panels/InstrumentPanel.h"
#include "panels/InstrumentToolStat.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

using namespace Quorvane;

constexpr int kMessages = 100000;

// The log file goes to a private home.
class PrivateHome {
public:
    // The old HOME is read in the initialiser, before the body replaces it. The destructor puts it
    // back before home_ deletes its directory. Declare this object before the panel, so that the
    // panel is destroyed while the directory still exists.
    PrivateHome() : previous_(qgetenv("HOME")) { qputenv("HOME", home_.path().toUtf8()); }
    ~PrivateHome() { qputenv("HOME", previous_); }

private:
    QTemporaryDir home_;
    QByteArray previous_;
};

void BM_LogMessages(benchmark::State& state) {
    PrivateHome home;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh panel for each iteration, made with the clock stopped, so messages kept earlier
        // do not add to the cost.
        ui::LogPanel panel(nullptr, nullptr, ui::LogPanel::Variant::kAcceleratorManager);
        state.ResumeTiming();
        for (int i = 0; i < kMessages; ++i) {
            // The level runs through 1 to 4, so each level gets 25 000 of the 100 000 messages.
            panel.ShowLogMsg(error::ErrorObject(static_cast<error::ErrorObject::ErrorLevel>(1 + i % 4),
                                                QString("message %1 of the run").arg(i)));
        }
    }
    // The inverted rate is seconds per message, whatever the counter's name says: 2 s for the 100
    // 000 messages gives 0.00002, that is 20 µs.
    state.counters["us_per_message"] =
        benchmark::Counter(static_cast<double>(kMessages) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LogMessages)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LogFilterChange(benchmark::State& state) {
    PrivateHome home;
    ui::LogPanel panel(nullptr, nullptr, ui::LogPanel::Variant::kAcceleratorManager);
    for (int i = 0; i < kMessages; ++i) {
        panel.ShowLogMsg(error::ErrorObject(static_cast<error::ErrorObject::ErrorLevel>(1 + i % 4),
                                            QString("message %1").arg(i)));
    }
    int index = 0;
    for (auto _ : state) {
        // Between "All" and "Error": 100 000 and 25 000 lines drawn in turn.
        index = index == 0 ? 4 : 0;
        panel.GetLevelFilter()->setCurrentIndex(index);
    }
}
// An even number of iterations, so the mean covers two draws of each kind: the index goes 4, 0, 4,
// 0.
BENCHMARK(BM_LogFilterChange)->Iterations(4)->Unit(benchmark::kMillisecond);

// Names and GUIDs depend only on the tool and parameter numbers, so two calls with the same counts
// describe the same tools and differ only in their values. The objects are new on every call,
// which lets a caller change one result without touching another.
staticstics::StatusStaticsObject Statistics(int tools, int parameters, double value) {
    auto info = std::make_shared<staticstics::ToolsStatusInfo>();
    for (int t = 0; t < tools; ++t) {
        auto tool = std::make_shared<staticstics::ToolStatusInfo>();
        tool->tool_name = "Tool " + std::to_string(t);
        tool->tool_runtime_guid = "TOOL-" + std::to_string(t);
        for (int p = 0; p < parameters; ++p) {
            auto parameter = std::make_shared<staticstics::OutputParameterStatusInfo>();
            parameter->parameter_name = "P" + std::to_string(p);
            parameter->parameter_guid = "PARAM-" + std::to_string(t) + "-" + std::to_string(p);
            parameter->cur_value = value + p;
            tool->output_parameters.push_back(parameter);
        }
        info->tools.push_back(tool);
    }
    return staticstics::StatusStaticsObject(info);
}

// Keeps the order the panel needs: meta types and the signal hub come up before it. The destructor
// resets the panel by hand, because as a member it would otherwise be destroyed only after the hub
// had been shut down.
struct Dock {
    Dock() {
        ui::RegisterHubMetaTypes();
        ui::UISignalsAndSlots::StartUp();
        panel = std::make_unique<ui::InstrumentPanel>(nullptr);
        panel->resize(1200, 800);
        panel->show();
    }
    ~Dock() {
        panel.reset();
        ui::UISignalsAndSlots::ShutDown();
    }
    std::unique_ptr<ui::InstrumentPanel> panel;
};

void BM_StatisticsInPlace(benchmark::State& state) {
    Dock dock;
    ui::InstrumentToolStat* stat = dock.panel->GetToolStat();
    // The first update, which meets an empty panel, stays outside the timing. Those in the loop
    // carry the same 50 tools with 20 outputs each and a new value every time, so there is always
    // something to change.
    stat->UpdateToolStatusSatics(Statistics(50, 20, 0.0));
    double value = 1.0;
    for (auto _ : state) {
        stat->UpdateToolStatusSatics(Statistics(50, 20, value));
        QApplication::processEvents();
        value += 1.0;
    }
}
BENCHMARK(BM_StatisticsInPlace)->Unit(benchmark::kMillisecond);

void BM_StatisticsRebuild(benchmark::State& state) {
    Dock dock;
    ui::InstrumentToolStat* stat = dock.panel->GetToolStat();
    // Alternating tool sets: every update meets a tree of other tools.
    int round = 0;
    for (auto _ : state) {
        auto statistics = Statistics(50, 20, 1.0);
        // Only the first of the 50 GUIDs changes, to EVEN in round 0, ODD in round 1 and so on, so
        // no two successive updates carry the same set of tools.
        statistics.info->tools[0]->tool_runtime_guid = round++ % 2 == 0 ? "EVEN" : "ODD";
        stat->UpdateToolStatusSatics(statistics);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_StatisticsRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_offscreen::RunWidgetBenchmarks(argc, argv);
}
