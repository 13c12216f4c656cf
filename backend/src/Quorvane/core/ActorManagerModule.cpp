#include "Quorvane/core/ActorManagerModule.h"

#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/BackendMessages.h"
#include "common/runtime/TaskFlowManager.h"

#include <caf/actor_system.hpp>

namespace Quorvane {
namespace {

ActorManagerModule::RouteManagerFactory& Factory() {
    static ActorManagerModule::RouteManagerFactory factory;
    return factory;
}

}  // namespace

void ActorManagerModule::SetRouteManagerFactory(RouteManagerFactory factory) {
    Factory() = std::move(factory);
}

ActorManagerModule::ActorManagerModule(caf::actor_system& system, ActorSystemConfig& config)
    : system_(system), config_(config) {}

void ActorManagerModule::OnStartUp() {
    // The executor is running before the hub is: the workers the hub starts
    // split their first frame over it (ForEachBlock) on their own threads,
    // and would otherwise find it missing or half built.
    utility::Module<TaskFlowManager>::StartUp();
    if (Factory()) {
        route_manager_ = Factory()(system_, config_);
        // The hub is spawned lazily and begins with its first message, so its
        // first state already finds the handle here. A masked try_init_state
        // with mask 0 reaches no worker: it only lets the hub run.
        RouteMsg(std::uint32_t{0}, try_init_state_v);
    }
}

void ActorManagerModule::OnShutDown() {
    utility::Module<TaskFlowManager>::ShutDown();
    route_manager_ = caf::actor();
}

void ActorManagerModule::ShutDownRouteManager() {
    route_manager_ = caf::actor();
}

}  // namespace Quorvane
