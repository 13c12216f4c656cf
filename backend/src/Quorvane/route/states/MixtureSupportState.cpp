/*
 * Shares one sensor among desktop, SDK and output-protocol requests. A request becomes the owner
 * and waits in pending_request_ while an interaction begin is posted to the hub; when that
 * announcement returns through ProcessStateNotify, the request goes to its child state, which may
 * make a control. A finished control leads to an end announcement, and the owner is released when
 * that one returns. SDK and protocol requests without an interaction skip both announcements.
 * owner_, begun_ and ending_ record the position in this round trip and decide what a newly
 * arrived notification may do.
 */
#include "Quorvane/route/states/MixtureSupportState.h"

#include "CommonLib/protocol/ProtocolControlInfo.h"
#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/recon/InteractiveStateManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/IStateControl.h"
#include "Quorvane/route/control/IStateControlForProtocol.h"
#include "Quorvane/route/control/IStateControlForSDK.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/states/ProtocolSupportState.h"
#include "Quorvane/route/states/RunTimeState.h"
#include "Quorvane/route/states/SDKSupportState.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "Quorvane/sdk_server/ISDkControlInfo.h"

#include <json/json.h>

namespace Quorvane {

// ProcessStateNotify tells the two announcements apart by these exact strings, so they must differ
// from each other and from the other notification names it compares.
const std::string InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_ =
    "BD7420AF-76FD-4C53-B63F-CF3853539091";
const std::string InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_ =
    "D063061C-CD30-4017-BF65-DD70770017CA";

InteractionStateToModulesNotify::InteractionStateToModulesNotify(bool begin, bool earlyEnd)
    : IStateNotify(begin ? begin_notify_interaction_state_to_modules_
                         : end_notify_interaction_state_to_modules_),
      early_end(earlyEnd) {}

namespace route {
namespace {

// Values of owner_, visible to callers through Owner(). kNoOwner has to match the initial 0 of
// owner_, or the first request would be handled as one that arrives during another.
constexpr std::uint8_t kNoOwner = 0;
constexpr std::uint8_t kFrontendOwner = 1;
constexpr std::uint8_t kSdkOwner = 2;
constexpr std::uint8_t kProtocolOwner = 3;
// The desktop program's "reset command state": ends an interaction early.
constexpr std::int32_t kEarlyEndGroup = 42;

template <class ModuleT>
void FlagInteraction(bool begin) {
    // A null result skips the module, so a missing module does not keep the others from being
    // flagged.
    if (auto* module = RunningModule<ModuleT>()) {
        module->interaction_flag = begin;
    }
}

// A request whose command reads and names group 42.
bool IsEarlyEndRequest(const IStateNotify& notify) {
    // A notification of another type, one without request text and a text that yields no command
    // all count as ordinary, not as an early end.
    const auto* request = dynamic_cast<const FrontendRequstNotify*>(&notify);
    if (request == nullptr || !request->request) {
        return false;
    }
    const std::shared_ptr<command::Command> cmd = ReadCommandText(*request->request);
    return cmd && cmd->group == kEarlyEndGroup;
}

}  // namespace

// Read by the output protocols' workers: while set they post no request.
static void MarkRequestInProgress(bool inProgress) {
    if (auto* state = RunningModule<InteractiveStateManager>()) {
        state->request_in_progress.store(inProgress);
    }
}

// The flags change before the announcement is posted, so whoever handles the announcement finds
// the modules already flagged or released.
void SetInteractionState(bool begin, bool earlyEnd) {
    FlagInteraction<ReConstructionLightLineModule>(begin);
    FlagInteraction<MultiSensorSyncModule>(begin);
    FlagInteraction<PointCloudGenModule>(begin);
    FlagInteraction<CoreModule>(begin);
    NotifyHub(std::make_shared<InteractionStateToModulesNotify>(begin, earlyEnd));
}

MixtureSupportState::MixtureSupportState(SensorLayoutInfoType record) : record_(std::move(record)) {}

// Defined here because the header only forward-declares the child states, and unique_ptr needs
// their full types to delete them.
MixtureSupportState::~MixtureSupportState() {
    pending_request_.reset();
    protocol_state_.reset();
    frontend_state_.reset();
    sdk_state_.reset();
}

// Must run before VekState or any notification: the child states are null until then, and they are
// used without a check.
void MixtureSupportState::InitState() {
    frontend_state_ = std::make_unique<RunTimeState>(record_);
    frontend_state_->InitState();
    sdk_state_ = std::make_unique<SDKSupportState>(record_);
    sdk_state_->InitState();
    protocol_state_ = std::make_unique<ProtocolSupportState>(record_);
    protocol_state_->InitState();
}

void MixtureSupportState::VekState() {
    frontend_state_->VekState();
    sdk_state_->VekState();
    protocol_state_->VekState();
}

// Null for owner 0 and owner 1, so callers also use the result to ask whether an SDK or protocol
// request is in progress.
IActorState* MixtureSupportState::ExternalState() const {
    if (owner_ == kSdkOwner) {
        return sdk_state_.get();
    }
    return owner_ == kProtocolOwner ? protocol_state_.get() : nullptr;
}

// Returned by value, so the caller's copy keeps the control alive even if the child state drops it
// meanwhile.
std::shared_ptr<IStateControl> MixtureSupportState::ExternalControl() const {
    if (owner_ == kSdkOwner) {
        return sdk_state_->CurrentControl();
    }
    if (owner_ == kProtocolOwner) {
        return protocol_state_->CurrentControl();
    }
    return nullptr;
}

void MixtureSupportState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    const std::string& name = notify->GetNotifyName();
    if (name == InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_) {
        OnInteractionBegun();
    } else if (name == InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_) {
        if (const auto* end = dynamic_cast<const InteractionStateToModulesNotify*>(notify.get())) {
            OnInteractionEnded(*end);
        }
    } else if (name == CommonNotifyName::frontend_request_notify_) {
        OnFrontendRequest(std::move(notify));
    } else if (name == CommonNotifyName::sdk_client_request_notify_) {
        OnSdkRequest(std::move(notify));
    } else if (name == CommonNotifyName::protocol_client_request_notify_) {
        OnProtocolRequest(std::move(notify));
    } else if (name == CommonNotifyName::reset_state_control_ptr_) {
        // The same release name arrives for either kind of control; the owner decides which finish
        // path applies. The release that this class sends to a child state goes to it directly and
        // does not come back through here.
        if (ExternalState() != nullptr) {
            OnExternalControlFinished(*notify);
        } else {
            OnControlFinished(*notify);
        }
    } else if (IActorState* external = ExternalState()) {
        external->ProcessStateNotify(std::move(notify));
    } else {
        frontend_state_->ProcessStateNotify(std::move(notify));
    }
}

void MixtureSupportState::OnFrontendRequest(std::shared_ptr<IStateNotify> notify) {
    if (owner_ == kSdkOwner || owner_ == kProtocolOwner) {
        // Dropped while an SDK or protocol request owns the sensor; the
        // desktop program learns it was not carried out.
        AnswerUnserved(notify, "the sensor is serving an SDK or protocol request");
        return;
    }
    if (ending_) {
        // The interaction is closing and would drop a control started now;
        // this request opens the next one. Of several that wait, the latest
        // is served and the others answered.
        AnswerUnserved(queued_request_, "replaced by a newer request before it started");
        queued_request_ = std::move(notify);
        return;
    }
    if (owner_ == kNoOwner) {
        // The request and the owner are stored before the begin is announced, because
        // OnInteractionBegun ignores a begin for which it finds no owner or no pending request.
        pending_request_ = std::move(notify);
        owner_ = kFrontendOwner;
        MarkRequestInProgress(true);
        SetInteractionState(true, false);
        return;
    }
    // Checked only while a desktop request owns the sensor. The command is used up here and is not
    // passed to the frontend state; the running interaction closes with early_end set.
    if (IsEarlyEndRequest(*notify)) {
        EndInteraction(true);
        return;
    }
    if (!begun_) {
        // The interaction has not begun: the newer request is served in
        // place of the one it opened for, never before it.
        AnswerUnserved(pending_request_, "replaced by a newer request before it started");
        pending_request_ = std::move(notify);
        return;
    }
    // A newer desktop request replaces the control of the running one.
    frontend_state_->ProcessStateNotify(std::move(notify));
    EndIfNoControl();
}

void MixtureSupportState::OnInteractionBegun() {
    // pending_request_ stays set after it has been served, so begun_ is what keeps a repeated
    // begin from starting the same request twice.
    if (owner_ == kNoOwner || !pending_request_ || begun_) {
        return;
    }
    begun_ = true;
    if (ending_) {
        // Ended early before it began.
        AnswerUnserved(pending_request_, "the interaction ended before the request started");
        return;
    }
    if (IActorState* external = ExternalState()) {
        // Passed as a copy, since pending_request_ is kept until EndRequest. If the child state
        // makes no control, nothing would ever report a finish, so the interaction is ended here.
        external->ProcessStateNotify(pending_request_);
        if (!ExternalControl()) {
            EndInteraction(false);
        }
        return;
    }
    frontend_state_->ProcessStateNotify(pending_request_);
    EndIfNoControl();
}

void MixtureSupportState::EndIfNoControl() {
    if (!frontend_state_->CurrentControl()) {
        EndInteraction(false);
    }
}

// Accepts a null request, as when the first request is queued and there is none to replace. With A
// already queued and B arriving, A gets the error and B takes its place. Requests that are not
// from the desktop program get no answer here.
void MixtureSupportState::AnswerUnserved(const std::shared_ptr<IStateNotify>& request,
                                         const std::string& reason) {
    const auto* frontend = dynamic_cast<const FrontendRequstNotify*>(request.get());
    if (frontend != nullptr && frontend->request) {
        SendFrontendError(*frontend->request, reason);
    }
}

// Only starts the closing: ending_ is set before the announcement, and owner_ stays as it is until
// OnInteractionEnded. In between, a desktop owner's further requests are queued and finish reports
// are ignored.
void MixtureSupportState::EndInteraction(bool earlyEnd) {
    ending_ = true;
    SetInteractionState(false, earlyEnd);
}

void MixtureSupportState::OnInteractionEnded(const InteractionStateToModulesNotify& notify) {
    auto reset = std::make_shared<IStateNotify>(CommonNotifyName::reset_state_control_ptr_);
    if (IActorState* external = ExternalState()) {
        // PreSelfDestory has to come before the release below, which makes the child state drop
        // the control. An early end skips it and only drops the control.
        if (const auto control = ExternalControl(); control && !notify.early_end) {
            control->PreSelfDestory();
        }
        external->ProcessStateNotify(std::move(reset));
        EndRequest();
        return;
    }
    const std::shared_ptr<IStateControl>& control = frontend_state_->CurrentControl();
    if (!notify.early_end && control) {
        control->PreSelfDestory();
    }
    frontend_state_->ProcessStateNotify(std::move(reset));
    EndRequest();
}

// All state is cleared before the queued request is started. Otherwise OnFrontendRequest would
// still see ending_ and queue it again instead of opening a new interaction for it.
void MixtureSupportState::EndRequest() {
    owner_ = kNoOwner;
    MarkRequestInProgress(false);
    external_interaction_ = false;
    pending_request_.reset();
    begun_ = false;
    ending_ = false;
    // Moved into a local first, so the queue is already empty when the request is handled and can
    // take another one.
    std::shared_ptr<IStateNotify> next = std::move(queued_request_);
    queued_request_.reset();
    if (next) {
        OnFrontendRequest(std::move(next));
    }
}

void MixtureSupportState::OnControlFinished(const IStateNotify& notify) {
    // The request of a control that was replaced is stale.
    const std::shared_ptr<IStateControl>& control = frontend_state_->CurrentControl();
    const auto* step = dynamic_cast<const ControlStepNotify*>(&notify);
    // Example: control A was replaced by B, and A's finish step arrives late. Its control_id
    // differs from B's identity, so B keeps running. A notification that is no ControlStepNotify
    // carries no identity and counts for the current control.
    if ((step != nullptr && control && step->control_id != control->ControlIdentity()) || ending_) {
        return;
    }
    EndInteraction(false);
    // The busy flag goes off as soon as the control has finished, while owner_ remains set until
    // the end announcement returns.
    MarkRequestInProgress(false);
}

void MixtureSupportState::OnSdkRequest(std::shared_ptr<IStateNotify> notify) {
    const auto* request = dynamic_cast<const SDKClientRequstNotify*>(notify.get());
    if (request == nullptr || !request->control_info_) {
        return;
    }
    if (owner_ != kNoOwner || ending_) {
        // One request at a time: the client's own time-out ends its wait.
        return;
    }
    // request still points to a live object after the move, because the parameter that receives
    // the pointer now owns it.
    TakeExternalRequest(kSdkOwner, request->interaction_, std::move(notify));
}

void MixtureSupportState::OnProtocolRequest(std::shared_ptr<IStateNotify> notify) {
    const auto* request = dynamic_cast<const ProtocolClientRequstNotify*>(notify.get());
    if (request == nullptr || !request->control_info) {
        return;
    }
    if (owner_ != kNoOwner || ending_) {
        // A protocol client sees the sensor's state, not an answer.
        return;
    }
    TakeExternalRequest(kProtocolOwner, request->interactive, std::move(notify));
}

// owner must be the SDK or the protocol value, since ExternalState() is dereferenced below. With
// an interaction the request waits for the begin to return; without one it is served within this
// call, and begun_ is set directly because no begin will come.
void MixtureSupportState::TakeExternalRequest(std::uint8_t owner, bool interaction,
                                              std::shared_ptr<IStateNotify> notify) {
    owner_ = owner;
    MarkRequestInProgress(true);
    external_interaction_ = interaction;
    if (external_interaction_) {
        pending_request_ = std::move(notify);
        SetInteractionState(true, false);
        return;
    }
    begun_ = true;
    ExternalState()->ProcessStateNotify(std::move(notify));
    // Without a control no finish will be reported, so the sensor is given back now. No end is
    // announced, as no begin was.
    if (!ExternalControl()) {
        EndRequest();
    }
}

void MixtureSupportState::OnExternalControlFinished(const IStateNotify& notify) {
    const std::shared_ptr<IStateControl> control = ExternalControl();
    const auto* step = dynamic_cast<const ControlStepNotify*>(&notify);
    if ((step != nullptr && control && step->control_id != control->ControlIdentity()) || ending_) {
        return;
    }
    if (external_interaction_) {
        EndInteraction(false);
        MarkRequestInProgress(false);
        return;
    }
    // No end announcement will come for a request without an interaction, so the steps of
    // OnInteractionEnded are done here in the same order: prepare the control, drop it, release
    // the owner.
    if (control) {
        control->PreSelfDestory();
    }
    ExternalState()->ProcessStateNotify(
        std::make_shared<IStateNotify>(CommonNotifyName::reset_state_control_ptr_));
    EndRequest();
}

}  // namespace route
}  // namespace Quorvane
