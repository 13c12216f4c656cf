#pragma once

#include "Quorvane/core/IStateNotify.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

// One decoded SDK control request. Filled by the control routing on the
// control server's thread and only read after it was handed to the hub.
class ISDkControlInfo {
public:
    explicit ISDkControlInfo(std::string guid) : control_guid_(std::move(guid)) {}
    virtual ~ISDkControlInfo() = default;

    std::string control_guid_;
};

struct PlayStateControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
    bool play_state_ = false;
};

struct SoftTriggerControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
};

struct RebootSensorControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
};

struct FullImageControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
    bool full_image_ = true;
};

struct FramePeriodControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
    bool period_flag_ = false;
};

struct SwitchJobControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
    std::uint32_t job_index_ = 0;
};

struct ScanExposureControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
    std::uint32_t exposure_ = 100;
};

struct LaserStateControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
    std::uint32_t laser_state_ = 0;
};

struct IOLevelSignalControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
    std::uint8_t io_level_ = 0;
};

struct PointCloudLengthControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
    double length_ = 10.0;
};

struct ScanModelControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
    std::int32_t scan_model_ = 1;
};

struct ExtTriggerControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
    bool ext_trigger_ = false;
};

struct ScanFpsControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
    float fps_ = 100.0f;
};

struct TriggerSourceControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
    std::int32_t trigger_source_ = 0;
};

struct ScanRoiControlInfo : ISDkControlInfo {
    using ISDkControlInfo::ISDkControlInfo;
    std::int32_t roi_selector_ = 0;
    std::array<double, 4> roi_{0.0, 0.0, 0.0, 0.0};
};

// An SDK request on its way to the hub. The interaction flag asks the hub to
// bracket the request with the modules' interaction begin and end; only the
// soft trigger goes without.
class SDKClientRequstNotify : public IStateNotify {
public:
    SDKClientRequstNotify() : IStateNotify(CommonNotifyName::sdk_client_request_notify_) {}

    std::shared_ptr<ISDkControlInfo> control_info_;
    bool interaction_ = true;
};

// The ROI selector and then an array of at most four numbers, read at the
// offset of the msgpack bytes; the offset moves past both. Null, offset
// unchanged, when they do not decode.
std::shared_ptr<ScanRoiControlInfo> MakeScanRoiControlInfo(const char* data, const unsigned int& size,
                                                           unsigned int& offset);

}  // namespace Quorvane
