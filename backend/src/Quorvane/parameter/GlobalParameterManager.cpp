/*
 * Keeps the project's two global models by GUID and passes saving, loading and settings updates on
 * to them. Loading changes only the models' parameters: UpdateParameterToSetting has to follow
 * before the settings see the new values. CoreSettingManager must be running for the updates.
 */
#include "Quorvane/parameter/GlobalParameterManager.h"

#include "Quorvane/parameter/GlobalMotionCalibrationParameterModel.h"
#include "Quorvane/parameter/JsonMember.h"
#include "Quorvane/parameter/PlayStateParameterModel.h"

#include <json/value.h>

namespace Quorvane::project {

void GlobalParameterManager::OnStartUp() {
    const std::string& playState = GlobalParameterModelCommonGuid::PlayStateModelGuid_;
    models_[playState] = std::make_shared<PlayStateParameterModel>(playState);
    const std::string& motion = GlobalParameterModelCommonGuid::GlobalMotionCalibrationGuid_;
    models_[motion] = std::make_shared<GlobalMotionCalibrationParameterModel>(motion);
}

void GlobalParameterManager::OnShutDown() {
    models_.clear();
}

std::shared_ptr<GlobalParameterModel> GlobalParameterManager::GetParameterModelByGuid(
    const std::string& guid) const {
    const auto found = models_.find(guid);
    return found == models_.end() ? nullptr : found->second;
}

// The list order is that of the hash table and thus unspecified; readers must go by "guid".
bool GlobalParameterManager::ConvertSettingParameterToJson(Json::Value& json) const {
    for (const auto& [guid, model] : models_) {
        Json::Value entry;
        model->ConvertParameterToJson(entry);
        json["list"].append(entry);
    }
    return true;
}

// A missing "list" reads nothing and gives true; an entry without "guid" raises a JSON error.
bool GlobalParameterManager::ConvertJsonToSettingParameter(const Json::Value& json) {
    for (const Json::Value& entry : json["list"]) {
        const std::string guid = parameter::RequireTextMember(entry, "guid");
        auto model = GetParameterModelByGuid(guid);
        if (!model) {
            break;  // an entry naming no model ends the reading; what came before stays
        }
        // Skips just this entry, so a motion calibration listed after the play state is still
        // read.
        if (guid == GlobalParameterModelCommonGuid::PlayStateModelGuid_) {
            continue;
        }
        // The result is not looked at, so an entry its model refuses does not keep later ones from
        // being read.
        model->ConvertJsonToParameter(entry);
    }
    return true;
}

void GlobalParameterManager::UpdateParameterToSetting() {
    for (auto& [guid, model] : models_) {
        model->UpdateParameterToSetting();
    }
}

void GlobalParameterManager::UpdateSettingToParameter() {
    for (auto& [guid, model] : models_) {
        model->UpdateSettingToParameter();
    }
}

void GlobalParameterManager::UpdateModelToSetting() {
    for (auto& [guid, model] : models_) {
        model->UpdateModelToSetting();
    }
}

}  // namespace Quorvane::project
