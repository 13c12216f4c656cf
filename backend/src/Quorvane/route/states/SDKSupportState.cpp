/*
 * Dispatches each hub notification by its name: a client request builds and starts a control, the
 * release name clears it, and the rest are forwarded to the control held, or dropped when there is
 * none.
 */
#include "Quorvane/route/states/SDKSupportState.h"

#include "Quorvane/route/sdk/SDKRequestControls.h"
#include "Quorvane/sdk_server/ISDkControlInfo.h"

namespace Quorvane::route {

void SDKSupportState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    const std::string& name = notify->GetNotifyName();
    if (name == CommonNotifyName::sdk_client_request_notify_) {
        // The name does not prove the type: a plain IStateNotify with this name casts to null and
        // ends here, leaving the current control in place.
        const auto* request = dynamic_cast<const SDKClientRequstNotify*>(notify.get());
        if (request == nullptr || !request->control_info_) {
            return;
        }
        auto control = MakeSDKControl(request->control_info_->control_guid_, layout_);
        if (!control) {
            // Ignored silently; the running control, if any, goes on.
            return;
        }
        current_control_ = std::move(control);
        current_control_->SetControlInfo(request->control_info_);
        current_control_->VekControl();
        return;
    }
    if (name == CommonNotifyName::reset_state_control_ptr_) {
        current_control_.reset();
        return;
    }
    if (current_control_) {
        current_control_->UpdateControl(std::move(notify));
    }
}

}  // namespace Quorvane::route
