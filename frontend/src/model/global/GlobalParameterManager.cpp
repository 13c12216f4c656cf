#include "model/global/GlobalParameterManager.h"

#include "Quorvane/parameter/GlobalParameterModel.h"
#include "command/CommandModels.h"
#include "model/global/GlobalMotionCalibrationParameterModel.h"
#include "model/global/PlayStateParameterModel.h"

#include <json/value.h>

#include <vector>

namespace Quorvane {

using Guids = project::GlobalParameterModelCommonGuid;

// What the command layer's GUI steps see of the manager.
class GlobalParameterManager::CommandFacing : public command::IGlobalParameterModels {
public:
    std::shared_ptr<command::ICommandParameterModel> GetParameterModelByGuid(
        const std::string& guid) override {
        return GlobalParameterManager::IsStartedUp() && !GlobalParameterManager::IsDestroyed()
                   ? GlobalParameterManager::Instance().GetParameterModelByGuid(guid)
                   : nullptr;
    }
};

std::shared_ptr<GlobalParameterModel> GlobalParameterManager::GetParameterModelByGuid(
    const std::string& guid) const {
    const auto found = models_.find(guid);
    return found == models_.end() ? nullptr : found->second;
}

bool GlobalParameterManager::ConvertJsonToSettingParameter(const Json::Value& projectSetting) {
    const Json::Value& list =
        projectSetting.isObject() ? projectSetting["list"] : Json::Value::nullSingleton();
    if (!list.isArray() || list.empty()) {
        return false;
    }
    // In order, up to the first element that does not read; the models read
    // before it keep what they read.
    for (const Json::Value& element : list) {
        const Json::Value& guid = element.isObject() ? element["guid"] : Json::Value::nullSingleton();
        const auto model = guid.isString() ? GetParameterModelByGuid(guid.asString()) : nullptr;
        if (!model) {
            return false;
        }
        // Tried on a fresh model of its class first, so a model takes its
        // element whole or not at all.
        std::shared_ptr<GlobalParameterModel> trial;
        if (guid.asString() == Guids::PlayStateModelGuid_) {
            trial = std::make_shared<PlayStateParameterModel>(guid.asString());
        } else {
            trial = std::make_shared<GlobalMotionCalibrationParameterModel>(guid.asString());
        }
        if (!trial->ConvertJsonToParameter(element)) {
            return false;
        }
        model->ConvertJsonToParameter(element);
    }
    return true;
}

void GlobalParameterManager::UpdateParameterToModel() {
    for (const auto& [guid, model] : models_) {
        model->UpdateParameterToModel();
    }
}

void GlobalParameterManager::OnStartUp() {
    models_[Guids::PlayStateModelGuid_] =
        std::make_shared<PlayStateParameterModel>(Guids::PlayStateModelGuid_);
    models_[Guids::GlobalMotionCalibrationGuid_] =
        std::make_shared<GlobalMotionCalibrationParameterModel>(Guids::GlobalMotionCalibrationGuid_);
    registered_ = std::make_shared<CommandFacing>();
    command::CommandModels::SetGlobalModels(registered_);
}

void GlobalParameterManager::OnShutDown() {
    // Withdrawn only while it is still this manager's.
    if (command::CommandModels::GlobalModels() == registered_) {
        command::CommandModels::SetGlobalModels(nullptr);
    }
    registered_.reset();
    models_.clear();
}

}  // namespace Quorvane
