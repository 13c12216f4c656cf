/*
 * Keeps a process-wide table of makers by control GUID and uses it to serve output-protocol
 * requests. ProcessStateNotify looks up the maker for a request, creates the control, gives it the
 * request's data and starts it; later notifications go to that control until the release drops it.
 * A maker has to be registered before its request arrives, or the request is ignored.
 */
#include "Quorvane/route/states/ProtocolSupportState.h"

#include "CommonLib/protocol/ProtocolControlInfo.h"
#include "Quorvane/core/ProtocolClientControlIds.h"
#include "Quorvane/route/control/IStateControlForProtocol.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>

namespace Quorvane::route {
namespace {

struct Makers {
    std::mutex mutex;  // guards makers
    std::map<std::string, ProtocolControlRegistry::Maker> makers;
};

// A function-local static is built on first use, so the table exists however early a maker is
// registered.
Makers& Registered() {
    static Makers registered;
    return registered;
}

}  // namespace

bool ProtocolControlRegistry::Register(const std::string& controlGuid, Maker maker) {
    const bool known = std::any_of(std::begin(protocol_client::kControlIds), std::end(protocol_client::kControlIds),
                                   [&](const char* guid) { return controlGuid == guid; });
    if (!known || !maker) {
        return false;
    }
    std::lock_guard<std::mutex> lock(Registered().mutex);
    // emplace leaves an existing entry alone, so a second maker for the same GUID is refused with
    // false and the first stays.
    return Registered().makers.emplace(controlGuid, std::move(maker)).second;
}

void ProtocolControlRegistry::Unregister(const std::string& controlGuid) {
    std::lock_guard<std::mutex> lock(Registered().mutex);
    Registered().makers.erase(controlGuid);
}

ProtocolControlRegistry::Maker ProtocolControlRegistry::Find(const std::string& controlGuid) {
    std::lock_guard<std::mutex> lock(Registered().mutex);
    const auto entry = Registered().makers.find(controlGuid);
    // Returns a copy, so the caller runs the maker after the lock is released.
    return entry == Registered().makers.end() ? Maker() : entry->second;
}

std::vector<std::string> ProtocolControlRegistry::RoutedGuids() {
    return {std::begin(protocol_client::kControlIds), std::end(protocol_client::kControlIds)};
}

void ProtocolSupportState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    const std::string& name = notify->GetNotifyName();
    if (name == CommonNotifyName::reset_state_control_ptr_) {
        current_control_.reset();
        return;
    }
    if (name == CommonNotifyName::protocol_client_request_notify_) {
        const auto* request = dynamic_cast<const ProtocolClientRequstNotify*>(notify.get());
        if (request == nullptr || !request->control_info) {
            return;
        }
        const ProtocolControlRegistry::Maker make =
            ProtocolControlRegistry::Find(request->control_info->control_id);
        if (!make) {
            // Leaves the current control running, whereas a maker that returns null clears it
            // below.
            return;  // a request of another kind is ignored
        }
        current_control_ = make(layout_);
        if (current_control_) {
            // The data must be set before the control starts, so that it can read its request.
            current_control_->SetControlInfo(request->control_info);
            current_control_->VekControl();
        }
        return;
    }
    if (current_control_) {
        current_control_->UpdateControl(std::move(notify));
    }
}

}  // namespace Quorvane::route
