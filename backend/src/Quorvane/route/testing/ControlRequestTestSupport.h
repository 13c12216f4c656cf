#pragma once

// Desktop requests that carry a setting model, written as the desktop
// program writes them: the model's text after the setting was changed, with
// the setting itself left as it was.

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/parameter/GlobalParameterModel.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <cstdint>
#include <string>

namespace Quorvane::testing {

// The job's exposure model with a new single exposure time for the active device.
inline std::string ExposureRequestText(
    const std::string& jobGuid, std::int32_t exposureTime, const std::string& runTimeGuid,
    const std::string& commandGuid = "70189C4C-310C-4336-B97A-84F860D2CEA1") {
    auto model = scan::ScanParameterManager::Instance().GetParameterModelByGuid(
        jobGuid, scan::ScanCommonGuid::ScanExposeSettingGuid_, "");
    auto& settings = setting::CoreSettingManager::Instance();
    const std::string device = settings.ActiveDevice();
    setting::ExposureSettingRecord kept;
    {
        auto lock = settings.Lock();
        kept = settings.ExposureSettingTable[device];
        std::get<0>(settings.ExposureSettingTable[device].single) = exposureTime;
    }
    model->UpdateSettingToParameter();
    Json::Value modelJson;
    model->ConvertParameterToJson(modelJson);
    {
        auto lock = settings.Lock();
        settings.ExposureSettingTable[device] = kept;
    }
    model->UpdateSettingToParameter();
    Json::Value request = DesktopRequest(commandGuid, 20, "ScanExposureCmd", runTimeGuid);
    request["exposure_param_serialize_string"] = utility::JsonToStdString(modelJson);
    // Lets the factory build a play-state command from the same text.
    request["play_state_str"] = "{}";
    return utility::JsonToStdString(request);
}

// The play-state model holding the given state.
inline std::string PlayStateRequestText(
    const setting::PlayStateSetting& play, const std::string& runTimeGuid,
    const std::string& commandGuid = "33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7") {
    auto& settings = setting::CoreSettingManager::Instance();
    setting::PlayStateSetting kept;
    {
        auto lock = settings.Lock();
        kept = settings.PlayState;
        settings.PlayState = play;
    }
    auto model = project::GlobalParameterManager::Instance().GetParameterModelByGuid(
        project::GlobalParameterModelCommonGuid::PlayStateModelGuid_);
    model->UpdateSettingToParameter();
    Json::Value modelJson;
    model->ConvertParameterToJson(modelJson);
    {
        auto lock = settings.Lock();
        settings.PlayState = kept;
    }
    model->UpdateSettingToParameter();
    Json::Value request = DesktopRequest(commandGuid, 3, "PlayStateCmd", runTimeGuid);
    request["play_state_str"] = utility::JsonToStdString(modelJson);
    return utility::JsonToStdString(request);
}

}  // namespace Quorvane::testing
