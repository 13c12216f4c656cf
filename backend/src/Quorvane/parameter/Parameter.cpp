/*
 * Holds the fields common to parameters of every type, moves them to and from JSON and copies them
 * between parameters of one type. Subclasses reach CopyBaseTo through BeginCopyTo and then copy
 * their typed value, while the plain CopyTo here copies the base fields alone. The displayed name
 * is resolved on demand through a cached text handle that is dropped when the identifier changes.
 */
#include "Quorvane/parameter/Parameter.h"

#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/JsonMember.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <string_view>

namespace Quorvane::parameter {
// Both cells exist from here on, so the getters and the JSON code dereference them without a null
// check. A new parameter starts with validity code 1 and qualified.
Parameter::Parameter(const std::string& runTimeGuid, ParameterValueType type)
    : run_time_guid_(runTimeGuid),
      type_(type),
      valid_(std::make_shared<std::uint8_t>(1)),
      qualified_(std::make_shared<bool>(true)) {}

Parameter::~Parameter() = default;

std::shared_ptr<localization::HString>& Parameter::ShowNameText() const {
    if (!show_name_) {
        show_name_ = std::make_shared<localization::HString>(show_name_identify_);
    }
    return show_name_;
}

const std::string& Parameter::GetShowName() const {
    if (show_name_identify_.empty()) {
        return name_;
    }
    return ShowNameText()->GetValue();
}

// The text goes into the current handle, which a different identifier discards, so set the
// identifier first and its placeholders afterwards.
void Parameter::SetNameIdentifyParameter(std::uint32_t slot, const std::string& text) {
    ShowNameText()->SetParameter(slot, text);
}

void Parameter::SetShowNameIdentify(const std::string& identifier) {
    // Setting the same identifier again keeps the handle, and with it the placeholders already
    // filled.
    if (identifier != show_name_identify_) {
        show_name_.reset();
    }
    show_name_identify_ = identifier;
}

bool Parameter::ConvertToJsonValue(Json::Value& value) const {
    value["id"] = Json::UInt64(id_);
    value["type"] = static_cast<Json::Int>(type_);
    value["name"] = name_;
    value["run_time_guid"] = run_time_guid_;
    value["active"] = active_;
    value["pin"] = pin_;
    value["valid"] = static_cast<Json::UInt>(*valid_);
    value["tag"] = Json::UInt64(tag_);
    value["qualified"] = *qualified_;
    value["unit_flag"] = unit_flag_;
    value["show_name_identify"] = show_name_identify_;
    value["is_script"] = is_script_;
    value["show_name"] = GetShowName();
    return true;
}

bool Parameter::ConvertFromJsonValue(const Json::Value& value) {
    // A stored "type" never changes what a live parameter is.
    constexpr std::string_view kTypeKey = "type";
    const Json::Value* storedType = value.find(kTypeKey.data(), kTypeKey.data() + kTypeKey.size());
    if (storedType != nullptr && storedType->asInt() != type_) {
        spdlog::error("parameter {}: JSON of type {} refused, the parameter has type {}", run_time_guid_,
                      storedType->asInt(), static_cast<int>(type_));
        return false;
    }
    // The type check above precedes the first assignment, so a refusal leaves the parameter as it
    // was. From here the fields change one by one, and an error thrown at a later key keeps the
    // earlier changes. A missing "active" reads as false, not as the default true.
    id_ = value["id"].asUInt64();
    name_ = RequireTextMember(value, "name");
    run_time_guid_ = RequireTextMember(value, "run_time_guid");
    active_ = value["active"].asBool();
    pin_ = value["pin"].asBool();
    // Only the low 8 bits of a wider code are kept, as stored files have it.
    *valid_ = static_cast<std::uint8_t>(value["valid"].asUInt() & 0xFFu);
    tag_ = value["tag"].asUInt64();
    *qualified_ = value["qualified"].asBool();
    is_script_ = value["is_script"].asBool();
    unit_flag_ = value["unit_flag"].asString();
    SetShowNameIdentify(value["show_name_identify"].asString());
    const Json::Value& shown = value["show_name"];
    read_show_name_ = shown.isString() ? shown.asString() : std::string();
    return true;
}

void Parameter::CopyTo(const std::shared_ptr<Parameter>& target) const {
    if (!target || target->type_ != type_) {
        ReportCopyRefused(*this, target);
        return;
    }
    CopyBaseTo(*target);
}

// The run-time GUID and the id stay the target's own. The contents of the cells are copied, not
// the cells, so a value that refers to the target's cells sees the new state.
void Parameter::CopyBaseTo(Parameter& target) const {
    target.name_ = name_;
    target.type_ = type_;
    target.active_ = active_;
    *target.valid_ = *valid_;
    target.tag_ = tag_;
    *target.qualified_ = *qualified_;
    target.unit_flag_ = unit_flag_;
    target.show_name_identify_ = show_name_identify_;
    target.read_show_name_ = read_show_name_;
    // A handle already made is shared from now on: a placeholder filled through one parameter
    // shows in the other too, until one of them gets a different identifier.
    target.show_name_ = show_name_;
    target.pin_ = pin_;
    target.is_script_ = is_script_;
}

void Parameter::ReportCopyRefused(const Parameter& source, const std::shared_ptr<Parameter>& target) {
    if (!target) {
        spdlog::error("parameter {}: copy into an empty parameter refused", source.run_time_guid_);
        return;
    }
    spdlog::error("parameter {}: copy of type {} into parameter {} of type {} refused", source.run_time_guid_,
                  static_cast<int>(source.type_), target->run_time_guid_, static_cast<int>(target->type_));
}

std::pair<bool, std::string> Parameter::GetRunTimeGuidByJsonValue(const Json::Value& value) {
    return TextMember(value, "run_time_guid");
}

}  // namespace Quorvane::parameter
