/*
 * Drives the batch module without its real hub: a recording hub catches the visitors it sends, and
 * explicit time points passed to StartCycle stand in for the clock. The fixture starts the command
 * factory and the module, and registers a logging command for the GUIDs in the module's flag
 * table. A test then sets state, calls DirtyUpdate where that state chooses a pattern, and runs
 * cycle checks at chosen times. A caught visitor holds its cycle open until the last reference to
 * it goes, so how long a test keeps one decides whether the next check may send.
 */
#include "Quorvane/modules/BatchCmdModule.h"

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/modules/BatchCmdVekPrivate.h"
#include "Quorvane/modules/BatchTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace Quorvane {
namespace {

using testing::RecordedHubMessage;
using BF = BatchCmdFlag;
using FlagSet = std::set<BF>;
using namespace std::chrono_literals;

// The flags run from 0 to 16 without a gap, so a full table holds 17 entries. A flag added to the
// enum needs this number raised too.
constexpr std::int64_t kAllFlags = 17;

// Shared set-up for the module's tests. The module and the factory are process-wide singletons, so
// each test starts its own through StartModule and TearDown takes them down again.
class BatchModuleTest : public ::testing::Test {
protected:
    // With registerAll false, the system-status GUID makes a plain data
    // command and the SDK-statistics GUID is not known at all.
    void StartModule(bool mainSensor, bool registerAll = true) {
        // The factory starts before the module and TearDown stops it after the module, so it is
        // there for as long as the module may create commands from it.
        utility::Module<command::CommandFactory>::StartUp();
        utility::Module<BatchCmdModule>::StartUp(
            SensorLayoutInfoType{mainSensor, "D1", {}, {}, {false, false}});
        // The main loop has to begin before the registration below, which walks the flag table;
        // EndMainLoop empties that table again.
        Batch().BeginMainLoop();
        auto& factory = command::CommandFactory::Instance();
        for (const auto& [flag, entry] : Batch().FlagTable()) {
            // The GUID is copied because the creator lambdas keep it in the factory, while the
            // table entry it comes from is gone after EndMainLoop.
            const std::string guid = std::get<2>(entry);
            if (!registerAll && flag == BF::SdkServerStatistics) {
                continue;
            }
            if (!registerAll && flag == BF::SystemStatus) {
                factory.RegisterCmd(
                    guid, [guid] { return std::make_shared<command::DataCommand>(guid, "d", "", 1); });
                continue;
            }
            factory.RegisterCmd(
                guid, [guid] { return std::make_shared<testing::LoggingVekCommand>(guid, "c", nullptr); });
        }
    }
    // Each shutdown is guarded, so a test that ended early or started nothing still tears down.
    // The active tool GUID is global state outside both modules and would otherwise leak into the
    // next test.
    void TearDown() override {
        if (utility::Module<BatchCmdModule>::IsStartedUp()) {
            Batch().EndMainLoop();
            utility::Module<BatchCmdModule>::ShutDown();
        }
        if (utility::Module<command::CommandFactory>::IsStartedUp()) {
            utility::Module<command::CommandFactory>::ShutDown();
        }
        command::ActiveToolRunTimeGuid::Set("");
    }
    static BatchCmdModule& Batch() { return utility::Module<BatchCmdModule>::Instance(); }

    // Reads the first tuple element of each entry, its on/off switch. This shows what a pattern
    // has enabled, while CycleAt shows what was really sent.
    static FlagSet Enabled() {
        FlagSet enabled;
        for (const auto& [flag, entry] : Batch().FlagTable()) {
            if (std::get<0>(entry))
                enabled.insert(flag);
        }
        return enabled;
    }
    // The main sensor with the desktop program connected and the project
    // fetched, in the given job state and scan model.
    void ConnectedMainSensor(std::uint32_t jobState, std::uint32_t scanModel) {
        // The setters for the project, job state and scan model only store their values;
        // DirtyUpdate has to come last to turn them into a pattern and an interval.
        StartModule(true);
        Batch().SetFrontendConnected(true);
        Batch().SetProjectFetched(true);
        Batch().SetJobState(jobState);
        Batch().SetScanModel(scanModel);
        Batch().DirtyUpdate();
    }
    // The flags of the commands that one cycle check at `at` sent; empty
    // when no visitor went out. The visitor is let go of (its cycle ends).
    std::optional<FlagSet> CycleAt(BatchCmdModule::Clock::time_point at) {
        Batch().StartCycle(at);
        // Settle has to come before Next: with a wait of 0 s, Next finds only a message that has
        // already arrived.
        hub.Settle();
        auto message = hub.Next(RecordedHubMessage::Visitor, 0s);
        if (!message) {
            return std::nullopt;
        }
        FlagSet sent;
        // A visitor of another type gives an empty set and not nullopt, since something did go
        // out. ADD_FAILURE is used because the ASSERT macros can't return from a function that has
        // a result.
        auto visitor = std::dynamic_pointer_cast<BatchCmdVekPrivate>(message->visitor);
        if (!visitor) {
            ADD_FAILURE() << "not a batch visitor";
            return sent;
        }
        // Commands know their GUID but not their flag, so each one is looked up backwards in the
        // table. The message is dropped on return, and with it the visitor, which frees the next
        // cycle.
        for (const auto& command : visitor->Commands()) {
            for (const auto& [flag, entry] : Batch().FlagTable()) {
                if (std::get<2>(entry) == command->guid)
                    sent.insert(flag);
            }
        }
        return sent;
    }
    BatchCmdModule::Clock::time_point Start() const { return Batch().LastBatchTime(); }

    // As a fixture member the hub exists before StartModule runs and until after TearDown, so a
    // visitor can be delivered at any time the module is up.
    testing::RecordingHub hub;
};

// One row of the pattern table: the sensor's role and state go in; the pattern, flags, interval
// and guard reset are expected out. The text in `what` also becomes the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct PatternCase {
    const char* what;
    bool main_sensor;
    bool accelerator;
    bool accelerator_joined;
    std::uint32_t job_state;
    std::uint32_t scan_model;
    BatchPattern pattern;
    FlagSet enabled;
    std::uint64_t interval_ms;
    bool guard_reset;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// PatternCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PatternCase& c, std::ostream* out) {
    *out << c.what;
}

class BatchPatternChoice : public BatchModuleTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(BatchPatternChoice, JobStateScanModelAndRoleChooseTheCommandsAndInterval) {
    const auto& c = GetParam();
    StartModule(c.main_sensor);
    // Starting from Off clears every flag. Patterns leave some flags as they were, so without this
    // step the exact sets in the table could not be compared.
    Batch().ChageBatchPattern(BatchPattern::Off);
    Batch().SetAcceleratorFlags(c.accelerator, c.accelerator_joined);
    Batch().SetJobState(c.job_state);
    Batch().SetScanModel(c.scan_model);
    // A guard other than 0 makes a reset visible: afterwards it reads 0 if DirtyUpdate reset it
    // and still 7 if it did not.
    Batch().UpdateRealtimeCmdGuard(7);
    Batch().DirtyUpdate();

    EXPECT_EQ(Batch().CurrentPattern(), c.pattern);
    EXPECT_EQ(Enabled(), c.enabled);
    EXPECT_EQ(Batch().BatchIntervalMs(), c.interval_ms);
    EXPECT_EQ(Batch().RealtimeCmdGuard(), c.guard_reset ? 0u : 7u);
}

// For the main sensor in job state 0 the scan model decides: 0 gives Image at 1000 ms, 1 gives
// IdleProfile at 200 ms, 2 gives IdleCloud at 100 ms. Job states 1 to 4 appear here as Measuring,
// Statistics, StatusOnly and CloudMatching. Job state 9 stays Off at 300 ms but still resets the
// guard; only a head joined to an accelerator, without being it, keeps the guard at 7. An assist
// sensor on Image gets no OriginImage in this set-up.
INSTANTIATE_TEST_SUITE_P(
    States, BatchPatternChoice,
    ::testing::Values(
        PatternCase{"idle_profile",
                    true,
                    false,
                    false,
                    0,
                    1,
                    BatchPattern::IdleProfile,
                    {BF::ScanProfile, BF::ToolPrimitive, BF::SystemStatus, BF::SdkServerStatistics},
                    200,
                    true},
        PatternCase{"idle_image",
                    true,
                    false,
                    false,
                    0,
                    0,
                    BatchPattern::Image,
                    {BF::OriginImage, BF::SystemStatus, BF::SdkServerStatistics},
                    1000,
                    true},
        PatternCase{"idle_cloud",
                    true,
                    false,
                    false,
                    0,
                    2,
                    BatchPattern::IdleCloud,
                    {BF::ToolPrimitive, BF::PointCloudTransmission, BF::PointCloudProgress, BF::SystemStatus,
                     BF::SdkServerStatistics},
                    100,
                    true},
        PatternCase{"measuring_profile",
                    true,
                    false,
                    false,
                    1,
                    1,
                    BatchPattern::Measuring,
                    {BF::ScanProfile, BF::ToolPrimitive, BF::ToolOutputParameter, BF::ToolOutputFeature,
                     BF::ToolResultState, BF::SystemStatus, BF::SdkServerStatistics},
                    300,
                    true},
        PatternCase{"measuring_cloud",
                    true,
                    false,
                    false,
                    1,
                    2,
                    BatchPattern::Measuring,
                    {BF::ToolPrimitive, BF::ToolOutputParameter, BF::ToolOutputFeature, BF::ToolResultState,
                     BF::PointCloudTransmission, BF::PointCloudProgress, BF::ReGenPointCloudTransmission,
                     BF::SystemStatus, BF::SdkServerStatistics},
                    300,
                    true},
        PatternCase{"statistics_image",
                    true,
                    false,
                    false,
                    2,
                    0,
                    BatchPattern::Statistics,
                    {BF::OriginImage, BF::ToolPrimitive, BF::ParameterStatus, BF::SystemStatus,
                     BF::TrackStatistics, BF::SdkServerStatistics},
                    200,
                    true},
        PatternCase{"status_only",
                    true,
                    false,
                    false,
                    3,
                    1,
                    BatchPattern::StatusOnly,
                    {BF::SystemStatus, BF::SdkServerStatistics},
                    200,
                    true},
        PatternCase{"cloud_matching",
                    true,
                    false,
                    false,
                    4,
                    2,
                    BatchPattern::CloudMatching,
                    {BF::ToolPrimitive, BF::PointCloudTransmission, BF::PointCloudProgress, BF::SystemStatus,
                     BF::SdkServerStatistics, BF::ModelMatching, BF::ModelMatchingResult},
                    100,
                    true},
        PatternCase{
            "unknown_job_state_changes_nothing", true, false, false, 9, 1, BatchPattern::Off, {}, 300, true},
        PatternCase{"assist_image_not_shown_here",
                    false,
                    false,
                    false,
                    1,
                    0,
                    BatchPattern::Image,
                    {BF::SystemStatus, BF::SdkServerStatistics},
                    1000,
                    true},
        PatternCase{"assist_profile", false, false, false, 1, 1, BatchPattern::Off, {}, 300, true},
        PatternCase{"head_behind_accelerator", true, false, true, 1, 1, BatchPattern::Off, {}, 300, false},
        PatternCase{"accelerator_itself",
                    true,
                    true,
                    true,
                    3,
                    1,
                    BatchPattern::StatusOnly,
                    {BF::SystemStatus, BF::SdkServerStatistics},
                    200,
                    true}),
    [](const auto& info) { return std::string(info.param.what); });

// The flags after a pattern change depend on the pattern before it. Measuring turns
// ToolOutputFeature and ToolResultState on; IdleCloud then clears only the first of them, and
// StatusOnly, coming from Measuring, only the second. PlayState and DebugExternalSignal have
// switches of their own and outlast these changes.
TEST_F(BatchModuleTest, PatternsLeaveTheirUnnamedFlagsAsTheyWere) {
    StartModule(true);
    Batch().SetScanModel(1);
    Batch().ChangePlayStateBatch(true);
    Batch().ChangeDebugExternalSignalBatch(true);
    Batch().ChageBatchPattern(BatchPattern::Measuring);  // 3 and 4 on
    Batch().ChageBatchPattern(BatchPattern::IdleCloud);
    EXPECT_TRUE(Batch().IsFlagEnabled(BF::ToolResultState)) << "pattern 3 keeps flag 4";
    EXPECT_FALSE(Batch().IsFlagEnabled(BF::ToolOutputFeature));
    Batch().ChageBatchPattern(BatchPattern::Measuring);
    Batch().ChageBatchPattern(BatchPattern::StatusOnly);
    EXPECT_TRUE(Batch().IsFlagEnabled(BF::ToolOutputFeature)) << "pattern 7 keeps flag 3";
    EXPECT_FALSE(Batch().IsFlagEnabled(BF::ToolResultState));
    EXPECT_TRUE(Batch().IsFlagEnabled(BF::PlayState));
    EXPECT_TRUE(Batch().IsFlagEnabled(BF::DebugExternalSignal));

    Batch().SetActiveTool("tool-1");
    Batch().ChageBatchPattern(BatchPattern::Off);
    EXPECT_EQ(Enabled(), FlagSet{}) << "pattern 0 turns everything off";
    EXPECT_EQ(Batch().ActiveTool(), "");
    // The active tool is held twice, in the module and in the global that tool commands read; Off
    // has to clear both.
    EXPECT_EQ(command::ActiveToolRunTimeGuid::Get(), "") << "the tool commands see the cleared tool";
    // Coming from Off, IdleCloud leaves ToolResultState off, which shows that it was carried over
    // earlier and not turned on by this pattern.
    Batch().ChageBatchPattern(BatchPattern::IdleCloud);
    EXPECT_FALSE(Batch().IsFlagEnabled(BF::ToolResultState));
}

TEST_F(BatchModuleTest, TheTableHoldsEveryFlagAndSevenGatedCommands) {
    StartModule(true);
    ASSERT_EQ(static_cast<std::int64_t>(Batch().FlagTable().size()), kAllFlags);
    FlagSet gated;
    for (const auto& [flag, entry] : Batch().FlagTable()) {
        if (Batch().GatedGuids().count(std::get<2>(entry)) != 0)
            gated.insert(flag);
    }
    EXPECT_EQ(gated,
              (FlagSet{BF::ToolPrimitive, BF::ToolOutputParameter, BF::ToolOutputFeature, BF::ToolResultState,
                       BF::ReGenPointCloudTransmission, BF::ModelMatching, BF::ModelMatchingResult}));
    Batch().UpdateRealtimeCmdGuard(3);
    // TearDown calls EndMainLoop a second time after this, so the call has to work on a module
    // whose tables are already empty.
    Batch().EndMainLoop();
    EXPECT_TRUE(Batch().FlagTable().empty());
    EXPECT_TRUE(Batch().GatedGuids().empty());
    EXPECT_EQ(Batch().RealtimeCmdGuard(), 0u);
}

// With a 100 ms interval and a frame every 50 ms, frame 2 is exactly 100 ms after the start and
// does not send; frame 3 at 150 ms does. The clock then restarts from the time of that check, so
// frame 6 at 300 ms is next. Were it moved on by just the interval, to 100 ms, frame 5 at 250 ms
// would already send.
TEST_F(BatchModuleTest, ACycleStartsOnlyOnceTheIntervalIsStrictlyExceeded) {
    ConnectedMainSensor(0, 2);  // 100 ms
    const auto start = Start();
    std::vector<int> cycles;
    for (int frame = 1; frame <= 6; ++frame) {
        if (CycleAt(start + frame * 50ms))
            cycles.push_back(frame);
    }
    EXPECT_EQ(cycles, (std::vector<int>{3, 6}));
}

TEST_F(BatchModuleTest, OneCycleAtATimeAndALostOneIsGivenUpAfterTheTimeOut) {
    ConnectedMainSensor(0, 1);  // 200 ms
    const auto start = Start();
    Batch().StartCycle(start + 201ms);
    hub.Settle();
    // Holding this message keeps the first visitor alive and its cycle open, which plays the part
    // of a visitor lost on its way.
    auto held = hub.Next(RecordedHubMessage::Visitor, 0s);
    ASSERT_TRUE(held) << "the first cycle";
    EXPECT_TRUE(Batch().InFlight());

    EXPECT_FALSE(CycleAt(start + 1s)) << "no second cycle while one is in flight";
    // This is exactly 5000 ms after the cycle began at 201 ms, and the time-out must be exceeded.
    // One millisecond later the same check gives up the old cycle and starts a new one.
    EXPECT_FALSE(CycleAt(start + 201ms + BatchCmdModule::kInFlightTimeout));
    const auto afterTimeout = start + 202ms + BatchCmdModule::kInFlightTimeout;
    Batch().StartCycle(afterTimeout);
    hub.Settle();
    auto next = hub.Next(RecordedHubMessage::Visitor, 0s);
    ASSERT_TRUE(next) << "the lost cycle is given up";
    EXPECT_EQ(Batch().TimedOutCycles(), 1u);

    // A visitor releases its cycle by number, so the first one, already given up, can't end the
    // second. Only letting go of the second clears the in-flight mark.
    held.reset();
    EXPECT_TRUE(Batch().InFlight()) << "the late visitor leaves the new cycle alone";
    next.reset();
    EXPECT_FALSE(Batch().InFlight());
    EXPECT_TRUE(CycleAt(afterTimeout + 201ms));
}

TEST_F(BatchModuleTest, TheMainSensorSendsOnlyToAConnectedDesktopThatFetchedTheProject) {
    StartModule(true);
    Batch().SetJobState(0);
    Batch().DirtyUpdate();
    auto at = Start();
    // Each step moves the time on by a second, well over the 200 ms of the idle profile pattern. A
    // check that sends nothing is therefore held back by the connection or the project, not by the
    // interval.
    auto step = [&] { return CycleAt(at += 1s).has_value(); };

    EXPECT_FALSE(step()) << "not connected";
    Batch().SetFrontendConnected(true);
    EXPECT_FALSE(step()) << "project not fetched";
    Batch().SetProjectFetched(true);
    EXPECT_TRUE(step());
    // Losing the connection also clears the fetched mark, so connecting again is not enough to
    // resume sending.
    Batch().SetFrontendConnected(false);
    EXPECT_FALSE(Batch().ProjectFetched());
    Batch().SetFrontendConnected(true);
    EXPECT_FALSE(step()) << "a reconnected desktop must fetch the project again";
    Batch().SetProjectFetched(true);
    EXPECT_TRUE(step());
}

TEST_F(BatchModuleTest, AnAssistSensorSendsWithoutADesktopConnection) {
    StartModule(false);
    Batch().SetScanModel(0);
    Batch().DirtyUpdate();
    // Scan model 0 puts the assist sensor on the Image pattern, whose interval is 1000 ms, so 1001
    // ms is the first whole millisecond that is due.
    const auto sent = CycleAt(Start() + 1001ms);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, (FlagSet{BF::SystemStatus, BF::SdkServerStatistics}));
}

TEST_F(BatchModuleTest, WithNothingEnabledTheClockAdvancesButNoVisitorGoes) {
    ConnectedMainSensor(3, 1);
    Batch().ChageBatchPattern(BatchPattern::Off);
    // 301 ms exceeds both the 200 ms of StatusOnly and the default 300 ms, so the check is due
    // whichever interval is in force after Off.
    const auto at = Start() + 301ms;
    EXPECT_FALSE(CycleAt(at));
    EXPECT_EQ(Batch().LastBatchTime(), at);
    EXPECT_FALSE(Batch().InFlight());
}

// StatusOnly keeps a visitor going out in both cycles, so the second one proves that PlayState is
// missing from a batch that was sent, not that the batch was missing. The request is used up by
// the first cycle.
TEST_F(BatchModuleTest, APlayOnceRequestSendsThePlayStateOnceOnTheMainSensorOnly) {
    ConnectedMainSensor(3, 1);  // 200 ms, play state off
    Batch().SetPlayOnceRequest(true);
    auto at = Start();
    const auto first = CycleAt(at += 201ms);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->count(BF::PlayState), 1u);
    EXPECT_FALSE(Batch().PlayOnceRequest());
    const auto second = CycleAt(at += 201ms);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->count(BF::PlayState), 0u);
}

// The request is neither carried out nor cleared here: an assist sensor leaves it pending.
TEST_F(BatchModuleTest, APlayOnceRequestOnAnAssistSensorStaysWithoutEffect) {
    StartModule(false);
    Batch().SetScanModel(0);
    Batch().DirtyUpdate();
    Batch().SetPlayOnceRequest(true);
    const auto sent = CycleAt(Start() + 1001ms);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->count(BF::PlayState), 0u);
    EXPECT_TRUE(Batch().PlayOnceRequest());
}

// Each command of a batch goes out under a run-time GUID of its own (a
// byte-buffer publication without one is dropped by the desktop program).
TEST_F(BatchModuleTest, EveryCommandOfABatchCarriesAFreshRunTimeGuid) {
    ConnectedMainSensor(0, 1);
    // The set spans both cycles, so a GUID used again fails the test whether it repeats within one
    // batch or in the next.
    std::set<std::string> seen;
    auto at = Start();
    for (int cycle = 0; cycle < 2; ++cycle) {
        Batch().StartCycle(at += 1001ms);
        hub.Settle();
        auto message = hub.Next(RecordedHubMessage::Visitor, 0s);
        ASSERT_TRUE(message);
        auto visitor = std::dynamic_pointer_cast<BatchCmdVekPrivate>(message->visitor);
        ASSERT_TRUE(visitor);
        ASSERT_FALSE(visitor->Commands().empty());
        for (const auto& command : visitor->Commands()) {
            // A UUID written as text has 32 hexadecimal digits and 4 hyphens, 36 characters in
            // all.
            EXPECT_EQ(command->run_time_guid.size(), 36u) << command->guid;
            EXPECT_TRUE(seen.insert(command->run_time_guid).second) << command->guid;
        }
        // Releasing the visitor ends the cycle.
    }
}

TEST_F(BatchModuleTest, UnknownGuidsAndDataCommandsAreLeftOut) {
    StartModule(true, false);
    Batch().SetFrontendConnected(true);
    Batch().SetProjectFetched(true);
    Batch().SetJobState(0);
    Batch().DirtyUpdate();  // 0, 1, 11 (a data command), 13 (unknown)
    auto at = Start();
    // Four flags are enabled but two commands go: the data command can't take part in a batch, and
    // the unregistered GUID yields no command. Neither stops the others.
    const auto sent = CycleAt(at += 201ms);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, (FlagSet{BF::ScanProfile, BF::ToolPrimitive}));

    Batch().SetJobState(3);  // only 11 and 13
    Batch().DirtyUpdate();
    // Now both enabled commands drop out. An empty batch must send no visitor and leave no cycle
    // marked as in flight, since nothing would come back to release it.
    EXPECT_FALSE(CycleAt(at += 201ms));
    EXPECT_FALSE(Batch().InFlight());
}

// A plain TEST without the fixture, so no recording hub exists and handing over the visitor fails.
// The assist role is used because it sends without a desktop connection. Were the failed cycle
// left marked, later checks would send nothing until the 5 s time-out.
TEST(BatchModuleWithoutHub, AVisitorThatCannotBeSentDoesNotBlockLaterCycles) {
    utility::Module<command::CommandFactory>::StartUp();
    utility::Module<BatchCmdModule>::StartUp(SensorLayoutInfoType{false, "D1", {}, {}, {false, false}});
    auto& batch = BatchCmdModule::Instance();
    batch.BeginMainLoop();
    for (const auto& [flag, entry] : batch.FlagTable()) {
        const std::string guid = std::get<2>(entry);
        command::CommandFactory::Instance().RegisterCmd(
            guid, [guid] { return std::make_shared<testing::LoggingVekCommand>(guid, "c", nullptr); });
    }
    batch.SetScanModel(0);
    batch.DirtyUpdate();
    batch.StartCycle(batch.LastBatchTime() + 1001ms);
    EXPECT_FALSE(batch.InFlight());
    // With no fixture to clean up, the test stops everything itself, in the reverse of the order
    // it was started.
    batch.EndMainLoop();
    utility::Module<BatchCmdModule>::ShutDown();
    utility::Module<command::CommandFactory>::ShutDown();
}

}  // namespace
}  // namespace Quorvane
