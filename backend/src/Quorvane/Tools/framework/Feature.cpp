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

void Feature::SetNameParameter(std::uint32_t slot, const std::string& text) {
    if (!name_) {
        name_ = std::make_shared<localization::HString>(name_identifier_);
    }
    name_->SetParameter(slot, text);
}

void Feature::SetName(const std::string& text) {
    name_identifier_ = text;
    name_.reset();
}

std::shared_ptr<Parameter> Feature::GetSpecialParmeterByIndex(std::uint32_t index) const {
    const auto found = parameters_.find(index);
    return found == parameters_.end() ? nullptr : found->second;
}

namespace {

template <class Handle, class ValueParameter>
Handle HandleAt(const Feature::ParameterMap& parameters, std::uint32_t index) {
    const auto found = parameters.find(index);
    if (found == parameters.end() || !found->second || found->second->GetType() != ValueParameter::kValueType) {
        return Handle();
    }
    return Handle(std::dynamic_pointer_cast<ValueParameter>(found->second));
}

}  // namespace

DoubleValueHandle Feature::DoubleValueAt(std::uint32_t index) const {
    return HandleAt<DoubleValueHandle, parameter::DoubleValueParameter>(parameters_, index);
}

BoolValueHandle Feature::BoolValueAt(std::uint32_t index) const {
    return HandleAt<BoolValueHandle, parameter::BooleanValueParameter>(parameters_, index);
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

bool Feature::CheckJsonBeforeRead(const Json::Value& value) const {
    if (!value.isObject()) {
        return false;
    }
    const auto textOrNull = [&value](const char* key) { return value[key].isNull() || value[key].isString(); };
    const Json::Value& type = value["type"];
    const Json::Value& tag = value["tag"];
    const Json::Value& parameters = value["parameters"];
    return textOrNull("run_time_guid") && textOrNull("name") &&
           (type.isNull() || (type.isIntegral() && type.isInt64() && (type.asInt64() & 0xFF) == type_)) &&
           (tag.isNull() || (tag.isIntegral() && tag.isUInt64())) &&
           (value["active"].isNull() || value["active"].isBool()) &&
           (parameters.isNull() || parameters.isArray());
}

bool Feature::ConvertFromJsonValue(const Json::Value& value) {
    if (!CheckJsonBeforeRead(value)) {
        spdlog::error("feature {} of type {}: JSON of another type or with a key of the wrong type refused",
                      run_time_guid_, static_cast<int>(type_));
        return false;
    }
    // The table is read into a copy, so a parameter that cannot be read
    // leaves the feature as it was.
    ParameterMap parameters = parameters_;
    try {
        for (const auto& element : value["parameters"]) {
            if (!element.isObject()) {
                spdlog::error("feature {}: a parameter entry that is not an object refused", run_time_guid_);
                return false;
            }
            const Json::Value& index = element["index"];
            if (!index.isIntegral() || !index.isUInt64() || index.asUInt64() > 0xFFFFFFFFULL) {
                spdlog::error("feature {}: a parameter without a valid index refused", run_time_guid_);
                return false;
            }
            if (auto read = ParameterFactory::CreateParameterFromJson(element["value"])) {
                parameters[static_cast<std::uint32_t>(index.asUInt64())] = read;
            }
        }
    } catch (const std::exception& error) {
        spdlog::error("feature {}: parameters not read ({})", run_time_guid_, error.what());
        return false;
    }
    run_time_guid_ = value["run_time_guid"].asString();
    SetName(value["name"].asString());
    tag_ = value["tag"].asUInt64();
    active_ = value["active"].asBool();
    parameters_.swap(parameters);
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
