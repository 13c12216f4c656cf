/*
 * Turns requests and notices of the output protocols into messages routed through the actor hub.
 * The Make functions fill a record and send it with Route, which needs a running hub, while
 * NotifyVisitorDone and PostVisitor test for one first and send nothing without it.
 */
#include "CommonLib/protocol/ProtocolUtility.h"

#include "CommonLib/protocol/ProtocolControlInfo.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/recon/InteractiveStateManager.h"

namespace Quorvane {

namespace {

// The notification and the caller share one record, so its fields must be filled before this call;
// the receiver may read them from then on.
std::shared_ptr<IProtocolControlInfo> Route(std::shared_ptr<IProtocolControlInfo> info) {
    auto notify = std::make_shared<ProtocolClientRequstNotify>();
    notify->control_info = info;
    utility::Module<ActorManagerModule>::Instance().RouteMsg(StateNotifySharePtr(std::move(notify)));
    return info;
}

}  // namespace

namespace ProtocolUtility {

std::shared_ptr<IProtocolControlInfo> MakeProtocolPlayStateControlInfo(bool play) {
    auto info = std::make_shared<ProtocolPlayStateControlInfo>();
    info->play = play;
    return Route(std::move(info));
}

std::shared_ptr<IProtocolControlInfo> MakeProtocolSwitchJobControlInfo(unsigned int jobIndex) {
    auto info = std::make_shared<ProtocolSwitchJobControlInfo>();
    info->job_index = jobIndex;
    return Route(std::move(info));
}

std::shared_ptr<IProtocolControlInfo> MakeProtocolPnetSetNameControlInfo(std::string stationName) {
    auto info = std::make_shared<ProtocolPnetSetNameControlInfo>();
    info->station_name = std::move(stationName);
    return Route(std::move(info));
}

void NotifyVisitorDone(bool configFinished, bool& allStopped) {
    using Hub = utility::Module<ActorManagerModule>;
    // Tested once for both notices; Instance() is reached only when this holds.
    const bool hub = Hub::IsStartedUp() && !Hub::IsDestroyed();
    const auto notify = [hub](const std::string& name) {
        if (hub) {
            Hub::Instance().RouteMsg(StateNotifySharePtr(std::make_shared<IStateNotify>(name)));
        }
    };
    if (configFinished) {
        notify(CommonNotifyName::output_protocol_config_finish_notify_);
    }
    if (allStopped) {
        notify(CommonNotifyName::all_output_protocol_stop_notify_);
        // Cleared even when no hub took the notice, so the request is not repeated on a later
        // call.
        allStopped = false;
    }
}

// Takes over the caller's pointer; without a hub it is simply released on return.
void PostVisitor(std::shared_ptr<IModuleVisitor> visitor) {
    using Hub = utility::Module<ActorManagerModule>;
    if (Hub::IsStartedUp() && !Hub::IsDestroyed()) {
        Hub::Instance().RouteMsg(init_module_visitor_v, IModuleVisitorSharedPtr(std::move(visitor)));
    }
}

}  // namespace ProtocolUtility
}  // namespace Quorvane
