#pragma once

// The primitive manipulator's tests against the real backend on the
// simulated head: the project image, the manipulator and the parameter
// binding started, the logic module connected to a Vek of the test's own,
// the main window's timer driving the command router; the job's only tool
// and its numbers read back from the project image.

#include "Quorvane/parameter/NumberValueParameter.h"
#include "Visual/PrimitiveManipulator.h"
#include "command/CommandFactory.h"
#include "command/VekLogicTesting.h"
#include "model/parameter2ui/MappingManipulator.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/tools/Tool.h"
#include "shell/DesktopProgram.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace Quorvane::visual::testing {

class ManipulatorVekTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::InitFrontendResources();
        ui::RegisterHubMetaTypes();
        command::CommandFactory::SetTestFamilies(nullptr);
        ui::DesktopProgram::InstallShellOptions();
        ui::UISignalsAndSlots::StartUp();
        FrontendProject::StartUp();
        PrimitiveManipulator::StartUp();
        parameter2ui::MappingManipulator::StartUp();
        std::string deviceId;
        const auto desc = Quorvane::testing::DescribeAnnouncedVek(vek_, deviceId);
        ASSERT_TRUE(desc) << vek_.Log();
        ASSERT_TRUE(Quorvane::testing::StartLogicWithVek(desc)) << vek_.Log();
        // The main window's timer drives the command router.
        ui::QuorvaMeterApp::StartUp();
        ui::QuorvaMeterApp::Instance().InitWindow();
    }
    void TearDown() override {
        if (parameter2ui::MappingManipulator::IsStartedUp() &&
            !parameter2ui::MappingManipulator::IsDestroyed()) {
            parameter2ui::MappingManipulator::ShutDown();
        }
        if (PrimitiveManipulator::IsStartedUp() && !PrimitiveManipulator::IsDestroyed()) {
            PrimitiveManipulator::ShutDown();
        }
        FrontendProject::ShutDown();
        if (ui::QuorvaMeterApp::IsStartedUp() && !ui::QuorvaMeterApp::IsDestroyed()) {
            ui::QuorvaMeterApp::ShutDown();
        }
        Quorvane::testing::StopLogicWithVek();
        if (ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed()) {
            ui::UISignalsAndSlots::ShutDown();
        }
    }

    template <class T>
    static std::shared_ptr<T> Make(const char* guid) {
        return std::dynamic_pointer_cast<T>(command::CommandFactory::Instance().CreateCommandByGuid(guid));
    }
    static std::shared_ptr<tools::Tool> OnlyTool() {
        const auto job = FrontendProject::Instance().GetCurrentJob();
        if (!job || job->GetTools().size() != 1) {
            return nullptr;
        }
        return job->GetTools().begin()->second.second;
    }
    // A number parameter of the tool as the project image holds it; NaN when there is none.
    static double Number(const std::string& tool, const std::string& guid) {
        const auto job = FrontendProject::Instance().GetCurrentJob();
        const auto owner = job ? job->GetToolByRunTimeGuid(tool) : nullptr;
        const auto number = owner ? std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
                                        owner->GetParameterByRunTimeGuid(guid))
                                  : nullptr;
        return number ? std::get<1>(std::get<0>(number->Value())) : std::nan("");
    }

    Quorvane::testing::DesktopVek vek_;
};

}  // namespace Quorvane::visual::testing
