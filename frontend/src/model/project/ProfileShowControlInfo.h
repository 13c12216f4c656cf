#pragma once

// The profile display switches the backend sends with the project: the
// combined profile's and each sensor's. Only read, never written.

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane {

class ComProfileShowInfo : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    // Absent switches (or a null record) read as false; a wrongly typed one
    // gives false, unchanged.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    bool top_enable = false;
    bool top_show = false;
    bool bottom_enable = false;
    bool bottom_show = false;
    bool top_and_bottom_enable = false;
    bool top_and_bottom_show = false;
};

class SingleSensorProfileShowInfo : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    // As ComProfileShowInfo's.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string device_id;
    std::uint32_t row_index = 0;
    std::uint32_t col_index = 0;
    bool show = false;
};

class ProfileShowControlInfo : public utility::IJsonConvertible {
public:
    ProfileShowControlInfo();

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Both the combined record and the sensors' list (null for none) must be
    // there and read whole; false leaves the switches as they were.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::unordered_map<std::string, std::shared_ptr<SingleSensorProfileShowInfo>> sensors;
    std::shared_ptr<ComProfileShowInfo> combined;
};

}  // namespace Quorvane
