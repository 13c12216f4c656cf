#include "Quorvane/Tools/framework/BlockData.h"

#include "Quorvane/parameter/HString.h"

#include <json/value.h>

namespace Quorvane::tools {

BlockData::BlockData(const std::string& runTimeGuid, BlockDataType type) : run_time_guid_(runTimeGuid), type_(type) {}

BlockData::~BlockData() = default;

const std::string& BlockData::GetName() const {
    if (!name_) {
        name_ = std::make_shared<localization::HString>(name_identifier_);
    }
    return name_->GetValue();
}

void BlockData::SetName(const std::string& text) {
    name_identifier_ = text;
    name_.reset();
}

bool BlockData::ConvertToJsonValue(Json::Value& value) const {
    value["run_time_guid"] = run_time_guid_;
    value["name"] = GetName();
    value["type"] = static_cast<Json::Int>(type_);
    value["active"] = active_;
    return true;
}

bool BlockData::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        return false;
    }
    run_time_guid_ = value["run_time_guid"].asString();
    SetName(value["name"].asString());
    type_ = static_cast<BlockDataType>(value["type"].asInt() & 0xFF);
    active_ = value["active"].asBool();
    return true;
}

void BlockData::CopyTo(const std::shared_ptr<BlockData>& target) const {
    if (!target) {
        return;
    }
    target->SetName(name_identifier_);
    target->active_ = active_;
}

PointSetBlockData3D::PointSetBlockData3D(const std::string& runTimeGuid) : BlockData(runTimeGuid, kBlockDataType) {
    SetName("PointSetBlockData3D");
}

}  // namespace Quorvane::tools
