#include "Quorvane/modules/BatchCmdVekPrivate.h"

#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/modules/BatchInFlight.h"
#include "Quorvane/modules/BatchTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <optional>
#include <regex>

namespace Quorvane {
namespace {

using testing::LoggingVekCommand;
using testing::RecordedHubMessage;
using BatchLog = LoggingVekCommand::Log;

const std::string kGatedGuid = "GATED";

// A batch visitor whose core module reports a chosen cloud count.
class CountedBatchVisitor : public BatchCmdVekPrivate {
public:
    using BatchCmdVekPrivate::BatchCmdVekPrivate;
    std::uint64_t cloud_count = 0;

protected:
    std::uint64_t ProcessedCloudCount() const override { return cloud_count; }
};

struct BatchCycleFixture {
    std::shared_ptr<BatchInFlight> in_flight = std::make_shared<BatchInFlight>();
    std::shared_ptr<BatchLog> log = std::make_shared<BatchLog>();

    std::shared_ptr<LoggingVekCommand> Command(const std::string& name, const std::string& guid = "G",
                                               bool corePending = true, bool logicPending = false) {
        return std::make_shared<LoggingVekCommand>(guid, name, log, corePending, logicPending);
    }
    std::unique_ptr<CountedBatchVisitor> Visitor(std::vector<std::shared_ptr<LoggingVekCommand>> commands,
                                                 bool mainSensor, std::uint32_t scanModel,
                                                 std::uint64_t guard = 0) {
        std::vector<std::shared_ptr<command::VekCommand>> vek(commands.begin(), commands.end());
        return std::make_unique<CountedBatchVisitor>(
            std::move(vek), mainSensor, scanModel, std::unordered_set<std::string>{kGatedGuid}, guard,
            BatchCmdVekPrivate::Cycle{in_flight, in_flight->Raise()});
    }
};

struct BatchRouteCase {
    bool main_sensor;
    std::uint32_t scan_model;
    std::vector<EModuleTyp> route;
};

void PrintTo(const BatchRouteCase& c, std::ostream* out) {
    *out << (c.main_sensor ? "main sensor" : "other sensor") << ", scan model " << c.scan_model;
}

class BatchVisitorRoute : public ::testing::TestWithParam<BatchRouteCase> {};

TEST_P(BatchVisitorRoute, VisitsTheModulesOfItsRoleAndScanAndReleasesTheCycle) {
    const auto& c = GetParam();
    testing::RecordingHub hub;
    BatchCycleFixture cycle;
    auto visitor = cycle.Visitor({cycle.Command("a")}, c.main_sensor, c.scan_model);
    ASSERT_TRUE(cycle.in_flight->IsRaised());

    EXPECT_EQ(testing::WalkVisitor(*visitor), c.route);
    EXPECT_FALSE(cycle.in_flight->IsRaised()) << "the cycle ends with its route";
}

INSTANTIATE_TEST_SUITE_P(
    Roles, BatchVisitorRoute,
    ::testing::Values(
        BatchRouteCase{false, 1, {EModuleTyp_Logic, EModuleTyp_ReConstruction, EModuleTyp_BatchCmd}},
        BatchRouteCase{false, 7, {EModuleTyp_Logic, EModuleTyp_ReConstruction, EModuleTyp_BatchCmd}},
        BatchRouteCase{
            true, 0, {EModuleTyp_Logic, EModuleTyp_ReConstruction, EModuleTyp_Core, EModuleTyp_BatchCmd}},
        BatchRouteCase{
            true, 1, {EModuleTyp_Logic, EModuleTyp_ReConstruction, EModuleTyp_Core, EModuleTyp_BatchCmd}},
        BatchRouteCase{true,
                       2,
                       {EModuleTyp_Logic, EModuleTyp_ReConstruction, EModuleTyp_PointCloudGen,
                        EModuleTyp_Core, EModuleTyp_BatchCmd}},
        BatchRouteCase{true, 3, {EModuleTyp_Logic}}),
    [](const auto& info) {
        return std::string(info.param.main_sensor ? "main" : "other") + "_scan" +
               std::to_string(info.param.scan_model);
    });

TEST(BatchCmdVekPrivate, EachModuleRunsItsHooksAndOnlyPendingStepsRunInLogicAndCorePre) {
    testing::RecordingHub hub;
    BatchCycleFixture cycle;
    auto visitor = cycle.Visitor(
        {cycle.Command("logic", "G", false, true), cycle.Command("core", "G", true, false)}, true, 1);
    testing::WalkVisitor(*visitor);
    EXPECT_EQ(*cycle.log,
              (BatchLog{"logic:logic", "logic:recon-pre", "core:recon-pre", "logic:recon-post",
                        "core:recon-post", "core:core-pre", "logic:core-post", "core:core-post"}));
    EXPECT_TRUE(visitor->Commands()[0]->logic_work_pending) << "the batch never finishes a step";
    EXPECT_TRUE(visitor->Commands()[1]->core_work_pending);
}

TEST(BatchCmdVekPrivate, OnASensorThatIsNotTheMainOneNoCoreHookRuns) {
    testing::RecordingHub hub;
    BatchCycleFixture cycle;
    auto visitor = cycle.Visitor({cycle.Command("a")}, false, 0);
    testing::WalkVisitor(*visitor);
    EXPECT_EQ(*cycle.log, (BatchLog{"a:recon-pre", "a:recon-post"}));
}

TEST(BatchCmdVekPrivate, AProfileScanSendsJsonCommandsAsOneBatchAndBuffersAlone) {
    testing::RecordingHub hub;
    BatchCycleFixture cycle;
    auto first = cycle.Command("first", "G1");
    auto buffered = cycle.Command("buffered", "G2");
    buffered->send_as_buffer = true;
    buffered->buffer = std::make_shared<std::string>("raw bytes");
    auto silent = cycle.Command("silent", "G3");
    silent->need_to_send = false;
    auto broken = cycle.Command("broken", "G4");
    broken->json_fails = true;
    auto emptyBuffer = cycle.Command("empty", "G5");
    emptyBuffer->send_as_buffer = true;
    emptyBuffer->buffer = std::make_shared<std::string>();
    auto last = cycle.Command("last", "G6");

    auto visitor = cycle.Visitor({first, buffered, silent, broken, emptyBuffer, last}, true, 1);
    testing::WalkVisitor(*visitor);
    hub.Settle();

    auto pack = hub.Next(RecordedHubMessage::PubPack, std::chrono::seconds(0));
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->text, "raw bytes");
    EXPECT_FALSE(hub.Next(RecordedHubMessage::PubPack, std::chrono::seconds(0)))
        << "the empty buffer is not sent";

    auto json = hub.Next(RecordedHubMessage::PubJson, std::chrono::seconds(0));
    ASSERT_TRUE(json);
    Json::Value batch;
    ASSERT_TRUE(utility::ParseJsonText(json->text, batch));
    EXPECT_EQ(batch["guid"].asString(), "87D80DA7-170C-4C45-A385-2DF1608430A1");
    EXPECT_TRUE(std::regex_match(batch["run_time_guid"].asString(), std::regex("[0-9a-f-]{36}")));
    ASSERT_EQ(batch["cmds"].size(), 2u);
    EXPECT_EQ(batch["cmds"][0]["name"].asString(), "first");
    EXPECT_EQ(batch["cmds"][1]["name"].asString(), "last");
    EXPECT_EQ(json->text.find('\n'), std::string::npos) << "one line";
    EXPECT_FALSE(hub.Next(RecordedHubMessage::PubJson, std::chrono::seconds(0)));
    EXPECT_FALSE(cycle.in_flight->IsRaised());
}

TEST(BatchCmdVekPrivate, AJsonCycleOfOnlyBuffersSendsNoJsonBatch) {
    testing::RecordingHub hub;
    BatchCycleFixture cycle;
    auto one = cycle.Command("one");
    auto two = cycle.Command("two");
    for (const auto& command : {one, two}) {
        command->send_as_buffer = true;
        command->buffer = std::make_shared<std::string>(command->name);
    }
    auto visitor = cycle.Visitor({one, two}, false, 0);
    testing::WalkVisitor(*visitor);
    hub.Settle();
    EXPECT_EQ(hub.Count(RecordedHubMessage::PubPack), 2u);
    EXPECT_EQ(hub.Count(RecordedHubMessage::PubJson), 0u);
}

// A point-cloud cycle with one gated and one ungated command (plus a buffer),
// for a core module that has measured `count` clouds.
struct CloudCycleResult {
    BatchLog hooks;
    std::optional<testing::DecodedPackBatch> batch;
    std::uint64_t module_guard = 0;
    bool new_cloud = false;
};

CloudCycleResult RunCloudCycle(std::uint64_t visitorGuard, std::uint64_t count) {
    testing::RecordingHub hub;
    utility::Module<BatchCmdModule>::StartUp(SensorLayoutInfoType{});
    BatchCycleFixture cycle;
    auto gated = cycle.Command("gated", kGatedGuid);
    auto plain = cycle.Command("plain", "G");
    auto buffered = cycle.Command("buffered", "B");
    buffered->send_as_buffer = true;
    buffered->buffer = std::make_shared<std::string>("cloud bytes");
    auto visitor = cycle.Visitor({gated, plain, buffered}, true, 2, visitorGuard);
    visitor->cloud_count = count;
    utility::Module<BatchCmdModule>::Instance().UpdateRealtimeCmdGuard(visitorGuard);
    testing::WalkVisitor(*visitor);
    hub.Settle();

    CloudCycleResult result;
    for (const auto& hook : *cycle.log) {
        if (hook.find("core-post") != std::string::npos) {
            result.hooks.push_back(hook);
        }
    }
    if (auto pack = hub.Next(RecordedHubMessage::PubPack, std::chrono::seconds(0))) {
        result.batch = testing::DecodePackBatch(pack->text);
    }
    EXPECT_EQ(hub.Count(RecordedHubMessage::PubPack) + hub.Count(RecordedHubMessage::PubJson), 0u);
    result.module_guard = utility::Module<BatchCmdModule>::Instance().RealtimeCmdGuard();
    result.new_cloud = visitor->NewPointCloud();
    utility::Module<BatchCmdModule>::ShutDown();
    return result;
}

TEST(BatchCmdVekPrivate, OnACloudScanGatedCommandsRunAndGoOnlyAfterANewMeasuredCloud) {
    const auto fresh = RunCloudCycle(4, 5);
    EXPECT_TRUE(fresh.new_cloud);
    EXPECT_EQ(fresh.hooks, (BatchLog{"gated:core-post", "plain:core-post", "buffered:core-post"}));
    ASSERT_TRUE(fresh.batch);
    EXPECT_TRUE(fresh.batch->whole);
    EXPECT_EQ(fresh.batch->guid, "3FA1A283-430F-49F3-BB97-49D50010C451");
    EXPECT_EQ(fresh.batch->run_time_guid.size(), 36u);
    ASSERT_EQ(fresh.batch->json_texts.size(), 2u);
    EXPECT_NE(fresh.batch->json_texts[0].find("\"name\":\"gated\""), std::string::npos);
    EXPECT_NE(fresh.batch->json_texts[1].find("\"name\":\"plain\""), std::string::npos);
    EXPECT_EQ(fresh.batch->buffers, std::vector<std::string>{"cloud bytes"});
    EXPECT_EQ(fresh.module_guard, 5u) << "the module takes over the count the batch saw";

    const auto same = RunCloudCycle(5, 5);
    EXPECT_FALSE(same.new_cloud);
    EXPECT_EQ(same.hooks, (BatchLog{"plain:core-post", "buffered:core-post"}));
    ASSERT_TRUE(same.batch);
    ASSERT_EQ(same.batch->json_texts.size(), 1u);
    EXPECT_NE(same.batch->json_texts[0].find("\"name\":\"plain\""), std::string::npos);
    EXPECT_EQ(same.module_guard, 5u);

    // After the module reset its guard, any count but 0 counts as new.
    EXPECT_TRUE(RunCloudCycle(0, 3).new_cloud);
    EXPECT_FALSE(RunCloudCycle(0, 0).new_cloud);
}

TEST(BatchCmdVekPrivate, ACloudCycleWithNothingDueSendsNothingButTakesOverTheNewCount) {
    testing::RecordingHub hub;
    utility::Module<BatchCmdModule>::StartUp(SensorLayoutInfoType{});
    BatchCycleFixture cycle;
    auto quiet = cycle.Command("quiet", kGatedGuid);
    quiet->need_to_send = false;
    auto visitor = cycle.Visitor({quiet}, true, 2, 4);
    visitor->cloud_count = 9;
    testing::WalkVisitor(*visitor);
    hub.Settle();
    EXPECT_EQ(hub.Count(RecordedHubMessage::PubPack), 0u);
    EXPECT_EQ(utility::Module<BatchCmdModule>::Instance().RealtimeCmdGuard(), 9u);
    EXPECT_FALSE(cycle.in_flight->IsRaised());
    utility::Module<BatchCmdModule>::ShutDown();
}

TEST(BatchCmdVekPrivate, AThrowingHookLeavesOnlyItsCommandOutOfTheBatch) {
    testing::RecordingHub hub;
    BatchCycleFixture cycle;
    auto broken = cycle.Command("broken");
    broken->throwing_hooks = {"recon-pre"};
    auto fine = cycle.Command("fine");
    auto visitor = cycle.Visitor({broken, fine}, true, 1);
    ASSERT_NO_THROW(testing::WalkVisitor(*visitor));
    hub.Settle();
    auto json = hub.Next(RecordedHubMessage::PubJson, std::chrono::seconds(0));
    ASSERT_TRUE(json);
    Json::Value batch;
    ASSERT_TRUE(utility::ParseJsonText(json->text, batch));
    ASSERT_EQ(batch["cmds"].size(), 1u);
    EXPECT_EQ(batch["cmds"][0]["name"].asString(), "fine");
    for (const auto& hook : *cycle.log) {
        EXPECT_EQ(hook.rfind("broken:", 0), std::string::npos) << hook;
    }
}

TEST(BatchCmdVekPrivate, TheCycleIsReleasedWhenItsVisitorIsDroppedOrDestroyedOnTheWay) {
    BatchCycleFixture cycle;
    auto dropped = cycle.Visitor({cycle.Command("a")}, true, 1);
    dropped->OnDropped();
    EXPECT_FALSE(cycle.in_flight->IsRaised());

    auto lost = cycle.Visitor({cycle.Command("a")}, true, 1);
    lost->EntranceModule(EModuleTyp_Logic);
    lost->PreUpdate();
    ASSERT_TRUE(cycle.in_flight->IsRaised());
    lost.reset();
    EXPECT_FALSE(cycle.in_flight->IsRaised());

    // A visitor of a cycle the module gave up on leaves the next one alone.
    auto stale = cycle.Visitor({cycle.Command("a")}, true, 1);
    cycle.in_flight->ReleaseAny();
    const std::uint64_t next = cycle.in_flight->Raise();
    stale.reset();
    EXPECT_TRUE(cycle.in_flight->IsRaised());
    EXPECT_TRUE(cycle.in_flight->Release(next));
}

TEST(BatchCmdVekPrivate, PackBatchUsesTheWiderStringAndArrayFormsWhereNeeded) {
    const std::vector<std::string> texts(17, std::string(40, 'j'));
    const std::vector<std::string> buffers{std::string(300, 'b'), std::string(70000, 'c')};
    const std::string bytes = BatchCmdVekPrivate::MakePackBatch("r", texts, buffers);

    ASSERT_GE(bytes.size(), 40u);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 0xd9) << "36 characters are past the fixstr form";
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[1]), 36);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[38]), 0xa0 | 1) << "a short string as a fixstr";
    const std::size_t textsArray = 2 + 36 + 2;
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[textsArray]), 0xdc) << "17 elements need array 16";
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[textsArray + 3]), 0xd9) << "a 40-byte string needs str 8";
    const auto decoded = testing::DecodePackBatch(bytes);
    EXPECT_TRUE(decoded.whole);
    EXPECT_EQ(decoded.json_texts, texts);
    EXPECT_EQ(decoded.buffers, buffers);

    const std::string empty = BatchCmdVekPrivate::MakePackBatch("r", {}, {});
    EXPECT_EQ(empty.substr(empty.size() - 2), std::string("\x90\x90", 2));
}

}  // namespace
}  // namespace Quorvane
