#include "Quorvane/parameter/GlobalParameterModel.h"

#include "Quorvane/parameter/JsonMember.h"
#include "Quorvane/parameter/ParameterFactory.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

namespace Quorvane::project {

const std::string GlobalParameterModelCommonGuid::PlayStateModelGuid_ =
    "BE69CBCC-76D9-45E8-95DD-923DFA1F7731";
const std::string GlobalParameterModelCommonGuid::GlobalMotionCalibrationGuid_ =
    "D5F81306-2F3A-4E5B-805C-8E4000A8D99B";

GlobalParameterModel::GlobalParameterModel(const std::string& guid)
    : guid_(guid),
      parameter_group_(parameter::ParameterFactory::CreateParameterFromType(parameter::Parameter::Group)) {}

std::shared_ptr<parameter::GroupParameter> GlobalParameterModel::Group() const {
    return std::dynamic_pointer_cast<parameter::GroupParameter>(parameter_group_);
}

void GlobalParameterModel::AddChild(const std::shared_ptr<parameter::Parameter>& child, std::uint32_t index) {
    Group()->AddParameter(child, index);
}

void GlobalParameterModel::ReportMissingChild(std::uint32_t index) const {
    spdlog::error("global model {}: child {} is missing or of another class, skipped", guid_, index);
}

bool GlobalParameterModel::ConvertParameterToJson(Json::Value& json) const {
    json["guid"] = guid_;
    if (parameter_group_) {
        parameter_group_->ConvertToJsonValue(json["value"]);
    }
    return true;
}

bool GlobalParameterModel::ConvertJsonToParameter(const Json::Value& json) {
    if (parameter_group_) {
        parameter_group_->ConvertFromJsonValue(json["value"]);
    }
    return true;
}

void GlobalParameterModel::CopyTo(const std::shared_ptr<GlobalParameterModel>& target) const {
    if (parameter_group_ && target) {
        parameter_group_->CopyTo(target->parameter_group_);
    }
}

std::pair<bool, std::string> GlobalParameterModel::GetGuidByJson(const Json::Value& json) {
    return parameter::TextMember(json, "guid");
}

}  // namespace Quorvane::project
