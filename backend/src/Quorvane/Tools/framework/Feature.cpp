#include "Quorvane/Tools/framework/Feature.h"

#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/Parameter.h"
#include "Quorvane/parameter/ParameterFactory.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

namespace Quorvane::tools {

using parameter::Parameter;
using parameter::ParameterFactory;

Feature::Feature(const std::string& runTimeGuid, FeatureType type) : run_time_guid_(runTimeGuid), type_(type) {}

Feature::~Feature() = default;

const std::string& Feature::GetName() const {
    if (!name_) {
        name_ = std::make_shared<localization::HString>(name_identifier_);
    }
    return name_->GetValue();
}

void Feature::SetName(const std::string& text) {
    name_identifier_ = text;
    name_.reset();
}

std::shared_ptr<Parameter> Feature::GetSpecialParmeterByIndex(std::uint32_t index) const {
    const auto found = parameters_.find(index);
    return found == parameters_.end() ? nullptr : found->second;
}

void Feature::AddValueParameter(std::uint32_t index, std::int32_t valueType, const std::string& name) {
    auto created = ParameterFactory::CreateParameterFromType(valueType);
    created->SetName(name);
    created->SetShowNameIdentify(name);
    parameters_[index] = created;
}

bool Feature::ConvertToJsonValue(Json::Value& value) const {
    value["run_time_guid"] = run_time_guid_;
    value["name"] = GetName();
    value["type"] = static_cast<Json::Int>(type_);
    value["tag"] = Json::UInt64(tag_);
    value["active"] = active_;
    for (const auto& [index, parameter] : parameters_) {
        Json::Value element;
        element["index"] = Json::UInt(index);
        if (!parameter->ConvertToJsonValue(element["value"])) {
            return false;
        }
        value["parameters"].append(element);
    }
    return true;
}

bool Feature::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        spdlog::error("feature {}: JSON that is not an object refused", run_time_guid_);
        return false;
    }
    run_time_guid_ = value["run_time_guid"].asString();
    SetName(value["name"].asString());
    type_ = static_cast<FeatureType>(value["type"].asInt() & 0xFF);
    tag_ = value["tag"].asUInt64();
    active_ = value["active"].asBool();
    for (const auto& element : value["parameters"]) {
        auto read = ParameterFactory::CreateParameterFromJson(element["value"]);
        if (read) {
            parameters_[static_cast<std::uint32_t>(element["index"].asUInt())] = read;
        }
    }
    return true;
}

void Feature::CopyTo(const std::shared_ptr<Feature>& target) const {
    if (!target) {
        return;
    }
    target->SetName(name_identifier_);
    target->tag_ = tag_;
    target->active_ = active_;
    target->parameters_.clear();
    for (const auto& [index, source] : parameters_) {
        auto copy = ParameterFactory::CreateParameterFromType(source->GetType());
        source->CopyTo(copy);
        target->parameters_[index] = copy;
    }
}

void PointFeature::InitFeature() {
    AddValueParameter(0, Parameter::Double, "x");
    AddValueParameter(1, Parameter::Double, "z");
}

void LineFeature::InitFeature() {
    AddValueParameter(0, Parameter::Boolean, "is exist k");
    AddValueParameter(1, Parameter::Double, "k");
    AddValueParameter(2, Parameter::Double, "b");
}

void PlaneFeature::InitFeature() {
    AddValueParameter(0, Parameter::Double, "x angle");
    AddValueParameter(1, Parameter::Double, "y angle");
    AddValueParameter(2, Parameter::Double, "distance");
}

void AngleFeature::InitFeature() {
    SetName("Angle");
    AddValueParameter(0, Parameter::Float, "x");
    AddValueParameter(1, Parameter::Float, "z");
}

void CircleFeature::InitFeature() {
    AddValueParameter(0, Parameter::Double, "center x");
    AddValueParameter(1, Parameter::Double, "center z");
    AddValueParameter(2, Parameter::Double, "radius");
}

void Point3DFeature::InitFeature() {
    AddValueParameter(0, Parameter::Double, "x");
    AddValueParameter(1, Parameter::Double, "y");
    AddValueParameter(2, Parameter::Double, "z");
}

void Circle3DFeature::InitFeature() {
    AddValueParameter(0, Parameter::Double, "center x");
    AddValueParameter(1, Parameter::Double, "center y");
    AddValueParameter(2, Parameter::Double, "center z");
    AddValueParameter(3, Parameter::Double, "radius");
}

}  // namespace Quorvane::tools
