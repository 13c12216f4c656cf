/*
 * Runs the scan panel in the real main window, on a captured project, with commands recorded in
 * made_. A test changes a model, calls Report or SetMode to refresh the panel, works a widget, and
 * then checks the model, the widget and the number of recorded commands. SetUp goes from resources
 * and command families through the project modules and the project to the window; TearDown ends
 * the window before the modules. HoldChannel and FreeChannel switch between the state in which
 * edits are refused and the one in which they are accepted.
 */
#pragma once

// The scan panel inside the main window against a recording command sink:
// the fixture of the panel's offscreen tests.

#include "panels/scansettings/ScanSettingPanel.h"

#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/SSToolBoxItem.h"
#include "common/desktop/testing/GuiTesting.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectImageTesting.h"
#include "model/project/ProjectLists.h"
#include "model/project/ProjectModulesTesting.h"
#include "panels/scanmodels/FilterParameterModel.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/PartDetectionParameterModel.h"
#include "panels/scanmodels/PointCloudGenParameterModel.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanModelsTestSupport.h"
#include "panels/scanmodels/ScanSwitchParameterModel.h"
#include "panels/scanmodels/TriggerParameterModel.h"
#include "panels/scansettings/FilterCtrl.h"
#include "panels/scansettings/ScanFiltersLayout.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "panels/scansettings/ScanPartDetectionLayout.h"
#include "panels/scansettings/ScanSurfaceGenerationLayout.h"
#include "panels/scansettings/ScanTriggerLayout.h"
#include "panels/scansettings/SliderSpinPair.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/SharedDockBuilder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "command/ProjectCommands.h"
#include "command/ScanSettingCommands.h"
#include "panels/scanmodels/ExposureParameterModel.h"
#include "panels/scanmodels/MatrixEditParameterModel.h"
#include "panels/scanmodels/PointSpacingParamModel.h"
#include "panels/scanmodels/SubSamplingModel.h"
#include "panels/scansettings/ScanActiveAreaTab.h"
#include "panels/scansettings/ScanAlignmentLayout.h"
#include "panels/scansettings/ScanAvailablePointTab.h"
#include "panels/scansettings/ScanHdrTab.h"
#include "panels/scansettings/ScanSensorLayout.h"

namespace Quorvane::ui::scanpaneltest {

using namespace scanpanel;
using testing::MadeCommands;

// The panel is borrowed from the application and must not be used once TearDown has shut that
// down. Signals of the hub are collected in vectors, so tests can check how often and in what
// order they came.
class ScanPanel : public ::testing::Test {
protected:
    void SetUp() override {
        InitFrontendResources();
        RegisterHubMetaTypes();
        // The factory callback takes its own shared pointer instead of this, so the recorder lives
        // as long as the callback does, even past the fixture.
        auto made = made_;
        command::CommandFactory::SetTestFamilies([made](command::CommandFactory& factory) {
            testing::RegisterScanModelCommands(factory, made);
            testing::RegisterRecorded<command::SwitchActiveDeviceCmd>(factory, made, false);
            testing::RegisterRecorded<command::MulitExposureActiveIndexCmd>(factory, made, false);
        });
        testing::StartProjectModules();
        // The models must exist before the window is built, so that the panel finds them from its
        // first refresh on.
        LoadProject(1);
        // Set before InitWindow, which builds the dock that asks for the panel under this name.
        SharedDockBuilder::SetPanelFactory("SCAN_PANEL", &ScanSettingPanel::ForDock);
        QuorvaMeterApp::StartUp();
        QuorvaMeterApp::Instance().InitWindow();
        // The search goes by object name, which differs from the dock's factory name above.
        panel_ = QuorvaMeterApp::Instance().findChild<ScanSettingPanel*>("SCAN_CONTROL");
        // A fatal failure here makes the test framework skip the test body, but TearDown still
        // runs.
        ASSERT_NE(panel_, nullptr);
        auto& hub = UISignalsAndSlots::Instance();
        // The hub is sender and context at once, so these connections end with it in TearDown,
        // while the vectors they write to still exist.
        QObject::connect(&hub, &UISignalsAndSlots::Switch3DSurface, &hub,
                         [this](bool show) { switched_.push_back(show); });
        QObject::connect(&hub, &UISignalsAndSlots::ShowLogMessage, &hub,
                         [this](const error::ErrorObject& line) { log_.push_back(line); });
        QObject::connect(&hub, &UISignalsAndSlots::UpdatePointGenType, &hub,
                         [this](bool rotational) { gen_type_.push_back(rotational); });
    }
    void TearDown() override {
        // The application may not be running here, for instance when SetUp ended early, so its
        // state is asked first.
        if (QuorvaMeterApp::IsStartedUp() && !QuorvaMeterApp::IsDestroyed()) {
            QuorvaMeterApp::ShutDown();
        }
        // The panel factory and the close question are set through static functions and would
        // otherwise carry over into the next test.
        SharedDockBuilder::SetPanelFactory("SCAN_PANEL", nullptr);
        ScanSettingPanel::SetCloseQuestion(nullptr);
        // The window's end also ends the hub.
        testing::StopProjectModules();
    }

    // The captured project image with this many sensors.
    void LoadProject(int sensors) {
        Json::Value project;
        ASSERT_TRUE(testing::ReadCapturedProjectImage(project));
        // Just the device list of the captured image is replaced, so the rest of the project is
        // the same for any number of sensors.
        project["devices"]["device_list"] = testing::DeviceListRows(sensors, "0000000");
        FrontendProject::Instance().ConvertFromJsonValue(project);
        auto& manager = scan::ScanParameterManager::Instance();
        // Gives the manager a fixed current job, so lookups by guid do not depend on the captured
        // project's own job.
        manager.SetCurrentJobGuidSource([] { return testing::kScanTestJobGuid; });
        for (const char* guid :
             {kScanModeGuid, kUniformSpacingGuid, kCollectIntensityGuid, kJobStateGuid, kPointCloudGenGuid,
              kTriggerGuid, ScanPartDetectionLayout::kModelGuid, ScanSensorLayout::kExposureGuid,
              ScanSensorLayout::kPointSpacingGuid, ScanSensorLayout::kSubSamplingGuid,
              ScanSensorLayout::kMatrixEditGuid, ScanActiveAreaTab::kActiveAreaGuid,
              ScanActiveAreaTab::kTransformationGuid, ScanAvailablePointTab::kAdvancedGuid,
              ScanHdrTab::kHdrGuid, ScanAlignmentLayout::kModelGuid}) {
            // Each load puts new models into the manager. A pointer fetched before a second load
            // still refers to the old model, so fetch it again.
            manager.job_models[guid] = scan::ScanParameterManager::CreateModelByGuid(guid);
            ASSERT_NE(manager.job_models[guid], nullptr) << guid;
        }
        for (const char* guid : ScanFiltersLayout::kFilterGuids) {
            manager.job_models[guid] = scan::ScanParameterManager::CreateModelByGuid(guid);
            auto filter = std::dynamic_pointer_cast<scan::FilterParameterModel>(manager.job_models[guid]);
            ASSERT_NE(filter, nullptr) << guid;
            // Every filter gets the same known range of 0 to 10, whatever a new model starts with.
            filter->value_range.min = 0.0f;
            filter->value_range.max = 10.0f;
        }
    }
    template <class T>
    static std::shared_ptr<T> Model(const char* guid) {
        // Empty when the manager is not running or when the model under guid is not a T.
        return ModelOf<T>(guid);
    }
    // The exclusive channel free again: a new manager holds nothing pending.
    static void FreeChannel() {
        // Nothing answers a held command in these tests, so replacing the manager is the way to
        // drop it. The recorder is left alone and its counts run on.
        command::CommandManager::ShutDown();
        command::CommandManager::StartUp();
    }
    // A command on the exclusive channel that nobody answers.
    void HoldChannel() {
        auto model = Model<scan::ScanCollectIntensityModel>(kCollectIntensityGuid);
        ASSERT_TRUE(model->SendModelToBackend(nullptr));
        ASSERT_FALSE(ChannelIdle());
        // Counted after the holding command, so that one is left out: with 3 commands before, the
        // hold makes 4 and SentSinceHold starts from 0.
        hold_commands_ = made_->Size();
    }
    // Needs HoldChannel first; without it hold_commands_ is 0 and every command recorded so far is
    // counted.
    std::size_t SentSinceHold() const { return made_->Size() - hold_commands_; }
    // Tests read the widgets straight after this call without running an event loop, so the
    // refresh has to take place inside the emit.
    static void Report(const char* guid) { emit UISignalsAndSlots::Instance().UpdateScanSetting(guid); }
    // findChild without a name yields one group, and id counts within that group; an id it does
    // not have gives null.
    QAbstractButton* ModeButton(int id) const { return panel_->findChild<QButtonGroup*>()->button(id); }
    QToolButton* RibbonButton(const char* name) const {
        return QuorvaMeterApp::Instance().GetRibbon()->findChild<QToolButton*>(name);
    }
    // Finds the box by its displayed text, so the text must match exactly; null when no box has
    // it.
    RibbonCheckBox* Option(const QString& text) const {
        for (auto* box : panel_->findChildren<RibbonCheckBox*>()) {
            if (box->text() == text) {
                return box;
            }
        }
        return nullptr;
    }
    // Writes both models before the one refresh, so the panel never shows the new mode with the
    // old spacing. This function sends neither model itself.
    void SetMode(int mode, bool uniform) {
        Model<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode = mode;
        Model<scan::ScanUniformSpacingParameterModel>(kUniformSpacingGuid)->enable = uniform;
        panel_->UpdateScanSettingParametersToUI();
    }

    // Created with the fixture object, because SetUp copies the pointer into the factory callback.
    std::shared_ptr<MadeCommands> made_ = std::make_shared<MadeCommands>();
    ScanSettingPanel* panel_ = nullptr;
    std::vector<bool> switched_;
    std::vector<bool> gen_type_;
    std::vector<error::ErrorObject> log_;
    std::size_t hold_commands_ = 0;
};

}  // namespace Quorvane::ui::scanpaneltest
