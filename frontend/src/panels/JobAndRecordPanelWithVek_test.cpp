// The main window's job and record strip against the real backend on the
// simulated head, in a private network namespace: the sensor's jobs are
// listed, a typed name becomes a job, Save clears the not-saved mark and the
// play button follows the sensor's play state; taken for the emulator it
// offers no job editing; with the Scan dock the ribbon's panel buttons work.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/CommandModels.h"
#include "command/JobCommands.h"
#include "command/ProjectCommands.h"
#include "command/VekLogicTesting.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "model/parameter2ui/DesktopVekTesting.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectLists.h"
#include "panels/JobAndRecordPanel.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "panels/scansettings/ScanSettingPanel.h"
#include "shell/CoreGUIRibbonBuilder.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/SharedDockBuilder.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace Quorvane::ui {
namespace {

class JobStripWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        testing::StartDesktopModules(testing::DesktopModules::kBinding, &log_);
        ASSERT_TRUE(testing::ConnectLogicToVek(vek_, AsEmulator()));
        if (!WithScanDock()) {
            SharedDockBuilder::SetPanelFactory("SCAN_PANEL", nullptr);
        }
        testing::ShowMainWindow(1400, 600);
        strip_ = qobject_cast<JobAndRecordPanel*>(QuorvaMeterApp::Instance().GetRibbon()->GetSidePanel());
        ASSERT_NE(strip_, nullptr);
    }
    void TearDown() override {
        testing::StopDesktopWithVek();
    }

    // The start page's verdict on the announced device kind.
    virtual bool AsEmulator() const { return false; }
    // The Scan dock's panel, which wires the ribbon's panel buttons.
    virtual bool WithScanDock() const { return false; }

    static bool Idle() { return testing::ExclusiveChannelFree(); }
    // The main window's timer drives the router; this waits on the result.
    static bool Until(const std::function<bool()>& condition) {
        return testing::UntilChannelFreeAnd(condition);
    }
    static bool Run(const std::shared_ptr<command::VekCommand>& command) {
        return testing::RunToFinish(command);
    }
    template <class T>
    static std::shared_ptr<T> Make(const char* guid) {
        return std::dynamic_pointer_cast<T>(command::CommandFactory::Instance().CreateCommandByGuid(guid));
    }
    QString BoxText() const { return strip_->GetJobBox()->currentText(); }
    static bool Listed(const std::string& name) {
        const auto list = FrontendProject::Instance().GetJobList();
        if (!list) {
            return false;
        }
        for (const auto& [guid, info] : list->jobs) {
            if (info && info->name == name) {
                return true;
            }
        }
        return false;
    }

    testing::DesktopVek vek_;
    std::string log_;
    JobAndRecordPanel* strip_ = nullptr;
};

TEST_F(JobStripWithVek, JobsCreationSaveAndPlayThroughTheSensor) {
    // The project reply and a rename of the current job fill the image.
    ASSERT_TRUE(Run(Make<command::ProjectGetCmd>(command::ProjectGetCmd::kGuid))) << vek_.Log();
    auto rename = Make<command::JobManageCmd>(command::JobManageCmd::kGuid);
    rename->SetJobType(command::JobManageCmd::kRename);
    rename->SetJobInfo("Line A");
    ASSERT_TRUE(Run(rename)) << vek_.Log();
    FrontendProject& image = FrontendProject::Instance();
    ASSERT_NE(image.GetCurrentJob(), nullptr) << log_;
    ASSERT_TRUE(Until([&] { return BoxText().startsWith("Line A"); })) << BoxText().toStdString() << log_;
    EXPECT_EQ(static_cast<std::size_t>(strip_->GetJobBox()->count()), image.GetJobList()->jobs.size());
    // The rename left the project unsaved.
    EXPECT_FALSE(image.is_save_job);
    EXPECT_EQ(BoxText(), "Line A" + strip_->GetNotSavedSuffix());

    // A typed new name and Return: the sensor's answer lists and selects it.
    QComboBox* box = strip_->GetJobBox();
    box->setFocus();
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(box, &focusIn);
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, "Line B");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(Until([&] { return Listed("Line B") && image.CurrentJob().GetShowName() == "Line B"; }))
        << log_ << vek_.Log();
    box->clearFocus();
    ASSERT_TRUE(Until([&] { return BoxText().startsWith("Line B"); })) << BoxText().toStdString();
    EXPECT_GE(box->findText("Line A"), 0);
    EXPECT_EQ(strip_->GuidAt(box->currentIndex()), image.CurrentJob().GetGuid());

    // Save: once answered the mark goes.
    ASSERT_TRUE(BoxText().endsWith(strip_->GetNotSavedSuffix()));
    strip_->GetSaveButton()->click();
    ASSERT_TRUE(Until([&] { return image.is_save_job && BoxText() == "Line B"; })) << BoxText().toStdString();
    EXPECT_EQ(strip_->GetSaveIconPath(), ":/app/app/medium/save.png");

    // Play comes back through the play-state model: a running sensor shows
    // "Stop", a stopped one "Play"; each click turns it over.
    ASSERT_TRUE(Until([&] { return strip_->GetPlayButton()->isEnabled(); })) << log_;
    const bool running = strip_->GetPlayButton()->toolTip() == "Stop";
    const std::vector<const char*> turns =
        running ? std::vector<const char*>{"Play", "Stop"} : std::vector<const char*>{"Stop", "Play"};
    for (const char* expected : turns) {
        strip_->GetPlayButton()->click();
        ASSERT_TRUE(Until([&] { return strip_->GetPlayButton()->toolTip() == expected; }))
            << expected << " " << strip_->GetPlayButton()->toolTip().toStdString() << log_;
    }
    EXPECT_FALSE(testing::SaveScreenshot(&QuorvaMeterApp::Instance(), "main_window_against_vek").isEmpty());
}

// The same sensor taken for the emulator: the strip offers no job editing
// and its playback box ignores the mouse.
class JobStripWithEmulatorVek : public JobStripWithVek {
protected:
    bool AsEmulator() const override { return true; }
};

TEST_F(JobStripWithEmulatorVek, JobEditingIsOffAndThePlaybackBoxIgnoresTheMouse) {
    ASSERT_TRUE(Run(Make<command::ProjectGetCmd>(command::ProjectGetCmd::kGuid))) << vek_.Log();
    ASSERT_TRUE(Until([&] { return strip_->GetPlayButton()->isEnabled(); })) << log_;
    EXPECT_GT(strip_->GetJobBox()->count(), 0);
    EXPECT_FALSE(strip_->GetJobBox()->isEnabled());
    EXPECT_FALSE(strip_->GetSaveButton()->isEnabled());
    EXPECT_FALSE(strip_->GetClearButton()->isEnabled());
    QCheckBox* playback = strip_->GetPlaybackBox();
    EXPECT_TRUE(playback->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(playback->focusPolicy(), Qt::NoFocus);
}

// The program's Scan dock: the ribbon's panel buttons work once the sensor's
// project has arrived, nothing else asking for the panel's redraw.
class JobStripWithScanDockVek : public JobStripWithVek {
protected:
    bool WithScanDock() const override { return true; }
};

TEST_F(JobStripWithScanDockVek, ThePanelButtonsSwitchTheSensorsJobState) {
    ASSERT_TRUE(Run(Make<command::ProjectGetCmd>(command::ProjectGetCmd::kGuid))) << vek_.Log();
    const auto state = [] {
        const auto model = std::dynamic_pointer_cast<scan::JobStateParameterModel>(
            scan::ScanParameterManager::Instance().GetParameterModelByGuid(
                "AD2054D4-2B14-4EF2-8C46-11965964DAF7", ""));
        return model ? model->job_state : -1;
    };
    ASSERT_TRUE(Until([&] { return state() >= 0; })) << log_;
    struct Case {
        const char* button;
        int state;
        int page;
    };
    for (const Case& c : {Case{"action_panelctrl_Output", 3, 1}, Case{"action_panelctrl_scan", 0, 0}}) {
        auto* button = QuorvaMeterApp::Instance().GetRibbon()->findChild<QToolButton*>(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        button->click();
        EXPECT_TRUE(Until([&] {
            return state() == c.state && QuorvaMeterApp::Instance().GetViewStack()->currentIndex() == c.page;
        })) << c.button
            << " " << state() << log_ << vek_.Log();
    }
}

}  // namespace
}  // namespace Quorvane::ui
