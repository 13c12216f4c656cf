#include "Vek/ActorRouteManager.h"

#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/DevicePlatform.h"
#include "Quorvane/core/WatchdogTimer.h"

#include <spdlog/spdlog.h>

namespace Quorvane {

ActorRouteManager::ActorRouteManager(caf::actor_config& actorConfig, ActorSystemConfig& config,
                                     caf::actor_system& /*system*/)
    : caf::event_based_actor(actorConfig), config_(config) {
    utility::Module<WatchdogTimer>::StartUp(
        platform::DevicePlatform::DevicePath("/data/AbnormalExitRecord.dat"));
}

ActorRouteManager::~ActorRouteManager() {
    if (utility::Module<WatchdogTimer>::IsStartedUp()) {
        utility::Module<WatchdogTimer>::ShutDown();
    }
}

caf::behavior ActorRouteManager::make_behavior() {
    set_default_handler([](caf::scheduled_actor*, caf::message_view& message) -> caf::result<caf::message> {
        spdlog::warn("hub: no handler for message {}", caf::to_string(message.copy_content_to_message()));
        return caf::message{};
    });
    return {
        [](caf::atom_value) {},
    };
}

}  // namespace Quorvane
