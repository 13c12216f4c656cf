#include "Quorvane/core/ActorManagerModule.h"

#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/TaskFlowManager.h"

#include <caf/actor_system.hpp>

namespace Quorvane {
namespace {

ActorManagerModule::RouteManagerFactory& Factory() {
    static ActorManagerModule::RouteManagerFactory factory;
    return factory;
}

}  // namespace

void ActorManagerModule::SetRouteManagerFactory(RouteManagerFactory factory) { Factory() = std::move(factory); }

ActorManagerModule::ActorManagerModule(caf::actor_system& system, ActorSystemConfig& config)
    : system_(system), config_(config) {}

void ActorManagerModule::OnStartUp() {
    if (Factory()) {
        route_manager_ = Factory()(system_, config_);
    }
    utility::Module<TaskFlowManager>::StartUp();
}

void ActorManagerModule::OnShutDown() {
    utility::Module<TaskFlowManager>::ShutDown();
    route_manager_ = caf::actor();
}

void ActorManagerModule::ShutDownRouteManager() { route_manager_ = caf::actor(); }

}  // namespace Quorvane
