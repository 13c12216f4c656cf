// The scan panel in the main window against the real backend on the
// simulated head, in a private network namespace: edits reach the sensor,
// the panel then shows what the sensor answered, and an edit while another
// is pending is refused with its control restored.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/CommandModels.h"
#include "command/ProjectCommands.h"
#include "command/VekLogicTesting.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/SSToolBoxItem.h"
#include "common/desktop/testing/GuiTesting.h"
#include "model/parameter2ui/MappingManipulator.h"
#include "model/project/FrontendProject.h"
#include "panels/scanmodels/FilterParameterModel.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/TriggerParameterModel.h"
#include "panels/scansettings/FilterCtrl.h"
#include "panels/scansettings/ScanFiltersLayout.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "panels/scansettings/ScanSettingPanel.h"
#include "panels/scansettings/ScanTriggerLayout.h"
#include "panels/scansettings/SliderSpinPair.h"
#include "shell/DesktopProgram.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/SharedDockBuilder.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QTest>
#include <QToolButton>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;
using namespace scanpanel;

class ScanPanelWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        InitFrontendResources();
        RegisterHubMetaTypes();
        command::CommandFactory::SetTestFamilies(nullptr);
        DesktopProgram::InstallShellOptions();
        UISignalsAndSlots::StartUp();
        FrontendProject::StartUp();
        parameter2ui::MappingManipulator::StartUp();
        QObject::connect(
            &UISignalsAndSlots::Instance(), &UISignalsAndSlots::ShowLogMessage,
            [this](const error::ErrorObject& line) { log_ += line.GetText().toStdString() + "\n"; });
        std::string deviceId;
        const auto desc = testing::DescribeAnnouncedVek(vek_, deviceId);
        ASSERT_TRUE(desc) << vek_.Log();
        ASSERT_TRUE(testing::StartLogicWithVek(desc)) << vek_.Log();
        SharedDockBuilder::SetPanelFactory("SCAN_PANEL", &ScanSettingPanel::ForDock);
        QuorvaMeterApp::StartUp();
        QuorvaMeterApp::Instance().InitWindow();
        QuorvaMeterApp::Instance().resize(1400, 900);
        QuorvaMeterApp::Instance().show();
        panel_ = QuorvaMeterApp::Instance().findChild<ScanSettingPanel*>("SCAN_CONTROL");
        ASSERT_NE(panel_, nullptr);
    }
    void TearDown() override {
        parameter2ui::MappingManipulator::ShutDown();
        FrontendProject::ShutDown();
        if (QuorvaMeterApp::IsStartedUp() && !QuorvaMeterApp::IsDestroyed()) {
            QuorvaMeterApp::ShutDown();
        }
        testing::StopLogicWithVek();
        if (UISignalsAndSlots::IsStartedUp() && !UISignalsAndSlots::IsDestroyed()) {
            UISignalsAndSlots::ShutDown();
        }
        SharedDockBuilder::SetPanelFactory("SCAN_PANEL", nullptr);
    }
    static bool Idle() { return command::IsExclusiveChannelIdle(); }
    static bool Until(const std::function<bool()>& condition) {
        return testing::WaitFor([&] { return Idle() && condition(); }, 90s);
    }
    bool Run(const std::shared_ptr<command::VekCommand>& command) {
        if (!command || !Idle()) {
            return false;
        }
        command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
        return Until([&] { return command->GetLastStep() == command::CommandObjectType::FINISHED; });
    }
    QAbstractButton* ModeButton(int id) const { return panel_->findChild<QButtonGroup*>()->button(id); }

    testing::DesktopVek vek_;
    std::string log_;
    ScanSettingPanel* panel_ = nullptr;
};

TEST_F(ScanPanelWithVek, EditsReachTheSensorAndThePanelShowsItsAnswer) {
    ASSERT_TRUE(Run(std::dynamic_pointer_cast<command::ProjectGetCmd>(
        command::CommandFactory::Instance().CreateCommandByGuid(command::ProjectGetCmd::kGuid))))
        << vek_.Log();
    ASSERT_NE(FrontendProject::Instance().GetCurrentJob(), nullptr) << log_;
    emit UISignalsAndSlots::Instance().UpdateJobInfoToUI();
    auto mode = ModelOf<scan::ScanModelParameterModel>(kScanModeGuid);
    auto trigger = ModelOf<scan::TriggerParameterModel>(kTriggerGuid);
    ASSERT_TRUE(mode && trigger) << log_;
    // Profile first, so the frame rate and the filters apply.
    if (mode->scan_mode != 1) {
        ModeButton(1)->click();
        ASSERT_TRUE(Until([&] {
            return ModelOf<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode == 1;
        })) << log_;
    }

    SliderSpinPair* rate = panel_->GetTriggerLayout()->GetFrameRate();
    rate->GetSpin()->setValue(50.0);
    emit rate->GetSpin()->editingFinished();
    ASSERT_TRUE(Until([&] {
        const auto answered = ModelOf<scan::TriggerParameterModel>(kTriggerGuid);
        return answered && std::abs(answered->frame_rate - 50.0f) < 0.001f;
    })) << log_
        << vek_.Log();
    EXPECT_NEAR(panel_->GetTriggerLayout()->GetFrameRate()->GetSpin()->value(), 50.0, 0.001);

    FilterCtrl* median = panel_->GetFiltersLayout()->GetControl(2);
    median->GetCheckBox()->click();
    ASSERT_TRUE(Until([&] {
        const auto answered = ModelOf<scan::FilterParameterModel>(ScanFiltersLayout::kFilterGuids[2]);
        return answered && answered->enable;
    })) << log_
        << vek_.Log();
    EXPECT_TRUE(testing::WaitFor([&] { return median->GetCheckBox()->isChecked(); }, 30s));

    ModeButton(0)->click();
    // A second edit while the first is pending is refused and restored.
    ASSERT_FALSE(Idle());
    ModeButton(2)->click();
    EXPECT_FALSE(ModeButton(2)->isChecked());
    ASSERT_TRUE(Until([&] { return ModelOf<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode == 0; }))
        << log_ << vek_.Log();
    EXPECT_TRUE(testing::WaitFor([&] { return ModeButton(0)->isChecked(); }, 30s));

    // Back to Profile for the picture with both sections open.
    ModeButton(1)->click();
    ASSERT_TRUE(Until([&] { return ModelOf<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode == 1; }));
    // The Scan work state shows the dock.
    auto* scanButton = QuorvaMeterApp::Instance().findChild<QToolButton*>("action_panelctrl_scan");
    ASSERT_NE(scanButton, nullptr);
    scanButton->click();
    ASSERT_TRUE(Until([&] { return panel_->isVisible(); })) << log_ << vek_.Log();
    panel_->GetBox("Trigger")->SetExpanded(true);
    panel_->GetBox("Filters")->SetExpanded(true);
    QTest::qWait(300);
    EXPECT_FALSE(testing::SaveScreenshot(&QuorvaMeterApp::Instance(), "scan_panel_connected").isEmpty());
}

}  // namespace
}  // namespace Quorvane::ui
