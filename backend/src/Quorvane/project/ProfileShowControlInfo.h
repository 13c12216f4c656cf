#pragma once

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane {

// The six switches of the combined profiles: offered and shown.
class ComProfileShowInfo : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override { return false; }

    bool top_enable_ = false;
    bool top_show_ = false;
    bool bottom_enable_ = false;
    bool bottom_show_ = false;
    bool top_and_bottom_enable_ = false;
    bool top_and_bottom_show_ = false;
};

// The show switch of one sensor, with its place in the layout.
class SingleSensorProfileShowInfo : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override { return false; }

    std::string device_id_;
    std::uint32_t row_index_ = 0;
    std::uint32_t col_index_ = 0;
    bool show_ = false;
};

// The snapshot of the core settings' profile display that the desktop
// program is sent; stale between flushes. Written only, never read back.
class ProfileShowControlInfo : public utility::IJsonConvertible {
public:
    ProfileShowControlInfo();

    // Copies the display settings; throws the module error when the core
    // settings are not running, leaving the snapshot as it was.
    bool FlushProfileShowControlInfo();

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override { return false; }

    const std::unordered_map<std::string, std::shared_ptr<SingleSensorProfileShowInfo>>& Sensors() const {
        return sensors_;
    }
    const std::shared_ptr<ComProfileShowInfo>& Combined() const { return combined_; }

private:
    std::unordered_map<std::string, std::shared_ptr<SingleSensorProfileShowInfo>> sensors_;
    std::shared_ptr<ComProfileShowInfo> combined_;
};

}  // namespace Quorvane
