#include "Quorvane/core/ActorSystemConfig.h"

#include "Quorvane/core/BackendMessages.h"

#include <caf/atom.hpp>

namespace Quorvane {

ActorSystemConfig::ActorSystemConfig() {
    opt_group{custom_options_, "global"}
        .add(root_dir, "root_dir,r", "set root dir")
        .add(camera_lib_dir, "camera_lib_dir", "folder of the camera library");
    set("scheduler.policy", caf::atom("sharing"));
    add_message_types<caf::id_block::quorvane_backend>();
}

}  // namespace Quorvane
