// The binding against the real backend on a calibrated simulated head that
// sees two plates, in a private network namespace: the position tool added
// to the default job is bound, an edit of its region's width reaches the
// sensor and comes back as the job, an output's add box switches that output
// in the sensor's job, and with the tool panel open the measurement row
// shows the heights the sensor measures, following the region.

#include "model/parameter2ui/BindingTestHost.h"
#include "model/parameter2ui/DesktopVekTesting.h"
#include "model/parameter2ui/MappingManipulator.h"

#include "Quorvane/parameter/GlobalParameterModel.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/ProjectCommands.h"
#include "command/ToolEditCommands.h"
#include "command/VekLogicTesting.h"
#include "common/scan/ScanCommonGuid.h"
#include "model/global/GlobalParameterManager.h"
#include "model/global/PlayStateParameterModel.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/tools/Tool.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/SharedDockBuilder.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <optional>

namespace Quorvane::parameter2ui {
namespace {

constexpr const char* kPositionToolKind = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";
// Two plates along the whole belt, so that every profile is the same: 30 mm
// over X -30..-10 and 20 mm over X 10..30, the belt (0 mm) elsewhere.
constexpr const char* kTwoPlateScene = R"({"noise_px": 0.02, "parts": [
    {"type": "plate", "x": -30, "width": 20, "y": 0, "length": 600, "height": 30},
    {"type": "plate", "x": 10, "width": 20, "y": 0, "length": 600, "height": 20}]})";
// The region's width the edit sets: from its left X, over one plate only.
constexpr double kRegionWidth = 20.0;
// How far a measured height may stand from the scene's.
constexpr double kHeightTolerance = 0.5;

// The number a row shows in its decision colour (the last of its label);
// none while the row shows no value.
std::optional<double> ShownValue(const OutputListWidget* row) {
    if (row == nullptr || (row->GetValueState() != 3 && row->GetValueState() != 4)) {
        return std::nullopt;
    }
    QString last;
    auto numbers = QRegularExpression(R"(-?\d+\.\d+)").globalMatch(row->GetValueLabel()->text());
    while (numbers.hasNext()) {
        last = numbers.next().captured(0);
    }
    bool read = false;
    const double value = last.toDouble(&read);
    return read ? std::optional<double>(value) : std::nullopt;
}

class BindingWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        Quorvane::testing::StartDesktopModules(Quorvane::testing::DesktopModules::kPrimitivesAndBinding);
        ASSERT_TRUE(Quorvane::testing::ConnectLogicToVek(vek_));
        // The host below takes the tool dock's place: the binding shows the
        // active tool in one set of containers.
        ui::SharedDockBuilder::SetPanelFactory("TOOL_PANEL", nullptr);
        Quorvane::testing::OpenMainWindow();
        host_ = std::make_unique<testing::BindingHost>();
        host_->window->resize(1100, 700);
        host_->window->show();
    }
    void TearDown() override {
        host_.reset();
        Quorvane::testing::StopDesktopWithVek();
        ActiveToolRuntimeGuid().clear();
    }

    static bool Idle() { return Quorvane::testing::ExclusiveChannelFree(); }
    static bool Until(const std::function<bool()>& condition) {
        return Quorvane::testing::UntilChannelFreeAnd(condition);
    }
    static bool Run(const std::shared_ptr<command::VekCommand>& made) {
        return Quorvane::testing::RunToFinish(made);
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

    // A model's send, answered with success.
    template <class Model>
    bool Send(Model& model) {
        auto sent = std::make_shared<std::vector<bool>>();
        if (!Idle() || !model.SendModelToBackend([sent](bool ok) { sent->push_back(ok); })) {
            return false;
        }
        return Until([&] { return !sent->empty(); }) && *sent == std::vector<bool>{true};
    }
    // The tool panel open (job state 1): the sensor measures with the tool on
    // show and publishes its outputs.
    static std::shared_ptr<scan::JobStateParameterModel> JobStateModel() {
        return std::dynamic_pointer_cast<scan::JobStateParameterModel>(
            scan::ScanParameterManager::Instance().GetParameterModelByGuid(
                scan::ScanCommonGuid::JobStateModeGuid_, std::string()));
    }
    bool OpenToolPanel() {
        const auto model = JobStateModel();
        if (!model) {
            return false;
        }
        model->job_state = 1;
        return Send(*model);
    }
    static std::shared_ptr<PlayStateParameterModel> PlayModel() {
        return std::dynamic_pointer_cast<PlayStateParameterModel>(
            GlobalParameterManager::Instance().GetParameterModelByGuid(
                project::GlobalParameterModelCommonGuid::PlayStateModelGuid_));
    }
    // Live play on, as the play button asks for it (a request turns the run over).
    bool Play() {
        const auto model = PlayModel();
        if (!model) {
            return false;
        }
        if (model->play_state == 1) {
            return true;
        }
        model->play_request = 4;
        return Send(*model) && Until([] {
                   const auto now = PlayModel();
                   return now && now->play_state == 1;
               });
    }

    Quorvane::testing::TestFolder scene_folder_;
    Quorvane::testing::DesktopVek vek_{
        Quorvane::testing::CalibratedHeadSeeing(scene_folder_ / "scene.json", kTwoPlateScene,
                                                STRIPCAM_WRITE_EXPARAM),
        {"STRIPCAM_SCENE=" + (scene_folder_ / "scene.json")}};
    std::unique_ptr<testing::BindingHost> host_;
};

TEST_F(BindingWithVek, AnEditReachesTheSensorAndComesBackAsTheJob) {
    // The main window asks for the project too; whichever request the
    // sensor answers last, the image holds the scan settings.
    ASSERT_TRUE(Run(Make<command::ProjectGetCmd>(command::ProjectGetCmd::kGuid))) << vek_.Log();
    ASSERT_TRUE(Until([] { return JobStateModel() != nullptr; })) << vek_.Log();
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
    const double wanted = kRegionWidth;
    ASSERT_GT(std::abs(std::get<1>(std::get<0>(width->Value())) - wanted), 1.0);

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

    // The add box of the height's row (a new tool shows X only) switches
    // that output on in the sensor's job.
    OutputListWidget* row = nullptr;
    for (int index = 0; index < host_->measurement_list->count(); ++index) {
        if (host_->Row(index) != nullptr && host_->Row(index)->GetName() == "Z") {
            row = host_->Row(index);
        }
    }
    ASSERT_NE(row, nullptr);
    const std::string outputGuid = row->item_key.toStdString();
    const auto outputActive = [&]() -> int {
        const auto tool = Tool(toolGuid);
        const auto output = tool ? tool->GetOutputParameterByRunTimeGuid(outputGuid) : nullptr;
        return output ? (output->IsActive() ? 1 : 0) : -1;
    };
    ASSERT_EQ(outputActive(), 0);
    emit row->signalItemActive(row, true);
    ASSERT_TRUE(Until([&] { return outputActive() == 1; })) << vek_.Log();

    // The tool panel open and the sensor playing: the row shows the highest
    // point the sensor measures in the region (X -25..-5 over the 30 mm
    // plate, Z 15..65 above the belt) and, once the region has moved to
    // X 5..25, the 20 mm plate's.
    const auto region = [&](const char* name) {
        return std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
            Tool(toolGuid)->GetInputParameterByRunTimeGuid(Child(Tool(toolGuid), name)));
    };
    ASSERT_NE(region("X"), nullptr);
    ASSERT_NE(region("Z"), nullptr);
    ASSERT_NEAR(std::get<1>(std::get<0>(region("X")->Value())), -25.0, 1e-6);
    ASSERT_NEAR(std::get<1>(std::get<0>(region("Z")->Value())), 15.0, 1e-6);
    ui::QtProperty* left = testing::BindingHost::Find(host_->input_root, region("X")->GetRunTimeGuid());
    ASSERT_NE(left, nullptr);
    auto* leftManager = qobject_cast<ui::QtDoublePropertyManager*>(left->propertyManager());
    ASSERT_NE(leftManager, nullptr);
    ASSERT_TRUE(OpenToolPanel()) << vek_.Log();
    ASSERT_TRUE(Play()) << vek_.Log();
    emit ui::UISignalsAndSlots::Instance().NotifyActiveToolRuntimeGuid(QString::fromStdString(toolGuid),
                                                                       true);
    const auto shows = [&](double height) {
        const auto shown = ShownValue(row);
        return shown && std::abs(*shown - height) < kHeightTolerance;
    };
    const auto label = [&] { return row->GetValueLabel()->text().toStdString(); };
    ASSERT_TRUE(Until([&] { return shows(30.0); })) << label() << "\n" << vek_.Log();
    leftManager->setValue(left, 5.0);
    ASSERT_TRUE(Until([&] { return shows(20.0); })) << label() << "\n" << vek_.Log();
    EXPECT_NEAR(std::get<1>(std::get<0>(region("X")->Value())), 5.0, 1e-6);

    // The bound pages as the user sees them.
    host_->parameter_tabs->setCurrentIndex(0);
    QTest::qWait(200);
    EXPECT_FALSE(Quorvane::testing::SaveScreenshot(host_->window.get(), "parameter_binding_pages").isEmpty());
}

}  // namespace
}  // namespace Quorvane::parameter2ui
