#pragma once

// Test support of the desktop's offscreen tests: the modules up to the
// project image, run on the command families the test installed, started
// in order and stopped in reverse, whatever a failed start left running.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "model/project/FrontendProject.h"
#include "shell/UISignalsAndSlots.h"

namespace Quorvane::testing {

template <class M>
void StopModuleIfRunning() {
    if (M::IsStartedUp() && !M::IsDestroyed()) {
        M::ShutDown();
    }
}

// The hub, the command factory with the test's families, the command
// manager and the project image.
inline void StartProjectModules() {
    ui::UISignalsAndSlots::StartUp();
    command::CommandFactory::StartUp();
    command::CommandManager::StartUp();
    FrontendProject::StartUp();
}

// Those stopped in reverse, and the test's families dropped.
inline void StopProjectModules() {
    StopModuleIfRunning<FrontendProject>();
    StopModuleIfRunning<command::CommandManager>();
    StopModuleIfRunning<command::CommandFactory>();
    command::CommandFactory::SetTestFamilies(nullptr);
    StopModuleIfRunning<ui::UISignalsAndSlots>();
}

}  // namespace Quorvane::testing
