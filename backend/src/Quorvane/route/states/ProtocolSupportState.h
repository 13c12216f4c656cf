#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/states/IActorState.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::route {

class IStateControlForProtocol;

// The controls of the output protocols' requests by control GUID (play
// state, station name, job switch); each protocol control registers its
// maker when it is built into the backend.
class ProtocolControlRegistry {
public:
    using Maker =
        std::function<std::shared_ptr<IStateControlForProtocol>(const SensorLayoutInfoType& layout)>;

    // False for a GUID no protocol request uses, or one that has a maker.
    static bool Register(const std::string& controlGuid, Maker maker);
    static void Unregister(const std::string& controlGuid);
    static Maker Find(const std::string& controlGuid);
    // The GUIDs of every control an output-protocol request is routed to.
    static std::vector<std::string> RoutedGuids();
};

// The hub's request state of the output protocols: a request creates the
// control of its GUID, which becomes the current one (replacing an earlier
// one) and starts; the release notification drops it; every other
// notification goes to it.
class ProtocolSupportState : public ProcessExternalRequestNotifyState {
public:
    explicit ProtocolSupportState(SensorLayoutInfoType layout) : layout_(std::move(layout)) {}

    void InitState() override {}
    void VekState() override {}
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;
    bool IsNotifyNeedDisableLogic(std::shared_ptr<IStateNotify>) override { return true; }

    const std::shared_ptr<IStateControlForProtocol>& CurrentControl() const { return current_control_; }

private:
    SensorLayoutInfoType layout_;
    std::shared_ptr<IStateControlForProtocol> current_control_;
};

}  // namespace Quorvane::route
