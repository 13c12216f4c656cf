// The binding against the real backend on the simulated head, in a private
// network namespace: the position tool added to the default job is bound,
// an edit of its region's width reaches the sensor and comes back as the
// job, and an output's add box switches that output in the sensor's job.

#include "model/parameter2ui/BindingTestHost.h"
#include "model/parameter2ui/MappingManipulator.h"

#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Visual/PrimitiveManipulator.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/ProjectCommands.h"
#include "command/ToolEditCommands.h"
#include "command/VekLogicTesting.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/tools/Tool.h"
#include "shell/DesktopProgram.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace Quorvane::parameter2ui {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPositionToolKind = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";

class BindingWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        ui::InitFrontendResources();
        ui::RegisterHubMetaTypes();
        command::CommandFactory::SetTestFamilies(nullptr);
        ui::DesktopProgram::InstallShellOptions();
        ui::UISignalsAndSlots::StartUp();
        FrontendProject::StartUp();
        visual::PrimitiveManipulator::StartUp();
        MappingManipulator::StartUp();
        std::string deviceId;
        const auto desc = Quorvane::testing::DescribeAnnouncedVek(vek_, deviceId);
        ASSERT_TRUE(desc) << vek_.Log();
        ASSERT_TRUE(Quorvane::testing::StartLogicWithVek(desc)) << vek_.Log();
        // The main window's timer drives the command router.
        ui::QuorvaMeterApp::StartUp();
        ui::QuorvaMeterApp::Instance().InitWindow();
        host_ = std::make_unique<testing::BindingHost>();
        host_->window->resize(1100, 700);
        host_->window->show();
    }
    void TearDown() override {
        host_.reset();
        if (MappingManipulator::IsStartedUp() && !MappingManipulator::IsDestroyed()) {
            MappingManipulator::ShutDown();
        }
        visual::PrimitiveManipulator::ShutDown();
        FrontendProject::ShutDown();
        if (ui::QuorvaMeterApp::IsStartedUp() && !ui::QuorvaMeterApp::IsDestroyed()) {
            ui::QuorvaMeterApp::ShutDown();
        }
        Quorvane::testing::StopLogicWithVek();
        if (ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed()) {
            ui::UISignalsAndSlots::ShutDown();
        }
        ActiveToolRuntimeGuid().clear();
    }

    static bool Idle() {
        return command::CommandManager::Instance().CheckChannelIdle(command::CommandObjectType::NET_WRITE,
                                                                    false, "");
    }
    static bool Until(const std::function<bool()>& condition) {
        return Quorvane::testing::WaitFor([&] { return Idle() && condition(); }, 90s);
    }
    bool Run(const std::shared_ptr<command::VekCommand>& made) {
        if (!made || !Idle()) {
            return false;
        }
        command::CommandManager::Instance().SendCommand(made, command::CommandManager::kLogicRoute);
        return Until([&] { return made->GetLastStep() == command::CommandObjectType::FINISHED; });
    }
    template <class T>
    static std::shared_ptr<T> Make(const char* guid) {
        return std::dynamic_pointer_cast<T>(command::CommandFactory::Instance().CreateCommandByGuid(guid));
    }
    // The tool of the image's current job (a job update replaces the objects).
    static std::shared_ptr<tools::Tool> Tool(const std::string& guid) {
        const auto job = FrontendProject::Instance().GetCurrentJob();
        return job ? job->GetToolByRunTimeGuid(guid) : nullptr;
    }
    // The run-time GUID of a group member of the tool's inputs by its name.
    static std::string Child(const std::shared_ptr<tools::Tool>& tool, const std::string& name) {
        for (const auto& [index, parameter] : tool->GetInputParameters()) {
            const auto group = std::dynamic_pointer_cast<parameter::GroupParameter>(parameter);
            if (!group) {
                continue;
            }
            for (const auto& [childIndex, child] : group->GetParameters()) {
                if (child->GetName() == name) {
                    return child->GetRunTimeGuid();
                }
            }
        }
        return std::string();
    }
    static std::shared_ptr<parameter::DoubleValueParameter> Width(const std::shared_ptr<tools::Tool>& tool) {
        return std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
            tool->GetInputParameterByRunTimeGuid(Child(tool, "Width")));
    }

    Quorvane::testing::DesktopVek vek_;
    std::unique_ptr<testing::BindingHost> host_;
};

TEST_F(BindingWithVek, AnEditReachesTheSensorAndComesBackAsTheJob) {
    ASSERT_TRUE(Run(Make<command::ProjectGetCmd>(command::ProjectGetCmd::kGuid))) << vek_.Log();
    auto add = Make<command::AddToolCmd>(command::AddToolCmd::kGuid);
    add->SetToolKindGuid(kPositionToolKind);
    QSignalSpy flushed(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::FlushCurrentToolList);
    ASSERT_TRUE(Run(add)) << vek_.Log();
    ASSERT_EQ(FrontendProject::Instance().GetCurrentJob()->GetTools().size(), 1u);
    EXPECT_GE(flushed.count(), 1);
    ASSERT_EQ(MappingManipulator::Instance().GetCurrentToolList().size(), 1u);
    const std::string toolGuid = MappingManipulator::Instance().GetCurrentToolList().begin()->second.text;

    // The region's height as a slider (a range flag the sensor may send), so
    // the pages show each kind of editor; it is never edited here.
    const auto height = std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
        Tool(toolGuid)->GetInputParameterByRunTimeGuid(Child(Tool(toolGuid), "Height")));
    ASSERT_NE(height, nullptr);
    std::get<1>(height->Value()) = {true, 0.0, 20.0, true};
    host_->Reset();
    MappingManipulator::Instance().MappingTool(Tool(toolGuid));
    const auto width = Width(Tool(toolGuid));
    ASSERT_NE(width, nullptr);
    ui::QtProperty* editor = testing::BindingHost::Find(host_->input_root, width->GetRunTimeGuid());
    ASSERT_NE(editor, nullptr);
    auto* manager = qobject_cast<ui::QtDoublePropertyManager*>(editor->propertyManager());
    ASSERT_NE(manager, nullptr);
    const double wanted = std::get<1>(std::get<0>(width->Value())) + 1.5;

    // One edit, one command: the sensor's job comes back once.
    QSignalSpy outputs(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::UpdateToolOutputInfo);
    const int flushesBefore = flushed.count();
    manager->setValue(editor, wanted);
    ASSERT_TRUE(Until([&] {
        const auto now = Width(Tool(toolGuid));
        return outputs.count() >= 1 && now && now != width &&
               std::abs(std::get<1>(std::get<0>(now->Value())) - wanted) < 1e-6;
    })) << vek_.Log();
    QTest::qWait(300);
    EXPECT_EQ(outputs.count(), 1);
    EXPECT_GT(flushed.count(), flushesBefore);
    EXPECT_NEAR(manager->value(editor), wanted, 1e-6);

    // The add box of an output row switches that output in the sensor's job.
    ASSERT_GT(host_->measurement_list->count(), 0);
    auto* row = host_->Row(0);
    ASSERT_NE(row, nullptr);
    const std::string outputGuid = row->item_key.toStdString();
    const auto outputActive = [&]() -> int {
        const auto tool = Tool(toolGuid);
        const auto output = tool ? tool->GetOutputParameterByRunTimeGuid(outputGuid) : nullptr;
        return output ? (output->IsActive() ? 1 : 0) : -1;
    };
    const int before = outputActive();
    ASSERT_NE(before, -1);
    emit row->signalItemActive(row, before == 0);
    ASSERT_TRUE(Until([&] { return outputActive() == (before == 0 ? 1 : 0); })) << vek_.Log();

    // The bound pages as the user sees them.
    host_->parameter_tabs->setCurrentIndex(0);
    QTest::qWait(200);
    EXPECT_FALSE(Quorvane::testing::SaveScreenshot(host_->window.get(), "parameter_binding_pages").isEmpty());
}

}  // namespace
}  // namespace Quorvane::parameter2ui
