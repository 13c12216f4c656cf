#pragma once

#include <caf/actor_system_config.hpp>

#include <string>

namespace Quorvane {

// The backend's actor configuration: the option root_dir and the "sharing"
// scheduler, both set before the command line and the configuration file are
// parsed.
class ActorSystemConfig : public caf::actor_system_config {
public:
    ActorSystemConfig();

    std::string root_dir;
};

}  // namespace Quorvane
