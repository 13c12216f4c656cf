#pragma once

#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/states/IActorState.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

class IStateControl;

// Announces that a request takes the sensor over (begin) or gives it back
// (end); an early end closes the interaction without answering the control.
class InteractionStateToModulesNotify : public IStateNotify {
public:
    static const std::string begin_notify_interaction_state_to_modules_;
    static const std::string end_notify_interaction_state_to_modules_;

    InteractionStateToModulesNotify(bool begin, bool earlyEnd);
    bool early_end;
};

namespace route {

class ProtocolSupportState;
class RunTimeState;
class SDKSupportState;

// Flags the processing modules while a request owns the sensor and tells the
// hub, whose state goes on when the announcement comes back.
void SetInteractionState(bool begin, bool earlyEnd);

// The hub's run-time state on a main sensor: it brackets every desktop
// request, every SDK request but the soft trigger and every output-protocol
// request with an interaction begin and end announced to the processing
// modules, hands the request to its frontend, SDK or protocol request state,
// and routes every other notification to the state whose request is in
// progress (the frontend state when none is). A request that makes no control
// ends the interaction at once, so no module is left flagged. An SDK request
// that comes while any request is in progress is answered with the busy code,
// a protocol request then is dropped; a desktop request that comes while an
// SDK or protocol request is in progress waits for it to end.
class MixtureSupportState : public IActorState {
public:
    explicit MixtureSupportState(SensorLayoutInfoType record);
    ~MixtureSupportState() override;

    void InitState() override;
    void VekState() override;
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;

    RunTimeState* FrontendState() const { return frontend_state_.get(); }
    SDKSupportState* SdkState() const { return sdk_state_.get(); }
    ProtocolSupportState* ProtocolState() const { return protocol_state_.get(); }
    std::uint8_t Owner() const { return owner_; }

private:
    void OnFrontendRequest(std::shared_ptr<IStateNotify> notify);
    void OnInteractionBegun();
    void OnInteractionEnded(const InteractionStateToModulesNotify& notify);
    void OnControlFinished(const IStateNotify& notify);
    void OnSdkRequest(std::shared_ptr<IStateNotify> notify);
    void OnProtocolRequest(std::shared_ptr<IStateNotify> notify);
    // An SDK or protocol request: it owns the sensor, with an interaction or
    // at once.
    void TakeExternalRequest(std::uint8_t owner, bool interaction, std::shared_ptr<IStateNotify> notify);
    void OnExternalControlFinished(const IStateNotify& notify);
    // The request state of an SDK or protocol owner, and its current control.
    IActorState* ExternalState() const;
    std::shared_ptr<IStateControl> ExternalControl() const;
    // The request in progress has ended; a waiting desktop request starts.
    void EndRequest();
    void EndIfNoControl();
    void EndInteraction(bool earlyEnd);
    static void AnswerUnserved(const std::shared_ptr<IStateNotify>& request, const std::string& reason);

    SensorLayoutInfoType record_;
    std::unique_ptr<RunTimeState> frontend_state_;
    std::unique_ptr<SDKSupportState> sdk_state_;
    std::unique_ptr<ProtocolSupportState> protocol_state_;
    std::shared_ptr<IStateNotify> pending_request_;
    // 0 nobody, 1 the desktop program, 2 an SDK client, 3 an output protocol.
    std::uint8_t owner_ = 0;
    // The begin of the interaction came back: its request is being served.
    bool begun_ = false;
    // The end of the interaction is announced and not yet back; a desktop
    // request that comes meanwhile waits for it.
    bool ending_ = false;
    // The SDK or protocol request in progress is bracketed by an interaction.
    bool external_interaction_ = false;
    std::shared_ptr<IStateNotify> queued_request_;
};

}  // namespace route
}  // namespace Quorvane
