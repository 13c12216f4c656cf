// The tool dock against the real binding: a job update of 200 tools rebuilds
// the list and re-selects the active tool (its pages remapped), and the
// feature page is rebuilt from 50 features of three values each.

#include "../OffscreenBenchMain.h"
#include "model/parameter2ui/BindingTestCommands.h"
#include "model/parameter2ui/FeatureMappingManager.h"
#include "widgets/QToolListWidget.h"
#include "widgets/toolpanel/ToolPanel.h"

#include <benchmark/benchmark.h>
#include <QApplication>

#include <cstdlib>

namespace {

using namespace Quorvane;
using ToolInfo = command::CommandObjectType::ToolInfo;

struct Modules {
    Modules() {
        ui::RegisterHubMetaTypes();
        parameter2ui::testing::StartBindingModules();
        parameter2ui::testing::LoadContractTool();
    }
    ~Modules() { parameter2ui::testing::StopBindingModules(); }
};

std::map<size_t, ToolInfo> ToolList(int count) {
    std::map<size_t, ToolInfo> list;
    for (int i = 0; i < count; ++i) {
        ToolInfo info;
        info.name = "tool " + std::to_string(i);
        info.guid = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";
        info.text = i == 0 ? parameter2ui::testing::kContractTool : "tool-" + std::to_string(i);
        info.state = 1;
        list[i] = info;
    }
    return list;
}

void BM_RebuildToolListWithReselection(benchmark::State& state) {
    Modules modules;
    ui::ToolPanel panel(nullptr);
    panel.resize(430, 900);
    panel.show();
    const auto list = ToolList(static_cast<int>(state.range(0)));
    panel.SlotFlushCurrentToolList(list);
    panel.ToolList()->setCurrentRow(0);
    for (auto _ : state) {
        panel.SlotFlushCurrentToolList(list);
        QApplication::processEvents();
    }
    if (panel.ActiveToolGuid().toStdString() != parameter2ui::testing::kContractTool) {
        state.SkipWithError("the active tool was not re-selected");
    }
}
BENCHMARK(BM_RebuildToolListWithReselection)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_RebuildFeaturePage(benchmark::State& state) {
    Modules modules;
    ui::ToolPanel panel(nullptr);
    panel.resize(430, 900);
    panel.show();
    auto& features = parameter2ui::FeatureMappingManager::Instance().feature_values;
    features.clear();
    for (int i = 0; i < state.range(0); ++i) {
        auto feature = std::make_shared<parameter2ui::FeatureMappingManager::PlaneFeatureValue>();
        feature->type = 3;
        feature->name = "feature " + std::to_string(i);
        feature->run_time_guid = "feature-" + std::to_string(i);
        feature->active = true;
        feature->items = {{1.0, 0, "a"}, {2.0, 0, "b"}, {3.0, 1, "c"}};
        features.push_back(feature);
    }
    for (auto _ : state) {
        panel.SlotUpdateFeatureList();
        QApplication::processEvents();
    }
    features.clear();
}
BENCHMARK(BM_RebuildFeaturePage)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_offscreen::RunWidgetBenchmarks(argc, argv);
}
