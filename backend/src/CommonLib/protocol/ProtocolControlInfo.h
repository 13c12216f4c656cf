#pragma once

#include "Quorvane/core/IStateNotify.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

// A request of a machine controller through an output protocol; the first
// member names the control that carries it out.
class IProtocolControlInfo {
public:
    explicit IProtocolControlInfo(std::string controlGuid) : control_guid_(std::move(controlGuid)) {}
    virtual ~IProtocolControlInfo() = default;

    std::string control_guid_;
};

class ProtocolPlayStateControlInfo : public IProtocolControlInfo {
public:
    using IProtocolControlInfo::IProtocolControlInfo;
    bool play_state_ = false;
};

class ProtocolPnetSetNameControlInfo : public IProtocolControlInfo {
public:
    using IProtocolControlInfo::IProtocolControlInfo;
    std::string station_name_;
};

class ProtocolSwitchJobControlInfo : public IProtocolControlInfo {
public:
    using IProtocolControlInfo::IProtocolControlInfo;
    std::uint32_t job_index_ = 0;
};

// What a protocol worker sends the hub: the request, which always takes the
// sensor over for the time it runs.
class ProtocolClientRequstNotify : public IStateNotify {
public:
    explicit ProtocolClientRequstNotify(std::shared_ptr<IProtocolControlInfo> info)
        : IStateNotify(CommonNotifyName::protocol_client_request_notify_), control_info_(std::move(info)) {}

    std::shared_ptr<IProtocolControlInfo> control_info_;
    bool interaction_ = true;
};

}  // namespace Quorvane
