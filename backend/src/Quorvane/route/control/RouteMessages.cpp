#include "Quorvane/route/control/RouteMessages.h"

#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/HandOffActor.h"

namespace Quorvane::route {
namespace {

ActorManagerModule& Hub() { return utility::Module<ActorManagerModule>::Instance(); }

CommonNetMsgPtr Text(std::string text) { return std::make_shared<std::string>(std::move(text)); }

}  // namespace

void NotifyHub(std::shared_ptr<IStateNotify> notify) { Hub().RouteMsg(StateNotifySharePtr(std::move(notify))); }

void NotifyHubAfter(std::chrono::milliseconds delay, std::shared_ptr<IStateNotify> notify) {
    const caf::actor& hub = Hub().RouteManager();
    if (hub) {
        DelayedHandOffSend(hub, delay, StateNotifySharePtr(std::move(notify)));
    }
}

void NotifyWorkers(std::uint32_t mask, std::shared_ptr<IStateNotify> notify) {
    Hub().RouteMsg(mask, StateNotifySharePtr(std::move(notify)));
}

void NotifyWorkersAfter(std::chrono::milliseconds delay, std::uint32_t mask, std::shared_ptr<IStateNotify> notify) {
    const caf::actor& hub = Hub().RouteManager();
    if (hub) {
        DelayedHandOffSend(hub, delay, mask, StateNotifySharePtr(std::move(notify)));
    }
}

void PostVisitor(std::shared_ptr<IModuleVisitor> visitor) {
    Hub().RouteMsg(init_module_visitor_v, IModuleVisitorSharedPtr(std::move(visitor)));
}

void SendToOtherBackends(std::string jsonText) {
    Hub().RouteMsg(main_backend_to_other_backend_json_v, Text(std::move(jsonText)));
}

void SendToFrontend(std::string jsonText) { Hub().RouteMsg(main_request_to_frontend_v, Text(std::move(jsonText))); }

void SendToMainBackend(std::string jsonText) {
    Hub().RouteMsg(assist_request_to_main_backend_v, Text(std::move(jsonText)));
}

}  // namespace Quorvane::route
