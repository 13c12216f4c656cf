// What reaches the desktop program's scan models from outside: each input is
// read as a job's "scan_setting" object and as the model text of a
// scan-setting reply, through the manager and through every model class
// (read, both copies, written back). Replies land on the models of the
// shipped project's job, loaded afresh for every input.

#include "Quorvane/parameter/SettingsFile.h"
#include "common/utility/JsonText.h"
#include "panels/scanmodels/ScanModelTable.h"
#include "panels/scanmodels/ScanParameterManager.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace Quorvane;

// Every copy a panel or a reply makes; JSON written back to text.
void Exercise(scan::ScanParameterModel& model) {
    model.UpdateParameterToSetting();
    model.UpdateSettingToParameter();
    Json::Value json;
    if (model.ConvertParameterToJson(json)) {
        (void)utility::JsonToStdString(json);
    }
}

struct Shipped {
    Shipped() {
        spdlog::set_level(spdlog::level::off);
        scan::ScanParameterManager::StartUp();
        Json::Value project;
        std::string error;
        setting::ReadSettingsFile(std::string(QUORVANE_DEFAULT_DATA_DIR) + "/Data/Vek/Project.json", project, error);
        if (project.isObject() && project["job"].isObject() && project["job"]["jobs"].isArray() &&
            !project["job"]["jobs"].empty()) {
            setting = project["job"]["jobs"][0]["scan_setting"];
        }
    }
    Json::Value setting;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Shipped shipped;
    auto& manager = scan::ScanParameterManager::Instance();
    const std::string text(reinterpret_cast<const char*>(data), size);

    manager.ConvertJsonToSettingParameter(shipped.setting);
    manager.UpdateAllParameterToSetting();
    manager.ReadModelsReply(text);

    Json::Value value;
    if (utility::ParseJsonText(text, value)) {
        if (manager.ConvertJsonToSettingParameter(value)) {
            for (const auto& [guid, model] : manager.job_models) {
                Exercise(*model);
            }
            for (const auto& [device, sensor] : manager.sensors) {
                for (const auto& [guid, model] : sensor->models) {
                    Exercise(*model);
                }
            }
            (void)manager.GetSensorList();
            (void)manager.GetActiveDeviceModelGuids();
        }
        // The input as one model object of every class.
        for (const auto& [guid, creator] : scan::ScanModelTable()) {
            if (creator) {
                const auto model = creator(guid);
                model->ConvertJsonToParameter(value);
                Exercise(*model);
            }
        }
    }
    return 0;
}
