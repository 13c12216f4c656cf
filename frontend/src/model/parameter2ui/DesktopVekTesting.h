#pragma once

// Test support of the desktop's tests against the real backend on the
// simulated head: the program's modules started as its run starts them
// (real command families, the hub, the project image, the binding), the
// main window whose timer drives the command router, and all of it stopped
// again, whatever a failed start left running.

#include "Visual/PrimitiveManipulator.h"
#include "command/CommandFactory.h"
#include "command/VekLogicTesting.h"
#include "model/parameter2ui/MappingManipulator.h"
#include "model/project/FrontendProject.h"
#include "model/project/ProjectModulesTesting.h"
#include "program/ProgramStartUp.h"
#include "shell/DesktopProgram.h"
#include "shell/FrontendResources.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <string>

namespace Quorvane::testing {

// The modules a desktop test starts beside the hub and the project image.
enum class DesktopModules {
    kNone,
    // The parameter binding: it tells the panels when the current job changed.
    kBinding,
    // The views' primitive manipulator, then the binding.
    kPrimitivesAndBinding,
};

// The program's resources, meta-types, real command families and its own
// window parts (ProgramStartUp), the hub, the project image and the chosen modules; the hub's log
// lines are added to log, one a line, where one is given.
inline void StartDesktopModules(DesktopModules modules, std::string* log = nullptr) {
    ui::InitFrontendResources();
    ui::ProgramStartUp::RegisterMetaTypes();
    command::CommandFactory::SetTestFamilies(nullptr);
    ui::ProgramStartUp::InstallProgramParts();
    ui::UISignalsAndSlots::StartUp();
    FrontendProject::StartUp();
    if (modules == DesktopModules::kPrimitivesAndBinding) {
        visual::PrimitiveManipulator::StartUp();
    }
    if (modules != DesktopModules::kNone) {
        parameter2ui::MappingManipulator::StartUp();
    }
    if (log != nullptr) {
        QObject::connect(
            &ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::ShowLogMessage,
            [log](const error::ErrorObject& line) { *log += line.GetText().toStdString() + "\n"; });
    }
}

// The main window built from the parts StartDesktopModules installed (a test
// may have replaced one since); its timer drives the command router.
inline ui::QuorvaMeterApp& OpenMainWindow() {
    ui::QuorvaMeterApp::StartUp();
    ui::QuorvaMeterApp::Instance().InitWindow();
    return ui::QuorvaMeterApp::Instance();
}

// The main window built, at this size, on the screen.
inline ui::QuorvaMeterApp& ShowMainWindow(int width, int height) {
    ui::QuorvaMeterApp& window = OpenMainWindow();
    window.resize(width, height);
    window.show();
    return window;
}

// Stops what StartDesktopModules, ConnectLogicToVek and the main window
// started: the modules, the window (whose end shuts the logic module, the
// router and the hub down), then what the window left.
inline void StopDesktopWithVek() {
    StopModuleIfRunning<parameter2ui::MappingManipulator>();
    StopModuleIfRunning<visual::PrimitiveManipulator>();
    StopModuleIfRunning<FrontendProject>();
    StopModuleIfRunning<ui::QuorvaMeterApp>();
    StopLogicWithVek();
    StopModuleIfRunning<ui::UISignalsAndSlots>();
}

}  // namespace Quorvane::testing
