/*
 * Holds what all scan models share: writing a tree to JSON, reading it back, and copying it into
 * another model. Reading runs through a candidate tree that the virtual CheckReadTree judges
 * before the live tree changes, so derived classes tighten the check without touching the read
 * itself. The shape helpers pass on to the parameter tree functions.
 */
#include "Quorvane/scan/ScanParameterModel.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/JsonMember.h"
#include "Quorvane/parameter/ParameterTree.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

namespace Quorvane::scan {

using parameter::Parameter;

// The model's own GUID always opens its update list.
ScanParameterModel::ScanParameterModel(const std::string& guid) : UpdateGuidList_{guid}, Guid_(guid) {}

ScanParameterModel::~ScanParameterModel() = default;

const std::string& ScanParameterModel::GetDeviceId() const {
    // The method returns a reference, so the empty id must outlive the call.
    static const std::string none;
    return none;
}

setting::CoreSettingManager& ScanParameterModel::CoreSettings() {
    return setting::CoreSettingManager::Instance();
}

bool ScanParameterModel::ConvertParameterToJson(Json::Value& json) const {
    // Indexing creates the members, so a null json becomes an object here.
    json["guid"] = Guid_;
    if (RootParameter_) {
        RootParameter_->ConvertToJsonValue(json["value"]);
    }
    return true;
}

bool ScanParameterModel::ConvertJsonToParameter(const Json::Value& json) {
    // A model without a tree accepts whatever JSON it is given.
    if (!RootParameter_) {
        return true;
    }
    // isObject() must be asked first: looking up a member in a JSON number or array is an error in
    // jsoncpp.
    if (!json.isObject() || !json["value"].isObject()) {
        spdlog::error("scan model {}: JSON without a \"value\" object refused", Guid_);
        return false;
    }
    // Read into a copy first: a refused read must not leave the live tree
    // half written.
    std::string reason;
    if (!parameter::tree::ReadTreeChecked(
            *RootParameter_, json["value"],
            [this](const Parameter& candidate, std::string& why) { return CheckReadTree(candidate, why); },
            reason)) {
        spdlog::error("scan model {}: JSON refused, {}", Guid_, reason);
        return false;
    }
    return true;
}

void ScanParameterModel::CopyTo(std::shared_ptr<ScanParameterModel> target) const {
    if (!RootParameter_) {
        return;
    }
    // The null test comes first because typeid on a dereferenced null pointer throws. Dynamic
    // classes are compared, not GUIDs.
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
    // With no free groups, every child of the model's tree is required.
    return MatchesShape(*RootParameter_, candidate, {}, reason);
}

bool ScanParameterModel::MatchesShape(const Parameter& reference, const Parameter& candidate,
                                      const std::vector<Path>& freeGroups, std::string& reason) {
    return parameter::tree::MatchesShape(reference, candidate, freeGroups, reason);
}

bool ScanParameterModel::EachChildMatchesShape(const Parameter& root, const Path& path,
                                               const Parameter& entry, std::string& reason) {
    return parameter::tree::EachChildMatchesShape(root, path, entry, reason);
}

bool ScanParameterModel::HasArrayOfAtLeast(const Parameter& root, const Path& path, std::size_t count,
                                           std::string& reason) {
    return parameter::tree::HasArrayOfAtLeast(root, path, count, reason);
}

ScanParameterModelWithDeviceId::ScanParameterModelWithDeviceId(const std::string& guid,
                                                               const std::string& deviceId)
    : ScanParameterModel(guid), DeviceId_(deviceId) {
    // A base class member cannot be set in the initialiser list.
    IsDeviceModel_ = true;
}

}  // namespace Quorvane::scan
