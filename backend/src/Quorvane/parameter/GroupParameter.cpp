#include "Quorvane/parameter/GroupParameter.h"

#include "Quorvane/parameter/ParameterFactory.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <string_view>

namespace Quorvane::parameter {

GroupParameter::GroupParameter(const std::string& runTimeGuid)
    : ValueTypeParameter(runTimeGuid, kValueType, {false, false}) {}

void GroupParameter::AddParameter(const std::shared_ptr<Parameter>& child, std::uint32_t index) {
    if (!child) {
        spdlog::error("group {}: an empty child under index {} refused", GetRunTimeGuid(), index);
        return;
    }
    children_[index] = child;
}

void GroupParameter::RemoveParameter(std::uint32_t index) {
    children_.erase(index);
}

void GroupParameter::ClearAllParameters() {
    children_.clear();
}

bool GroupParameter::IsParameterIndexExisted(std::uint32_t index) const {
    return children_.count(index) != 0;
}

std::shared_ptr<Parameter> GroupParameter::GetParameter(std::uint32_t index) const {
    const auto found = children_.find(index);
    return found == children_.end() ? nullptr : found->second;
}

bool GroupParameter::ConvertToJsonValue(Json::Value& value) const {
    Parameter::ConvertToJsonValue(value);
    value["checkable"] = IsCheckable();
    value["checked"] = IsChecked();
    value["collapsed"] = collapsed_;
    for (const auto& [index, child] : children_) {
        Json::Value element;
        if (!child->ConvertToJsonValue(element["value"])) {
            return false;
        }
        element["index"] = index;
        value["group"].append(element);
    }
    return true;
}

bool GroupParameter::ConvertFromJsonValue(const Json::Value& value) {
    if (!Parameter::ConvertFromJsonValue(value)) {
        return false;
    }
    const bool childrenRead = ReadChildren(value["group"]);
    SetCheckable(value["checkable"].asBool());
    SetChecked(value["checked"].asBool());
    collapsed_ = value["collapsed"].asBool();
    return childrenRead;
}

bool GroupParameter::ReadChildren(const Json::Value& group) {
    if (!group.isNull() && !group.isArray()) {
        spdlog::error("group {}: \"group\" is not a list", GetRunTimeGuid());
        return false;
    }
    for (const Json::Value& element : group) {
        constexpr std::string_view kIndexKey = "index";
        constexpr std::string_view kValueKey = "value";
        const Json::Value* indexJson =
            element.isObject() ? element.find(kIndexKey.data(), kIndexKey.data() + kIndexKey.size())
                               : nullptr;
        const Json::Value* valueJson =
            indexJson != nullptr ? element.find(kValueKey.data(), kValueKey.data() + kValueKey.size())
                                 : nullptr;
        if (valueJson == nullptr) {
            return false;
        }
        // An integer taken as unsigned: -1 is 4294967295.
        const std::uint32_t index =
            indexJson->isUInt() ? indexJson->asUInt() : static_cast<std::uint32_t>(indexJson->asInt());
        const Json::Value& childJson = *valueJson;
        const int type = childJson.isObject() ? childJson["type"].asInt() : 0;
        const auto existing = GetParameter(index);
        if (existing && existing->GetType() != type) {
            spdlog::error("group {}: child {} of type {} refused, the group holds type {} there",
                          GetRunTimeGuid(), index, type, static_cast<int>(existing->GetType()));
            return false;
        }
        auto child = ParameterFactory::CreateParameterFromJson(childJson);
        if (!child) {
            return false;
        }
        children_[index] = child;
    }
    return true;
}

void GroupParameter::CopyTo(const std::shared_ptr<Parameter>& target) const {
    auto typed = BeginCopyTo<GroupParameter>(target);
    if (!typed) {
        return;
    }
    typed->Value() = Value();
    typed->collapsed_ = collapsed_;
    for (const auto& [index, child] : children_) {
        auto copy = ParameterFactory::CreateParameterFromType(child->GetType());
        if (!copy) {
            continue;
        }
        typed->children_[index] = copy;
        child->CopyTo(copy);
    }
}

}  // namespace Quorvane::parameter
