/*
 * Runs alignment requests through the control against fake peers and a manual clock, then checks
 * the published steps, the stored settings and the reply. The base fixture replaces the alignment
 * visitor by handlers that send the notices a module step would end with, while the visitor
 * fixture walks the real one through the modules. Further groups walk the reply visitor alone and
 * feed hand-made assist answers to the static reader. The settings, job and parameter managers are
 * process-wide singletons, so the tests set the values they depend on and reach the settings under
 * their lock.
 */
#include "Quorvane/route/geometry/ScanAlignmentControl.h"
#include "CommonLib/protocol/DigitalControlVisitor.h"
#include "CommonLib/protocol/ProtocolTestSupport.h"

#include "Quorvane/project/JobManager.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/route/control/AssistAnswerKeys.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <tuple>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

// Goes out in the desktop's request and is expected back as the "guid" of the reply.
const char* const kAlignRequestGuid = "50303EF1-633D-4CD5-A58F-91B4AD1651B0";
// Selects the alignment commands among everything the fake peers saw published; a command under
// another GUID is left out of the step list.
const char* const kAlignForAssistGuid = "8E9FADA6-316A-488F-9C98-46C0960CC8F2";
// Compared character by character with the reply's "error_msg". In the tests with fake modules the
// test itself puts this text in the notice; in the visitor tests the real visitor has to produce
// it.
const char* const kAlignFailure = "Current alignment failed, align status already restored!";

// The parameter text is an empty JSON object, so the request brings no settings of its own. That
// is enough where fake modules decide how the alignment goes.
std::string AlignRequest(const std::string& runTimeGuid) {
    Json::Value request = testing::DesktopRequest(kAlignRequestGuid, 26, "ScanAlignmentCmd", runTimeGuid);
    request["parameter_serialize_string"] = "{}";
    return utility::JsonToStdString(request);
}

// With `cancel` false the key is left out altogether instead of being sent as false, so the test
// covers a second request that does not mention cancelling. Its own run-time GUID, REQ-CANCEL,
// shows later which request the final reply answers.
std::string CancelRequest(bool cancel) {
    Json::Value request = testing::DesktopRequest(kAlignRequestGuid, 26, "ScanAlignmentCmd", "REQ-CANCEL");
    if (cancel) {
        request["cancel_moving_align_vek"] = true;
    }
    return utility::JsonToStdString(request);
}

// A step the fake modules saw the alignment visitor take.
struct VisitedStep {
    // Copied from `first_run`: true for the visitor the request started, false for one resumed
    // with assist answers.
    bool first = false;
    std::uint8_t action = 0;  // of a resumed visitor, from the assists' answers
    // Copied from the visitor as it arrives, so it shows what the control handed over and not what
    // the step made of it.
    bool success = false;
};

// Shared set-up: a main sensor named MAIN with the given assists, a hub, a manual clock and the
// list of visitor steps. The handlers capture `this`, so a driver must not outlive the fixture;
// the tests keep it as a local for that reason.
class ScanAlignmentControlTest : public ::testing::Test {
protected:
    // The layout and the peers both come from `scope_`, which works because `scope_` is declared
    // before them and members are initialised in declaration order. Derived fixtures pass another
    // list, and an empty one gives a sensor without assists.
    explicit ScanAlignmentControlTest(std::initializer_list<const char*> assists = {"A", "B"})
        : scope_("MAIN", assists), layout_(scope_.Layout()), peers_(scope_.Peers()) {
        // Each assist answers with the action it was asked for.
        peers_.SetAssistExtension([this](const std::string&) {
            // The action is taken from the newest published command, so one rule serves every
            // round: a command with action 2 is answered with action 2. The resumed visitor reads
            // this number back and picks its next step by it.
            Json::Value answer;
            answer[AssistAnswerKeys::kActionType] = peers_.Published().back()["action"];
            return utility::JsonToStdString(answer);
        });
    }

    // Modules that do what the visitor's steps ask of the control: the first
    // visitor ends with `firstEnd` (or asks the assists to clear), a resumed
    // one takes the next step of the exchange.
    void FakeModules(ControlDriver& driver, const std::function<void(ScanAlignmentVekVisitor&)>& firstStep) {
        // `firstStep` is captured by value because the handler runs long after this call has
        // returned and the caller's temporary function object is gone.
        driver.Handle<ScanAlignmentVekVisitor>([this, firstStep](ScanAlignmentVekVisitor& visitor) {
            VisitedStep step;
            step.first = visitor.first_run;
            step.success = visitor.success;
            // The first visitor carries no assist answers yet, so it is recorded with action 0 and
            // handed to the test's own step before any answer is parsed.
            if (visitor.first_run) {
                steps_.push_back(step);
                firstStep(visitor);
                return;
            }
            // The production reader parses the answers, so the exchange only moves on if the
            // control passes them to the visitor in a form that reader accepts.
            step.action = ScanAlignmentVekVisitor::ReadAssistAnswers(visitor.assist_answers, layout_).action;
            steps_.push_back(step);
            switch (step.action) {
                // The assists have cleared their alignment, so the master has to trigger a frame
                // next. Once it has answered, the control asks the assists for step 2 by itself,
                // without another visitor in between.
                case 1:
                    Master(visitor, 1);
                    break;
                // The profiles are in, so a finished calculation is played. Only assist A gets a
                // transform, although B answers too, which lets the test check that the command
                // lists just the devices with a result.
                case 2: {
                    auto need = std::make_shared<ScanAlignmentNeedAssistVekNotify>(visitor.control_id);
                    need->action = 3;
                    need->calibration_results["A"] = {1.5, 2.0, -3.0};
                    need->calculation_result = true;
                    NotifyHub(need);
                    break;
                }
                // The transforms are applied, so a second master frame is asked for. The action 3
                // it carries leads the control to step 5 afterwards, where action 1 led to step 2.
                case 3:
                    Master(visitor, 3);
                    break;
                // Last round of the exchange: a notice with an empty error ends the alignment as a
                // success.
                case 5:
                    Finish(visitor, "");
                    break;
                // An action outside the sequence, such as the 0 that unreadable answers give,
                // sends no notice. The control then stays waiting and the test fails on its reply
                // instead of passing by accident.
                default:
                    break;
            }
        });
        // The reply visitor is the real one and is walked through the modules it asks for, so the
        // replies checked below come from production code.
        driver.Handle<SendScanAlignmentResultToFrontend>([](SendScanAlignmentResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_ReConstruction);
        });
    }
    // The notice carries the visitor's control GUID, by which the control knows it as its own. An
    // empty `error` stands for success, and any other text becomes the reply's message.
    static void Finish(ScanAlignmentVekVisitor& visitor, const std::string& error) {
        auto finished = std::make_shared<ScanAlignmentVekNotify>(visitor.control_id);
        finished->error_text = error;
        NotifyHub(finished);
    }
    static void Master(ScanAlignmentVekVisitor& visitor, std::uint8_t action) {
        auto need = std::make_shared<ScanAlignmentNeedMasterVekNotify>(visitor.control_id);
        need->action = action;
        NotifyHub(need);
    }
    // Leaves the calibration results empty and the calculation result false, as fits a step that
    // comes before any calculation.
    static void AskAssists(ScanAlignmentVekVisitor& visitor, std::uint8_t action) {
        auto need = std::make_shared<ScanAlignmentNeedAssistVekNotify>(visitor.control_id);
        need->action = action;
        NotifyHub(need);
    }
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    testing::SettingControlScope scope_;
    SensorLayoutInfoType layout_;
    // A reference to the peers that `scope_` owns. Several tests build a local `FakePeers`
    // instead, to script the answers or to start with an empty publish list.
    FakePeers& peers_;
    std::vector<VisitedStep> steps_;
};

// Follows one successful run from request to reply with two assists, checking the order on the
// wire, the visitors started, the reply, and that nothing of the run is left behind.
TEST_F(ScanAlignmentControlTest, AlignmentRunsTheAssistAndMasterStepsInOrder) {
    ControlDriver driver(hub_, layout_, peers_);
    FakeModules(driver, [](ScanAlignmentVekVisitor& visitor) { AskAssists(visitor, 1); });
    driver.Request(AlignRequest("REQ-1"));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();

    // "M" is a master trigger and the numbers are assist actions. The first visitor asks for 1,
    // its answers bring M, and the control goes on with 2; the visitor of round 2 asks for 3, that
    // of round 3 brings M again, and the control goes on with 5. A round appears once although
    // both assists answer it.
    EXPECT_EQ(testing::PublishedSteps(peers_, kAlignForAssistGuid),
              (std::vector<std::string>{"1", "M", "2", "3", "M", "5"}));
    // The transforms reach the assists with the calculation's result.
    for (const Json::Value& command : peers_.Published()) {
        // Only the command with action 3 carries transforms, so the other rounds are passed over.
        if (command["guid"].asString() == kAlignForAssistGuid && command["action"].asInt() == 3) {
            EXPECT_TRUE(command["calc_result"].asBool());
            // Two assists take part but the calculation returned a transform for A alone, so the
            // list must hold one entry and not a blank one for B.
            ASSERT_EQ(command["cal_params"].size(), 1u) << command;
            EXPECT_EQ(command["cal_params"][0]["device_id"].asString(), "A");
            EXPECT_DOUBLE_EQ(command["cal_params"][0]["y_angle"].asDouble(), 1.5);
        }
    }
    // The first visitor, then one resumed visitor per assist round.
    ASSERT_EQ(steps_.size(), 5u);
    EXPECT_TRUE(steps_[0].first);
    // There are four assist rounds and so four resumed visitors. A master's answer alone starts
    // none, since the control asks for the following assist step directly.
    const std::uint8_t actions[] = {1, 2, 3, 5};
    // Index 0 is the visitor started by the request, so round `i` is found at `i + 1`.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(steps_[i + 1].first);
        EXPECT_EQ(steps_[i + 1].action, actions[i]);
    }
    EXPECT_TRUE(steps_[3].success);  // resumed after the successful calculation

    ASSERT_EQ(driver.Replies().size(), 1u);
    const Json::Value& reply = driver.Replies()[0];
    EXPECT_EQ(reply["guid"].asString(), kAlignRequestGuid);
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
    EXPECT_TRUE(reply["is_end"].asBool());
    EXPECT_EQ(reply["error"]["error_level"].asInt(), 0);
    Json::Value models;
    // The models travel as JSON text inside the JSON reply, which is why they need a second parse.
    ASSERT_TRUE(utility::ParseJsonText(reply["ret_param_serialize_string"].asString(), models));
    EXPECT_TRUE(models["models"].isArray());
    // The process holds one running alignment at a time. If the control kept it after replying,
    // the next request would be treated as a follow-up and would not start an alignment.
    EXPECT_EQ(ScanAlignmentControl::RunningAlignment(), nullptr);
    EXPECT_EQ(driver.OpenBatches(), 0);
}

// A round counts as complete when every assist of the layout has answered under the control's own
// GUID. The test holds one answer back in effect, then lets the wait run out.
TEST_F(ScanAlignmentControlTest, EveryAssistMustAnswerAndForeignAnswersDoNotCount) {
    FakePeers peers;
    peers.AddAssist("A");
    peers.AddAssist("B");
    // B does answer, but under a GUID that is not the control's, so its place in the round stays
    // open while A's is filled.
    peers.Script("B", testing::PeerBehaviour::ForeignGuid);
    ControlDriver driver(hub_, layout_, peers);
    FakeModules(driver, [](ScanAlignmentVekVisitor& visitor) { AskAssists(visitor, 1); });
    driver.Request(AlignRequest("REQ-2"));
    driver.Settle();
    // A answered, B only under another GUID: no resumed visitor yet.
    EXPECT_EQ(testing::PublishedSteps(peers, kAlignForAssistGuid), (std::vector<std::string>{"1"}));
    // One step means that only the first visitor ran; a resumed one would have added a second
    // entry.
    EXPECT_EQ(steps_.size(), 1u);
    // An answer from a device outside the layout changes nothing either.
    driver.Deliver(FakePeers::Text(FakePeers::AnswerText("C", "CONTROL-1", "{}")));
    driver.Settle();
    EXPECT_EQ(steps_.size(), 1u);
    EXPECT_TRUE(driver.Replies().empty());
    // The wait runs out: an error reply, and the next alignment may start.
    driver.Deliver(clock_.Expire());
    ASSERT_TRUE(driver.RunUntilReplied());
    // Only a non-zero code is required, so the test does not tie the time-out to a particular
    // error number.
    EXPECT_NE(driver.Replies()[0]["error"]["error_code"].asInt(), 0) << driver.Replies()[0];
    EXPECT_EQ(ScanAlignmentControl::RunningAlignment(), nullptr);
}

// The same fixture with an empty assist list, where the alignment stays within this sensor and one
// visitor does the whole run.
class ScanAlignmentStandaloneTest : public ScanAlignmentControlTest {
protected:
    ScanAlignmentStandaloneTest() : ScanAlignmentControlTest({}) {}
};

// An empty notice text has to give error level 0 and a failure text level 4, with the text
// arriving unchanged in the reply. No alignment command may go out, as there is no assist to
// address.
TEST_F(ScanAlignmentStandaloneTest, OneVisitorRunsToItsNoticeAndItsTextBecomesTheReply) {
    struct Case {
        const char* error;
        int level;
    };
    for (const Case& c : {Case{"", 0}, Case{kAlignFailure, 4}}) {
        SCOPED_TRACE(c.error);
        // Peers and driver are new for each case, so one reply is expected each time. `steps_`
        // belongs to the fixture and outlives the case, so it has to be cleared by hand.
        FakePeers peers;
        ControlDriver driver(hub_, layout_, peers);
        steps_.clear();
        // Copied into a string that the handler captures by value, so the handler owns its text.
        const std::string error = c.error;
        FakeModules(driver, [error](ScanAlignmentVekVisitor& visitor) { Finish(visitor, error); });
        driver.Request(AlignRequest("REQ-S"));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        EXPECT_EQ(steps_.size(), 1u);
        EXPECT_TRUE(testing::PublishedSteps(peers, kAlignForAssistGuid).empty());
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_TRUE(reply["is_end"].asBool());
        EXPECT_EQ(reply["error"]["error_level"].asInt(), c.level);
        EXPECT_EQ(reply["error"]["error_msg"].asString(), c.error);
        EXPECT_EQ(ScanAlignmentControl::RunningAlignment(), nullptr);
        clock_.Expire();
    }
}

// The alignment's work in this sensor's modules has no time-out: however
// long the capture holds the visitor, the request waits for its notice.
TEST_F(ScanAlignmentStandaloneTest, AnAlignmentHeldInTheModulesIsWaitedForUntilItsNotice) {
    FakePeers peers;
    ControlDriver driver(hub_, layout_, peers);
    std::string held;
    // The handler notes the control GUID and sends no notice, which leaves the alignment open in
    // the modules for as long as the test wants.
    FakeModules(driver, [&held](ScanAlignmentVekVisitor& visitor) { held = visitor.control_id; });
    driver.Request(AlignRequest("REQ-H"));
    ASSERT_TRUE(driver.RunUntil([&] { return !held.empty(); }));
    // In the assist test the same expiry ends the request with an error. Here no peer is awaited,
    // so it must bring no reply.
    driver.Deliver(clock_.Expire());
    driver.Settle();
    EXPECT_TRUE(driver.Replies().empty());
    // The notice's error text is left empty, so the late end still counts as a success with level
    // 0.
    NotifyHub(std::make_shared<ScanAlignmentVekNotify>(held));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_EQ(driver.Replies()[0]["error"]["error_level"].asInt(), 0) << driver.Replies()[0];
    EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-H");
    EXPECT_EQ(ScanAlignmentControl::RunningAlignment(), nullptr);
}

// A second request while an alignment runs reaches the running control. It may set the visitor's
// cancel flag, but it starts no visitor and gets no reply of its own before the alignment has
// ended.
TEST_F(ScanAlignmentStandaloneTest, CancelActsOnArrivalAndStartsNothing) {
    FakePeers peers;
    ControlDriver driver(hub_, layout_, peers);
    std::shared_ptr<ScanAlignmentVekVisitor> running;
    FakeModules(driver, [](ScanAlignmentVekVisitor&) {});  // the capture loop goes on
    driver.Request(AlignRequest("REQ-M"));
    // Waits until the modules have seen the first visitor, so that `RunningAlignment` has
    // something to return.
    ASSERT_TRUE(driver.RunUntil([&] { return !steps_.empty(); }));
    // The shared pointer keeps the visitor alive, so its cancel flag can still be read after the
    // handler has returned.
    running = ScanAlignmentControl::RunningAlignment();
    ASSERT_NE(running, nullptr);
    const std::string controlId = running->control_id;

    driver.Request(CancelRequest(false));  // no cancel key: nothing happens
    driver.Settle();
    EXPECT_FALSE(running->Cancelled());
    driver.Request(CancelRequest(true));
    // Read before `Settle`, so it holds only if the flag was set while the request was being taken
    // in. A capture loop that occupies its module could not be reached by a visitor queued behind
    // it.
    EXPECT_TRUE(running->Cancelled());  // at once, before any module step
    driver.Settle();
    // Still the single first step: the two follow-up requests have started nothing.
    EXPECT_EQ(steps_.size(), 1u);
    EXPECT_TRUE(driver.Replies().empty());

    // The loop stops and reports under the unchanged control GUID.
    auto finished = std::make_shared<ScanAlignmentVekNotify>(controlId);
    finished->error_text = kAlignFailure;
    driver.Deliver(finished);
    ASSERT_TRUE(driver.RunUntilReplied());
    // The final reply answers the last request that reached the control.
    EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-CANCEL");
    // The cancelled run ends through the ordinary failure notice, so it is reported with level 4
    // like any failed alignment.
    EXPECT_EQ(driver.Replies()[0]["error"]["error_level"].asInt(), 4);
    EXPECT_EQ(ScanAlignmentControl::RunningAlignment(), nullptr);
}

// The real visitor on a sensor whose reconstruction takes no frame: the
// core steps decide on the settings the request brought.
class ScanAlignmentVisitorTest : public ScanAlignmentControlTest {
protected:
    // Starts from an aligned sensor with six different, non-zero transform values, so a kept
    // transform, a zeroed one and a partly overwritten one can be told apart.
    ScanAlignmentVisitorTest() : ScanAlignmentControlTest({}) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.SensorTransformationTable["MAIN"] = {1, 2, 3, 4, 5, 6};
        settings.Alignment.aligned = true;
    }
    // `edit` changes the alignment settings from which the scope makes the model text, and that
    // text travels in the request. A test states only the fields it cares about.
    std::string ModelRequest(const std::function<void(setting::AlignmentSetting&)>& edit) {
        const std::string text =
            scope_.ModelText(scan::ScanCommonGuid::SensorAlignmentGuid_,
                             [&](setting::CoreSettingManager& settings) { edit(settings.Alignment); });
        Json::Value request = testing::DesktopRequest(kAlignRequestGuid, 26, "ScanAlignmentCmd", "REQ-V");
        request["parameter_serialize_string"] = text;
        return utility::JsonToStdString(request);
    }
    // Walks the real alignment and reply visitors and returns the first reply. It also checks for
    // every caller that nothing was published to peers and that the running alignment was
    // released.
    Json::Value Run(const std::string& request) {
        FakePeers peers;
        ControlDriver driver(hub_, layout_, peers);
        driver.Handle<ScanAlignmentVekVisitor>([](ScanAlignmentVekVisitor& visitor) {
            testing::WalkVisitor(visitor,
                                 EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen);
        });
        driver.Handle<SendScanAlignmentResultToFrontend>([](SendScanAlignmentResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_ReConstruction);
        });
        driver.Request(request);
        // An expectation is used because GoogleTest's fatal assertions need a function returning
        // void. For the same reason a run without a reply returns a null value below, on which the
        // caller's checks can fail without indexing an empty list.
        EXPECT_TRUE(driver.RunUntilReplied());
        EXPECT_TRUE(peers.Published().empty());
        EXPECT_EQ(ScanAlignmentControl::RunningAlignment(), nullptr);
        return driver.Replies().empty() ? Json::Value() : driver.Replies()[0];
    }
    // Returns a copy made under the lock, so the caller can compare it after the lock has been
    // released.
    static setting::AlignmentSetting Stored() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.Alignment;
    }
    // `at` throws when MAIN has no entry, so a test also fails if the visitor removes the
    // transform instead of changing it.
    static setting::SensorTransformationSetting OwnTransform() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.SensorTransformationTable.at("MAIN");
    }
};

// Request code 2 clears. The own transform goes from {1, 2, 3, 4, 5, 6} to six zeros, the sensor
// counts as unaligned, and the code is back at 0 afterwards, so the stored settings do not ask for
// the clear again.
TEST_F(ScanAlignmentVisitorTest, ClearZeroesTheTransformsAndLeavesTheSensorUnaligned) {
    const Json::Value reply = Run(ModelRequest([](setting::AlignmentSetting& a) { a.requestCode = 2; }));
    EXPECT_EQ(reply["error"]["error_level"].asInt(), 0) << reply;
    EXPECT_EQ(OwnTransform(), setting::SensorTransformationSetting{});
    EXPECT_FALSE(Stored().aligned);
    EXPECT_EQ(Stored().statusText, "UNALIGNED");
    EXPECT_EQ(Stored().requestCode, 0);
}

// Request code 1 aligns, but the reconstruction delivers no frame. The run must fail with level 4
// and leave both the old transform and the aligned state in force, as the failure text tells the
// operator.
TEST_F(ScanAlignmentVisitorTest, AnAlignmentWithoutAFrameFailsAndKeepsThePreviousTransform) {
    const Json::Value reply = Run(ModelRequest([](setting::AlignmentSetting& a) {
        a.requestCode = 1;
        a.alignmentType = 0;
        a.stationaryTargetKey = 0;
    }));
    EXPECT_EQ(reply["error"]["error_level"].asInt(), 4) << reply;
    EXPECT_EQ(reply["error"]["error_msg"].asString(), kAlignFailure);
    EXPECT_EQ(OwnTransform(), (setting::SensorTransformationSetting{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(Stored().aligned);
    EXPECT_EQ(Stored().statusText, "ALIGNED");
}

TEST_F(ScanAlignmentVisitorTest, AnUnreadableRequestIsAnsweredWithAnErrorAndChangesNothing) {
    // The first text is no JSON at all, while the second parses but is an array where an object is
    // needed. Both must end in an error reply before any setting is touched.
    for (const char* text : {"{not json", "[1, 2]"}) {
        SCOPED_TRACE(text);
        Json::Value request = testing::DesktopRequest(kAlignRequestGuid, 26, "ScanAlignmentCmd", "REQ-U");
        request["parameter_serialize_string"] = text;
        const Json::Value reply = Run(utility::JsonToStdString(request));
        EXPECT_EQ(reply["error"]["error_level"].asInt(), 4) << reply;
        EXPECT_EQ(OwnTransform(), (setting::SensorTransformationSetting{1, 2, 3, 4, 5, 6}));
        EXPECT_TRUE(Stored().aligned);
        clock_.Expire();
    }
}

TEST_F(ScanAlignmentVisitorTest, SettingsOnlyWithoutUniformSpacingFallBackToAFlatStationaryTarget) {
    {
        // The lock lives in this inner block so that it is released before `Run` works on the same
        // settings.
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.SampleMethod = 0;
    }
    // Request code 0 only takes new settings. The request asks for alignment type 1, but with
    // sample method 0 the stored type must come out as 0 with target key 0, and the transform
    // stays because nothing was measured.
    const Json::Value reply = Run(ModelRequest([](setting::AlignmentSetting& a) {
        a.requestCode = 0;
        a.alignmentType = 1;
    }));
    EXPECT_EQ(reply["error"]["error_level"].asInt(), 0) << reply;
    EXPECT_EQ(Stored().alignmentType, 0);
    EXPECT_EQ(Stored().stationaryTargetKey, 0);
    EXPECT_EQ(OwnTransform(), (setting::SensorTransformationSetting{1, 2, 3, 4, 5, 6}));
}

// A requested action other than align (1) or clear (2) asks the assists for
// nothing: in particular they do not clear their alignment.
TEST_F(ScanAlignmentControlTest, AnUnknownRequestedActionAsksTheAssistsForNothing) {
    const std::string text =
        scope_.ModelText(scan::ScanCommonGuid::SensorAlignmentGuid_,
                         [](setting::CoreSettingManager& settings) { settings.Alignment.requestCode = 3; });
    Json::Value request = testing::DesktopRequest(kAlignRequestGuid, 26, "ScanAlignmentCmd", "REQ-3");
    request["parameter_serialize_string"] = text;
    ControlDriver driver(hub_, layout_, peers_);
    // The real visitor walks here although the layout has assists, since the decision under test
    // is made in its own core steps.
    driver.Handle<ScanAlignmentVekVisitor>([](ScanAlignmentVekVisitor& visitor) {
        testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen);
    });
    driver.Handle<SendScanAlignmentResultToFrontend>([](SendScanAlignmentResultToFrontend& visitor) {
        testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_ReConstruction);
    });
    driver.Request(utility::JsonToStdString(request));
    ASSERT_TRUE(driver.RunUntilReplied());
    // Master triggers would show in this list as "M", so an empty list rules them out along with
    // the assist steps.
    EXPECT_TRUE(testing::PublishedSteps(peers_, kAlignForAssistGuid).empty());
}

// --- The reply: alignment-state outputs and the sensors' models ---

class ScanAlignmentReplyTest : public ScanAlignmentControlTest {
protected:
    ScanAlignmentReplyTest() : ScanAlignmentControlTest({"A"}) {}
    // The settings are process-wide, so the outputs and the aligned flag are reset here; otherwise
    // a later test would start with driven outputs.
    ~ScanAlignmentReplyTest() override { SetOutputs({}, false); }

    // Replaces the whole output table instead of merging into it, so the channels named by the
    // caller are the only ones left.
    static void SetOutputs(std::unordered_map<std::uint8_t, setting::DigitalOutputSetting> outputs,
                           bool aligned) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.DigitalOutputTable = std::move(outputs);
        settings.Alignment.aligned = aligned;
    }
    // Walks a reply through every module it asks for; the reply it sent.
    Json::Value WalkReply(std::vector<EModuleTyp>& visited) {
        // An empty error stands for an alignment that ended well, so the reply is shaped by the
        // settings alone.
        SendScanAlignmentResultToFrontend reply("REQ-OUT", error::ErrorMsg{});
        visited = testing::WalkVisitor(reply, EModuleTyp_Core | EModuleTyp_ReConstruction);
        const auto sent = hub_.Next(testing::HubMessage::ToFrontend, {}, std::chrono::seconds(60));
        Json::Value text;
        if (sent) {
            // The parse result is not checked: without a message, or with an unreadable one,
            // `text` holds no "is_end" and the callers' checks on the reply fail.
            utility::ParseJsonText(sent->text, text);
        }
        return text;
    }
};

// Runs seven table entries with the aligned flag on and off. An output is set only if it is
// enabled, has the alignment event and lies on a channel the head has; each other entry breaks one
// of these conditions.
TEST_F(ScanAlignmentReplyTest, EnabledAlignmentStateOutputsOnTheHeadFollowTheAlignedFlag) {
    using State = testing::RecordingHeadCamera::DigitalOutputState;
    const auto state = [](int event, int mode, int fifoWrites, int pulses) {
        State made;
        made.event = event;
        made.mode = mode;
        made.fifo_writes = fifoWrites;
        made.pulses = pulses;
        return made;
    };
    const State driven = state(0, 1, 1, 1);    // event 0, mode 1, one FIFO write and one pulse
    const State released = state(3, 0, 0, 0);  // event 3, mode 0
    const std::uint32_t kAlignmentEvent = setting::DigitalOutputSetting::kAlignmentStateEvent;
    struct Case {
        const char* what;
        std::uint8_t channel;
        setting::DigitalOutputSetting output;
        bool touched;  // whether the head's line is set at all
    };
    const Case cases[] = {
        {"enabled alignment output 1", 0, testing::DigitalOutputFor(true, kAlignmentEvent), true},
        {"enabled alignment output 2", 1, testing::DigitalOutputFor(true, kAlignmentEvent), true},
        {"disabled alignment output", 0, testing::DigitalOutputFor(false, kAlignmentEvent), false},
        {"enabled output with a measurement event", 1, testing::DigitalOutputFor(true, 0), false},
        {"enabled output with an exposure event", 0, testing::DigitalOutputFor(true, 2), false},
        {"a channel the head does not have", 2, testing::DigitalOutputFor(true, kAlignmentEvent), false},
        {"a channel far beyond the head's", 200, testing::DigitalOutputFor(true, kAlignmentEvent), false},
    };
    for (const bool aligned : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (aligned ? ", aligned" : ", not aligned"));
            // A new head for every pass, so the outputs found afterwards were set by this reply.
            testing::SimulatedHead head(scope_.Layout());
            SetOutputs({{c.channel, c.output}}, aligned);
            std::vector<EModuleTyp> visited;
            const Json::Value reply = WalkReply(visited);
            EXPECT_EQ(visited,
                      (std::vector<EModuleTyp>{EModuleTyp_Core, EModuleTyp_ReConstruction, EModuleTyp_Core}));
            EXPECT_TRUE(reply["is_end"].asBool()) << reply;
            const auto& outputs = head.Camera().outputs;
            // An output that does not qualify must not appear at all. Being set to the released
            // state would also count as touching a line that serves another purpose.
            if (!c.touched) {
                EXPECT_TRUE(outputs.empty());
                continue;
            }
            ASSERT_EQ(outputs.size(), 1u);
            ASSERT_EQ(outputs.count(c.channel), 1u);
            const State& got = outputs.at(c.channel);
            // An unaligned sensor still writes to the line: it is put into the released state with
            // no pulse, so a signal from an earlier alignment does not stay on.
            const State& want = aligned ? driven : released;
            EXPECT_EQ(std::tie(got.event, got.mode, got.fifo_writes, got.pulses),
                      std::tie(want.event, want.mode, want.fifo_writes, want.pulses));
        }
    }
}

// The visits are made by hand, because the settings have to change between the first core visit
// and the reconstruction.
TEST_F(ScanAlignmentReplyTest, SeveralOutputsAreSetFromTheFlagAsItStoodAtTheFirstCoreVisit) {
    testing::SimulatedHead head(scope_.Layout());
    const std::uint32_t kAlignmentEvent = setting::DigitalOutputSetting::kAlignmentStateEvent;
    SetOutputs({{0, testing::DigitalOutputFor(true, kAlignmentEvent)},
                {1, testing::DigitalOutputFor(true, kAlignmentEvent)}},
               true);
    SendScanAlignmentResultToFrontend reply("REQ-OUT", error::ErrorMsg{});
    reply.EntranceModule(EModuleTyp_Core);
    reply.PostUpdate();
    ASSERT_EQ(reply.GetNexVekModule(), EModuleTyp_ReConstruction);
    // A later change (and a removed output) does not reach this reply.
    SetOutputs({{0, testing::DigitalOutputFor(true, kAlignmentEvent)}}, false);
    reply.EntranceModule(EModuleTyp_ReConstruction);
    reply.PostUpdate();
    ASSERT_EQ(reply.GetNexVekModule(), EModuleTyp_Core);
    // The table now holds channel 0 alone and the flag is false, yet both outputs are set and
    // driven. The reply therefore works from what it took at its first core visit.
    EXPECT_EQ(head.Camera().outputs.size(), 2u);
    for (const auto& [channel, state] : head.Camera().outputs) {
        EXPECT_EQ(state.event, 0) << channel;
        EXPECT_EQ(state.pulses, 1) << channel;
    }
    // The answer goes out on this second core visit, after the outputs have been set, and the
    // visitor then asks for no further module.
    reply.EntranceModule(EModuleTyp_Core);
    reply.PostUpdate();
    EXPECT_EQ(reply.GetNexVekModule(), EModuleTyp_None);
    EXPECT_TRUE(hub_.Next(testing::HubMessage::ToFrontend, {}, std::chrono::seconds(60)));
    // One second is enough to look for a second message, while the first one above gets a full
    // minute so that a slow machine does not fail the test.
    EXPECT_FALSE(hub_.Next(testing::HubMessage::ToFrontend, {}, std::chrono::seconds(1))) << "answered twice";
}

// The table the reply reads is the one the digital outputs' visitor fills.
TEST_F(ScanAlignmentReplyTest, ADigitalChannelOnTheAlignmentEventDrivesItsOutputIndex) {
    using State = testing::RecordingHeadCamera::DigitalOutputState;
    struct Case {
        const char* what;
        std::uint8_t channel;
        std::uint32_t trigger_event;
        bool enable;
        bool touched;
    };
    // Digital channels 3 and 4 map to outputs 0 and 1. The first two rows must drive their output;
    // the last two fail on the enable flag and on the event.
    const Case cases[] = {
        {"channel 3 on the alignment event", 3, 3, true, true},
        {"channel 4 on the alignment event", 4, 3, true, true},
        {"channel 3 switched off", 3, 3, false, false},
        {"channel 3 on a measurement event", 3, 0, true, false},
    };
    const std::uint32_t kAlignmentEvent = setting::DigitalOutputSetting::kAlignmentStateEvent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SimulatedHead head(scope_.Layout());
        outpro::testing::ProtocolSetScope protocols(job::JobManager::Instance().GetDefaultJob()->GetGuid());
        // The sensor is aligned but the table is empty, so an entry found later can only come from
        // the digital visitor.
        SetOutputs({}, true);
        DigitalControlVisitor digital;
        digital.protocol_enable = c.enable;
        digital.channel = c.channel;
        digital.settings.enable = c.enable;
        digital.settings.trigger_event = c.trigger_event;
        digital.notify_config_finished = false;
        testing::WalkVisitor(digital, EModuleTyp_Core | EModuleTyp_ReConstruction);
        const std::uint8_t index = c.channel == 3 ? 0 : 1;
        {
            // The inner block releases the lock before the reply is walked over the same settings.
            // The count is asserted first because `at` would throw on an absent index.
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            ASSERT_EQ(settings.DigitalOutputTable.count(index), 1u);
            EXPECT_EQ(settings.DigitalOutputTable.at(index).enable, c.enable);
            EXPECT_EQ(settings.DigitalOutputTable.at(index).trigger_event, c.trigger_event);
            EXPECT_EQ(settings.DigitalOutputTable.at(index).channel, c.channel);
        }
        // The digital visitor has itself been through the reconstruction with this head. Its
        // traces are dropped here, so what is read below comes from the reply.
        head.Camera().Forget();
        std::vector<EModuleTyp> visited;
        WalkReply(visited);
        const auto outputs = head.Camera().Outputs();
        if (!c.touched) {
            EXPECT_TRUE(outputs.empty());
            continue;
        }
        ASSERT_EQ(outputs.size(), 1u);
        ASSERT_EQ(outputs.count(index), 1u);
        const State& got = outputs.at(index);
        EXPECT_EQ(std::tie(got.event, got.mode, got.pulses), std::make_tuple(0, 1, 1)) << "aligned";
        // The table writes the event as the plain number 3; this ties it to the constant, so a
        // change of the constant shows up here.
        EXPECT_EQ(kAlignmentEvent, c.trigger_event);
    }
}

// Every sensor has its own transform model. The reply must bring them all up to date with the
// settings, yet carry only the one of the sensor being edited.
TEST_F(ScanAlignmentReplyTest, TheReplyRefreshesTheTransformModelOfEverySensorAndSendsTheEditedSensorsOnly) {
    const std::string job = job::JobManager::Instance().GetDefaultJob()->GetGuid();
    auto& parameters = scan::ScanParameterManager::Instance();
    const auto assistModel =
        parameters.GetParameterModelByGuid(job, scan::ScanCommonGuid::SensorTransformationGuid_, "A");
    ASSERT_TRUE(assistModel);
    // Models are compared by their serialised text, which covers every parameter without naming
    // them.
    auto modelText = [](const std::shared_ptr<scan::ScanParameterModel>& model) {
        Json::Value value;
        model->ConvertParameterToJson(value);
        return utility::JsonToStdString(value);
    };
    const std::string before = modelText(assistModel);
    {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        // Only the settings change here; the model keeps its old text until something refreshes
        // it, which is what the reply has to do.
        settings.SensorTransformationTable["A"] = {7.5, 0, -2.5, 0, 1.25, 0};
    }
    std::vector<EModuleTyp> visited;
    const Json::Value reply = WalkReply(visited);
    const std::string after = modelText(assistModel);
    EXPECT_TRUE(after != before) << "the assist's model still shows its old transform";
    // Refreshing once more from the settings must change nothing. If it did, the reply would have
    // altered the model in some way other than taking the stored transform.
    assistModel->UpdateSettingToParameter();
    EXPECT_TRUE(modelText(assistModel) == after) << "the assist's model was not refreshed from the settings";
    // The sensors' own models stay out of the reply: the edited sensor's once.
    const std::vector<std::string> guids = testing::SettingControlScope::ReplyModels(reply);
    // MAIN and A both have a model with this GUID, so a count of 2 would mean that the assist's
    // model had slipped into the reply.
    EXPECT_EQ(std::count(guids.begin(), guids.end(), scan::ScanCommonGuid::SensorTransformationGuid_), 1)
        << reply;
}

// --- The assists' answers as the resumed visitor reads them ---

std::string ProfileAnswer(const Json::Value& zCodes, const Json::Value& xCodes = Json::Value()) {
    Json::Value answer;
    answer[AssistAnswerKeys::kActionType] = 2;
    Json::Value profile;
    // Sampling is marked uniform exactly when no x codes are given, so the flag and the
    // "profile_data_x" key below cannot contradict each other.
    profile["uniform_sampling"] = xCodes.isNull();
    profile["resolution"] = 0.5;
    profile["resolution_z"] = 0.01;
    profile["profile_data_z"] = zCodes;
    if (!xCodes.isNull()) {
        profile["profile_data_x"] = xCodes;
    }
    answer[AssistAnswerKeys::kCalProfile] = profile;
    return utility::JsonToStdString(answer);
}

Json::Value Codes(std::initializer_list<int> codes) {
    // Made an array from the start, so an empty list of codes still gives `[]` and not null.
    Json::Value array(Json::arrayValue);
    for (int code : codes) {
        array.append(code);
    }
    return array;
}

TEST(ScanAlignmentAssistAnswers, ProfilesAreDecodedAndCheckedBeforeUse) {
    SensorLayoutInfoType layout = testing::SensorLayout(true, "MAIN", {"A"});
    std::get<3>(layout)["A"] = {true, 1, 3, 0};  // row 1, column 3
    struct Case {
        const char* name;
        std::string answer;
        bool used;
    };
    // Each entry has its own reason: 40000 lies above 32767, the largest signed 16-bit value, and
    // three heights with two x codes cannot be paired. The first entry is the valid one.
    const Case cases[] = {
        {"uniform codes", ProfileAnswer(Codes({100, -200, 32000})), true},
        {"a code beyond 16 bits", ProfileAnswer(Codes({100, 40000})), false},
        {"a code that is no whole number", ProfileAnswer(Json::Value(Json::arrayValue).append(1.5)), false},
        {"x and z of different lengths", ProfileAnswer(Codes({1, 2, 3}), Codes({1, 2})), false},
        {"x without heights", ProfileAnswer(Json::Value(Json::arrayValue), Codes({1, 2, 3})), false},
        {"codes that are no array", ProfileAnswer(Json::Value("1,2")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto readings = ScanAlignmentVekVisitor::ReadAssistAnswers({{"A", {true, c.answer}}}, layout);
        // The action is read even when the profile is refused, so the exchange still knows which
        // step was answered while the device just has no profile.
        EXPECT_EQ(readings.action, 2);
        ASSERT_EQ(readings.profiles.count("A"), c.used ? 1u : 0u);
        if (c.used) {
            // The tuple gives the column before the row, the reverse of the order in the layout
            // entry above. The different values 3 and 1 would expose a swap.
            const auto& [frame, column, row, profile] = readings.profiles.at("A");
            EXPECT_EQ(column, 3u);
            EXPECT_EQ(row, 1u);
            ASSERT_EQ(profile->profile_data_z32.size(), 3u);
            // Heights are code times "resolution_z": 100 * 0.01 = 1.0 and -200 * 0.01 = -2.0. The
            // code 32000 fits into 16 bits but marks a point without a height, so it becomes
            // `InvalidValue` and not 320.
            EXPECT_NEAR(profile->profile_data_z32[0], 1.0, 1e-6);
            EXPECT_NEAR(profile->profile_data_z32[1], -2.0, 1e-6);
            EXPECT_EQ(profile->profile_data_z32[2], scan::InvalidValue);
        }
    }
}

TEST(ScanAlignmentAssistAnswers, AScaleNoFloatCanHoldLeavesNoNaNHeights) {
    SensorLayoutInfoType layout = testing::SensorLayout(true, "MAIN", {"A"});
    Json::Value answer;
    ASSERT_TRUE(utility::ParseJsonText(ProfileAnswer(Codes({100, 0, 23000})), answer));
    // A float ends near 3.4e38, so this scale would turn into infinity as a float, and infinity
    // times the code 0 is NaN. That is why a 0 stands among the codes.
    answer[AssistAnswerKeys::kCalProfile]["resolution_z"] = 4.4e93;
    const auto readings =
        ScanAlignmentVekVisitor::ReadAssistAnswers({{"A", {true, utility::JsonToStdString(answer)}}}, layout);
    // The profile is still accepted; what matters is that its heights can be compared and
    // calculated with.
    ASSERT_EQ(readings.profiles.count("A"), 1u);
    for (double z : std::get<3>(readings.profiles.at("A"))->profile_data_z32) {
        EXPECT_FALSE(std::isnan(z));
    }
}

TEST(ScanAlignmentAssistAnswers, MeasuresAndOffsetsAndWhereReadingStops) {
    SensorLayoutInfoType layout = testing::SensorLayout(true, "MAIN", {"A", "B"});
    Json::Value applied;
    applied[AssistAnswerKeys::kActionType] = 3;
    applied[AssistAnswerKeys::kCurDeviceId] = "A";
    // Eight different numbers, so the comparison below also proves that each one lands in its own
    // field and in order.
    applied[AssistAnswerKeys::kCurrentMeasure] = Codes({1, 2, 3, 4, 5, 6, 7, 8});
    applied[AssistAnswerKeys::kSensorsYOffset] = 0.25;
    const std::string text = utility::JsonToStdString(applied);

    auto readings = ScanAlignmentVekVisitor::ReadAssistAnswers({{"A", {true, text}}}, layout);
    EXPECT_EQ(readings.action, 3);
    EXPECT_EQ(readings.measurement_areas.at("A"), (setting::MeasurementAreaSetting{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_DOUBLE_EQ(readings.y_offsets.at("A"), 0.25);

    // A range that cannot be read is not taken (filled up with zeros it
    // would stand as a measured range); the offset is a key of its own.
    for (const Json::Value& measure : {Codes({1, 2, 3}), Json::Value("1,2,3,4,5,6,7,8"), Json::Value()}) {
        SCOPED_TRACE(utility::JsonToStdString(measure));
        // Starts again from the good answer in every pass, so the range is the only thing that
        // differs.
        Json::Value malformed = applied;
        malformed[AssistAnswerKeys::kCurrentMeasure] = measure;
        readings = ScanAlignmentVekVisitor::ReadAssistAnswers(
            {{"A", {true, utility::JsonToStdString(malformed)}}}, layout);
        EXPECT_EQ(readings.action, 3);
        EXPECT_TRUE(readings.measurement_areas.empty());
        ASSERT_EQ(readings.y_offsets.count("A"), 1u);
        EXPECT_DOUBLE_EQ(readings.y_offsets.at("A"), 0.25);
    }
    // Without "current_measure" the offset is still read.
    Json::Value offsetOnly = applied;
    offsetOnly.removeMember(AssistAnswerKeys::kCurrentMeasure);
    readings = ScanAlignmentVekVisitor::ReadAssistAnswers(
        {{"A", {true, utility::JsonToStdString(offsetOnly)}}}, layout);
    EXPECT_TRUE(readings.measurement_areas.empty());
    EXPECT_DOUBLE_EQ(readings.y_offsets.at("A"), 0.25);

    struct Case {
        const char* name;
        AlignmentAssistAnswers answers;
    };
    // The answer from C is the valid text used above, so only its absence from the layout can stop
    // the reading.
    const Case stops[] = {
        {"an empty answer", {{"A", {true, ""}}}},
        {"a device outside the layout", {{"C", {true, text}}}},
        {"an answer that is no JSON", {{"A", {true, "{not json"}}}},
    };
    for (const Case& c : stops) {
        SCOPED_TRACE(c.name);
        readings = ScanAlignmentVekVisitor::ReadAssistAnswers(c.answers, layout);
        // Action 0 is the default of the readings: a stop comes before the action is taken, so the
        // resumed visitor has no step to continue with.
        EXPECT_EQ(readings.action, 0);
        EXPECT_TRUE(readings.measurement_areas.empty());
    }
}

// An answer may say whether the assist's step ran. A missing flag counts as yes, but a flag that
// is present must be a true boolean, so the string "false" is refused as well.
TEST(ScanAlignmentAssistAnswers, ARangeMarkedAsNoMeasurementIsNotTaken) {
    SensorLayoutInfoType layout = testing::SensorLayout(true, "MAIN", {"A"});
    struct Case {
        const char* name;
        Json::Value vekResult;  // left out when null
        bool taken;
    };
    const Case cases[] = {
        {"the step ran", true, true},
        {"no word whether it ran", Json::Value(), true},
        {"the step did not run", false, false},
        {"a flag that is no boolean", "false", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value answer;
        answer[AssistAnswerKeys::kActionType] = 3;
        answer[AssistAnswerKeys::kCurDeviceId] = "A";
        // All zeros on purpose: the first two cases accept this range, so zeros alone are no
        // ground for refusal and the flag decides.
        answer[AssistAnswerKeys::kCurrentMeasure] = Codes({0, 0, 0, 0, 0, 0, 0, 0});
        answer[AssistAnswerKeys::kSensorsYOffset] = 0.0;
        if (!c.vekResult.isNull()) {
            answer[AssistAnswerKeys::kVekResult] = c.vekResult;
        }
        const auto readings = ScanAlignmentVekVisitor::ReadAssistAnswers(
            {{"A", {true, utility::JsonToStdString(answer)}}}, layout);
        EXPECT_EQ(readings.action, 3);
        EXPECT_EQ(readings.measurement_areas.count("A"), c.taken ? 1u : 0u);
        // The offset is dropped together with the range here. With a malformed range it is kept,
        // because there the step did run and only one key was unreadable.
        EXPECT_EQ(readings.y_offsets.count("A"), c.taken ? 1u : 0u);
    }
}

}  // namespace
}  // namespace Quorvane::route
