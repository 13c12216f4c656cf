#include "model/project/ProfileShowControlInfo.h"

#include "command/RecordFieldReader.h"

#include <json/value.h>

namespace Quorvane {

using command::RecordFieldReader;
using command::ReportRecordProblem;

bool ComProfileShowInfo::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool ComProfileShowInfo::ConvertFromJsonValue(const Json::Value& value) {
    // Null holds no switches: every one reads as false, like an absent one.
    if (!value.isObject() && !value.isNull()) {
        return false;
    }
    ComProfileShowInfo read;
    RecordFieldReader reader(value, "combined profile show control");
    reader.Bool("top_enable", read.top_enable);
    reader.Bool("top_show", read.top_show);
    reader.Bool("bottom_enable", read.bottom_enable);
    reader.Bool("bottom_show", read.bottom_show);
    reader.Bool("top_and_bottom_enable", read.top_and_bottom_enable);
    reader.Bool("top_and_bottom_show", read.top_and_bottom_show);
    if (reader.Refused() != 0) {
        return false;
    }
    *this = read;
    return true;
}

bool SingleSensorProfileShowInfo::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool SingleSensorProfileShowInfo::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject() && !value.isNull()) {
        return false;
    }
    SingleSensorProfileShowInfo read;
    RecordFieldReader reader(value, "sensor profile show control");
    reader.String("device_id", read.device_id);
    reader.Unsigned("row_index", read.row_index);
    reader.Unsigned("col_index", read.col_index);
    reader.Bool("show_", read.show);
    if (reader.Refused() != 0) {
        return false;
    }
    *this = std::move(read);
    return true;
}

ProfileShowControlInfo::ProfileShowControlInfo() : combined(std::make_shared<ComProfileShowInfo>()) {}

bool ProfileShowControlInfo::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool ProfileShowControlInfo::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        ReportRecordProblem("profile show control: no object; not read");
        return false;
    }
    if (!value.isMember("com_profile_show_control") || !value.isMember("all_sensor_profile_show_control")) {
        ReportRecordProblem(
            "profile show control: the combined or the sensors' switches are missing; not read");
        return false;
    }
    auto readCombined = std::make_shared<ComProfileShowInfo>();
    if (!readCombined->ConvertFromJsonValue(value["com_profile_show_control"])) {
        ReportRecordProblem("profile show control: the combined switches do not read; not read");
        return false;
    }
    const Json::Value& all = value["all_sensor_profile_show_control"];
    if (!all.isNull() && !all.isArray()) {
        ReportRecordProblem("profile show control: the sensors' switches are no array; not read");
        return false;
    }
    std::unordered_map<std::string, std::shared_ptr<SingleSensorProfileShowInfo>> readSensors;
    for (Json::ArrayIndex i = 0; i < all.size(); ++i) {
        const Json::Value& element = all[i];
        std::string deviceId;
        RecordFieldReader reader(element, "profile show control sensor " + std::to_string(i));
        reader.String("device_id", deviceId);
        auto sensor = std::make_shared<SingleSensorProfileShowInfo>();
        if (!element.isObject() || reader.Refused() != 0 || !sensor->ConvertFromJsonValue(element["info"])) {
            ReportRecordProblem("profile show control: sensor " + std::to_string(i) +
                                " does not read; not read");
            return false;
        }
        readSensors[deviceId] = std::move(sensor);
    }
    combined = std::move(readCombined);
    sensors = std::move(readSensors);
    return true;
}

}  // namespace Quorvane
