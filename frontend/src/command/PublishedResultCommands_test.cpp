// Published tool results, batches, status figures and bundles: what reaches
// the hub, the bounds that drop a message and the current-job gate.

#include "command/BatchCommands.h"
#include "command/PrimitiveObject.h"
#include "command/PublicationTesting.h"
#include "command/RecordingCommandModels.h"
#include "command/StatusCommands.h"
#include "command/StatusStaticsObject.h"
#include "command/ToolResultCommands.h"
#include "common/desktop/TextUtility.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <msgpack.hpp>

#include <cmath>
#include <set>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;
using Published = std::vector<std::string>;

using testing::DeliverPublication;

// Turns a built value into the text DeliverPublication takes, so nested JSON text is escaped by
// the writer and not by hand.
std::string Text(const Json::Value& value) {
    return utility::JsonToStdString(value);
}

// Keeps each feature batch as the text it arrived in, unparsed, so a test compares it character
// for character.
class RecordingFeatures : public IFeatureMapping {
public:
    void UpdateRealFeatureValues(const std::string& batch) override { batches.push_back(batch); }
    std::vector<std::string> batches;
};

// Notes each parameter as "guid=value" and reports success for every one, so the list shows just
// the entries the command judged complete enough to pass on.
class RecordingEditors : public IRealTimeParameterEditors {
public:
    bool ApplyRealTimeParameter(const std::string& runTimeGuid, const Json::Value& parameter) override {
        applied.push_back(runTimeGuid + "=" + parameter["value"].asString());
        return true;
    }
    std::vector<std::string> applied;
};

// Sets up what a delivered publication can reach: the two recording modules, the current-job flag
// and the hub's signals. Two of the signals add a line to the shared trace, where their order can
// be checked with the other events. The other four keep their payload in vectors, because those
// tests look at single fields.
class PublishedSteps : public ::testing::Test {
protected:
    void SetUp() override {
        features_ = std::make_shared<RecordingFeatures>();
        editors_ = std::make_shared<RecordingEditors>();
        CommandModels::SetFeatureMapping(features_);
        CommandModels::SetParameterEditors(editors_);
        // The batch commands run nothing without a current job, so the fixture starts with one
        // loaded. The tests of that gate clear the flag themselves.
        CommandModels::SetCurrentJobLoaded(true);
        auto& hub = ui::UISignalsAndSlots::Instance();
        // The hub itself is the context object, since the fixture is no QObject. Destroying the
        // fixture therefore does not end these connections, and each one has to be kept in
        // connections_ for TearDown. Direct connection runs the lambda inside the emit, so an emit
        // made during DeliverPublication is recorded before that call returns.
        connections_.push_back(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdateToolsResultState, &hub,
            [this](std::vector<std::pair<std::string, size_t>> states) {
                std::string text = "UpdateToolsResultState";
                for (const auto& [guid, state] : states) {
                    // The state is printed as an unsigned size_t, so -1 appears as
                    // 18446744073709551615 on a 64-bit build.
                    text += " " + guid + "=" + std::to_string(state);
                }
                scope_.models.trace->Add(text);
            },
            Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdateToolFeatureRealInfo, &hub,
            [this](bool real) {
                // Only the true case carries the signal's name. A false would show up as the bare
                // word and fail the comparisons that expect the full line.
                scope_.models.trace->Add(real ? "UpdateToolFeatureRealInfo true" : "false");
            },
            Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdateSystemRealTimeInfo, &hub,
            [this](const SystemRealTimeInfo& info) { systems_.push_back(info); }, Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdateTrackStatisRealTimeInfo, &hub,
            [this](const staticstics::TrackStaticsObject& object) { tracks_.push_back(object.info); },
            Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &ui::UISignalsAndSlots::SdkServiceConnClients, &hub,
            [this](std::set<std::string> control, std::set<std::string> data, std::set<std::string> notify) {
                clients_.push_back({control, data, notify});
            },
            Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdateStatusSatics, &hub,
            [this](const staticstics::StatusStaticsObject& object) { statistics_.push_back(object.info); },
            Qt::DirectConnection));
    }
    // The lambdas hold this fixture's address, so they are disconnected before its members go
    // away. The modules and the job flag are static state of CommandModels and would otherwise
    // carry over into the next test.
    void TearDown() override {
        for (const auto& connection : connections_) {
            QObject::disconnect(connection);
        }
        CommandModels::SetFeatureMapping(nullptr);
        CommandModels::SetParameterEditors(nullptr);
        CommandModels::SetCurrentJobLoaded(false);
    }
    // The trace without its log lines. rfind with position 0 can match only at the start, so this
    // is a prefix test: an event that has "LogMsg" further inside is still shown.
    Published Shown() const {
        Published shown;
        for (const std::string& event : scope_.Events()) {
            if (event.rfind("LogMsg", 0) != 0) {
                shown.push_back(event);
            }
        }
        return shown;
    }
    // The number of log lines, taken as what Shown left out: four events of which one is shown
    // give 3.
    std::size_t Logged() const { return scope_.Events().size() - Shown().size(); }

    testing::CommandFamilyScope scope_;
    testing::ModuleScope modules_;
    std::shared_ptr<RecordingFeatures> features_;
    std::shared_ptr<RecordingEditors> editors_;
    std::vector<QMetaObject::Connection> connections_;
    std::vector<SystemRealTimeInfo> systems_;
    std::vector<std::shared_ptr<staticstics::TraceStatusInfo>> tracks_;
    // One entry per signal, with the sets in the order control, data, notify.
    std::vector<std::vector<std::set<std::string>>> clients_;
    std::vector<std::shared_ptr<staticstics::ToolsStatusInfo>> statistics_;
};

// A bad element costs only itself. Of the six, t1, t2 and t4 are kept and go out in one signal.
// The numeric guid, the missing guid and the value given as text are each skipped with a log line,
// which makes the 3 counted below.
TEST_F(PublishedSteps, ResultStatesSkipUnreadableElements) {
    ToolsRealtimeVekResultState command;
    DeliverPublication(command, R"({"vek_result_state": [{"run_time_guid": "t1", "value": 2},
                                              {"run_time_guid": "t2", "value": -1},
                                              {"run_time_guid": 3, "value": 1},
                                              {"value": 1},
                                              {"run_time_guid": "t3", "value": "1"},
                                              {"run_time_guid": "t4", "value": 0}]})");
    EXPECT_EQ(Shown(), Published{"UpdateToolsResultState t1=2 t2=18446744073709551615 t4=0"});
    EXPECT_EQ(Logged(), 3u);

    scope_.models.trace->Clear();
    // An empty list, a missing list, text that does not parse and a list of the wrong type must
    // all stay without a signal. Log lines are left open here, since only Shown is checked.
    for (const std::string& text : {std::string(R"({"vek_result_state": []})"), std::string("{}"),
                                    std::string("not json"), std::string(R"({"vek_result_state": 1})")}) {
        ToolsRealtimeVekResultState empty;
        DeliverPublication(empty, text);
    }
    EXPECT_TRUE(Shown().empty());
}

// Feature batches are handed on whole as text, while parameter batches are taken apart and applied
// entry by entry.
TEST_F(PublishedSteps, FeaturesAndParametersReachTheirModules) {
    ToolRealOutputFeatureCmd features;
    DeliverPublication(features, R"({"output_feature_batch": "[{\"f\": 1}]"})");
    EXPECT_EQ(features_->batches, std::vector<std::string>{"[{\"f\": 1}]"});
    EXPECT_EQ(Shown(), Published{"UpdateToolFeatureRealInfo true"});

    ToolRealOutputParameterCmd parameters;
    DeliverPublication(
        parameters, Text([] {
            // The batch is itself JSON held in a string member. Building the outer object in code
            // lets the writer escape the inner quotes.
            Json::Value publication(Json::objectValue);
            publication["output_parameter_batch"] =
                R"([{"guid": "G", "run_time_guid": "r1", "value": "5"}, {"guid": "G", "value": "6"},
                        {"run_time_guid": "r2", "value": "7"}])";
            return publication;
        }()));
    // The middle entry has no run_time_guid and is passed over without stopping the one after it.
    // The first has an extra guid member that plays no part in the result.
    EXPECT_EQ(editors_->applied, (std::vector<std::string>{"r1=5", "r2=7"}));

    scope_.models.trace->Clear();
    // Without the batch member the command must not announce new feature values.
    ToolRealOutputFeatureCmd empty;
    DeliverPublication(empty, "{}");
    EXPECT_TRUE(Shown().empty());
}

// Each publication has one of two outcomes: the primitives are drawn, or the tool primitives are
// cleared. A publication that cannot be used still has an effect, because it has to remove what
// was drawn before.
TEST_F(PublishedSteps, PrimitivesShowOnlyForADecodedBatchOfANamedTool) {
    std::vector<std::pair<QString, int>> shown;
    auto& hub = ui::UISignalsAndSlots::Instance();
    // Connected here because no other test needs it. It joins connections_, so TearDown ends it
    // with the rest.
    connections_.push_back(QObject::connect(
        &hub, &ui::UISignalsAndSlots::UpdateToolPrimitivs, &hub,
        [&shown](const primitive::PrimitiveObject& object) {
            shown.emplace_back(object.id, object.primitives.size());
        },
        Qt::DirectConnection));
    // In a raw string the backslashes stay as written, so this text is already escaped and can be
    // put between quotes as a JSON string value.
    const std::string batch =
        R"({\"version\": \"1.0.0\", \"tool_run_time_guid\": \"t1\", \"primitives\": []})";
    struct PrimitiveCase {
        std::string publication;
        bool drawn;
    };
    // Only the first row has both a batch that decodes to an object and a tool guid beside it. The
    // third row shows that the guid inside the batch does not stand in for the outer one. The
    // second is valid JSON, but its value is null.
    const std::vector<PrimitiveCase> cases{
        {R"({"primitive_batch": ")" + batch + R"(", "tool_run_time_guid": "t1"})", true},
        {R"({"primitive_batch": "null", "tool_run_time_guid": "t1"})", false},
        {R"({"primitive_batch": ")" + batch + R"("})", false},
        {R"({"primitive_batch": "{broken", "tool_run_time_guid": "t1"})", false},
        {R"({"tool_run_time_guid": "t1"})", false},
        {"not json", false},
    };
    for (const PrimitiveCase& row : cases) {
        SCOPED_TRACE(row.publication);
        scope_.models.trace->Clear();
        shown.clear();
        ToolRealTimePrimitive command;
        DeliverPublication(command, row.publication);
        if (row.drawn) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].first, "t1");
            // The decoded batch lists no primitives and is drawn all the same: an empty list
            // counts as a result, not as a failure.
            EXPECT_EQ(shown[0].second, 0);
            EXPECT_TRUE(Shown().empty());
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(Shown(), Published{"ClearToolPrimitives"});
        }
    }
}

// The factory is started first because the batch has to turn guids into command objects. Three
// entries go in and two sub-commands come out. The middle one is dropped and the one after it
// still runs.
TEST_F(PublishedSteps, JsonBatchRunsItsCommandsInOrderWithFreshRunTimeGuids) {
    modules_.Start<CommandFactory>();
    const std::string batch = R"({"cmds": [
        {"guid": "2C900C03-4DA8-46A1-AFDE-0E316E97C7A9", "run_time_guid": "m1", "output_feature_batch": "[]"},
        {"guid": "00000000-0000-0000-0000-000000000000"},
        {"guid": "5A62E6B8-1341-4DBC-BAAA-D49A7200731D", "run_time_guid": "m2",
         "vek_result_state": [{"run_time_guid": "t", "value": 1}]}]})";
    BatchJsonCmd command;
    DeliverPublication(command, batch);
    ASSERT_EQ(command.GetSubCommands().size(), 2u);
    // Both entries brought their own run-time guid, m1 and m2, and neither may survive in the
    // sub-command. FINISHED shows that the sub-commands had already run when the delivery
    // returned.
    for (const auto& sub : command.GetSubCommands()) {
        EXPECT_NE(sub->GetRunTimeGuid(), "m1");
        EXPECT_NE(sub->GetRunTimeGuid(), "m2");
        EXPECT_EQ(sub->GetLastStep(), FINISHED);
    }
    EXPECT_EQ(Shown(), (Published{"UpdateToolFeatureRealInfo true", "UpdateToolsResultState t=1"}));

    // Without a current job nothing runs.
    scope_.models.trace->Clear();
    CommandModels::SetCurrentJobLoaded(false);
    BatchJsonCmd withoutJob;
    DeliverPublication(withoutJob, batch);
    EXPECT_TRUE(withoutJob.GetSubCommands().empty());
    // Events is checked here and not Shown, so even a log line would fail: the gate is silent.
    EXPECT_TRUE(scope_.Events().empty());
}

// Builds a bundle as msgpack values written one after another with no array around them: a guid, a
// run-time guid, the list of JSON texts and the list of packed publications. Form 1 stops after
// the guid, and form 2 puts the number 7 where the JSON list belongs. Any other form gives the
// complete layout.
std::string Bundle(const std::vector<std::string>& json, const std::vector<std::string>& packs,
                   int form = 0) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack(std::string("3FA1A283-430F-49F3-BB97-49D50010C451"));
    if (form == 1) {
        return std::string(buffer.data(), buffer.size());
    }
    packer.pack(std::string("rt"));
    if (form == 2) {
        packer.pack(7);
    } else {
        packer.pack(json);
    }
    packer.pack(packs);
    return std::string(buffer.data(), buffer.size());
}

// Covers the order inside a bundle, the loss of a single bad entry against the loss of the whole
// bundle, and the current-job gate.
TEST_F(PublishedSteps, PackRunsJsonThenPackPublicationsAndDropsBrokenForms) {
    modules_.Start<CommandFactory>();
    const std::string state =
        R"({"guid": "5A62E6B8-1341-4DBC-BAAA-D49A7200731D", "run_time_guid": "p", "vek_result_state": [{"run_time_guid": "a", "value": 1}]})";
    const std::string second =
        R"({"guid": "5A62E6B8-1341-4DBC-BAAA-D49A7200731D", "vek_result_state": [{"run_time_guid": "b", "value": 2}]})";
    // A packed publication that holds just its guid and run-time guid. That is enough to make a
    // sub-command, and it adds nothing to the shown events.
    msgpack::sbuffer image;
    msgpack::packer<msgpack::sbuffer> imagePacker(image);
    imagePacker.pack(std::string("D325A6E1-F326-47E9-8228-F69C13A546D9"));
    imagePacker.pack(std::string("rt-image"));
    BatchPackCmd command;
    DeliverPublication(command,
                       Bundle({state, "not json", second}, {std::string(image.data(), image.size())}),
                       NET_SUB_PACK);
    // Four entries went in and the unparsable text made no sub-command. The packed one sits at
    // index 2, after both JSON ones, although the lists are separate in the bundle.
    ASSERT_EQ(command.GetSubCommands().size(), 3u);
    EXPECT_EQ(command.GetSubCommands()[2]->GetGuid(), "D325A6E1-F326-47E9-8228-F69C13A546D9");
    EXPECT_EQ(Shown(), (Published{"UpdateToolsResultState a=1", "UpdateToolsResultState b=2"}));

    // One entry above the limit. The whole bundle is then refused, not cut down to the first
    // kMaxSubCommands.
    std::vector<std::string> tooMany(PublicationBatchCmd::kMaxSubCommands + 1, state);
    // In order: nothing after the guid, a number in place of the JSON list, the one byte msgpack
    // never assigns, too many entries, and a bundle cut after 20 bytes, which falls inside the
    // 36-character guid. Each must be dropped before its first sub-command is made, even where the
    // JSON list was readable.
    for (const std::string& broken : {Bundle({state}, {}, 1), Bundle({state}, {}, 2), std::string("\xc1"),
                                      Bundle(tooMany, {}), Bundle({state}, {}).substr(0, 20)}) {
        scope_.models.trace->Clear();
        BatchPackCmd dropped;
        DeliverPublication(dropped, broken, NET_SUB_PACK);
        EXPECT_TRUE(dropped.GetSubCommands().empty());
        EXPECT_TRUE(Shown().empty());
    }
    // No current job: nothing at all.
    scope_.models.trace->Clear();
    CommandModels::SetCurrentJobLoaded(false);
    BatchPackCmd withoutJob;
    DeliverPublication(withoutJob, Bundle({state}, {}), NET_SUB_PACK);
    EXPECT_TRUE(scope_.Events().empty());
}

// The bundles of a stopped sensor repeat their publications: each bundle runs
// what it carries, equal to the last one or not.
TEST_F(PublishedSteps, PackSentAgainRunsItsPublicationsEachTime) {
    modules_.Start<CommandFactory>();
    const std::string first =
        R"({"guid": "5A62E6B8-1341-4DBC-BAAA-D49A7200731D", "run_time_guid": "p", "vek_result_state": [{"run_time_guid": "a", "value": 1}]})";
    const std::string second =
        R"({"guid": "5A62E6B8-1341-4DBC-BAAA-D49A7200731D", "vek_result_state": [{"run_time_guid": "b", "value": 2}]})";
    // Each row is the JSON list of one bundle and what it must show. The order matters: the same
    // state twice running, a change to b, a return to a, and then bundles whose first entry is
    // unreadable. Skipping a publication because it equals an earlier one would fail in the second
    // row.
    const std::vector<std::pair<std::vector<std::string>, Published>> bundles = {
        {{first}, {"UpdateToolsResultState a=1"}},
        {{first}, {"UpdateToolsResultState a=1"}},
        {{second}, {"UpdateToolsResultState b=2"}},
        {{first}, {"UpdateToolsResultState a=1"}},
        {{"not json", first}, {"UpdateToolsResultState a=1"}},
        {{first, second}, {"UpdateToolsResultState a=1", "UpdateToolsResultState b=2"}},
        {{"not json", first}, {"UpdateToolsResultState a=1"}},
    };
    for (const auto& [json, shown] : bundles) {
        SCOPED_TRACE(json.front());
        scope_.models.trace->Clear();
        BatchPackCmd command;
        DeliverPublication(command, Bundle(json, {}), NET_SUB_PACK);
        // An unreadable text makes no sub-command and each readable one shows one event, so both
        // counts agree: {"not json", first} gives 1.
        EXPECT_EQ(command.GetSubCommands().size(), shown.size());
        EXPECT_EQ(Shown(), shown);
    }
}

// The two usage figures arrive as fractions and are shown in percent, so 0.25 becomes 25. The
// other figures keep their scale.
TEST_F(PublishedSteps, SystemStatusInPercentAndOnlyWithATemperature) {
    ScanSystemStatusCmd command;
    DeliverPublication(
        command, R"({"sensor_temperature": 41.5, "cpu_usage": 0.25, "memory_usage": 0.5, "up_time": 3600,
                         "main_program_version": "1.2.3", "net_up_error_total": 4, "net_dowm_total": 1024})");
    ASSERT_EQ(systems_.size(), 1u);
    EXPECT_FLOAT_EQ(systems_[0].cpu_usage, 25);
    EXPECT_FLOAT_EQ(systems_[0].memory_usage, 50);
    EXPECT_FLOAT_EQ(systems_[0].sensor_temperature, 41.5f);
    EXPECT_EQ(systems_[0].up_time, 3600u);
    EXPECT_EQ(systems_[0].main_program_version, "1.2.3");
    EXPECT_EQ(systems_[0].net_up_error_total, 4u);
    EXPECT_FLOAT_EQ(systems_[0].net_dowm_total, 1024);

    // A temperature of 0 is a real reading and passes the check for the key. The figures left out
    // read as 0 or as empty text.
    ScanSystemStatusCmd only;
    DeliverPublication(only, R"({"sensor_temperature": 0})");
    ASSERT_EQ(systems_.size(), 2u);
    EXPECT_EQ(systems_[1].cpu_usage, 0);
    EXPECT_TRUE(systems_[1].camera_sdk_version.empty());

    // A figure the backend has not got comes as null and reads as 0; the others still count.
    ScanSystemStatusCmd withoutTemperature;
    DeliverPublication(withoutTemperature, R"({"sensor_temperature": null, "cpu_usage": 0.25,
                                               "memory_usage": null, "up_time": 7, "net_up_drop_total": null})");
    ASSERT_EQ(systems_.size(), 3u);
    EXPECT_EQ(systems_[2].sensor_temperature, 0);
    EXPECT_EQ(systems_[2].memory_usage, 0);
    EXPECT_EQ(systems_[2].net_up_drop_total, 0u);
    EXPECT_FLOAT_EQ(systems_[2].cpu_usage, 25);
    EXPECT_EQ(systems_[2].up_time, 7u);

    // None of these adds an entry: the first lacks the temperature key, the second does not parse,
    // and in the third up_time is negative. One unfit figure drops the whole message, even with a
    // temperature present.
    for (const std::string& text : {std::string(R"({"cpu_usage": 0.5})"), std::string("x"),
                                    std::string(R"({"sensor_temperature": 1, "up_time": -1})")}) {
        ScanSystemStatusCmd ignored;
        DeliverPublication(ignored, text);
    }
    EXPECT_EQ(systems_.size(), 3u);
}

// Seven of the counters may be missing and then read as 0. The lack of any other one drops the
// message.
TEST_F(PublishedSteps, PipelineCountersNeedTheEighteenRequiredKeys) {
    Json::Value full(Json::objectValue);
    for (std::size_t i = 0; i < staticstics::TraceStatusInfo::kCounterCount; ++i) {
        // Counter i holds i + 1, so no two are alike and none is 0. Two swapped keys, or a counter
        // that was never read, then show up in the comparison.
        full[staticstics::TraceStatusInfo::kKeys[i]] = Json::UInt64(i + 1);
    }
    Json::Value optionalOut = full;
    for (const char* key :
         {"camera_trigger_drop", "camera_profile_transport_drop", "profile_syn_success_trigger",
          "serialport_output_result_input_queue", "serialport_output_result_drop_input_queue",
          "analog_output_result_input_queue", "analog_output_result_drop_input_queue"}) {
        optionalOut.removeMember(key);
    }
    TrackStatisCmd command;
    DeliverPublication(command, Text(full));
    TrackStatisCmd withoutOptional;
    DeliverPublication(withoutOptional, Text(optionalOut));
    ASSERT_EQ(tracks_.size(), 2u);
    for (std::size_t i = 0; i < staticstics::TraceStatusInfo::kCounterCount; ++i) {
        EXPECT_EQ(tracks_[0]->counters[i], i + 1);
        // A key missing from optionalOut is one of the seven removed above. Its counter must read
        // 0, and those around it must keep their own places.
        const bool optional = !optionalOut.isMember(staticstics::TraceStatusInfo::kKeys[i]);
        EXPECT_EQ(tracks_[1]->counters[i], optional ? 0u : i + 1) << staticstics::TraceStatusInfo::kKeys[i];
    }
    // Each required key missing alone, and a wrong type, emit nothing.
    std::size_t required = 0;
    for (const std::string& key : full.getMemberNames()) {
        if (!optionalOut.isMember(key)) {
            continue;
        }
        ++required;
        Json::Value missing = full;
        missing.removeMember(key);
        TrackStatisCmd dropped;
        DeliverPublication(dropped, Text(missing));
    }
    // Makes sure the loop really tried the required keys. A new counter that is not listed as
    // optional above raises this number.
    EXPECT_EQ(required, 18u);
    Json::Value negative = full;
    // Counters are unsigned, so a negative one is treated as a wrong type and the message is
    // dropped.
    negative["camera_strip_drop"] = -1;
    TrackStatisCmd mistyped;
    DeliverPublication(mistyped, Text(negative));
    // Still the two signals from the start: neither the 18 incomplete messages nor the negative
    // one added any.
    EXPECT_EQ(tracks_.size(), 2u);
}

// An object with no lists is a valid message that means no clients, and it signals three empty
// sets. A client entry of the wrong type drops the message, which is why three deliveries give two
// signals.
TEST_F(PublishedSteps, SdkClientsAsOrderedSets) {
    SdkServerStatisCmd empty;
    DeliverPublication(empty, "{}");
    SdkServerStatisCmd listed;
    DeliverPublication(listed, R"({"control_clients": [{"ip_port": "10.0.0.2:1"}],
                        "data_clients": [{"ip_port": "b"}, {"ip_port": "a"}, {"ip_port": "b"}, {}],
                        "notify_clients": []})");
    SdkServerStatisCmd mistyped;
    DeliverPublication(mistyped, R"({"data_clients": [{"ip_port": 5}]})");
    ASSERT_EQ(clients_.size(), 2u);
    for (const auto& set : clients_[0]) {
        EXPECT_TRUE(set.empty());
    }
    EXPECT_EQ(clients_[1][0], std::set<std::string>{"10.0.0.2:1"});
    // The four data clients become three: the repeated "b" folds into one, and the entry without
    // ip_port counts as an empty name. The set also sorts them.
    EXPECT_EQ(clients_[1][1], (std::set<std::string>{"", "a", "b"}));
    EXPECT_TRUE(clients_[1][2].empty());
}

TEST_F(PublishedSteps, StatisticsResetIsAnExclusiveEnvelopeWithAnEmptyParameterText) {
    ResetParameterStatusStaticsCmd command;
    Json::Value written(Json::objectValue);
    ASSERT_TRUE(command.ConvertToJsonValue(written));
    // jsoncpp returns member names in sorted order, so this list is alphabetical. Comparing it
    // whole also catches a member that should not be there.
    EXPECT_EQ(written.getMemberNames(),
              (std::vector<std::string>{"description", "group", "guid", "name", "parameter_serialize_string",
                                        "run_time_guid"}));
    EXPECT_EQ(written["parameter_serialize_string"], "");
    EXPECT_EQ(written["group"], 19);
    EXPECT_EQ(command.GetNetType(), NET_WRITE);
    // An empty object is enough of an answer for the command to finish, and nothing but log lines
    // may reach the trace.
    testing::AnswerCommand(command, "{}");
    EXPECT_EQ(command.GetLastStep(), FINISHED);
    EXPECT_TRUE(Shown().empty());
}

// The status is a JSON text inside the publication's status_string, so there are two layers that
// can fail to parse. Only a status with a well-formed tool list reaches the hub.
TEST_F(PublishedSteps, ToolStatisticsNeedTheirTools) {
    Json::Value status(Json::objectValue);
    Json::Value tool(Json::objectValue);
    tool["tool_name"] = "Height";
    tool["tool_runtime_guid"] = "t1";
    tool["cur_time_performance"] = 120;
    Json::Value output(Json::objectValue);
    output["parameter_name"] = "Z";
    output["cur_value"] = 1.5;
    output["cur_value_valid"] = 1;
    output["qualitified_count"] = 9;
    output["parameter_pin"] = true;
    // Appending to a member that does not exist yet makes it an array, here and for tools below.
    tool["output_parameters"].append(output);
    status["tools"].append(tool);
    // Wraps a status the way it is published. A string value goes in as it stands, so a test can
    // also send text that is not JSON as the inner layer.
    auto publication = [](const Json::Value& text) {
        Json::Value value(Json::objectValue);
        value["status_string"] = text.isString() ? text.asString() : Text(text);
        return Text(value);
    };
    ParameterStatusStaticsCmd command;
    DeliverPublication(command, publication(status));
    ASSERT_EQ(statistics_.size(), 1u);
    ASSERT_EQ(statistics_[0]->tools.size(), 1u);
    EXPECT_EQ(statistics_[0]->tools[0]->tool_name, "Height");
    EXPECT_EQ(statistics_[0]->tools[0]->cur_time_performance, 120u);
    ASSERT_EQ(statistics_[0]->tools[0]->output_parameters.size(), 1u);
    EXPECT_EQ(statistics_[0]->tools[0]->output_parameters[0]->qualitified_count, 9u);
    EXPECT_TRUE(statistics_[0]->tools[0]->output_parameters[0]->parameter_pin);

    Json::Value badTool = status;
    // A tool whose output list is a text spoils the whole status: no signal goes out with the
    // remaining fields.
    badTool["tools"][0]["output_parameters"] = "none";
    // The four failures are a status without tools, the bad tool, an inner text that does not
    // parse, and a publication without status_string.
    for (const std::string& text : {publication(Json::Value(Json::objectValue)), publication(badTool),
                                    publication(Json::Value("not json")), std::string("{}")}) {
        ParameterStatusStaticsCmd ignored;
        DeliverPublication(ignored, text);
    }
    EXPECT_EQ(statistics_.size(), 1u);
}

}  // namespace
}  // namespace Quorvane::command
