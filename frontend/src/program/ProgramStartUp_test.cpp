// The program's own start-up, in process: its meta-types, and a run from
// the start page to the main window against the real backend on the
// simulated head, checking what the window reads from the program's modules.

#include "program/ProgramStartUp.h"

#include "command/CommandModels.h"
#include "common/desktop/ApplicationLook.h"
#include "common/desktop/SettingManager.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/scan/ScanCommonGuid.h"
#include "dialogs/startup/StartUp.h"
#include "dialogs/startup/UdpBroadCastThread.h"
#include "model/project/FrontendProject.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/DesktopProgram.h"
#include "shell/FrontendResources.h"
#include "shell/LogicModule.h"
#include "shell/ProfileViewPage.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMetaType>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

TEST(ProgramMetaTypes, EveryTypeTheHubsSignalsCarryIsKnownByItsShortName) {
    ProgramStartUp::RegisterMetaTypes();
    for (const char* name : {"port::CommuStatusObject::ConnectState",
                             "command::CommandObjectType::CmdInfo",
                             "command::CommandObjectType::CmdNetType",
                             "command::CommandObjectType::ToolInfo",
                             "command::CommandObjectType::CommandState",
                             "command::CommandObjectType::CmdMonitorMetaInfo",
                             "primitive::PrimitiveObject",
                             "staticstics::StatusStaticsObject",
                             "error::ErrorObject",
                             "AssistSensorInfoList",
                             "AllMainSensorList",
                             "UdpBroadcastInfoObject::MainSensorInfo",
                             "UdpBroadcastInfoObject::AssistSensorInfo",
                             "UdpBroadcastInfoObject::MasterInfo",
                             "MultipleSensorInfo",
                             "UdpBroadcastInfoObject::IndependentMasterInfo",
                             "UdpBroadcastInfoObject::AcceleratorInfo",
                             "BroadSensorType",
                             "std::vector<ClientResponseInfo>",
                             "UpdateStatus",
                             "std::vector<QString>",
                             "MatrixComboIndex",
                             "MatrixInfo",
                             "PloygonCtrlComboIndex",
                             "std::vector<uint64_t>",
                             "VisualPointCloudDataSetType",
                             "VisualPcToolReGenPointCloudDataSetType",
                             "std::vector<VisualPcToolReGenPointCloudDataSetType>",
                             "DebugExternalSignalPulseTypePtr",
                             "std::vector<DebugExternalSignalPulseTypePtr>"}) {
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
    }
    for (const auto& [qualified, alias] : std::vector<std::pair<const char*, const char*>>{
             {"Quorvane::ui::MatrixComboIndex", "MatrixComboIndex"},
             {"Quorvane::ui::MatrixInfo", "MatrixInfo"},
             {"Quorvane::ui::PloygonCtrlComboIndex", "PloygonCtrlComboIndex"}}) {
        EXPECT_EQ(QMetaType::type(qualified), QMetaType::type(alias)) << alias;
    }
}

class ProgramRunWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        InitFrontendResources();
        QApplication::setPalette(CreateThemePalette());
        ProgramStartUp::RegisterMetaTypes();
        ProgramStartUp::InstallProgramParts();
        settings::SettingManager::StartUp();
        ASSERT_TRUE(vek_.WaitForAnnouncement(120s, true)) << vek_.Log();
    }
    void TearDown() override {
        ProgramStartUp::InstallProgramParts();
        for (auto* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog != nullptr && dialog->isVisible()) {
                dialog->reject();
            }
        }
        if (QuorvaMeterApp::IsStartedUp() && !QuorvaMeterApp::IsDestroyed()) {
            QuorvaMeterApp::ShutDown();
        }
        if (UISignalsAndSlots::IsStartedUp() && !UISignalsAndSlots::IsDestroyed()) {
            UISignalsAndSlots::ShutDown();
        }
        settings::SettingManager::ShutDown();
    }

    testing::DesktopVek vek_;
};

template <class M>
bool Alive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

TEST_F(ProgramRunWithVek, TheWindowsReadsAreAnsweredByTheProgramsOwnModules) {
    // The program's start page, given a busy machine's patience.
    QPointer<StartUp> page;
    DesktopProgram::SetStartPageFactory([&](const ProgramArguments& arguments, int language) -> QWidget* {
        StartUpOptions patient;
        patient.connect_timeout_ms = 60000;
        page = new StartUp(arguments.preset, nullptr, patient);
        page->SetLanguageCode(language);
        return page.data();
    });
    DesktopProgram program(ParseProgramArguments({}), "Tool V1", "en_US");
    QTimer::singleShot(0, qApp, [&] {
        const bool ready =
            testing::WaitFor([&] { return !page.isNull() && page->ConnectButton()->isEnabled(); }, 90s);
        if (!ready) {
            if (!page.isNull()) {
                qobject_cast<QDialog*>(page->window())->reject();
            }
            return;
        }
        page->ConnectButton()->click();
    });
    ASSERT_TRUE(program.RunStartPage()) << vek_.Log();

    struct Seen {
        bool project = false;
        bool families = false;
        std::string active_device;
        std::string project_device;
        std::size_t active_models = 0;
        std::int32_t scan_mode = -1;
        int display_mode = -1;
        QString title_before;
        QString title_after;
    } seen;
    QTimer::singleShot(0, qApp, [&] {
        seen.project = testing::WaitFor(
            [] {
                return Alive<scan::ScanParameterManager>() && Alive<FrontendProject>() &&
                       FrontendProject::Instance().GetCurrentJob() != nullptr &&
                       !scan::ScanParameterManager::Instance().GetActiveDeviceModelGuids().empty();
            },
            120s);
        seen.families = command::CommandModels::ScanModels() && command::CommandModels::GlobalModels() &&
                        command::CommandModels::Project() && command::CommandModels::Mapping() &&
                        command::CommandModels::Protocols() && command::CommandModels::FeatureMapping() &&
                        command::CommandModels::ParameterEditors();
        if (const auto scanModels = command::CommandModels::ScanModels()) {
            seen.active_device = scanModels->GetActiveDeviceId();
            seen.active_models = scanModels->GetActiveDeviceModelGuids().size();
            seen.scan_mode = scanModels->GetScanMode();
        }
        if (Alive<FrontendProject>()) {
            seen.project_device = FrontendProject::Instance().GetActiveDeviceId();
        }
        QuorvaMeterApp& window = QuorvaMeterApp::Instance();
        if (window.GetProfileView() != nullptr) {
            seen.display_mode = window.GetProfileView()->GetDisplayMode();
        }
        // The title follows the project's "custom_info" through the program's source.
        seen.title_before = window.window()->windowTitle();
        if (Alive<FrontendProject>()) {
            FrontendProject::Instance().custom_info = "line 7";
            emit UISignalsAndSlots::Instance().UpdateJobInfoToUI();
        }
        seen.title_after = window.window()->windowTitle();
        QApplication::exit(0);
    });
    EXPECT_EQ(program.RunMainWindow(), 0);
    ASSERT_TRUE(seen.project) << "the project and its scan settings arrive\n" << vek_.Log();
    EXPECT_TRUE(seen.families) << "every model family the commands write into is registered";
    EXPECT_FALSE(seen.active_device.empty()) << "the camera images have an active device to match";
    EXPECT_EQ(seen.active_device, seen.project_device) << "the main sensor is the active device";
    EXPECT_GT(seen.active_models, 0u);
    ASSERT_TRUE(seen.scan_mode == 0 || seen.scan_mode == 1) << seen.scan_mode;
    EXPECT_EQ(seen.display_mode, seen.scan_mode == 0 ? 2 : 1) << "the 2-D view follows the job's scan mode";
    EXPECT_FALSE(seen.title_before.contains("line 7"));
    EXPECT_TRUE(seen.title_after.endsWith("line 7")) << seen.title_after.toStdString();
}

// "quorvane_frontend 127.0.0.1": the page connects on the sensor's first
// announcement it hears, not on a later one.
TEST_F(ProgramRunWithVek, TheAddressOnTheCommandLineIsConnectedOnItsFirstAnnouncement) {
    QPointer<StartUp> page;
    // For each announcement of the sensor the page handled: whether an attempt was running after it.
    std::vector<bool> attemptAfter;
    bool closed = false;
    DesktopProgram::SetStartPageFactory([&](const ProgramArguments& arguments, int language) -> QWidget* {
        // The program's page, given a busy machine's patience.
        StartUpOptions patient;
        patient.connect_timeout_ms = 60000;
        page = new StartUp(arguments.preset, nullptr, patient);
        page->SetEmulatorMode(arguments.emulator);
        page->SetLanguageCode(language);
        // Connected after the page's own handlers: runs after them for the same datagram.
        QObject::connect(page->DiscoveryThread(), &UdpBroadCastThread::SigUdpBroastSensorInfo, page.data(),
                         [&](BroadSensorType, const MultipleSensorInfo& system) {
                             if (system.main.host_ip_address == "127.0.0.1") {
                                 attemptAfter.push_back(page->IsAttemptRunning());
                             }
                         });
        QObject::connect(page.data(), &StartUp::SignalCloseWnd, [&] { closed = true; });
        return page.data();
    });
    DesktopProgram program(ParseProgramArguments({"127.0.0.1"}), "Tool V1", "en_US");
    // Whatever goes wrong, the frame ends instead of waiting for good.
    QTimer::singleShot(0, qApp, [&] {
        if (!testing::WaitFor([&] { return closed; }, 120s) && !page.isNull()) {
            qobject_cast<QDialog*>(page->window())->reject();
        }
    });
    ASSERT_TRUE(program.RunStartPage()) << vek_.Log();
    ASSERT_FALSE(attemptAfter.empty());
    EXPECT_TRUE(attemptAfter.front()) << "the first announcement heard starts the connection";
    bool connected = false;
    QTimer::singleShot(0, qApp, [&] {
        connected =
            testing::WaitFor([] { return logic::LogicModule::Instance().GetConnectState() == 1; }, 60s);
        QApplication::exit(0);
    });
    EXPECT_EQ(program.RunMainWindow(), 0);
    EXPECT_TRUE(connected) << "the main window runs on the page's connection";
}

}  // namespace
}  // namespace Quorvane::ui
