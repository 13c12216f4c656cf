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
#include "model/parameter2ui/DesktopVekTesting.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/tools/Tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace Quorvane::visual::testing {

class ManipulatorVekTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quorvane::testing::StartDesktopModules(Quorvane::testing::DesktopModules::kPrimitivesAndBinding);
        ASSERT_TRUE(Quorvane::testing::ConnectLogicToVek(vek_));
        Quorvane::testing::OpenMainWindow();
    }
    void TearDown() override { Quorvane::testing::StopDesktopWithVek(); }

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
