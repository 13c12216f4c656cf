// The sensor's real-output replies into the desktop program's bound tool:
// the first byte picks the parameter reply (through the registry's editors)
// or the feature reply (through the feature list), the rest is the reply
// text. Whatever the input, nothing throws, a reply never adds or drops a
// bound pair, and every feature entry is whole.

#include "command/CommandModels.h"
#include "common/utility/JsonText.h"
#include "model/parameter2ui/BlockDataMappingManager.h"
#include "model/parameter2ui/FeatureMappingManager.h"
#include "model/parameter2ui/MappingManipulator.h"
#include "model/parameter2ui/UIModelAndCompoentManager.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "propertybrowser/QtProperty.h"
#include "propertybrowser/QtPropertyManagers.h"

#include <json/value.h>

#include <QApplication>
#include <QListWidget>
#include <QTabWidget>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace Quorvane;
using parameter2ui::UIModelAndCompoentManager;

constexpr const char* kToolGuid = "72d37be4-c1f9-4ada-a7a6-d7e8cbe0ef7b";

struct Modules {
    Modules() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_frontend_real_outputs";
        static char* argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
        parameter_tabs = new QTabWidget;
        input_page = new QWidget;
        reference_page = new QWidget;
        output_tabs = new QTabWidget;
        list = new QListWidget;
        FrontendProject::StartUp();
        parameter2ui::MappingManipulator::StartUp();
        std::ifstream file(QUORVANE_DESKTOP_MODEL_CONTRACT_DIR "/position_tool_job_update.json");
        std::stringstream text;
        text << file.rdbuf();
        Json::Value document;
        if (!utility::ParseJsonText(text.str(), document) ||
            !FrontendProject::Instance().UpdateJobFromJson(document)) {
            __builtin_trap();
        }
        auto& registry = UIModelAndCompoentManager::Instance();
        const std::pair<std::uint32_t, QObject*> containers[] = {
            {0, parameter_tabs}, {1, input_page},      {2, reference_page}, {5, output_tabs},
            {10, input_root},    {12, reference_root}, {13, list},          {17, lists_root},
            {19, detail_root},   {20, &bools},         {22, &ints},         {23, &ints},
            {24, &doubles},      {25, &doubles},       {26, &groups},       {27, &enums},
        };
        for (const auto& [index, object] : containers) {
            registry.RegisterContainer(UIModelAndCompoentManager::GetContainerGuid(index), object, 0);
        }
        parameter2ui::MappingManipulator::Instance().MappingTool(
            FrontendProject::Instance().GetCurrentJob()->GetToolByRunTimeGuid(kToolGuid));
        pairs = registry.PairCount(0);
        if (pairs == 0) {
            __builtin_trap();
        }
    }

    QApplication* application = nullptr;
    ui::QtBoolPropertyManager bools;
    ui::QtIntPropertyManager ints;
    ui::QtDoublePropertyManager doubles;
    ui::QtGroupPropertyManager groups;
    ui::QtEnumPropertyManager enums;
    ui::QtProperty* input_root = groups.addProperty("Parameters");
    ui::QtProperty* reference_root = groups.addProperty("Reference");
    ui::QtProperty* lists_root = groups.addProperty("Lists");
    ui::QtProperty* detail_root = groups.addProperty("Details");
    // Made once the application exists; they live as long as the process.
    QTabWidget* parameter_tabs = nullptr;
    QWidget* input_page = nullptr;
    QWidget* reference_page = nullptr;
    QTabWidget* output_tabs = nullptr;
    QListWidget* list = nullptr;
    std::size_t pairs = 0;
};

std::size_t ElementsOf(std::uint8_t type) {
    switch (type) {
        case 1:
            return 2;
        case 2:
            return 2;
        case 3:
            return 3;
        case 5:
            return 3;
        case 6:
            return 3;
        case 7:
            return 6;
        case 9:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Modules modules;
    if (size == 0) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        Json::Value reply;
        const auto editors = command::CommandModels::ParameterEditors();
        if (editors && utility::ParseJsonText(text, reply) && reply.isArray()) {
            for (const Json::Value& element : reply) {
                if (element.isObject() && element["run_time_guid"].isString()) {
                    editors->ApplyRealTimeParameter(element["run_time_guid"].asString(), element);
                }
            }
        }
    } else {
        auto& features = parameter2ui::FeatureMappingManager::Instance();
        features.UpdateRealFeatureValues(text);
        for (const auto& value : features.feature_values) {
            if (!value || ElementsOf(value->type) == 0 || value->items.size() != ElementsOf(value->type)) {
                __builtin_trap();
            }
        }
    }
    if (UIModelAndCompoentManager::Instance().PairCount(0) != modules.pairs) {
        __builtin_trap();
    }
    return 0;
}
