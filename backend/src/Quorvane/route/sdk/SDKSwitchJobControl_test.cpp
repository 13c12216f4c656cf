/*
 * Drives a job switch through MixtureSupportState without running a module or a second sensor. The
 * tests take what the control posts from the RouteTestHub and hand back the notifies that modules,
 * other sensors and expired waits would send. One sensor goes from the switch straight to the
 * module sync; with assist sensors the parameters, the exchange and the assist info come in
 * between. Steps are taken in that order, as the control posts the next one only after the
 * previous report. Close then runs the ending and returns the result text that the tests compare.
 */
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/sdk/SDKSwitchJobControl.h"
#include "Quorvane/route/states/MixtureSupportState.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "Quorvane/sdk_server/ISDkControlInfo.h"
#include "Quorvane/sdk_server/JobSwitchVisitor.h"
#include "Quorvane/sdk_server/SDKControlVekResultPack.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <limits>

namespace Quorvane::route {
namespace {

using testing::HubMessage;

// A main sensor with these assist sensors, enabled unless listed as disabled.
SensorLayoutInfoType SwitchLayout(std::initializer_list<const char*> assists,
                                  std::initializer_list<const char*> disabled = {}) {
    // Element 0 of the layout marks the main sensor and element 3 maps an assist's id to its
    // entry, whose first field is the enabled flag. SwitchLayout({"A1"}, {"OFF"}) therefore gives
    // two entries, A1 with true and OFF with false.
    SensorLayoutInfoType layout;
    std::get<0>(layout) = true;
    for (const char* id : assists) {
        std::get<0>(std::get<3>(layout)[id]) = true;
    }
    // A disabled sensor keeps its key in the map with a value-initialised entry. This loop runs
    // second, so an id in both lists ends up disabled.
    for (const char* id : disabled) {
        std::get<3>(layout)[id] = {};
    }
    return layout;
}

// GoogleTest builds a new fixture for each test, so the modules and the hub start afresh. The
// helpers that return a value use EXPECT or an error text, because ASSERT macros can only be used
// in functions returning void.
class SdkJobSwitch : public ::testing::Test {
protected:
    // Time-outs reach the control only when a test hands them over.
    void SetUp() override { CommonControlBase::SetWaitTimeout(std::chrono::milliseconds(50)); }
    // The time-out is shared by all controls of the process, so the default has to come back
    // before another test runs.
    void TearDown() override { CommonControlBase::SetWaitTimeout(CommonControlBase::kDefaultWaitTimeout); }

    // Brings a new request up to the point where the JobSwitchVisitor is the next visitor in the
    // hub. A failed ASSERT leaves only this helper and not the calling test, which then fails at
    // its own next check.
    void Start(MixtureSupportState& mixture, std::uint32_t index) {
        mixture.InitState();
        auto request = std::make_shared<SDKClientRequstNotify>();
        auto info = std::make_shared<SwitchJobControlInfo>(CommonSDKControlID::switch_job_control_);
        info->job_index_ = index;
        request->control_info_ = info;
        mixture.ProcessStateNotify(request);
        Hand(mixture, InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
        // No modules run here: the preparation reports as on a device without them.
        auto prepare = hub.Next(HubMessage::Visitor);
        ASSERT_TRUE(prepare);
        prepare->visitor->OnDropped();
        Hand(mixture, ControlNotifyName::pre_control_vek_finish_notify_);
    }
    // Plays the hub's part for one notify: takes it out by name and passes it to the state. A
    // missing notify fails with its name and nothing is processed.
    void Hand(MixtureSupportState& mixture, const std::string& name) {
        auto notify = hub.NextNotify(name);
        ASSERT_TRUE(notify) << name;
        mixture.ProcessStateNotify(notify);
    }
    // Null means either that no visitor was waiting or that it had another type. The visitor is
    // taken out in both cases, so a test has to ask for the types in the order they are posted.
    template <class Visitor>
    std::shared_ptr<Visitor> Next() {
        auto message = hub.Next(HubMessage::Visitor);
        return message ? std::dynamic_pointer_cast<Visitor>(message->visitor) : nullptr;
    }
    // The restoring step, the release and the interaction's end; then the
    // result the notify clients get.
    std::string Close(MixtureSupportState& mixture) {
        // Two restoring visitors are expected, and each is dropped instead of run so that the
        // control can go on. The returned text differs from any packed result, so the comparison
        // in the test shows where the ending stopped.
        for (int step = 0; step < 2; ++step) {
            auto restore = hub.Next(HubMessage::Visitor);
            if (!restore) return "no restoring step";
            restore->visitor->OnDropped();
        }
        Hand(mixture, ControlNotifyName::post_control_vek_finish_notify_);
        Hand(mixture, CommonNotifyName::reset_state_control_ptr_);
        Hand(mixture, InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
        // The result is read only after the interaction has ended. With an empty queue body stays
        // null and the text "no result" is returned, not a null dereference.
        std::shared_ptr<std::string> body;
        FrameMemoryManager::Instance().notify_msg_queue_->try_dequeue(body);
        return body ? *body : std::string("no result");
    }
    // The expected text comes from the packer itself, so the tests depend on the control id and
    // the code but not on how the pack is laid out.
    static std::string SwitchResult(std::uint16_t code) {
        return *SDKControlVekResultPack::PackCommonResult(CommonSDKControlID::switch_job_control_, code);
    }
    // Builds another sensor's reply. The run-time GUID ties it to one request and device_id names
    // the assist. The extension travels as a string inside the JSON, not as a nested object, so a
    // test can also send text that does not parse.
    static std::shared_ptr<IStateNotify> Answer(const char* guid, const std::string& runTimeGuid,
                                                const std::string& device, const std::string& extension = "") {
        Json::Value value;
        value["guid"] = guid;
        value["feed_back_cmd_run_time_guid"] = runTimeGuid;
        value["device_id"] = device;
        value["ext_str"] = extension;
        return std::make_shared<BackendRequstNotify>(std::make_shared<std::string>(utility::JsonToStdString(value)));
    }
    // A switch on a main sensor with assist A1 up to the parameters sent; the
    // request's run-time GUID.
    std::string SwitchUpToTheExchange(MixtureSupportState& mixture) {
        // Reports the switch as applied and the parameters as generated, each after its visitor
        // was taken. On return the command is out and the control waits for the answers.
        Start(mixture, 1);
        EXPECT_TRUE(Next<JobSwitchVisitor>());
        mixture.ProcessStateNotify(std::make_shared<SdkVisitorFinishNotify>(
            CommonNotifyName::switch_job_vek_finish_notify_, SdkResultCode::kApplied));
        EXPECT_TRUE(Next<GenAssistAndMasterInfoVisitor>());
        mixture.ProcessStateNotify(std::make_shared<GenAssistAndMasterInfoFinishedNotify>("{\"p\":1}"));
        // The GUID is read from the command that was sent, since answers with any other value are
        // not counted for this request.
        return NextCommand()["run_time_guid"].asString();
    }
    // The short circuit keeps a missing message from being dereferenced. In that case the
    // expectation fails and a null JSON value is returned, from which asString gives an empty
    // text.
    Json::Value NextCommand() {
        auto sent = hub.Next(HubMessage::ToOtherBackends);
        Json::Value value;
        EXPECT_TRUE(sent && utility::ParseJsonText(sent->text, value));
        return value;
    }

    testing::SdkModules modules;
    testing::RouteTestHub hub;
};

// The GUID tells a master's answer from an assist's. The master's answers in these tests carry an
// empty device id.
constexpr const char* kMasterAnswer = "400C46D4-3876-4A1F-B532-A485BD47C60C";
constexpr const char* kAssistAnswer = "113E514A-2D14-4093-9941-A9DF9680CD4D";

// The refused code goes in with the switch's report and must still be the result after a
// successful module sync, so the later step may not overwrite it.
TEST_F(SdkJobSwitch, OnOneSensorTheModulesFollowAndTheSwitchCodeIsAnswered) {
    MixtureSupportState mixture{SwitchLayout({})};
    Start(mixture, 4);
    auto switching = Next<JobSwitchVisitor>();
    ASSERT_TRUE(switching);
    EXPECT_EQ(switching->job_index_, 4u);
    mixture.ProcessStateNotify(std::make_shared<SdkVisitorFinishNotify>(CommonNotifyName::switch_job_vek_finish_notify_,
                                                                         SdkResultCode::kRefused));
    ASSERT_TRUE(Next<SyncJobInfoToAllModulesVekVisitor>()) << "the modules follow even a refused switch";
    mixture.ProcessStateNotify(
        std::make_shared<IStateNotify>(CommonNotifyName::sync_job_info_to_all_modules_finished_notify_));
    EXPECT_EQ(Close(mixture), SwitchResult(SdkResultCode::kRefused));
    EXPECT_FALSE(hub.Has(HubMessage::ToOtherBackends));
}

TEST_F(SdkJobSwitch, WithAssistSensorsEveryAnswerOfThisRequestIsCollectedFirst) {
    {
        // The master flag is set before the state is built, so the exchange also waits for the
        // master. The block ends the settings lock before the state runs.
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        settings.sensor_layout_.master_existed = true;
    }
    // OFF is in the layout but disabled. It sends no answer below and the exchange still
    // completes, so only enabled assists are waited for.
    MixtureSupportState mixture{SwitchLayout({"A1", "A2"}, {"OFF"})};
    Start(mixture, 1);
    ASSERT_TRUE(Next<JobSwitchVisitor>());
    mixture.ProcessStateNotify(std::make_shared<SdkVisitorFinishNotify>(CommonNotifyName::switch_job_vek_finish_notify_,
                                                                         SdkResultCode::kApplied));
    ASSERT_TRUE(Next<GenAssistAndMasterInfoVisitor>());
    mixture.ProcessStateNotify(std::make_shared<GenAssistAndMasterInfoFinishedNotify>("{\"p\":1}"));
    const Json::Value parameters = NextCommand();
    EXPECT_EQ(parameters["guid"].asString(), "7F86D48C-EA48-4CF7-8994-62E08AB0AB12");
    EXPECT_EQ(parameters["ret_param_serialize_string"].asString(), "{\"p\":1}");
    const std::string runTime = parameters["run_time_guid"].asString();
    ASSERT_FALSE(runTime.empty());

    mixture.ProcessStateNotify(Answer(kAssistAnswer, runTime, "A1",
                                      R"({"current_measure":[1,2,3],"cur_img_size":{"cur_img_width":640,)"
                                      R"("cur_img_height":480},"y_offset":2.5})"));
    // Neither of the next two answers may count. If the one with the foreign run-time GUID did,
    // A1, A2 and the master would be complete and the assist visitor would already be in the hub
    // at the check below.
    mixture.ProcessStateNotify(Answer(kAssistAnswer, runTime, "A9"));             // not in the layout
    mixture.ProcessStateNotify(Answer(kAssistAnswer, "another request", "A2"));  // another request's
    mixture.ProcessStateNotify(Answer(kMasterAnswer, runTime, ""));
    EXPECT_FALSE(hub.Has(HubMessage::Visitor)) << "A2 has not answered";
    // An extension that does not parse still counts as A2's answer and completes the exchange; it
    // only leaves A2 without a range.
    mixture.ProcessStateNotify(Answer(kAssistAnswer, runTime, "A2", "not json"));
    auto assists = Next<SyncAllAssistCurInfoVekVisitor>();
    ASSERT_TRUE(assists);
    // A range has eight places. The three numbers sent fill the first ones and the other five stay
    // 0.
    EXPECT_EQ(assists->measure_ranges.at("A1"), (std::array<double, 8>{1, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(assists->image_sizes.at("A1"), (std::pair<std::uint32_t, std::uint32_t>{640, 480}));
    EXPECT_EQ(assists->y_offsets.at("A1"), 2.5);
    EXPECT_EQ(assists->measure_ranges.count("A2"), 0u);

    mixture.ProcessStateNotify(
        std::make_shared<IStateNotify>(CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_));
    ASSERT_TRUE(Next<SyncJobInfoToAllModulesVekVisitor>());
    // The rate is rounded up to a whole number: 29.2 goes out as 30, where rounding to the nearest
    // would give 29. The trigger distance is a command of its own and leaves first.
    mixture.ProcessStateNotify(std::make_shared<MultiSensorNeedAdjustFpsNotify>(120, 29.2));
    const Json::Value distance = NextCommand();
    EXPECT_EQ(distance["trigger_distance"].asUInt(), 120u);
    const Json::Value fps = NextCommand();
    EXPECT_EQ(fps["guid"].asString(), "3906FEF2-00E7-4E84-9719-2794652CACF8");
    EXPECT_EQ(fps["fps"].asUInt64(), 30u);
    // The second round is collected anew under the same run-time GUID. A2 answers before A1 this
    // time, as the order of answers does not matter.
    for (const char* device : {"A2", "A1"}) {
        mixture.ProcessStateNotify(Answer(kAssistAnswer, runTime, device));
    }
    mixture.ProcessStateNotify(Answer(kMasterAnswer, runTime, ""));
    // Here the finish notify of the module sync is taken from the hub after the last answer, not
    // built by the test as in the others.
    Hand(mixture, CommonNotifyName::sync_job_info_to_all_modules_finished_notify_);
    EXPECT_EQ(Close(mixture), SwitchResult(SdkResultCode::kApplied));
}

TEST_F(SdkJobSwitch, AnAssistRangeImageSizeOrOffsetOutOfRangeEndsTheRequestWithTheFailureCode) {
    struct Case {
        const char* what;
        std::string extension;
        // True when the request goes on after the answer, not when a value was kept: members of
        // other types are taken but leave no image size.
        bool taken;
    };
    // The refused sizes each break a different bound: below zero, above 32 bits, the largest
    // 32-bit value, which is still too large for the settings, and a fraction.
    const Case cases[] = {
        {"usable values",
         R"({"current_measure":[1,2],"cur_img_size":{"cur_img_width":640,"cur_img_height":480},)"
         R"("y_offset":2.5})",
         true},
        {"members of other types are passed over",
         R"({"current_measure":["a"],"cur_img_size":[1],"y_offset":"b"})", true},
        {"a negative width", R"({"cur_img_size":{"cur_img_width":-1,"cur_img_height":480}})", false},
        {"a width beyond 32 bits", R"({"cur_img_size":{"cur_img_width":1e19,"cur_img_height":480}})", false},
        {"a width beyond what the settings hold",
         R"({"cur_img_size":{"cur_img_width":4294967295,"cur_img_height":480}})", false},
        {"a height that is no whole number", R"({"cur_img_size":{"cur_img_width":640,"cur_img_height":0.5}})",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own state and request, so an earlier case's answers cannot complete
        // this one.
        MixtureSupportState mixture{SwitchLayout({"A1"})};
        const std::string runTime = SwitchUpToTheExchange(mixture);
        mixture.ProcessStateNotify(Answer(kAssistAnswer, runTime, "A1", c.extension));
        if (c.taken) {
            auto assists = Next<SyncAllAssistCurInfoVekVisitor>();
            ASSERT_TRUE(assists);
            // The case with members of other types has no entry for A1, and at() would throw
            // there.
            if (assists->image_sizes.count("A1") != 0) {
                EXPECT_EQ(assists->image_sizes.at("A1"), (std::pair<std::uint32_t, std::uint32_t>{640, 480}));
            }
            mixture.ProcessStateNotify(std::make_shared<IStateNotify>(
                CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_));
            ASSERT_TRUE(Next<SyncJobInfoToAllModulesVekVisitor>());
            mixture.ProcessStateNotify(std::make_shared<IStateNotify>(
                CommonNotifyName::sync_job_info_to_all_modules_finished_notify_));
        }
        // After a refused answer no sync step is played; the ending has to follow at once with the
        // failure code.
        EXPECT_EQ(Close(mixture), SwitchResult(c.taken ? SdkResultCode::kApplied : SdkResultCode::kFailed));
        // Removes whatever notifies are left, so that the next case does not take them for its
        // own.
        hub.Clear();
    }
}

// NaN fails every ordered comparison, infinity passes a plain check for above zero, and 5e9 is
// finite but beyond the 32-bit maximum of 4294967295, so one comparison with 0 would not stop them
// all.
TEST_F(SdkJobSwitch, AFrameRateThatIsNoPositiveNumberReachesNoOtherSensor) {
    const double rates[] = {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), 5e9};
    for (double rate : rates) {
        SCOPED_TRACE(rate);
        MixtureSupportState mixture{SwitchLayout({"A1"})};
        const std::string runTime = SwitchUpToTheExchange(mixture);
        mixture.ProcessStateNotify(Answer(kAssistAnswer, runTime, "A1"));
        ASSERT_TRUE(Next<SyncAllAssistCurInfoVekVisitor>());
        mixture.ProcessStateNotify(
            std::make_shared<IStateNotify>(CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_));
        ASSERT_TRUE(Next<SyncJobInfoToAllModulesVekVisitor>());
        mixture.ProcessStateNotify(std::make_shared<MultiSensorNeedAdjustFpsNotify>(120, rate));
        // The trigger distance of 120 is usable by itself, yet it must stay back too: the rate has
        // to be checked before the first of the two commands leaves.
        EXPECT_FALSE(hub.Has(HubMessage::ToOtherBackends)) << "no trigger distance and no frame rate of 0";
        EXPECT_EQ(Close(mixture), SwitchResult(SdkResultCode::kFailed));
        hub.Clear();
    }
}

TEST_F(SdkJobSwitch, AJobWithoutSettingsForTheOtherSensorsSendsThemNothing) {
    // The second report has the right name but not the type that carries the settings. It must end
    // the same way as an empty text.
    const std::shared_ptr<IStateNotify> reports[] = {
        std::make_shared<GenAssistAndMasterInfoFinishedNotify>(""),
        std::make_shared<IStateNotify>(CommonNotifyName::gen_assist_and_master_info_finished_notify_)};
    for (const auto& generated : reports) {
        MixtureSupportState mixture{SwitchLayout({"A1"})};
        Start(mixture, 1);
        ASSERT_TRUE(Next<JobSwitchVisitor>());
        mixture.ProcessStateNotify(std::make_shared<SdkVisitorFinishNotify>(
            CommonNotifyName::switch_job_vek_finish_notify_, SdkResultCode::kApplied));
        ASSERT_TRUE(Next<GenAssistAndMasterInfoVisitor>());
        mixture.ProcessStateNotify(generated);
        EXPECT_FALSE(hub.Has(HubMessage::ToOtherBackends)) << "empty settings would wipe their job";
        EXPECT_EQ(Close(mixture), SwitchResult(SdkResultCode::kFailed));
        hub.Clear();
    }
}

// The switch itself was applied, but the result is the time-out code, since the request also
// covers the other sensors' answers.
TEST_F(SdkJobSwitch, OtherSensorsThatNeverAnswerEndTheRequestWithTheTimeOutCode) {
    MixtureSupportState mixture{SwitchLayout({"A1"})};
    Start(mixture, 1);
    ASSERT_TRUE(Next<JobSwitchVisitor>());
    mixture.ProcessStateNotify(std::make_shared<SdkVisitorFinishNotify>(CommonNotifyName::switch_job_vek_finish_notify_,
                                                                         SdkResultCode::kApplied));
    ASSERT_TRUE(Next<GenAssistAndMasterInfoVisitor>());
    mixture.ProcessStateNotify(std::make_shared<GenAssistAndMasterInfoFinishedNotify>("{\"p\":1}"));
    // Takes the parameter command out of the hub; no answer to it follows.
    NextCommand();
    // The earlier waits' time-outs are stale; the exchange's one ends it.
    for (int i = 0; i < 3; ++i) {
        Hand(mixture, IStateControlForSDK::sdk_control_wait_timeout_notify_);
    }
    EXPECT_EQ(Close(mixture), SwitchResult(SdkResultCode::kTimedOut));
}

}  // namespace
}  // namespace Quorvane::route
