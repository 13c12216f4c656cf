// What reaches the desktop program's scan models from outside: each input is
// read as a job's "scan_setting" object and as the model text of a
// scan-setting command's answer, through the manager, the command's GUI step
// and every model class (read, both copies, written back). Replies land on the models of the
// shipped project's job, loaded once; every input starts from those models
// (the values earlier inputs wrote into them stay, as they do for the one
// model of each class the input is read into).

#include "Quorvane/parameter/SettingsFile.h"
#include "command/ScanSettingCommands.h"
#include "common/utility/JsonText.h"
#include "panels/scanmodels/ScanModelTable.h"
#include "panels/scanmodels/ScanParameterManager.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
        setting::ReadSettingsFile(std::string(QUORVANE_DEFAULT_DATA_DIR) + "/Data/Vek/Project.json", project,
                                  error);
        if (project.isObject() && project["job"].isObject() && project["job"]["jobs"].isArray() &&
            !project["job"]["jobs"].empty()) {
            scan::ScanParameterManager::Instance().ConvertJsonToSettingParameter(
                project["job"]["jobs"][0]["scan_setting"]);
        }
        auto& manager = scan::ScanParameterManager::Instance();
        manager.UpdateAllParameterToSetting();
        job_models = manager.job_models;
        sensors = manager.sensors;
        active_device = manager.active_device;
        // Made once: every parameter made draws a fresh run-time GUID, which costs.
        for (const auto& [guid, creator] : scan::ScanModelTable()) {
            if (creator) {
                one_of_each.push_back(creator(guid));
            }
        }
    }
    void Restore() const {
        auto& manager = scan::ScanParameterManager::Instance();
        manager.job_models = job_models;
        manager.sensors = sensors;
        manager.active_device = active_device;
    }
    scan::ScanParameterManager::ModelMap job_models;
    decltype(scan::ScanParameterManager::sensors) sensors;
    std::string active_device;
    std::vector<std::shared_ptr<scan::ScanParameterModel>> one_of_each;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Shipped shipped;
    auto& manager = scan::ScanParameterManager::Instance();
    const std::string text(reinterpret_cast<const char*>(data), size);

    shipped.Restore();
    // The input as the model text of a scan-setting command's answer, walked
    // into the registered models by the command's GUI step.
    Json::Value reply(Json::objectValue);
    reply["ret_param_serialize_string"] = text;
    command::ModifyScanSettingCmd answered;
    answered.SetReplyText(std::make_shared<std::string>(utility::JsonToStdString(reply)));
    answered.UpdateUI();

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
        // A refused read leaves the tree as it was, already written once.
        for (const auto& model : shipped.one_of_each) {
            if (model->ConvertJsonToParameter(value)) {
                Exercise(*model);
            }
        }
    }
    return 0;
}
