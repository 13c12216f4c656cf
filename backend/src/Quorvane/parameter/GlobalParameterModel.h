#pragma once

#include "Quorvane/parameter/GroupParameter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Json {
class Value;
}

namespace Quorvane::project {

struct GlobalParameterModelCommonGuid {
    static const std::string PlayStateModelGuid_;
    static const std::string GlobalMotionCalibrationGuid_;
};

// One record of the core settings presented as a group of typed parameters,
// so that it travels in the project file and in requests in the parameter
// JSON form. Copies run three ways: parameters -> core settings, core
// settings -> parameters, model defaults -> core settings.
class GlobalParameterModel {
public:
    explicit GlobalParameterModel(const std::string& guid);
    virtual ~GlobalParameterModel() = default;

    // {"guid": ..., "value": <group JSON>}; always true.
    virtual bool ConvertParameterToJson(Json::Value& json) const;
    // The group reads json["value"] under the group's rules (a child of
    // another type than the one held is refused); always true.
    virtual bool ConvertJsonToParameter(const Json::Value& json);
    virtual void UpdateParameterToSetting() = 0;
    virtual void UpdateSettingToParameter() = 0;
    virtual void UpdateModelToSetting() = 0;
    virtual void SetNeedSaveState(bool needSave) { need_save_ = needSave; }
    virtual bool NeedSaveState() const { return need_save_; }
    virtual bool NeedReRunFrameVek() const { return false; }
    virtual void CopyTo(const std::shared_ptr<GlobalParameterModel>& target) const;

    static std::pair<bool, std::string> GetGuidByJson(const Json::Value& json);

    const std::string& GetGuid() const { return guid_; }
    const std::shared_ptr<parameter::Parameter>& GetParameterGroup() const { return parameter_group_; }

protected:
    void AddChild(const std::shared_ptr<parameter::Parameter>& child, std::uint32_t index);
    // The child under the index as the class the model expects, or empty
    // (with an error line) when the group holds something else there.
    template <class T>
    std::shared_ptr<T> Child(std::uint32_t index) const {
        auto typed = std::dynamic_pointer_cast<T>(Group() ? Group()->GetParameter(index) : nullptr);
        if (!typed) {
            ReportMissingChild(index);
        }
        return typed;
    }

private:
    std::shared_ptr<parameter::GroupParameter> Group() const;
    void ReportMissingChild(std::uint32_t index) const;

    std::string guid_;
    std::shared_ptr<parameter::Parameter> parameter_group_;
    bool need_save_ = true;
};

}  // namespace Quorvane::project
