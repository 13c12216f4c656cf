#include "Quorvane/project/ProfileShowControlInfo.h"

#include "Quorvane/parameter/CoreSettingManager.h"

namespace Quorvane {

bool ComProfileShowInfo::ConvertToJsonValue(Json::Value& value) const {
    value["top_enable"] = top_enable_;
    value["top_show"] = top_show_;
    value["bottom_enable"] = bottom_enable_;
    value["bottom_show"] = bottom_show_;
    value["top_and_bottom_enable"] = top_and_bottom_enable_;
    value["top_and_bottom_show"] = top_and_bottom_show_;
    return true;
}

bool SingleSensorProfileShowInfo::ConvertToJsonValue(Json::Value& value) const {
    value["device_id"] = device_id_;
    value["row_index"] = row_index_;
    value["col_index"] = col_index_;
    value["show_"] = show_;
    return true;
}

ProfileShowControlInfo::ProfileShowControlInfo() : combined_(std::make_shared<ComProfileShowInfo>()) {}

bool ProfileShowControlInfo::FlushProfileShowControlInfo() {
    auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
    setting::ProfileDisplaySetting display;
    {
        const auto lock = settings.Lock();
        display = settings.ProfileDisplay;
    }
    combined_->top_enable_ = display.top_enable;
    combined_->top_show_ = display.top_show;
    combined_->bottom_enable_ = display.bottom_enable;
    combined_->bottom_show_ = display.bottom_show;
    combined_->top_and_bottom_enable_ = display.top_and_bottom_enable;
    combined_->top_and_bottom_show_ = display.top_and_bottom_show;
    sensors_.clear();
    for (const auto& [deviceId, row, column, show] : display.sensors) {
        auto sensor = std::make_shared<SingleSensorProfileShowInfo>();
        sensor->device_id_ = deviceId;
        sensor->row_index_ = row;
        sensor->col_index_ = column;
        sensor->show_ = show;
        sensors_[deviceId] = std::move(sensor);  // an id listed twice: the last entry wins
    }
    return true;
}

bool ProfileShowControlInfo::ConvertToJsonValue(Json::Value& value) const {
    Json::Value combined(Json::objectValue);
    if (!combined_->ConvertToJsonValue(combined)) {
        return false;
    }
    value["com_profile_show_control"] = combined;
    Json::Value& all = value["all_sensor_profile_show_control"];  // null while no sensor is listed
    for (const auto& [deviceId, sensor] : sensors_) {
        Json::Value entry(Json::objectValue);
        entry["device_id"] = deviceId;
        if (!sensor->ConvertToJsonValue(entry["info"])) {
            return false;
        }
        all.append(entry);
    }
    return true;
}

}  // namespace Quorvane
