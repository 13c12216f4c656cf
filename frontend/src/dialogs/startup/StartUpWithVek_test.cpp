// The start-up page against the real backend on the simulated head, in a
// private network namespace on a private X server: the sensor is listed,
// connecting hands over to the main window, a repair and an empty layout
// reach the sensor, and a killed backend leaves the list.

#include "common/desktop/ApplicationLook.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/SettingManager.h"
#include "common/desktop/WidgetFrame.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/GuiTesting.h"
#include "dialogs/startup/StartUp.h"
#include "dialogs/startup/SysLayoutEdit.h"
#include "shell/DesktopProgram.h"
#include "shell/FrontendResources.h"
#include "shell/LogicModule.h"
#include "shell/MetaTypes.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

class StartUpWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        InitFrontendResources();
        // The program's dark look: the device list's text is white.
        QApplication::setPalette(CreateThemePalette());
        RegisterHubMetaTypes();
        DesktopProgram::InstallShellOptions();
        settings::SettingManager::StartUp();
        // The backend is up before the page starts listening.
        ASSERT_TRUE(vek_.WaitForAnnouncement(120s, true)) << vek_.Log();
    }
    void TearDown() override {
        DesktopProgram::SetStartPageFactory(nullptr);
        if (QuorvaMeterApp::IsStartedUp() && !QuorvaMeterApp::IsDestroyed()) {
            QuorvaMeterApp::ShutDown();
        }
        if (UISignalsAndSlots::IsStartedUp() && !UISignalsAndSlots::IsDestroyed()) {
            UISignalsAndSlots::ShutDown();
        }
        settings::SettingManager::ShutDown();
    }

    // A busy test machine may take longer than a sensor's 5 s to connect.
    static StartUpOptions SlowMachine() {
        StartUpOptions options;
        options.connect_timeout_ms = 60000;
        return options;
    }

    static int LoopbackRow(StartUp& page) {
        for (int i = 0; i < page.DeviceList()->count(); ++i) {
            if (page.DeviceList()->itemText(i).remove('*') == "127.0.0.1") {
                return i;
            }
        }
        return -1;
    }

    testing::DesktopVek vek_;
};

TEST_F(StartUpWithVek, ListsTheSensorConnectsAndHandsOverToTheMainWindow) {
    QPointer<StartUp> page;
    DesktopProgram::SetStartPageFactory([&](const ProgramArguments& arguments, int language) -> QWidget* {
        page = new StartUp(arguments.preset, nullptr, SlowMachine());
        page->SetLanguageCode(language);
        return page.data();
    });
    DesktopProgram program(ParseProgramArguments({}), "Tool V1", "en_US");
    bool listed = false;
    int announcedChannel = -1;
    QTimer::singleShot(0, qApp, [&] {
        // Whatever fails below, the frame ends instead of waiting for good.
        struct EndOnFailure {
            QPointer<StartUp>& page;
            bool clicked = false;
            ~EndOnFailure() {
                if (!clicked && !page.isNull()) {
                    qobject_cast<QDialog*>(page->window())->reject();
                }
            }
        } guard{page};
        ASSERT_FALSE(page.isNull());
        listed = testing::WaitFor([&] { return LoopbackRow(*page) >= 0; }, 10s);
        ASSERT_TRUE(listed) << vek_.Log();
        EXPECT_EQ(page->Pages()->currentIndex(), 0)
            << "the sensor's version is the desktop's: no upgrade page";
        const auto& main = page->CurrentSystem().main;
        EXPECT_TRUE(main.version_supported);
        announcedChannel = main.channel_type;
        EXPECT_EQ(main.full_version.toStdString(), settings::SettingManager::Instance().GetVersionText(
                                                       settings::SettingManager::kFullVersion));
        ASSERT_TRUE(testing::WaitFor([&] { return page->ConnectButton()->isEnabled(); }, 60s))
            << page->SegmentLabel()->text().toStdString() << " " << page->LocalAddress().toStdString();
        ASSERT_GT(page->DeviceTree()->topLevelItemCount(), 0);
        EXPECT_EQ(page->DeviceTree()->topLevelItem(0)->child(0)->text(3), "127.0.0.1");
        EXPECT_EQ(page->DeviceList()->currentText(), "127.0.0.1");
        EXPECT_FALSE(testing::SaveScreenshot(page->window(), "start_up_page").isEmpty());
        page->ConnectButton()->click();
        guard.clicked = true;
        EXPECT_TRUE(page->IsAttemptRunning());
    });
    ASSERT_TRUE(program.RunStartPage()) << vek_.Log();
    EXPECT_TRUE(listed);
    EXPECT_TRUE(page.isNull()) << "the shell deleted the page";
    bool windowShown = false;
    int heldChannel = -2;
    QTimer::singleShot(0, qApp, [&] {
        windowShown = QuorvaMeterApp::IsStartedUp() && !QuorvaMeterApp::IsDestroyed() &&
                      logic::LogicModule::IsStartedUp() && !logic::LogicModule::IsDestroyed() &&
                      logic::LogicModule::Instance().GetConnectState() == 1;
        if (windowShown) {
            heldChannel = logic::LogicModule::Instance().GetChannelType();
        }
        QApplication::exit(0);
    });
    EXPECT_EQ(program.RunMainWindow(), 0);
    EXPECT_TRUE(windowShown) << "the main window runs on the page's connection";
    EXPECT_EQ(heldChannel, announcedChannel) << "the logic module holds the announced channel type";
    EXPECT_TRUE(UISignalsAndSlots::IsDestroyed());
}

class StartUpPageWithVek : public StartUpWithVek {
protected:
    void SetUp() override {
        StartUpWithVek::SetUp();
        frame_ = std::make_unique<WidgetFrame>();
        page_ = new StartUp(QString(), nullptr, SlowMachine());
        frame_->SetContentWidget(page_);
        frame_->resize(520, 520);
        frame_->show();
        QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::ApplyLayoutRequestNotify, page_,
                         [this](bool succeed) { applied_.push_back(succeed); });
    }
    void TearDown() override {
        frame_.reset();
        StartUpWithVek::TearDown();
    }
    bool Listed() { return LoopbackRow(*page_) >= 0 && page_->IsSynced(); }

    std::unique_ptr<WidgetFrame> frame_;
    StartUp* page_ = nullptr;
    std::vector<bool> applied_;
};

// The sensor changes its layout and then waits to be restarted: each case
// has a backend of its own.
TEST_F(StartUpPageWithVek, ARepairSendsAnEmptyLayoutAndTheAnswerReachesTheLogArea) {
    ASSERT_TRUE(testing::WaitFor([&] { return Listed(); }, 60s)) << vek_.Log();
    // A synced stand-alone sensor hides the button: the slot is driven directly.
    EXPECT_FALSE(page_->RepairButton()->isVisible());
    // Once the sensor has synchronised again the page selects it anew, which
    // clears the log area: every text it showed is kept here.
    QString shown;
    QObject::connect(page_->LogBrowser(), &QTextBrowser::textChanged, page_,
                     [&] { shown += page_->LogBrowser()->toPlainText() + "\n"; });
    page_->SlotRepairDevice();
    ASSERT_TRUE(
        testing::WaitFor([&] { return shown.contains("sensor has finished system layout change!"); }, 60s))
        << shown.toStdString() << " attempt " << page_->IsAttemptRunning() << "\n"
        << vek_.Log();
    EXPECT_EQ(applied_, std::vector<bool>{true});
}

TEST_F(StartUpPageWithVek, TheLayoutEditorsApplyWithoutBuddiesSucceeds) {
    ASSERT_TRUE(testing::WaitFor([&] { return Listed(); }, 60s)) << vek_.Log();
    page_->EditBox()->click();
    ASSERT_EQ(page_->Pages()->currentIndex(), 1);
    EXPECT_EQ(page_->LayoutEditor()->GroupItem("Sensor"), nullptr);
    page_->LayoutEditor()->SlotApplySysLayout();
    ASSERT_TRUE(testing::WaitFor([&] { return !applied_.empty(); }, 60s)) << vek_.Log();
    EXPECT_EQ(applied_, std::vector<bool>{true});
    EXPECT_EQ(page_->Pages()->currentIndex(), 0);
}

TEST_F(StartUpPageWithVek, AKilledSensorLeavesTheList) {
    ASSERT_TRUE(testing::WaitFor([&] { return Listed(); }, 60s)) << vek_.Log();
    vek_.Stop(SIGKILL);
    // More than 3 s of silence, looked at every 2 s.
    EXPECT_TRUE(testing::WaitFor([&] { return LoopbackRow(*page_) < 0; }, 30s));
    EXPECT_EQ(page_->DeviceList()->count(), 0);
    EXPECT_FALSE(page_->ConnectButton()->isEnabled());
}

}  // namespace
}  // namespace Quorvane::ui
