#pragma once

#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/core/ProtocolClientControlIds.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

// A request of a machine controller through an output protocol; control_id
// names the control that carries it out (the SDK's control identifiers).
class IProtocolControlInfo {
public:
    static constexpr const char* kPlayStateControlId = protocol_client::kPlayStateControlId;
    static constexpr const char* kPnetSetNameControlId = protocol_client::kPnetSetNameControlId;
    static constexpr const char* kSwitchJobControlId = protocol_client::kSwitchJobControlId;

    explicit IProtocolControlInfo(std::string controlId) : control_id(std::move(controlId)) {}
    virtual ~IProtocolControlInfo() = default;

    std::string control_id;
};

class ProtocolPlayStateControlInfo : public IProtocolControlInfo {
public:
    explicit ProtocolPlayStateControlInfo(std::string controlId = kPlayStateControlId)
        : IProtocolControlInfo(std::move(controlId)) {}
    bool play = false;
};

class ProtocolPnetSetNameControlInfo : public IProtocolControlInfo {
public:
    explicit ProtocolPnetSetNameControlInfo(std::string controlId = kPnetSetNameControlId)
        : IProtocolControlInfo(std::move(controlId)) {}
    std::string station_name;
};

class ProtocolSwitchJobControlInfo : public IProtocolControlInfo {
public:
    explicit ProtocolSwitchJobControlInfo(std::string controlId = kSwitchJobControlId)
        : IProtocolControlInfo(std::move(controlId)) {}
    std::uint32_t job_index = 0;
};

// What a protocol worker sends the hub: the request, which always takes the
// sensor over for the time it runs.
class ProtocolClientRequstNotify : public IStateNotify {
public:
    explicit ProtocolClientRequstNotify(std::shared_ptr<IProtocolControlInfo> info = nullptr)
        : IStateNotify(CommonNotifyName::protocol_client_request_notify_), control_info(std::move(info)) {}

    std::shared_ptr<IProtocolControlInfo> control_info;
    bool interactive = true;
};

}  // namespace Quorvane
