// Builds the parameter pages of one tool of 60 parameters (ten checkable
// groups of five numbers, the groups counted) as the tool panel does when a
// tool is selected: empty the registry and the pages, register the
// containers, MappingTool, let the browser lay its editors out. The build
// has to fit in one 50 ms tick of the main window's command router.

#include "../OffscreenBenchMain.h"
#include "common/utility/JsonText.h"
#include "model/parameter2ui/MappingManipulator.h"
#include "model/parameter2ui/UIModelAndCompoentManager.h"
#include "model/project/FrontendProject.h"
#include "model/tools/Tool.h"
#include "propertybrowser/QtButtonPropertyBrowser.h"
#include "propertybrowser/QtEditorFactories.h"
#include "propertybrowser/QtSliderFactories.h"

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <QApplication>
#include <QListWidget>
#include <QTabWidget>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace Quorvane;
using parameter2ui::UIModelAndCompoentManager;

// The contract's Region group (four numbers) grown to five and copied ten
// times under fresh run-time GUIDs.
std::shared_ptr<tools::Tool> SixtyParameterTool() {
    // The directory macro must be a string literal, since it is joined to the file name at compile
    // time. The caller has to check for null, which is returned when the text does not parse or
    // the group has another size.
    std::ifstream file(QUORVANE_DESKTOP_MODEL_CONTRACT_DIR "/position_tool_job_update.json");
    std::stringstream text;
    text << file.rdbuf();
    Json::Value document;
    if (!utility::ParseJsonText(text.str(), document)) {
        return nullptr;
    }
    Json::Value tool = document["job_info"]["tools"][0]["value"];
    const Json::Value region = tool["input_parameters"][2];
    // Anything but the four-number group would measure far fewer parameters.
    if (region["value"]["group"].size() != 4) {
        return nullptr;
    }
    Json::Value inputs(Json::arrayValue);
    int serial = 0;
    // Counts up across all groups: group 0 takes number 1 and its children 2 to 6, group 1 starts
    // at 7, and the last child gets 60. The text is 36 characters long, so it fits the buffer with
    // its terminator.
    const auto fresh = [&serial]() {
        char guid[40];
        std::snprintf(guid, sizeof guid, "00000000-0000-0000-0000-%012d", ++serial);
        return std::string(guid);
    };
    for (int group = 0; group < 10; ++group) {
        Json::Value copy = region;
        copy["index"] = group;
        copy["value"]["run_time_guid"] = fresh();
        // The fifth number is a copy of the fourth, GUID included. It has to be appended before
        // the loop below, which gives every child a GUID of its own.
        Json::Value fifth = copy["value"]["group"][3];
        fifth["index"] = 4;
        copy["value"]["group"].append(fifth);
        for (Json::Value& child : copy["value"]["group"]) {
            child["value"]["run_time_guid"] = fresh();
        }
        inputs.append(copy);
    }
    tool["input_parameters"] = inputs;
    // The other lists are emptied so that the sixty input parameters are all the tool brings to
    // the pages.
    tool["output_parameters"] = Json::Value(Json::arrayValue);
    tool["reference_parameters"] = Json::Value(Json::arrayValue);
    tool["output_features"] = Json::Value(Json::arrayValue);
    return tools::ToolFactory::CreateToolFromJson(tool);
}

// The order of the members matters. The managers and factories come first, so they are destroyed
// after tabs, which owns the inputs page and with it the browser that uses them. The pointer
// inputs must also precede browser, and groups must precede the two root properties made from it.
struct Panel {
    ui::QtGroupPropertyManager groups;
    ui::QtBoolPropertyManager bools;
    ui::QtIntPropertyManager ints;
    ui::QtDoublePropertyManager doubles;
    ui::QtEnumPropertyManager enums;
    ui::QtCheckBoxFactory checkBoxes;
    ui::QtSpinBoxFactory spinBoxes;
    ui::QtDoubleSliderSpinBoxFactory doubleSliders;
    ui::QtDoubleSpinBoxFactory doubleSpins;
    ui::QtEnumEditorFactory combos;
    QTabWidget tabs;
    QWidget* inputs = new QWidget;
    QWidget* references = new QWidget;
    ui::QtButtonPropertyBrowser* browser = new ui::QtButtonPropertyBrowser(inputs);
    QTabWidget outputs;
    QListWidget list;
    ui::QtProperty* input_root = groups.addProperty("Parameters");
    ui::QtProperty* reference_root = groups.addProperty("Reference");

    Panel() {
        browser->setFactoryForManager(&bools, &checkBoxes);
        browser->setFactoryForManager(&ints, &spinBoxes);
        browser->setFactoryForManager(&doubles, &doubleSpins);
        browser->setFactoryForManager(&enums, &combos);
        browser->addProperty(input_root);
        browser->resize(480, 1400);
        tabs.addTab(inputs, "Parameters");
        // Shown so that processEvents in the timed loop has a real layout to do.
        tabs.show();
    }
    // Brings the registry and the input page back to the same start before every build. Without it
    // the pairs of earlier iterations would add up, and the count of 60 after the loop would fail.
    // The widgets and managers themselves are kept and registered again.
    void Reset() {
        auto& registry = UIModelAndCompoentManager::Instance();
        registry.RemoveCategory(2);
        registry.ClearContainers(3);
        input_root->ClearSubProperties();
        // The numbers are the container indexes from which the registry's GUIDs are made. One
        // manager may serve two of them: ints stands under 22 and 23, doubles under 24 and 25.
        const std::pair<std::uint32_t, QObject*> containers[] = {
            {0, &tabs},           {1, inputs},    {2, references}, {5, &outputs}, {10, input_root},
            {12, reference_root}, {13, &list},    {20, &bools},    {22, &ints},   {23, &ints},
            {24, &doubles},       {25, &doubles}, {26, &groups},   {27, &enums},
        };
        for (const auto& [index, object] : containers) {
            registry.RegisterContainer(UIModelAndCompoentManager::GetContainerGuid(index), object, 0);
        }
    }
};

void BM_BuildSixtyParameterPages(benchmark::State& state) {
    FrontendProject::StartUp();
    parameter2ui::MappingManipulator::StartUp();
    {
        const auto tool = SixtyParameterTool();
        if (!tool) {
            state.SkipWithError("the contract tool does not read");
        } else {
            Panel panel;
            for (auto _ : state) {
                panel.Reset();
                parameter2ui::MappingManipulator::Instance().MappingTool(tool);
                // Inside the timing on purpose, because the layout of the editors is part of the
                // build being measured.
                QApplication::processEvents();
            }
            const std::size_t pairs = UIModelAndCompoentManager::Instance().PairCount(0);
            state.counters["pairs"] = static_cast<double>(pairs);
            // Ten groups, each counted once with its five numbers, make 10 * 6 = 60. Any other
            // count means that the time belongs to a different amount of work, so the result is
            // marked as an error.
            if (pairs != 60) {
                state.SkipWithError("the pages did not hold 60 parameters");
            }
        }
    }
    parameter2ui::MappingManipulator::ShutDown();
    FrontendProject::ShutDown();
}
BENCHMARK(BM_BuildSixtyParameterPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_offscreen::RunWidgetBenchmarks(argc, argv);
}
