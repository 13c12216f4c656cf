#pragma once

#include "common/utility/Module.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Json {
class Value;
}

namespace Quorvane {

struct GlobalAppParameterModelCommonGuid {
    static const std::string layout_parameter_guid_;
};

// One group of "global_setting" in Settings.json, named by its GUID; it
// translates between its JSON group and the values APPSettingManager keeps.
class GlobalAppParameterModel {
public:
    explicit GlobalAppParameterModel(const std::string& guid) : guid_(guid) {}
    virtual ~GlobalAppParameterModel() = default;

    // The base writer stores "guid"; the base reader accepts anything.
    virtual bool ConvertSettingToJson(Json::Value& group) const = 0;
    virtual bool ConvertJsonToSetting(const Json::Value& group) = 0;

    const std::string& GetGuid() const { return guid_; }
    static std::pair<bool, std::string> GetGuidByJson(const Json::Value& group);

private:
    std::string guid_;
};

// The sensor layout: main sensor, assist sensors with their grid places,
// master and accelerator.
class LayoutParameterModel : public GlobalAppParameterModel {
public:
    using GlobalAppParameterModel::GlobalAppParameterModel;

    bool ConvertSettingToJson(Json::Value& group) const override;
    // Negative indexes are refused with the JSON library's error rather
    // than wrapped into huge unsigned ones.
    bool ConvertJsonToSetting(const Json::Value& group) override;
};

// The motion calibration values kept by APPSettingManager. Not registered by
// the manager, so it takes no part in the settings file.
class GlobalMotionCalibrationModel : public GlobalAppParameterModel {
public:
    using GlobalAppParameterModel::GlobalAppParameterModel;

    bool ConvertSettingToJson(Json::Value& group) const override;
    bool ConvertJsonToSetting(const Json::Value& group) override;
};

// The table of application parameter models by GUID. Used while
// APPSettingManager loads or saves, under that manager's lock.
class GlobalAppParameterManager : public utility::Module<GlobalAppParameterManager> {
public:
    // Applies every element of the group's "list" to its model. An element
    // whose GUID names no model is skipped with a log line; the rest still
    // apply. Always true.
    bool ConvertJsonToSetting(const Json::Value& group);
    bool ConvertSettingToJson(Json::Value& group) const;
    std::shared_ptr<GlobalAppParameterModel> GetParameterModelByGuid(const std::string& guid) const;

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<GlobalAppParameterManager>;
    GlobalAppParameterManager() = default;

    std::unordered_map<std::string, std::shared_ptr<GlobalAppParameterModel>> models_;
};

}  // namespace Quorvane
