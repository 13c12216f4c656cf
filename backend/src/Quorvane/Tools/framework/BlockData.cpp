/*
 * Holds the identity, name and active flag of a block datum and moves them to and from JSON or
 * another datum. The name is kept as an identifier, and the localised handle behind it is built
 * when the name is first read or a slot is filled.
 */
#include "Quorvane/Tools/framework/BlockData.h"

#include "Quorvane/parameter/HString.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

namespace Quorvane::tools {

BlockData::BlockData(const std::string& runTimeGuid, BlockDataType type) : run_time_guid_(runTimeGuid), type_(type) {}

BlockData::~BlockData() = default;

const std::string& BlockData::GetName() const {
    if (!name_) {
        name_ = std::make_shared<localization::HString>(name_identifier_);
    }
    return name_->GetValue();
}

void BlockData::SetNameParameter(std::uint32_t slot, const std::string& text) {
    if (!name_) {
        name_ = std::make_shared<localization::HString>(name_identifier_);
    }
    name_->SetParameter(slot, text);
}

void BlockData::SetName(const std::string& text) {
    name_identifier_ = text;
    // Dropping the handle also drops the slot texts set on it, so SetNameParameter has to follow
    // SetName, not precede it.
    name_.reset();
}

bool BlockData::ConvertToJsonValue(Json::Value& value) const {
    value["run_time_guid"] = run_time_guid_;
    // Writes the resolved text, not the identifier; after reading it back, that text is the
    // identifier.
    value["name"] = GetName();
    value["type"] = static_cast<Json::Int>(type_);
    value["active"] = active_;
    return true;
}

bool BlockData::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        return false;
    }
    const auto textOrNull = [&value](const char* key) { return value[key].isNull() || value[key].isString(); };
    const Json::Value& type = value["type"];
    // A block datum never turns into another kind; "type" is kept in one byte.
    if (!textOrNull("run_time_guid") || !textOrNull("name") ||
        !(value["active"].isNull() || value["active"].isBool()) ||
        !(type.isNull() || (type.isIntegral() && type.isInt64() && (type.asInt64() & 0xFF) == type_))) {
        spdlog::error("block data {} of type {}: JSON of another type or with a key of the wrong type refused",
                      run_time_guid_, static_cast<int>(type_));
        return false;
    }
    // Assignment starts only after every key has passed, so a refused record leaves no half-read
    // state. The type is checked but not taken over.
    run_time_guid_ = value["run_time_guid"].asString();
    SetName(value["name"].asString());
    active_ = value["active"].asBool();
    return true;
}

void BlockData::CopyTo(const std::shared_ptr<BlockData>& target) const {
    if (!target) {
        return;
    }
    // Hands over the identifier, so slot texts filled in here do not reach the target.
    target->SetName(name_identifier_);
    target->active_ = active_;
}

PointSetBlockData3D::PointSetBlockData3D(const std::string& runTimeGuid) : BlockData(runTimeGuid, kBlockDataType) {
    SetName("PointSetBlockData3D");
}

}  // namespace Quorvane::tools
