// The statistics dock, the system page, the view toolbar and the status bar
// in the main window against the real backend on the simulated head: the
// dock fills with the job's tool and its counts grow, a reset restarts them,
// a pin comes back pinned, the system page and the ribbon's load displays
// show the sensor's figures, and a profile choice goes out with the sync
// state shown.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/ProjectCommands.h"
#include "command/SystemRealTimeInfo.h"
#include "command/ToolEditCommands.h"
#include "command/VekLogicTesting.h"
#include "common/desktop/LogPanel.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/TabWidgetOverrideScroll.h"
#include "common/testing/MachineLoadTestSupport.h"
#include "model/parameter2ui/DesktopVekTesting.h"
#include "model/project/FrontendProject.h"
#include "panels/InstrumentPanel.h"
#include "panels/InstrumentSys.h"
#include "panels/InstrumentToolStat.h"
#include "panels/JobAndRecordPanel.h"
#include "panels/ToolStateTreeWidgetItem.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/CoreGUIRibbonBuilder.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/SharedDockBuilder.h"
#include "shell/UISignalsAndSlots.h"
#include "widgets/ProfileCheckBox.h"
#include "widgets/StatusBar.h"
#include "widgets/Wnd3dToolBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include <QDockWidget>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;
using testing::BusyCore;
using testing::MachineUptime;

// Key under which the test looks up the job state model in ScanParameterManager.
constexpr const char* kJobStateGuid = "AD2054D4-2B14-4EF2-8C46-11965964DAF7";

// Brings up the desktop modules, a backend and the main window, and keeps pointers to the widgets
// the tests work on. The window owns those widgets, so the pointers are not deleted here.
class StatisticsWithVek : public ::testing::Test {
protected:
    // The order matters: modules first, then the connection to the backend, then the window whose
    // docks and bars are looked up. When an assertion fails here, gtest skips the test body but
    // still runs TearDown.
    void SetUp() override {
        testing::StartDesktopModules(testing::DesktopModules::kBinding, &log_);
        ASSERT_TRUE(testing::ConnectLogicToVek(vek_));
        QuorvaMeterApp& window = testing::ShowMainWindow(1600, 900);
        QDockWidget* dock = window.GetDocks().at("TOOL_STAT_PANEL");
        dock->show();
        panel_ = qobject_cast<InstrumentPanel*>(dock->widget());
        ASSERT_NE(panel_, nullptr);
        status_ = qobject_cast<StatusBar*>(window.GetStatusBar());
        toolbar_ = qobject_cast<Wnd3dToolBar*>(window.GetViewToolBar());
        // qobject_cast gives null for a widget of another class, so this also checks that the
        // window was built with the expected bars.
        ASSERT_TRUE(status_ && toolbar_);
    }
    void TearDown() override { testing::StopDesktopWithVek(); }

    static bool Idle() { return testing::ExclusiveChannelFree(); }
    static bool Until(const std::function<bool()>& condition) {
        return testing::UntilChannelFreeAnd(condition);
    }
    static bool Run(const std::shared_ptr<command::VekCommand>& command) {
        return testing::RunToFinish(command);
    }
    InstrumentToolStat* Stat() const { return panel_->GetToolStat(); }
    // The parameter rows' counts (pass, fail, invalid, overflow) added up.
    std::uint64_t Counts() const {
        // Adding up all four columns shows progress whatever the verdicts are: rows with 3, 1, 0,
        // 0 and 2, 0, 0, 0 give 6. Text that is not a number counts as 0.
        std::uint64_t sum = 0;
        QTreeWidget* tree = Stat()->GetMeasurementTree();
        for (int t = 0; t < tree->topLevelItemCount(); ++t) {
            for (int p = 0; p < tree->topLevelItem(t)->childCount(); ++p) {
                for (int column = 10; column <= 13; ++column) {
                    sum += tree->topLevelItem(t)->child(p)->text(column).toULongLong();
                }
            }
        }
        return sum;
    }
    // Null while the tree has no tool or the tool has no parameter row, so callers wait for a row
    // before they use it.
    ToolStateTreeWidgetItem* FirstParameterRow() const {
        QTreeWidget* tree = Stat()->GetMeasurementTree();
        if (tree->topLevelItemCount() == 0 || tree->topLevelItem(0)->childCount() == 0) {
            return nullptr;
        }
        return dynamic_cast<ToolStateTreeWidgetItem*>(tree->topLevelItem(0)->child(0));
    }

    // Declared before vek_, whose initializer writes the scene into this folder. Members are
    // destroyed in reverse order, so the folder also outlives the backend that is given its path.
    testing::TestFolder scene_folder_;
    // Two plates on the belt, seen through a calibrated head.
    testing::DesktopVek vek_{
        testing::CalibratedHeadSeeing(scene_folder_ / "scene.json", testing::kPlates10And20Scene,
                                      STRIPCAM_WRITE_EXPARAM),
        {"STRIPCAM_SCENE=" + (scene_folder_ / "scene.json")}};
    std::string log_;
    InstrumentPanel* panel_ = nullptr;
    StatusBar* status_ = nullptr;
    Wnd3dToolBar* toolbar_ = nullptr;
};

// One long scenario whose stages build on each other: the job is needed for the tool, the tool and
// a running head for the counts, and the counts for the reset. A fatal assertion ends it, as the
// later stages would have nothing to work on.
TEST_F(StatisticsWithVek, DockSystemPageProfileChoiceAndSyncState) {
    ASSERT_TRUE(Run(command::CommandFactory::Instance().CreateCommandByGuid(command::ProjectGetCmd::kGuid)))
        << vek_.Log();
    ASSERT_NE(FrontendProject::Instance().GetCurrentJob(), nullptr) << log_;
    // Emitted by the test itself so that the window takes up the job just fetched.
    emit UISignalsAndSlots::Instance().UpdateJobInfoToUI();
    // The factory returns the base command type, and the cast is needed to reach SetToolKindGuid.
    auto add = std::dynamic_pointer_cast<command::AddToolCmd>(
        command::CommandFactory::Instance().CreateCommandByGuid(command::AddToolCmd::kGuid));
    ASSERT_NE(add, nullptr);
    add->SetToolKindGuid("FF2B4261-4CD2-453F-A197-DD67AD1935AF");
    ASSERT_TRUE(Run(add)) << vek_.Log();
    // The head runs: the ribbon's play button shows "Stop" while it does.
    auto* strip = qobject_cast<JobAndRecordPanel*>(QuorvaMeterApp::Instance().GetRibbon()->GetSidePanel());
    ASSERT_NE(strip, nullptr);
    // A click on a disabled button does nothing, so the test waits until the button can be used.
    ASSERT_TRUE(Until([&] { return strip->GetPlayButton()->isEnabled(); })) << log_;
    // The button toggles between start and stop, so it is clicked only when the head is not
    // running yet; clicking regardless could stop it.
    if (strip->GetPlayButton()->toolTip() != "Stop") {
        strip->GetPlayButton()->click();
        ASSERT_TRUE(Until([&] { return strip->GetPlayButton()->toolTip() == "Stop"; })) << log_;
    }

    // The statistics panel becomes the active one: the sensor publishes statistics.
    auto jobState = std::dynamic_pointer_cast<scan::JobStateParameterModel>(
        scan::ScanParameterManager::Instance().GetParameterModelByGuid(kJobStateGuid, std::string()));
    ASSERT_NE(jobState, nullptr);
    jobState->job_state = 2;
    ASSERT_TRUE(jobState->SendModelToBackend(nullptr));
    QTreeWidget* tree = Stat()->GetMeasurementTree();
    // Besides the filled tree, this makes sure there is a first row, which the failure message
    // below reads without a check.
    ASSERT_TRUE(Until([&] { return tree->topLevelItemCount() == 1 && FirstParameterRow() != nullptr; }))
        << log_ << vek_.Log();
    // Used for the failure message alone; gtest evaluates the streamed text only when the
    // assertion fails.
    auto system_text = [this] {
        return Stat()->GetSystemPage()->RowText("Profile Trigger Count").toStdString() + " triggers, " +
               Stat()->GetSystemPage()->RowText("Profile Measure Processing Drop").toStdString() +
               " measured";
    };
    std::uint64_t before = Counts();
    // A strict increase over a count taken once the row is there shows that results keep coming
    // in. On failure the end of the log is printed, at most 3000 characters: one of 5000 starts at
    // 2000.
    ASSERT_TRUE(Until([&] { return Counts() > before; }))
        << FirstParameterRow()->text(2).toStdString() << " " << FirstParameterRow()->text(10).toStdString()
        << " " << FirstParameterRow()->text(12).toStdString() << " " << system_text() << "\n"
        << log_.substr(log_.size() > 3000 ? log_.size() - 3000 : 0);

    // Reset: the counts start again below where they were.
    before = Counts();
    Stat()->GetResetButton()->click();
    // Waits for a smaller sum and not for zero, as the running head may have added new results
    // before the tree is looked at.
    ASSERT_TRUE(Until([&] { return Counts() < before; })) << before << "\n" << log_;

    // Pin: the sensor reports the parameter pinned.
    ToolStateTreeWidgetItem* row = FirstParameterRow();
    ASSERT_NE(row, nullptr);
    // The identifier is kept in place of the row pointer, since a redraw may replace the row; the
    // wait below finds the row anew each time.
    const std::string parameter = row->parameter_guid.toStdString();
    row->GetPinButton()->click();
    ASSERT_TRUE(Until([&] {
        ToolStateTreeWidgetItem* now = Stat()->RowOfParameter(parameter);
        return now != nullptr && now->GetPinButton()->isChecked();
    })) << log_;

    // The system page and the ribbon's displays.
    InstrumentSys* system = Stat()->GetSystemPage();
    // Waits for all three rows, so the comparisons below do not run on a page that is still empty.
    ASSERT_TRUE(Until([&] {
        return system->RowText("Uptime").endsWith(" min") &&
               !system->RowText("ApplicationVersion").isEmpty() &&
               !system->RowText("Profile Trigger Count").isEmpty();
    })) << log_;
    RibbonPage* first = QuorvaMeterApp::Instance().GetRibbon()->PageAt(0);
    auto* cpu = first->findChild<QLCDNumber*>("action_sensor_cpu");
    auto* memory = first->findChild<QLCDNumber*>("action_sensor_memory");
    ASSERT_TRUE(cpu && memory);
    // chopped(2) takes off the " %", so "12.34 %" becomes "12.34". Both texts are read with no
    // waiting before the comparisons, so that the page and the ribbon are compared at the same
    // record.
    const QString cpuText = system->RowText("CPU Usage").chopped(2);
    const QString memoryText = system->RowText("Memory Usage").chopped(2);
    EXPECT_TRUE(system->RowText("Memory Usage").endsWith(" %"));
    // Both displays take the length of the longer text: "5.10" and "45.20" give five digits to
    // each.
    EXPECT_EQ(cpu->digitCount(), std::max(cpuText.size(), memoryText.size()));
    EXPECT_EQ(memory->digitCount(), cpu->digitCount());
    EXPECT_EQ(cpu->styleSheet(), InstrumentSys::LoadStyle(cpuText.toFloat()));
    EXPECT_EQ(memory->styleSheet(), InstrumentSys::LoadStyle(memoryText.toFloat()));

    // The TOP choice goes out as the profile command with the sync state shown.
    QLabel* sync = status_->GetSyncLabel();
    // The state before the click is kept, so the check at the end holds whether the box started on
    // or off.
    const bool top = toolbar_->GetTopBox()->isChecked();
    toolbar_->GetTopBox()->click();
    // Checked with no wait in between, so the text has to be set while the click is being handled.
    EXPECT_EQ(sync->text(), "Synchronizing...");
    ASSERT_TRUE(testing::WaitFor([&] { return sync->text() == "Synchronous...Success"; }, 90s)) << log_;
    EXPECT_NE(toolbar_->GetTopBox()->isChecked(), top);

    // Surface mode with the log and the statistics open.
    emit UISignalsAndSlots::Instance().ScanModeChanged(2);
    status_->GetLogToggle()->click();
    Stat()->GetTabs()->setCurrentIndex(0);
    // Gives the window's event loop time to lay out and paint the changed panels before the
    // picture is taken. The check covers only that saving returned a non-empty result, not what
    // the picture shows.
    QTest::qWait(500);
    EXPECT_FALSE(testing::SaveScreenshot(&QuorvaMeterApp::Instance(), "main_window_surface").isEmpty());
}

// Compares the reported uptime with this machine's own, so it needs a backend that runs on the
// same machine as the test.
TEST_F(StatisticsWithVek, TheSystemPageAndTheRibbonShowTheMachinesUptimeAndLoad) {
    ASSERT_TRUE(Run(command::CommandFactory::Instance().CreateCommandByGuid(command::ProjectGetCmd::kGuid)))
        << vek_.Log();
    ASSERT_NE(FrontendProject::Instance().GetCurrentJob(), nullptr) << log_;
    emit UISignalsAndSlots::Instance().UpdateJobInfoToUI();
    // Lower bound for the reported uptime, read before the records are collected; a second reading
    // after the wait gives the upper bound.
    const std::uint64_t bootedBefore = MachineUptime();
    ASSERT_GT(bootedBefore, 0u);

    std::uint64_t firstUptime = 0;
    command::SystemRealTimeInfo last;
    int records = 0;
    QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::UpdateSystemRealTimeInfo, panel_,
                     [&](const command::SystemRealTimeInfo& info) {
                         // True for the first record only; its uptime is kept so that later
                         // records can be shown to have moved on.
                         if (records++ == 0) {
                             firstUptime = info.up_time;
                         }
                         last = info;
                     });
    InstrumentSys* system = Stat()->GetSystemPage();
    RibbonPage* first = QuorvaMeterApp::Instance().GetRibbon()->PageAt(0);
    auto* cpu = first->findChild<QLCDNumber*>("action_sensor_cpu");
    auto* memory = first->findChild<QLCDNumber*>("action_sensor_memory");
    ASSERT_TRUE(cpu && memory);
    // Captures by reference, so a failure message shows the figures at the moment of the failure.
    const auto report = [&] {
        return std::to_string(records) + " records, uptime " + std::to_string(last.up_time) + " s (first " +
               std::to_string(firstUptime) + " s), cpu " + std::to_string(last.cpu_usage) + " %, page \"" +
               system->RowText("Uptime").toStdString() + "\", \"" +
               system->RowText("CPU Usage").toStdString() + "\", ribbon " + std::to_string(cpu->value()) +
               "\n" + log_;
    };

    // Under work the load shows on the page and in the ribbon, and the
    // uptime goes on counting.
    {
        // Lives until the end of the block, so the work covers the whole wait and is over before
        // the checks that follow.
        BusyCore work;
        ASSERT_TRUE(testing::WaitFor(
            [&] {
                // Asks for at least two records with a growing uptime. The page's text is tested
                // as well as the number, because a load such as 0.004 is above zero but still
                // reads "0.00 %".
                return records > 1 && last.up_time > firstUptime && last.cpu_usage > 0.0f &&
                       cpu->value() > 0.0 && system->RowText("CPU Usage") != "0.00 %";
            },
            180s))
            << report();
    }
    EXPECT_GE(last.up_time, bootedBefore) << "the machine's own uptime";
    // The extra second allows for the two readings falling on different sides of a full second.
    // With 1000 before and 1060 now, any value from 1000 to 1061 passes.
    EXPECT_LE(last.up_time, MachineUptime() + 1);
    // Whole minutes, rounded down: 3725 s shows as "62 min".
    EXPECT_EQ(system->RowText("Uptime"), QString::number(last.up_time / 60) + " min") << report();
    // Holds only on a machine that has been up for at least 60 s, since anything less divides to
    // 0.
    EXPECT_NE(system->RowText("Uptime"), "0 min") << report();
    EXPECT_GT(last.memory_usage, 0.0f);
    EXPECT_LE(last.memory_usage, 100.0f);
    EXPECT_LE(last.cpu_usage, 100.0f);
    EXPECT_NE(system->RowText("Memory Usage"), "0.00 %");
    EXPECT_GT(memory->value(), 0.0);
    // Compared without a tolerance, so the ribbon has to hold exactly the rounded figure the page
    // shows, not the raw load.
    EXPECT_EQ(cpu->value(), system->RowText("CPU Usage").chopped(2).toDouble());
}

}  // namespace
}  // namespace Quorvane::ui
