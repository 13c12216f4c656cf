#pragma once

#include <caf/actor_system_config.hpp>

#include <string>

namespace Quorvane {

// The backend's actor configuration: the options root_dir and
// camera_lib_dir and the "sharing" scheduler, set before the command line and
// the configuration file are parsed.
class ActorSystemConfig : public caf::actor_system_config {
public:
    ActorSystemConfig();

    std::string root_dir;
    // Folder the camera library is loaded from; empty keeps the default (the
    // folder of the Vek executable).
    std::string camera_lib_dir;
};

}  // namespace Quorvane
