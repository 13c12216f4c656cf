#include "Quorvane/scan/ScanParameterModel.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/JsonMember.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <json/value.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>

namespace Quorvane::scan {
namespace {

using parameter::GroupParameter;
using parameter::Parameter;

std::string PathText(const ScanParameterModel::Path& path) {
    return path.empty() ? std::string("the root") : fmt::format("child {}", fmt::join(path, "."));
}

// The JSON library raises on members of the wrong kind; a parameter's own
// refusal comes back as false.
bool ReadTree(Parameter& root, const Json::Value& json, std::string& reason) {
    try {
        if (root.ConvertFromJsonValue(json)) {
            return true;
        }
        reason = "the parameter JSON was refused";
    } catch (const std::exception& error) {
        reason = error.what();
    }
    return false;
}

const Parameter* FindAt(const Parameter& root, const ScanParameterModel::Path& path) {
    const Parameter* current = &root;
    for (const auto index : path) {
        const auto* group = dynamic_cast<const GroupParameter*>(current);
        current = group != nullptr ? group->GetParameter(index).get() : nullptr;
    }
    return current;
}

bool MatchesShapeAt(const Parameter& reference, const Parameter& candidate,
                    const std::vector<ScanParameterModel::Path>& freeGroups, ScanParameterModel::Path& path,
                    std::string& reason) {
    if (reference.GetType() != candidate.GetType()) {
        reason = fmt::format("{} has type {} where type {} belongs", PathText(path),
                             static_cast<int>(candidate.GetType()), static_cast<int>(reference.GetType()));
        return false;
    }
    const auto* referenceGroup = dynamic_cast<const GroupParameter*>(&reference);
    const auto* candidateGroup = dynamic_cast<const GroupParameter*>(&candidate);
    if (referenceGroup == nullptr || candidateGroup == nullptr ||
        std::find(freeGroups.begin(), freeGroups.end(), path) != freeGroups.end()) {
        return true;
    }
    for (const auto& [index, child] : referenceGroup->GetParameters()) {
        path.push_back(index);
        const auto candidateChild = candidateGroup->GetParameter(index);
        if (!candidateChild) {
            reason = fmt::format("{} is missing", PathText(path));
            return false;
        }
        if (!MatchesShapeAt(*child, *candidateChild, freeGroups, path, reason)) {
            return false;
        }
        path.pop_back();
    }
    return true;
}

}  // namespace

ScanParameterModel::ScanParameterModel(const std::string& guid) : UpdateGuidList_{guid}, Guid_(guid) {}

ScanParameterModel::~ScanParameterModel() = default;

const std::string& ScanParameterModel::GetDeviceId() const {
    static const std::string none;
    return none;
}

setting::CoreSettingManager& ScanParameterModel::CoreSettings() {
    return setting::CoreSettingManager::Instance();
}

bool ScanParameterModel::ConvertParameterToJson(Json::Value& json) const {
    json["guid"] = Guid_;
    if (RootParameter_) {
        RootParameter_->ConvertToJsonValue(json["value"]);
    }
    return true;
}

bool ScanParameterModel::ConvertJsonToParameter(const Json::Value& json) {
    if (!RootParameter_) {
        return true;
    }
    if (!json.isObject() || !json["value"].isObject()) {
        spdlog::error("scan model {}: JSON without a \"value\" object refused", Guid_);
        return false;
    }
    const Json::Value& value = json["value"];
    // Read into a copy first: a refused read must not leave the live tree
    // half written.
    auto candidate = parameter::ParameterFactory::CreateParameterFromType(RootParameter_->GetType());
    RootParameter_->CopyTo(candidate);
    std::string reason;
    if (!ReadTree(*candidate, value, reason) || !CheckReadTree(*candidate, reason) ||
        !ReadTree(*RootParameter_, value, reason)) {
        spdlog::error("scan model {}: JSON refused, {}", Guid_, reason);
        return false;
    }
    return true;
}

void ScanParameterModel::CopyTo(std::shared_ptr<ScanParameterModel> target) const {
    if (!RootParameter_) {
        return;
    }
    if (!target || typeid(*target) != typeid(*this) || !target->RootParameter_) {
        spdlog::error("scan model {}: copy into {} refused, it is not a model of the same class", Guid_,
                      target ? target->Guid_ : std::string("an empty model"));
        return;
    }
    RootParameter_->CopyTo(target->RootParameter_);
}

std::pair<bool, std::string> ScanParameterModel::GetGuidByJson(const Json::Value& json) {
    return parameter::TextMember(json, "guid");
}

bool ScanParameterModel::CheckReadTree(const Parameter& candidate, std::string& reason) const {
    return MatchesShape(*RootParameter_, candidate, {}, reason);
}

bool ScanParameterModel::MatchesShape(const Parameter& reference, const Parameter& candidate,
                                      const std::vector<Path>& freeGroups, std::string& reason) {
    Path path;
    return MatchesShapeAt(reference, candidate, freeGroups, path, reason);
}

bool ScanParameterModel::EachChildMatchesShape(const Parameter& root, const Path& path,
                                               const Parameter& entry, std::string& reason) {
    const auto* group = dynamic_cast<const GroupParameter*>(FindAt(root, path));
    if (group == nullptr) {
        reason = fmt::format("{} is not a group", PathText(path));
        return false;
    }
    for (const auto& [index, child] : group->GetParameters()) {
        if (!MatchesShape(entry, *child, {}, reason)) {
            reason = fmt::format("entry {} of {}: {}", index, PathText(path), reason);
            return false;
        }
    }
    return true;
}

bool ScanParameterModel::HasArrayOfAtLeast(const Parameter& root, const Path& path, std::size_t count,
                                           std::string& reason) {
    const auto* array = dynamic_cast<const parameter::FloatArrayValueParameter*>(FindAt(root, path));
    if (array != nullptr && array->Value().size() >= count) {
        return true;
    }
    reason = fmt::format("{} must hold at least {} values", PathText(path), count);
    return false;
}

std::shared_ptr<Parameter> ScanParameterModel::ChildOf(const std::shared_ptr<Parameter>& root,
                                                       const Path& path) {
    std::shared_ptr<Parameter> current = root;
    for (const auto index : path) {
        const auto group = std::dynamic_pointer_cast<GroupParameter>(current);
        current = group ? group->GetParameter(index) : nullptr;
    }
    return current;
}

void ScanParameterModel::ThrowNoChild(const Path& path, const char* expected) {
    throw std::out_of_range(fmt::format("map::at: no {} at {}", expected, PathText(path)));
}

ScanParameterModelWithDeviceId::ScanParameterModelWithDeviceId(const std::string& guid,
                                                               const std::string& deviceId)
    : ScanParameterModel(guid), DeviceId_(deviceId) {
    IsDeviceModel_ = true;
}

}  // namespace Quorvane::scan
