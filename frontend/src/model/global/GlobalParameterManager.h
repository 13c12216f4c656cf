#pragma once

#include "common/utility/Module.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Json {
class Value;
}

namespace Quorvane {

class GlobalParameterModel;

// The project's global models (play state, motion calibration), created at
// start-up with their initial values, filled from the project's
// "project_setting" and registered with the command layer, whose replies
// rewrite them. GUI thread only.
class GlobalParameterManager : public utility::Module<GlobalParameterManager> {
public:
    std::shared_ptr<GlobalParameterModel> GetParameterModelByGuid(const std::string& guid) const;
    // Reads every element of "list" into the model its "guid" names. The
    // whole list is checked first: a GUID that is no text or names no model,
    // or a tree a model refuses, gives false with nothing read; an empty or
    // absent list is false too. The fields are left to UpdateParameterToModel.
    bool ConvertJsonToSettingParameter(const Json::Value& projectSetting);
    void UpdateParameterToModel();

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<GlobalParameterManager>;
    GlobalParameterManager() = default;

    class CommandFacing;
    std::unordered_map<std::string, std::shared_ptr<GlobalParameterModel>> models_;
    std::shared_ptr<CommandFacing> registered_;
};

}  // namespace Quorvane
