#pragma once

#include "Quorvane/parameter/GlobalParameterModel.h"
#include "common/utility/Module.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane::project {

// The project's global models by GUID, written to and read from the project
// file's "global_setting" member. Used by the project store and the request
// handlers, which serialise their calls.
class GlobalParameterManager : public utility::Module<GlobalParameterManager> {
public:
    std::shared_ptr<GlobalParameterModel> GetParameterModelByGuid(const std::string& guid) const;
    bool ConvertSettingParameterToJson(Json::Value& json) const;
    // Reads every entry of json["list"] into its model. The play state is
    // never taken from a file; an entry whose GUID names no model is skipped
    // with a log line and the rest still apply. Always true.
    bool ConvertJsonToSettingParameter(const Json::Value& json);
    void UpdateParameterToSetting();
    void UpdateSettingToParameter();
    void UpdateModelToSetting();

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<GlobalParameterManager>;
    GlobalParameterManager() = default;

    std::unordered_map<std::string, std::shared_ptr<GlobalParameterModel>> models_;
};

}  // namespace Quorvane::project
