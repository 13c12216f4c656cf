// The statistics dock in the main window against a recording command
// factory: rebuild and in-place update of the measurement tree, the
// performance tab, reset and pin requests, and the system page with the
// ribbon's load displays.

#include "panels/InstrumentPanel.h"
#include "program/ProgramStartUp.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/StatusCommands.h"
#include "command/SystemSettingCommands.h"
#include "command/ToolsStatusInfo.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/TabWidgetOverrideScroll.h"
#include "common/desktop/testing/GuiTesting.h"
#include "panels/InstrumentSys.h"
#include "panels/InstrumentToolStat.h"
#include "panels/ToolStateTreeWidgetItem.h"
#include "shell/DesktopProgram.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/SharedDockBuilder.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QApplication>
#include <QDockWidget>
#include <QLCDNumber>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// A function-local static, so the creators and the tests share one list, in order of creation. It
// outlives each fixture, which is why SetUp() and TearDown() both clear it. The shared pointers
// keep a command readable after its sender has let go of it.
std::vector<std::shared_ptr<command::VekCommand>>& SentStatistics() {
    static std::vector<std::shared_ptr<command::VekCommand>> sent;
    return sent;
}

// The command is recorded when it is made, not when it is sent, so one that is created and then
// dropped still counts. The lambda keeps only the pointer, so guid must outlive the factory; the
// kGuid constants do.
template <class T>
command::CommandFactory::Creator RecordingStatistics(const char* guid) {
    return [guid]() -> std::shared_ptr<command::VekCommand> {
        auto made = std::make_shared<T>(guid);
        SentStatistics().push_back(made);
        return made;
    };
}

// Serialises the recorded command, so a test checks the fields that it would carry rather than the
// arguments of a call.
Json::Value StatisticsBody(const std::shared_ptr<command::VekCommand>& made) {
    Json::Value value;
    made->ConvertToJsonValue(value);
    return value;
}

// tools × parameters with values that show which update wrote them.
staticstics::StatusStaticsObject Statistics(int tools, int parameters, double value, int firstTool = 0) {
    // Names and GUIDs derive from the tool number, so two calls with the same range describe the
    // same tools and only the values differ. A firstTool beyond an earlier range shares no GUID
    // with it: Statistics(1, 1, 5.0, 7) holds just TOOL-7 with PARAM-7-0.
    auto info = std::make_shared<staticstics::ToolsStatusInfo>();
    for (int t = firstTool; t < firstTool + tools; ++t) {
        auto tool = std::make_shared<staticstics::ToolStatusInfo>();
        tool->tool_name = "Tool " + std::to_string(t);
        tool->tool_runtime_guid = "TOOL-" + std::to_string(t);
        tool->cur_time_performance = 100 + t;
        for (int p = 0; p < parameters; ++p) {
            auto parameter = std::make_shared<staticstics::OutputParameterStatusInfo>();
            parameter->parameter_name = "P" + std::to_string(t) + "." + std::to_string(p);
            parameter->parameter_guid = "PARAM-" + std::to_string(t) + "-" + std::to_string(p);
            parameter->cur_value = value;
            parameter->cur_value_qualitified = true;
            // The cast cuts off the fraction and needs a value that is not negative. 7.0 becomes a
            // count of 7, which the first test reads back as "7" in column 10.
            parameter->qualitified_count = static_cast<std::uint64_t>(value);
            tool->output_parameters.push_back(parameter);
        }
        info->tools.push_back(tool);
    }
    return staticstics::StatusStaticsObject(info);
}

// Runs each test against the real main window and its singletons, with only the command creators
// replaced. A failed assertion in SetUp() skips the test body but not TearDown(), so the teardown
// must cope with parts that never started.
class StatisticsDock : public ::testing::Test {
protected:
    void SetUp() override {
        InitFrontendResources();
        RegisterHubMetaTypes();
        SentStatistics().clear();
        // Given before CommandFactory::StartUp(), so the recording creators are in place by the
        // time the panel asks the factory for a command.
        command::CommandFactory::SetTestFamilies([](command::CommandFactory& factory) {
            factory.RegisterCmd(command::ResetParameterStatusStaticsCmd::kGuid,
                                RecordingStatistics<command::ResetParameterStatusStaticsCmd>(
                                    command::ResetParameterStatusStaticsCmd::kGuid));
            factory.RegisterCmd(
                command::StatisticsParamsPinCmd::kGuid,
                RecordingStatistics<command::StatisticsParamsPinCmd>(command::StatisticsParamsPinCmd::kGuid));
            factory.RegisterCmd(command::ShowProfileCmd::kGuid,
                                RecordingStatistics<command::ShowProfileCmd>(command::ShowProfileCmd::kGuid));
        });
        ProgramStartUp::InstallProgramParts();
        // The signal hub has to be up before the window is built. InstrumentSys connects in its
        // constructor and skips that when no hub is alive, so a later start would leave its rows
        // empty.
        UISignalsAndSlots::StartUp();
        command::CommandFactory::StartUp();
        command::CommandManager::StartUp();
        QuorvaMeterApp::StartUp();
        QuorvaMeterApp::Instance().InitWindow();
        // Drops whatever was made while the window was built, so index 0 is the first command the
        // test itself causes.
        SentStatistics().clear();
        QDockWidget* dock = QuorvaMeterApp::Instance().GetDocks().at("TOOL_STAT_PANEL");
        panel_ = qobject_cast<InstrumentPanel*>(dock->widget());
        ASSERT_NE(panel_, nullptr);
        dock->show();
        QuorvaMeterApp::Instance().resize(1400, 800);
        QuorvaMeterApp::Instance().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&QuorvaMeterApp::Instance(), 30000));
    }
    void TearDown() override {
        // Shut down in the reverse order of starting, the window before the manager, factory and
        // hub it was started after. Each guard lets a singleton that was not started, or is
        // already gone, be passed over.
        if (QuorvaMeterApp::IsStartedUp() && !QuorvaMeterApp::IsDestroyed()) {
            QuorvaMeterApp::ShutDown();
        }
        if (command::CommandManager::IsStartedUp() && !command::CommandManager::IsDestroyed()) {
            command::CommandManager::ShutDown();
        }
        if (command::CommandFactory::IsStartedUp() && !command::CommandFactory::IsDestroyed()) {
            command::CommandFactory::ShutDown();
        }
        if (UISignalsAndSlots::IsStartedUp() && !UISignalsAndSlots::IsDestroyed()) {
            UISignalsAndSlots::ShutDown();
        }
        // The families are set on the class, not on an instance, so they must be taken back for
        // code that runs after this fixture.
        command::CommandFactory::SetTestFamilies(nullptr);
        SentStatistics().clear();
    }

    InstrumentToolStat* Stat() { return panel_->GetToolStat(); }
    QTreeWidget* Tree() { return Stat()->GetMeasurementTree(); }
    // The tests read the trees straight after this returns, so they depend on the slots having run
    // inside the emit.
    void Publish(const staticstics::StatusStaticsObject& statistics) {
        emit UISignalsAndSlots::Instance().UpdateStatusSatics(statistics);
    }

    InstrumentPanel* panel_ = nullptr;
};

TEST_F(StatisticsDock, FirstUpdateBuildsLaterOnesUpdateInPlace) {
    Publish(Statistics(3, 10, 1.0));
    ASSERT_EQ(Tree()->topLevelItemCount(), 3);
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0), "Tool 0");
    // Tool rows serve as headings; the parameter rows beneath them carry the values.
    EXPECT_FALSE(Tree()->topLevelItem(0)->flags() & Qt::ItemIsSelectable);
    ASSERT_EQ(Tree()->topLevelItem(1)->childCount(), 10);
    // Child 4 of tool 1 is the parameter made with t = 1 and p = 4, hence "P1.4" and the GUID
    // PARAM-1-4.
    QTreeWidgetItem* row = Tree()->topLevelItem(1)->child(4);
    EXPECT_TRUE(row->isExpanded() || Tree()->topLevelItem(1)->isExpanded());
    EXPECT_EQ(row->text(0), "P1.4");
    EXPECT_EQ(row->text(2), "Valid");
    EXPECT_EQ(row->text(3), "Pass");
    EXPECT_EQ(row->text(4), "1.0000");
    EXPECT_FALSE(Stat()->IsRebuildPending());

    Tree()->setCurrentItem(row);
    Tree()->verticalScrollBar()->setValue(Tree()->verticalScrollBar()->maximum() / 2);
    // Read back from the bar rather than computed, so the later comparisons use the position the
    // tree really took.
    const int scroll = Tree()->verticalScrollBar()->value();
    Publish(Statistics(3, 10, 7.0));
    EXPECT_EQ(Tree()->currentItem(), row) << "the same row object, updated in place";
    EXPECT_EQ(row->text(4), "7.0000");
    EXPECT_EQ(row->text(10), "7");
    EXPECT_EQ(Tree()->verticalScrollBar()->value(), scroll);

    // A rebuild (another tool in the last place) keeps the current row by its running number.
    auto again = Statistics(3, 10, 8.0);
    // Only the GUID changes; tool count, names and parameter GUIDs stay. It is the last tool, so
    // the rows before it keep their running numbers and the current row must again be P1.4.
    again.info->tools[2]->tool_runtime_guid = "TOOL-NEW";
    Publish(again);
    // From here the current item is fetched anew. The old row pointer is not used, since a rebuild
    // need not keep that object alive.
    ASSERT_NE(Tree()->currentItem(), nullptr);
    EXPECT_EQ(Tree()->currentItem()->text(0), "P1.4");
    EXPECT_EQ(Tree()->currentItem()->text(4), "8.0000");
    EXPECT_NE(Stat()->RowOfParameter("PARAM-2-0"), nullptr);
    EXPECT_EQ(Tree()->verticalScrollBar()->value(), scroll);
    QTest::qWait(300);
    EXPECT_FALSE(testing::SaveScreenshot(panel_, "measurements").isEmpty());
}

TEST_F(StatisticsDock, InvalidValuesAndNewToolsInAnUpdate) {
    auto statistics = Statistics(1, 2, 3.0);
    // Parameter 0 still has cur_value_qualitified set to true from Statistics(), yet its verdict
    // must read "--": an invalid value has no pass or fail.
    statistics.info->tools[0]->output_parameters[0]->cur_value_valid = 2;
    statistics.info->tools[0]->output_parameters[1]->cur_value_qualitified = false;
    Publish(statistics);
    QTreeWidgetItem* tool = Tree()->topLevelItem(0);
    EXPECT_EQ(tool->child(0)->text(2), "Invalid");
    EXPECT_EQ(tool->child(0)->text(3), "--");
    EXPECT_EQ(tool->child(1)->text(3), "Fail");

    // A tool added since the build appears; nothing stale is touched.
    auto grown = Statistics(2, 2, 4.0);
    // The tool pointer taken above is not used past this point, because the tree may be rebuilt to
    // take in the second tool.
    Publish(grown);
    ASSERT_EQ(Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(Tree()->topLevelItem(1)->child(1)->text(4), "4.0000");
    ASSERT_NE(Stat()->RowOfParameter("PARAM-1-1"), nullptr);
    // TOOL-7 replaces both earlier tools, so the lookup by GUID has to forget PARAM-1-1 together
    // with its row; a stale entry would hand out a row that has left the tree.
    Publish(Statistics(1, 1, 5.0, 7));
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(Stat()->RowOfParameter("PARAM-1-1"), nullptr);
    // The info object exists but lists no tools, which is a valid state and empties the tree.
    Publish(staticstics::StatusStaticsObject(std::make_shared<staticstics::ToolsStatusInfo>()));
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
}

TEST_F(StatisticsDock, PerformanceKeepsItsCurrentRowByIdAndName) {
    // Tab 1 is the performance page and tab 2 the system page. The tab is chosen before the first
    // Publish(), so the measurement tree has received nothing by the time it is checked for 0
    // rows.
    Stat()->GetTabs()->setCurrentIndex(1);
    QTreeWidget* performance = Stat()->GetPerformanceTree();
    Publish(Statistics(4, 1, 1.0));
    ASSERT_EQ(performance->topLevelItemCount(), 4);
    EXPECT_EQ(performance->topLevelItem(2)->text(1), "2");
    // Column 1 is the position and column 2 the time: Statistics() gives tool 2 the value 100 + 2
    // = 102.
    EXPECT_EQ(performance->topLevelItem(2)->text(2), "102");
    performance->setCurrentItem(performance->topLevelItem(2));
    Publish(Statistics(4, 1, 2.0));
    ASSERT_NE(performance->currentItem(), nullptr);
    // Compared by name, not by pointer, so the test allows the rows to be recreated as long as the
    // same tool stays current.
    EXPECT_EQ(performance->currentItem()->text(0), "Tool 2");
    // Another name at the same ID is another tool.
    auto renamed = Statistics(4, 1, 2.0);
    renamed.info->tools[2]->tool_name = "Renamed";
    Publish(renamed);
    EXPECT_EQ(performance->currentItem(), nullptr);
    EXPECT_EQ(Tree()->topLevelItemCount(), 0) << "the other tab is left alone";
    Stat()->GetTabs()->setCurrentIndex(2);
    // Five tools are published while the system page is in front, and the performance tree keeps
    // its four rows: a hidden tab is not updated.
    Publish(Statistics(5, 1, 2.0));
    EXPECT_EQ(performance->topLevelItemCount(), 4);
}

TEST_F(StatisticsDock, ResetAndPinGoOutOnlyOnAnIdleChannel) {
    Publish(Statistics(1, 1, 1.0));
    auto* row = Stat()->RowOfParameter("PARAM-0-0");
    ASSERT_NE(row, nullptr);
    // The click pins the parameter, and the command takes its tool and parameter GUIDs from the
    // row. It stays unanswered, which keeps the channel busy for the next step.
    row->GetPinButton()->click();
    ASSERT_EQ(SentStatistics().size(), 1u);
    const Json::Value pin = StatisticsBody(SentStatistics()[0]);
    EXPECT_EQ(pin["tool_runtime_guid"].asString(), "TOOL-0");
    EXPECT_EQ(pin["tool_param_runtime_guid"].asString(), "PARAM-0-0");
    EXPECT_TRUE(pin["tool_param_pin"].asBool());

    // Busy: the pin is in flight.
    row->GetPinButton()->click();
    Stat()->GetResetButton()->click();
    // The count tells the two buttons apart. The second pin makes its command and then loses it,
    // while the reset makes none on a busy channel: 1 + 1 + 0 = 2.
    EXPECT_EQ(SentStatistics().size(), 2u) << "the second pin was made and dropped";
    // The next statistics put the button back.
    Publish(Statistics(1, 1, 1.0));
    EXPECT_FALSE(row->GetPinButton()->isChecked());

    // Ends the pin in flight without a reply, so the channel is idle again. Otherwise the reset
    // click would produce nothing, as above.
    command::CommandManager::Instance().OnShutDown();
    Stat()->GetResetButton()->click();
    ASSERT_EQ(SentStatistics().size(), 3u);
    EXPECT_EQ(SentStatistics()[2]->GetGuid(), command::ResetParameterStatusStaticsCmd::kGuid);
}

TEST_F(StatisticsDock, SystemPageRowsAndLoadDisplays) {
    InstrumentSys* page = Stat()->GetSystemPage();
    command::SystemRealTimeInfo info;
    // Whole minutes are shown and the rest is cut off: 119 / 60 gives 1, and the 120 set further
    // down gives 2.
    info.up_time = 119;
    info.storage_used = 1234.5f;
    info.storage_all = 7000.0f;
    // The largest 64-bit value shows that the counter is printed as an unsigned integer; a detour
    // through a signed type or a double would change its digits.
    info.net_up_error_total = std::numeric_limits<std::uint64_t>::max();
    info.main_program_version = "2.1.0";
    info.cpu_usage = 5.0f;
    info.memory_usage = 100.0f;
    emit UISignalsAndSlots::Instance().UpdateSystemRealTimeInfo(info);
    EXPECT_EQ(page->RowText("Uptime"), "1 min");
    EXPECT_EQ(page->RowText("Storage Usage"), "1234.50 / 7000.00 MB");
    EXPECT_EQ(page->RowText("Net Up Error Total"), "18446744073709551615");
    EXPECT_EQ(page->RowText("ApplicationVersion"), "2.1.0");
    RibbonPage* first = QuorvaMeterApp::Instance().GetRibbon()->PageAt(0);
    auto* cpu = first->findChild<QLCDNumber*>("action_sensor_cpu");
    auto* memory = first->findChild<QLCDNumber*>("action_sensor_memory");
    ASSERT_TRUE(cpu && memory);
    // "100.00" has six characters and "5.00" four; both displays take the longer length.
    EXPECT_EQ(cpu->digitCount(), 6);
    EXPECT_EQ(memory->digitCount(), 6);
    info.up_time = 120;
    // Memory drops to 1 % and stays there while the CPU load climbs, so its unchanged green style
    // shows that each display is coloured by its own figure.
    info.memory_usage = 1.0f;

    // Each pair sits on or next to a limit. The colour follows the raw figure, not the rounded
    // text, so 79.996 is still amber although it reads 80.00.
    const std::pair<float, QColor> loads[] = {{59.99f, QColor(144, 238, 144)},
                                              {60.0f, QColor("#FFBA02")},
                                              {79.99f, QColor("#FFBA02")},
                                              {79.996f, QColor("#FFBA02")},  // shown as 80.00, below 80
                                              {80.0f, QColor(255, 0, 0)}};
    for (const auto& [load, colour] : loads) {
        SCOPED_TRACE(load);
        info.cpu_usage = load;
        emit UISignalsAndSlots::Instance().UpdateSystemRealTimeInfo(info);
        EXPECT_DOUBLE_EQ(cpu->value(), QString::number(load, 'f', 2).toDouble());
        // The new style sheet reaches the widget's palette once the events are through.
        QApplication::processEvents();
        cpu->repaint();
        EXPECT_FALSE(testing::RowsOfColour(testing::GrabWidget(cpu), colour, 30, 2).empty());
        EXPECT_EQ(memory->styleSheet(), "border:0px;color:lightgreen;");
    }
    EXPECT_EQ(page->RowText("Uptime"), "2 min");

    // With a GL view in the window every repaint composes the whole window:
    // a figure whose text stays repaints nothing, and a new one repaints
    // the displays alone, not the ribbon page behind them.
    testing::WaitUntilQuiet(first, QEvent::Paint);
    {
        testing::EventCounter memoryPaints(memory, QEvent::Paint);
        testing::EventCounter pagePaints(first, QEvent::Paint);
        info.memory_usage = 1.004f;  // "1.00" as before
        emit UISignalsAndSlots::Instance().UpdateSystemRealTimeInfo(info);
        testing::WaitUntilQuiet(first, QEvent::Paint);
        EXPECT_EQ(memoryPaints.count, 0);
        // The text changes to "1.01" but the load stays in the green range, so the digits are
        // redrawn without a new style sheet.
        info.memory_usage = 1.01f;
        emit UISignalsAndSlots::Instance().UpdateSystemRealTimeInfo(info);
        testing::WaitUntilQuiet(memory, QEvent::Paint);
        EXPECT_DOUBLE_EQ(memory->value(), 1.01);
        EXPECT_GE(memoryPaints.count, 1);
        EXPECT_EQ(pagePaints.count, 0);
    }
    const QString redStyle = cpu->styleSheet();
    // The last CPU figure was 80, so the style is red. A figure that is not a number has no load
    // range, and the display must keep that red instead of turning green.
    info.cpu_usage = std::numeric_limits<float>::quiet_NaN();
    info.sensor_temperature = std::numeric_limits<float>::quiet_NaN();
    emit UISignalsAndSlots::Instance().UpdateSystemRealTimeInfo(info);
    EXPECT_EQ(page->RowText("CPU Usage"), "-- %");
    EXPECT_EQ(page->RowText("Internal Temperature"), "-- \u00B0C");
    EXPECT_EQ(cpu->styleSheet(), redStyle);
    // The digit count is the length of the longer text: "1000000000.00".
    info.cpu_usage = 1e9f;
    emit UISignalsAndSlots::Instance().UpdateSystemRealTimeInfo(info);
    EXPECT_EQ(cpu->digitCount(), 13);
    EXPECT_EQ(memory->digitCount(), 13);

    auto counters = std::make_shared<staticstics::TraceStatusInfo>();
    // Each counter holds 1000 plus its index, so a row's text reveals which counter it was read
    // from. "Profile Processing Drop" showing 1006 proves that its key was found at index 6.
    for (std::size_t i = 0; i < staticstics::TraceStatusInfo::kCounterCount; ++i) {
        counters->counters[i] = 1000 + i;
    }
    emit UISignalsAndSlots::Instance().UpdateTrackStatisRealTimeInfo(
        staticstics::TrackStaticsObject(counters));
    EXPECT_EQ(page->RowText("Profile Trigger Count"), "1000");
    EXPECT_EQ(page->RowText("Profile Processing Drop"), "1006");
    EXPECT_EQ(page->RowText("Profile Measure Processing Drop"), "1008");
    EXPECT_EQ(page->RowText("Profile Trigger Drop"), "1005");
    EXPECT_EQ(page->RowText("SDK Realtime Data Sent Drop Count"), "1024");
    Stat()->GetTabs()->setCurrentIndex(2);
    QTest::qWait(300);
    EXPECT_FALSE(testing::SaveScreenshot(panel_, "system_page").isEmpty());
}

}  // namespace
}  // namespace Quorvane::ui
