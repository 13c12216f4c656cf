/*
 * Plays both ends of the SDK request path by hand: a test feeds a request into the state machine,
 * takes from the fake hub the notification or visitor that the serving control posted, and stands
 * in for the modules by feeding back their finish notification. The control moves on only when
 * those notifications return, so the order of the calls in a test is the protocol it checks.
 * Answers are read from a process-wide notify queue. Later tests add assist sensors that answer
 * through fake peers, walk visitors through simulated modules, and check which guids get a
 * control.
 */
#include "Quorvane/route/sdk/SDKRequestControls.h"

#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForSDK.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/geometry/ScanRoiControlVisitor.h"
#include "Quorvane/route/geometry/ScanRoiExchange.h"
#include "Quorvane/route/states/MixtureSupportState.h"
#include "Quorvane/route/states/SDKSupportState.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "Quorvane/sdk_server/ISDkControlInfo.h"
#include "Quorvane/sdk_server/PlayTriggerVisitor.h"
#include "Quorvane/sdk_server/PointCloudLengthVisitor.h"
#include "Quorvane/sdk_server/SDKControlVekResultPack.h"
#include "Quorvane/sdk_server/ScanModelControlVisitor.h"
#include "Quorvane/sdk_server/SdkRebootVekVisitor.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"
#include "Quorvane/sdk_server/SoftTriggerVisitor.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace Quorvane::route {
namespace {

using testing::HubMessage;
using Id = CommonSDKControlID;

// Sets only the first element and leaves the rest at their defaults, so the assist map is empty
// and controls built on this layout see no assist sensors. SystemLayout() starts from it and adds
// them.
SensorLayoutInfoType SdkMainLayout() {
    SensorLayoutInfoType layout;
    std::get<0>(layout) = true;
    return layout;
}

// The record is built from the guid alone, so its other fields keep their defaults. A test that
// needs a particular value casts control_info_ to the concrete type and sets it before the request
// is processed. With interaction false the request runs without the begin and end notifications.
template <class Info>
std::shared_ptr<SDKClientRequstNotify> SdkRequestOf(const std::string& guid, bool interaction = true) {
    auto request = std::make_shared<SDKClientRequstNotify>();
    request->control_info_ = std::make_shared<Info>(guid);
    request->interaction_ = interaction;
    return request;
}

// Runs requests on a main sensor without assist sensors. In these tests Owner() is 2 while an SDK
// request is being served and 0 once nobody holds the state machine, so a closing check for 0
// shows that the next request could start.
class SdkRequestFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // The wait timeout is static and shared by all controls. 50 ms keeps the tests that let a
        // wait run out short, and TearDown has to put the default back or later tests in the same
        // process would inherit it.
        CommonControlBase::SetWaitTimeout(std::chrono::milliseconds(50));
        mixture.InitState();
        mixture.VekState();
    }
    void TearDown() override { CommonControlBase::SetWaitTimeout(CommonControlBase::kDefaultWaitTimeout); }

    // Hands the next hub notification of that name back, as the hub would.
    void Return(const std::string& name) {
        // The assertion leaves only this helper when the notification is missing; the calling test
        // goes on and fails at its later checks. The name is streamed out to show which step of
        // the protocol did not happen.
        auto notify = hub.NextNotify(name);
        ASSERT_TRUE(notify) << name;
        mixture.ProcessStateNotify(notify);
    }
    // The next visitor the controls posted.
    IModuleVisitorSharedPtr NextVisitor() {
        // Takes the visitor out of the hub, so a second call gives the one posted after it. Null
        // stands for nothing posted, which the callers turn into a failed assertion or cast.
        auto message = hub.Next(HubMessage::Visitor);
        return message ? message->visitor : nullptr;
    }
    // The next result body on the notify queue, if one is there.
    std::optional<std::string> NextResult() {
        std::shared_ptr<std::string> body;
        // try_dequeue does not block, so a result has to be on the queue already when this is
        // called. A null body counts as no result. The queue outlives the fixture, so a test
        // should read every answer it causes.
        if (!FrameMemoryManager::Instance().notify_msg_queue_->try_dequeue(body) || !body) {
            return std::nullopt;
        }
        return *body;
    }
    // The expected text comes from the packer itself, so a comparison checks the guid and the code
    // together without fixing the layout of the body in the tests.
    static std::string Result(const std::string& guid, std::uint16_t code) {
        return *SDKControlVekResultPack::PackCommonResult(guid, code);
    }
    // Takes the place of the module's report: the visitor itself is not run, and the notification
    // goes straight to the state machine without passing through the hub.
    void Finish(const std::string& name, std::uint16_t code) {
        mixture.ProcessStateNotify(std::make_shared<SdkVisitorFinishNotify>(name, code));
    }

    // Members are built in this order and destroyed in reverse, so the modules and the hub exist
    // before the state machine and are still there when it goes away.
    testing::SdkModules modules;
    testing::RouteTestHub hub;
    MixtureSupportState mixture{SdkMainLayout()};
};

TEST_F(SdkRequestFlow, ASoftTriggerRunsWithoutAnInteractionAndAnswersTheVisitorsCode) {
    // The false is the point of this test: the request must go straight to its visitor, which is
    // why no begin notification is handed back first.
    mixture.ProcessStateNotify(SdkRequestOf<SoftTriggerControlInfo>(Id::soft_trigger_control_, false));
    auto visitor = NextVisitor();
    ASSERT_TRUE(std::dynamic_pointer_cast<SoftTriggerVisitor>(visitor));
    EXPECT_FALSE(hub.Has(HubMessage::Notify, [](const HubMessage& m) {
        return m.notify->GetNotifyName() ==
               InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_;
    }));
    // A refusal is fed in rather than a success, so the test would notice a control that answers
    // with a fixed code instead of the one the visitor reported.
    Finish(CommonNotifyName::soft_trigger_visitor_vek_finish_notify_, SdkResultCode::kRefused);
    // The control does not release the state machine inside the finish notification; it asks for
    // its own reset through the hub. Until that reset comes back there is nothing to compare in
    // the next line.
    Return(CommonNotifyName::reset_state_control_ptr_);
    EXPECT_EQ(NextResult(), Result(Id::soft_trigger_control_, SdkResultCode::kRefused));
    EXPECT_EQ(mixture.Owner(), 0);
}

TEST_F(SdkRequestFlow, ARequestIsBracketedByAnInteractionAndAnsweredAfterItsEnd) {
    auto request = SdkRequestOf<ScanModelControlInfo>(Id::scan_model_control_);
    std::static_pointer_cast<ScanModelControlInfo>(request->control_info_)->scan_model_ = 2;
    mixture.ProcessStateNotify(request);
    // The state machine is taken as soon as the request is processed, before the begin
    // notification has made its round trip.
    EXPECT_EQ(mixture.Owner(), 2);
    Return(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
    auto visitor = std::dynamic_pointer_cast<ScanModelControlVisitor>(NextVisitor());
    ASSERT_TRUE(visitor);
    EXPECT_EQ(visitor->scan_model_, 2);

    // From here the order matters: the visitor's code is reported, the control is reset, and then
    // the end notification returns. The answer may appear after the last of these only, so the
    // queue is checked as empty in between.
    Finish(CommonNotifyName::sdk_scan_model_vek_finish_notify_, SdkResultCode::kApplied);
    Return(CommonNotifyName::reset_state_control_ptr_);
    EXPECT_FALSE(NextResult()) << "answered only once the interaction has ended";
    Return(InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
    EXPECT_EQ(NextResult(), Result(Id::scan_model_control_, SdkResultCode::kApplied));
    EXPECT_EQ(mixture.Owner(), 0);
    // Besides the owner, the SDK state must have let go of the control that served the request, or
    // a later notification could still reach it.
    EXPECT_EQ(mixture.SdkState()->CurrentControl(), nullptr);
}

// Walks the same steps as the scan mode request, this time with a floating point value that has to
// arrive in the visitor unchanged.
TEST_F(SdkRequestFlow, ALengthRequestPostsTheLengthVisitorAndAnswersItsCode) {
    auto request = SdkRequestOf<PointCloudLengthControlInfo>(Id::point_cloud_length_control_);
    std::static_pointer_cast<PointCloudLengthControlInfo>(request->control_info_)->length_ = 150.0;
    mixture.ProcessStateNotify(request);
    Return(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
    auto visitor = std::dynamic_pointer_cast<PointCloudLengthVisitor>(NextVisitor());
    ASSERT_TRUE(visitor);
    EXPECT_DOUBLE_EQ(visitor->length_, 150.0);
    Finish(CommonNotifyName::point_cloud_length_vek_finish_notify_, SdkResultCode::kApplied);
    Return(CommonNotifyName::reset_state_control_ptr_);
    Return(InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
    EXPECT_EQ(NextResult(), Result(Id::point_cloud_length_control_, SdkResultCode::kApplied));
    EXPECT_EQ(mixture.Owner(), 0);
}

// Two requests back to back: the second is dropped without an answer, the
// first runs and is the only one answered.
TEST_F(SdkRequestFlow, ARequestWhileAnotherIsInProgressIsDroppedWithoutAnAnswer) {
    mixture.ProcessStateNotify(SdkRequestOf<ScanModelControlInfo>(Id::scan_model_control_));
    // The second request is of another kind on purpose: the type of the visitor posted afterwards
    // then tells which of the two is being served.
    mixture.ProcessStateNotify(SdkRequestOf<TriggerSourceControlInfo>(Id::trigger_source_control_));
    EXPECT_FALSE(NextResult());
    EXPECT_EQ(mixture.Owner(), 2);
    Return(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
    EXPECT_TRUE(std::dynamic_pointer_cast<ScanModelControlVisitor>(NextVisitor()));
    EXPECT_FALSE(hub.Has(HubMessage::Visitor)) << "the dropped request posts nothing";
    Finish(CommonNotifyName::sdk_scan_model_vek_finish_notify_, SdkResultCode::kApplied);
    Return(CommonNotifyName::reset_state_control_ptr_);
    Return(InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
    EXPECT_EQ(NextResult(), Result(Id::scan_model_control_, SdkResultCode::kApplied));
    // The first read took the answer of the served request. This second read must find the queue
    // empty, which shows that the dropped request was not kept and answered later.
    EXPECT_FALSE(NextResult());
    EXPECT_EQ(mixture.Owner(), 0);
}

TEST_F(SdkRequestFlow, AVisitorThatNeverAnswersEndsTheRequestWithTheTimeOutCode) {
    mixture.ProcessStateNotify(SdkRequestOf<SoftTriggerControlInfo>(Id::soft_trigger_control_, false));
    // Taking the visitor without reporting a finish is what lets the wait run out. After the 50 ms
    // set in SetUp the control's timeout notification reaches the hub, and handing it back ends
    // the request.
    ASSERT_TRUE(NextVisitor());
    Return(IStateControlForSDK::sdk_control_wait_timeout_notify_);
    Return(CommonNotifyName::reset_state_control_ptr_);
    EXPECT_EQ(NextResult(), Result(Id::soft_trigger_control_, SdkResultCode::kTimedOut));
    // A late answer of the visitor changes nothing.
    Finish(CommonNotifyName::soft_trigger_visitor_vek_finish_notify_, SdkResultCode::kApplied);
    // The late report carries kApplied, so a control that still listened would put a second,
    // contradicting answer on the queue.
    EXPECT_FALSE(NextResult());
    EXPECT_EQ(mixture.Owner(), 0);
}

// Play state, exposure, laser, full image and IO level are answered 0 once
// their visitor finished, and 1 when it failed (a module threw, the camera
// did not start); a reboot is answered only when its command failed.
TEST_F(SdkRequestFlow, RequestsAnsweredZeroUnlessTheirVisitorFailedAndAFailedRebootAnsweredOne) {
    // One row is one request and the report its visitor gives. The code serves twice: it is fed in
    // as the visitor's result and expected in the answer, so 0 in gives 0 out and 1 in gives 1
    // out.
    struct Case {
        // A factory rather than a request, because several rows share it and each run needs a
        // request object of its own.
        std::function<std::shared_ptr<SDKClientRequstNotify>()> request;
        // Tells whether the control posts a preparing visitor before its own and restoring ones
        // after it. This is separate from the interaction, which every row here has, the play
        // request included.
        bool bracketed;
        std::string finish;
        std::uint16_t code;
    };
    const std::string play = CommonNotifyName::play_trigger_vistor_vek_finish_notify_;
    const std::string exposure = CommonNotifyName::exposure_change_finish_notify_;
    const std::string laser = CommonNotifyName::laser_state_change_finish_notify_;
    const std::string fullImage = CommonNotifyName::full_image_model_change_finish_notify_;
    const std::string io = CommonNotifyName::io_level_signal_state_change_finish_notify_;
    const auto playRequest = [] { return SdkRequestOf<PlayStateControlInfo>(Id::play_state_control_); };
    const auto exposureRequest = [] {
        return SdkRequestOf<ScanExposureControlInfo>(Id::change_exposure_control_);
    };
    const auto laserRequest = [] {
        return SdkRequestOf<LaserStateControlInfo>(Id::change_laser_state_control_);
    };
    const auto fullImageRequest = [] {
        return SdkRequestOf<FullImageControlInfo>(Id::full_image_model_control_);
    };
    const auto ioRequest = [] {
        return SdkRequestOf<IOLevelSignalControlInfo>(Id::io_trigger_state_control_);
    };
    // The reboot has only a failing row, since a reboot command that worked is not answered and
    // the loop below expects an answer for each row.
    const Case cases[] = {
        {playRequest, false, play, 0},
        {playRequest, false, play, 1},
        {exposureRequest, true, exposure, 0},
        {exposureRequest, true, exposure, 1},
        {laserRequest, true, laser, 0},
        {laserRequest, true, laser, 1},
        {fullImageRequest, true, fullImage, 0},
        {fullImageRequest, true, fullImage, 1},
        {ioRequest, true, io, 0},
        {ioRequest, true, io, 1},
        {[] { return SdkRequestOf<RebootSensorControlInfo>(Id::reboot_sensor_control_); }, true,
         SdkRebootVekVisitor::reboot_command_returned_notify_, 1},
    };
    for (const Case& c : cases) {
        const auto request = c.request();
        const std::string guid = request->control_info_->control_guid_;
        mixture.ProcessStateNotify(request);
        // All factories above leave the interaction at its default of true, so this step applies
        // to the unbracketed play rows as well.
        Return(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
        if (c.bracketed) {
            // No modules run here: the preparation step reports as it does
            // on a device without them.
            auto prepare = NextVisitor();
            ASSERT_TRUE(prepare) << guid;
            // Dropping the visitor makes it report as if no module had taken it. Without that
            // report the control would not go on to the visitor that does the real work.
            prepare->OnDropped();
            Return(ControlNotifyName::pre_control_vek_finish_notify_);
        }
        // For a bracketed row this is the second visitor, for a play row the first. Its type is
        // not checked here; the finish name in the row ties the step to the right control.
        ASSERT_TRUE(NextVisitor()) << guid;
        Finish(c.finish, c.code);
        if (c.bracketed) {
            // Without a point-cloud worker the restoring step passes on to
            // the reconstruction, which reports.
            for (int step = 0; step < 2; ++step) {
                auto restore = NextVisitor();
                ASSERT_TRUE(restore) << guid;
                restore->OnDropped();
            }
            Return(ControlNotifyName::post_control_vek_finish_notify_);
        }
        Return(CommonNotifyName::reset_state_control_ptr_);
        Return(InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
        EXPECT_EQ(NextResult(), Result(guid, c.code)) << guid;
        EXPECT_EQ(mixture.Owner(), 0);
        // Removes whatever this row left in the hub, so the next row cannot pick up an old visitor
        // or notification and pass by mistake.
        hub.Clear();
    }
}

// A region request with its selector and four values.
std::shared_ptr<SDKClientRequstNotify> SdkRegionRequest(std::int32_t selector, std::array<double, 4> values) {
    auto request = SdkRequestOf<ScanRoiControlInfo>(Id::scan_roi_control_);
    // The cast is unchecked, which holds because the request was created with exactly this record
    // type one line earlier. The values are written straight into the record and stay unvalidated
    // until the control reads them.
    auto& record = static_cast<ScanRoiControlInfo&>(*request->control_info_);
    record.roi_selector_ = selector;
    record.roi_ = values;
    return request;
}

TEST_F(SdkRequestFlow, ARegionRequestWithUnusableValuesIsRefusedBeforeAnyModuleIsTouched) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::int32_t selector;
        std::array<double, 4> values;
    };
    // Selector 3 with 10, 5, -5, -2 is accepted in the next test, so most rows change one thing
    // about it: the selector to 0, 6 or -1, or one value to something unusable. The row with
    // selector 1 shows that the numbers are also checked for the full area. A range of -0.1 marks
    // the negative side of the limit, and a field of view of exactly 0 is refused too.
    const Case cases[] = {
        {"no operation", 0, {10.0, 5.0, -5.0, -2.0}},
        {"operation 6", 6, {10.0, 5.0, -5.0, -2.0}},
        {"negative operation", -1, {10.0, 5.0, -5.0, -2.0}},
        {"field of view NaN", 3, {nan, 5.0, -5.0, -2.0}},
        {"z start infinite", 3, {10.0, 5.0, -5.0, inf}},
        {"NaN with the full area", 1, {0.0, nan, 0.0, 0.0}},
        {"negative range", 3, {10.0, -0.1, -5.0, -2.0}},
        {"no field of view", 3, {0.0, 5.0, -5.0, -2.0}},
    };
    for (const Case& c : cases) {
        mixture.ProcessStateNotify(SdkRegionRequest(c.selector, c.values));
        Return(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
        // The reset follows directly on the begin notification, with no finish reported in
        // between: the control refused the request by itself.
        Return(CommonNotifyName::reset_state_control_ptr_);
        // A visitor would have been posted before the end.
        EXPECT_FALSE(hub.Has(HubMessage::Visitor)) << c.name;
        Return(InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
        EXPECT_EQ(NextResult(), Result(Id::scan_roi_control_, SdkResultCode::kRefused)) << c.name;
        EXPECT_EQ(mixture.Owner(), 0) << c.name;
        hub.Clear();
    }
}

TEST_F(SdkRequestFlow, ARegionRequestHandsItsValuesToTheRegionWorkAndAnswersHowItEnded) {
    // The region work can report trouble in two ways, by a nonzero refusal number or by a failure
    // text. Either one on its own must lead to kRefused, and only 0 together with an empty text
    // counts as applied.
    struct Case {
        const char* name;
        std::uint16_t refusal;
        const char* failure;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"applied", 0, "", SdkResultCode::kApplied},
        {"beyond the measuring area", 3, "", SdkResultCode::kRefused},
        {"camera refused the window", 0, "the camera did not take the region's window",
         SdkResultCode::kRefused},
    };
    for (const Case& c : cases) {
        mixture.ProcessStateNotify(SdkRegionRequest(3, {10.0, 5.0, -5.0, -2.0}));
        Return(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
        auto visitor = std::dynamic_pointer_cast<ScanRoiControlVisitor>(NextVisitor());
        ASSERT_TRUE(visitor) << c.name;
        EXPECT_EQ(visitor->operation, ScanRoiControlVisitor::kApply);
        EXPECT_FALSE(visitor->has_assist_sensors);
        // The region holds twelve numbers in groups of three, and a request fills the first of
        // each group: 10 goes to index 0, 5 to index 3, -5 to index 6 and -2 to index 9. The other
        // eight stay 0.
        const RoiRegion expected{10.0, 0.0, 0.0, 5.0, 0.0, 0.0, -5.0, 0.0, 0.0, -2.0, 0.0, 0.0};
        // The four values are the current field of view, range, x start and z start.
        EXPECT_EQ(visitor->region, expected);
        // Region reports are matched by the identity of the control that ordered the work, so the
        // test has to ask the running control for it. It is fetched anew in each round because
        // each request gets its own control.
        auto control = mixture.SdkState()->CurrentControl();
        ASSERT_TRUE(control);
        // Another control's region work does not end this request (it would
        // answer the refused cases as applied).
        mixture.ProcessStateNotify(std::make_shared<ScanRoiControlNotify>("ANOTHER", 0, ""));
        mixture.ProcessStateNotify(
            std::make_shared<ScanRoiControlNotify>(control->ControlIdentity(), c.refusal, c.failure));
        Return(CommonNotifyName::reset_state_control_ptr_);
        Return(InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
        EXPECT_EQ(NextResult(), Result(Id::scan_roi_control_, c.code)) << c.name;
        // The report for "ANOTHER" would have caused an answer of its own if it had been accepted,
        // so the queue must be empty after the one expected result.
        EXPECT_FALSE(NextResult()) << c.name;
        hub.Clear();
    }
}

// A main sensor with two assist sensors, answering a region with their own
// measurement results.
class SdkRegionOfASystem : public SdkRequestFlow {
protected:
    // Extends the plain layout by the main sensor's device id and two assist sensors. The first
    // field of an entry is true for an assist sensor that is enabled, and only those are waited
    // for.
    static SensorLayoutInfoType SystemLayout() {
        SensorLayoutInfoType layout = SdkMainLayout();
        std::get<1>(layout) = "MAIN";
        for (const char* assist : {"ASSIST-1", "ASSIST-2"}) {
            std::get<3>(layout)[assist] = AssistSensorEntry{true, 0, 1, 0};
        }
        return layout;
    }
    SdkRegionOfASystem() {
        // The command factory has to run before commands are built or parsed, which both the
        // controls and the fake peers do. The destructor shuts it down again, so each test starts
        // with a fresh registration.
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        for (const auto& [assist, entry] : std::get<3>(layout_)) {
            peers_.AddAssist(assist);
        }
        // The two assist sensors report different y offsets, 1.5 and 2.5, so that the test can
        // tell whether each result was filed under the device that sent it. The range and the 640
        // by 480 image are the same for both.
        peers_.SetAssistExtension([](const std::string& device) {
            return RoiAssistResult::Write({-3, 1, 3, 1, -3, 4, 3, 4}, 640, 480,
                                          device == "ASSIST-1" ? 1.5 : 2.5);
        });
        system_.InitState();
        system_.VekState();
    }
    ~SdkRegionOfASystem() override { command::CommandFactory::ShutDown(); }
    // Runs the request up to its first pass; the control that serves it.
    std::shared_ptr<IStateControlForSDK> Begin(std::int32_t operation, std::array<double, 4> values) {
        // Uses system_, the state machine with the assist sensors, and not the fixture's mixture.
        // Return() and Finish() feed the latter, which is why the tests of this class hand
        // notifications over through helpers of their own.
        system_.ProcessStateNotify(SdkRegionRequest(operation, values));
        system_.ProcessStateNotify(
            hub.NextNotify(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_));
        return system_.SdkState()->CurrentControl();
    }
    // The assist sensors' answers to what the control sent the other sensors.
    void AnswerOtherBackends() {
        // Handles one outgoing message per call: the peers turn its text into the answers the
        // assist sensors would send, and each of these is processed in turn. A control that sends
        // two messages needs two calls.
        auto message = hub.Next(HubMessage::ToOtherBackends);
        ASSERT_TRUE(message);
        for (const auto& answer : peers_.Answer(message->text)) {
            system_.ProcessStateNotify(answer);
        }
    }
    std::optional<std::string> End() {
        // The closing steps shared by all outcomes, in the order the control expects them: the
        // reset first, then the end of the interaction. Afterwards the answer must be on the
        // queue, otherwise the result is empty.
        system_.ProcessStateNotify(hub.NextNotify(CommonNotifyName::reset_state_control_ptr_));
        system_.ProcessStateNotify(
            hub.NextNotify(InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_));
        return NextResult();
    }

    // The layout must be declared first, because system_ is built from it and the constructor
    // reads its assist map to set up the peers.
    SensorLayoutInfoType layout_ = SystemLayout();
    testing::FakePeers peers_;
    MixtureSupportState system_{layout_};
};

// The region of a system is the system's: the assist sensors take it, and
// their results come back into the pass that combines the measurement area;
// a new region then hands the scan speed on.
TEST_F(SdkRegionOfASystem, TheRegionGoesToTheAssistSensorsAndTheirResultsIntoTheSecondPass) {
    // Both operations take the same way through the two passes and part only at the end, where
    // applying a region also has to pass on a new scan speed.
    for (const std::int32_t operation : {ScanRoiControlVisitor::kFullArea, ScanRoiControlVisitor::kApply}) {
        SCOPED_TRACE(operation);
        const auto control = Begin(operation, {10.0, 5.0, -5.0, -2.0});
        ASSERT_TRUE(control);
        auto first = std::dynamic_pointer_cast<ScanRoiControlVisitor>(NextVisitor());
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->has_assist_sensors);

        // Stands in for the first pass reporting that it needs the assist sensors. It carries the
        // control's identity, and the active device named here must turn up unchanged in the
        // command sent to the other sensors.
        auto need = std::make_shared<RoiNeedAssistProcessNotify>(control->ControlIdentity());
        need->active_device_id = "MAIN";
        system_.ProcessStateNotify(need);
        ASSERT_NO_FATAL_FAILURE(AnswerOtherBackends());
        const Json::Value forward = peers_.Published().back();
        EXPECT_EQ(forward["roi_operation_type"].asInt(), operation);
        EXPECT_EQ(forward["active_device_id"].asString(), "MAIN");

        // The second visitor is posted once both assist sensors have answered. It differs from the
        // first by a pass counter of 1 and by carrying the collected results, looked up by device
        // id.
        auto second = std::dynamic_pointer_cast<ScanRoiControlVisitor>(NextVisitor());
        ASSERT_TRUE(second);
        EXPECT_EQ(second->pass_counter, 1);
        EXPECT_TRUE(second->assist_results_present);
        EXPECT_EQ(second->y_offsets, (RoiYOffsetTable{{"ASSIST-1", 1.5}, {"ASSIST-2", 2.5}}));
        EXPECT_EQ(second->image_sizes.at("ASSIST-2"), std::make_pair(640, 480));
        // With a region applied, the request is ended by the scan speed exchange and no region
        // report is fed in. The full area has no such exchange and ends on the report in the other
        // branch.
        if (operation == ScanRoiControlVisitor::kApply) {
            EXPECT_FALSE(hub.Has(HubMessage::ToOtherBackends));
            // Feeds in a trigger distance of 20 and a rate of 49.5. The distance goes out as it
            // is, while the assist sensors must receive a whole rate: 49.5 is expected as 50 in
            // the last message.
            system_.ProcessStateNotify(std::make_shared<MultiSensorNeedAdjustFpsNotify>(20, 49.5));
            // The master's commands go out although the layout has no master.
            ASSERT_NO_FATAL_FAILURE(AnswerOtherBackends());
            const Json::Value master = peers_.Published().back();
            // The master's message is an array of two commands, and the trigger distance is in the
            // second. The size is asserted before indexing, so a message of another shape fails
            // here with its text printed.
            ASSERT_TRUE(master.isArray() && master.size() == 2u) << master;
            EXPECT_EQ(master[1]["trigger_distance"].asUInt(), 20u);
            ASSERT_NO_FATAL_FAILURE(AnswerOtherBackends());
            EXPECT_EQ(peers_.Published().back()["fps"].asUInt64(), 50u);
        } else {
            system_.ProcessStateNotify(
                std::make_shared<ScanRoiControlNotify>(control->ControlIdentity(), 0, ""));
        }
        EXPECT_EQ(End(), Result(Id::scan_roi_control_, SdkResultCode::kApplied));
        EXPECT_EQ(system_.Owner(), 0);
        hub.Clear();
    }
}

TEST_F(SdkRegionOfASystem, TheFullImageIsRefusedAndASilentAssistEndsTheRequest) {
    // The refusal needs no visitor and no exchange with the assist sensors: after the begin
    // notification the control goes straight to its end.
    Begin(ScanRoiControlVisitor::kFullImage, {0.0, 0.0, 0.0, 0.0});
    EXPECT_FALSE(hub.Has(HubMessage::Visitor));
    EXPECT_EQ(End(), Result(Id::scan_roi_control_, SdkResultCode::kRefused));
    hub.Clear();

    // Four zeros are fine here, although a field of view of 0 is refused when a region is applied:
    // the full area does not need one.
    const auto control = Begin(ScanRoiControlVisitor::kFullArea, {0.0, 0.0, 0.0, 0.0});
    ASSERT_TRUE(control && NextVisitor());
    system_.ProcessStateNotify(std::make_shared<RoiNeedAssistProcessNotify>(control->ControlIdentity()));
    // The command is taken from the hub but not passed to the peers, which makes both assist
    // sensors silent. The timeout notification is the only thing left that can end the request.
    ASSERT_TRUE(hub.Next(HubMessage::ToOtherBackends));
    // Nobody answers: the wait ends the request.
    system_.ProcessStateNotify(hub.NextNotify(IStateControlForSDK::sdk_control_wait_timeout_notify_));
    EXPECT_EQ(End(), Result(Id::scan_roi_control_, SdkResultCode::kTimedOut));
}

TEST_F(SdkRequestFlow, ADesktopRequestDuringAnSdkRequestIsDroppedWithAnError) {
    mixture.ProcessStateNotify(SdkRequestOf<SoftTriggerControlInfo>(Id::soft_trigger_control_, false));
    ASSERT_TRUE(NextVisitor());
    auto desktop = std::make_shared<FrontendRequstNotify>(std::make_shared<std::string>(
        R"({"guid":"7D4B8F02-6C7D-4C8E-A3AF-FFBD4B5A39EE","run_time_guid":"REQ-D","group":13})"));
    mixture.ProcessStateNotify(desktop);
    EXPECT_EQ(mixture.Owner(), 2);
    // The answer is searched by the run time guid of the desktop request, since the hub may hold
    // other messages for the frontend. The request must get an error at once, while the SDK
    // request still owns the state machine.
    const auto answer = hub.Next(HubMessage::ToFrontend, [](const HubMessage& m) {
        return m.text.find("REQ-D") != std::string::npos;
    });
    ASSERT_TRUE(answer);
    Json::Value reply;
    ASSERT_TRUE(utility::ParseJsonText(answer->text, reply)) << answer->text;
    EXPECT_TRUE(testing::ReplyFailed(reply)) << answer->text;
    Finish(CommonNotifyName::soft_trigger_visitor_vek_finish_notify_, SdkResultCode::kApplied);
    Return(CommonNotifyName::reset_state_control_ptr_);
    EXPECT_EQ(NextResult(), Result(Id::soft_trigger_control_, SdkResultCode::kApplied));
    EXPECT_EQ(mixture.Owner(), 0) << "the dropped desktop request does not come back";
}

// The worker modules a scan-mode change reaches, running for one test on the
// simulated head's camera and reconstruction.
class SdkScanModeModules {
public:
    // The simulated head and the generator are members and therefore up before the two module
    // singletons are started in the body. The destructor stops the singletons in reverse order
    // first, and the members go after that.
    explicit SdkScanModeModules(const SensorLayoutInfoType& layout) : head_(layout), generator_(layout) {
        MultiSensorSyncModule::StartUp(layout);
        BatchCmdModule::StartUp(layout);
    }
    ~SdkScanModeModules() {
        BatchCmdModule::ShutDown();
        MultiSensorSyncModule::ShutDown();
    }
    // A copy would run the destructor twice and shut the same module singletons down a second
    // time.
    SdkScanModeModules(const SdkScanModeModules&) = delete;
    SdkScanModeModules& operator=(const SdkScanModeModules&) = delete;

private:
    testing::SimulatedHead head_;
    testing::PointCloudGenScope generator_;
};

// Makes the control directly from the factory, without the state machine, and sends its real
// visitor through running modules. It therefore checks what the visitor does in each module, which
// the request tests above leave out by feeding in the finish.
TEST(SdkScanModeWalk, TheModeReachesEveryModuleAndIsAnsweredOnceFromTheBatchModule) {
    testing::RouteTestHub hub;
    testing::ManualControlClock clock;
    testing::SettingControlScope scope("MAIN", {});
    SdkScanModeModules modules(scope.Layout());
    auto& generation = PointCloudGenModule::Instance();
    generation.frame_rate_ = 250;  // the acquisition's rate last notified
    // The workers the visitor is allowed to meet on its walk. The order in which it actually goes
    // through them is a separate check against the journey below.
    constexpr std::uint32_t kEveryWorker = EModuleTyp_Core | EModuleTyp_ReConstruction |
                                           EModuleTyp_MultiSensorSync | EModuleTyp_PointCloudGen |
                                           EModuleTyp_BatchCmd;
    const std::vector<EModuleTyp> journey{EModuleTyp_Core, EModuleTyp_ReConstruction,
                                          EModuleTyp_MultiSensorSync, EModuleTyp_PointCloudGen,
                                          EModuleTyp_BatchCmd};
    struct Case {
        std::int32_t mode;
        bool generating;
        double generatorPeriod;  // microseconds
    };
    // Mode 2 switches generation on, and the generator follows the acquisition's rate: 1e6 / 250
    // gives a period of 4000 microseconds. Mode 0 comes second, so it has to undo this and bring
    // the generator back to its idle rate.
    const Case cases[] = {{2, true, 1e6 / 250}, {0, false, 1e6 / PointCloudGenModule::kIdleFrameRate}};
    for (const Case& c : cases) {
        auto control = MakeSDKControl(Id::scan_model_control_, scope.Layout());
        auto request = std::make_shared<ScanModelControlInfo>(Id::scan_model_control_);
        request->scan_model_ = c.mode;
        control->SetControlInfo(request);
        control->VekControl();
        auto message = hub.Next(HubMessage::Visitor);
        ASSERT_TRUE(message) << c.mode;
        auto visitor = std::dynamic_pointer_cast<ScanModelControlVisitor>(message->visitor);
        ASSERT_TRUE(visitor) << c.mode;
        EXPECT_EQ(testing::WalkVisitor(*visitor, kEveryWorker), journey) << c.mode;

        // The checks follow the visitor's way through the modules: each must hold the new mode
        // itself, and in the generator this shows as the enabled flag and the frame period.
        EXPECT_EQ(MultiSensorSyncModule::Instance().GetScanMode(), c.mode);
        EXPECT_EQ(generation.generation_enabled_, c.generating) << c.mode;
        EXPECT_DOUBLE_EQ(generation.GetFramePeriod(), c.generatorPeriod) << c.mode;
        EXPECT_EQ(BatchCmdModule::Instance().ScanModel(), static_cast<std::uint32_t>(c.mode));
        auto finished = hub.NextNotify(CommonNotifyName::sdk_scan_model_vek_finish_notify_);
        ASSERT_TRUE(finished) << c.mode;
        // The hub hands out the base type; the result code exists only in the derived
        // notification, so a plain notification of the same name would fail the next assertion.
        const auto* code = dynamic_cast<const SdkVisitorFinishNotify*>(finished.get());
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->result_code_, SdkResultCode::kApplied) << c.mode;
        EXPECT_FALSE(hub.Has(HubMessage::Notify, [](const HubMessage& m) {
            return m.notify->GetNotifyName() == CommonNotifyName::sdk_scan_model_vek_finish_notify_;
        })) << "one answer per request";
    }
}

// The full-image request's visitor on a head with and without its
// calibration file: setting the mode is the camera's own; clearing it gives
// the camera the reconstruction's measuring window, and without a
// reconstruction the camera keeps its own window and the request is done
// all the same.
TEST(SdkFullImageMode, SetAndClearedWhetherOrNotTheReconstructionRuns) {
    testing::RouteTestHub hub;
    testing::ManualControlClock clock;
    testing::SettingControlScope scope("MAIN", {});
    for (const bool calibrated : {true, false}) {
        SCOPED_TRACE(calibrated ? "calibrated head" : "head without calibration");
        // A new head for each round, with or without its calibration. The assertion below makes
        // sure the reconstruction is really ready or not, so that the second round does not
        // silently repeat the first.
        testing::SimulatedHead head(scope.Layout(), "Q2205-tx48-arm_rebuild", calibrated);
        ASSERT_EQ(head.Reconstruction().IsReconstructionReady(), calibrated);
        for (const bool full : {true, false}) {
            SCOPED_TRACE(full ? "full image" : "measuring window");
            // The camera is put into the other drive mode before every visitor. Otherwise a
            // visitor that did nothing would look the same as one that set full resolution again.
            head.Camera().drive_mode = CameraSDK::SubSampled;
            FullImageModelVekVisitor visitor(full);
            EXPECT_EQ(testing::WalkVisitor(visitor, testing::kCoreAndReconstruction),
                      std::vector<EModuleTyp>{EModuleTyp_ReConstruction});
            auto finished = hub.NextNotify(CommonNotifyName::full_image_model_change_finish_notify_);
            ASSERT_TRUE(finished);
            const auto* code = dynamic_cast<const SdkVisitorFinishNotify*>(finished.get());
            ASSERT_NE(code, nullptr);
            EXPECT_EQ(code->result_code_, SdkResultCode::kApplied);
            // Without a window to give back, the camera is left as it was.
            const bool cameraTouched = full || calibrated;
            EXPECT_EQ(head.Camera().drive_mode,
                      cameraTouched ? CameraSDK::FullResolution : CameraSDK::SubSampled);
        }
    }
}

// A guid newly served by the factory belongs in this list. The other two checks cover a known
// control id that the SDK route does not serve and a guid that is not among the ids at all; both
// must give a null control.
TEST(SdkControlFactory, EveryServedGuidMakesItsControlAndOthersNone) {
    const SensorLayoutInfoType layout = SdkMainLayout();
    for (const std::string* guid :
         {&Id::play_state_control_, &Id::soft_trigger_control_, &Id::reboot_sensor_control_,
          &Id::full_image_model_control_, &Id::frame_period_control_, &Id::switch_job_control_,
          &Id::change_exposure_control_, &Id::change_laser_state_control_, &Id::io_trigger_state_control_,
          &Id::point_cloud_length_control_, &Id::scan_model_control_, &Id::ext_trigger_control_,
          &Id::scan_fps_control_, &Id::trigger_source_control_, &Id::scan_roi_control_}) {
        EXPECT_TRUE(MakeSDKControl(*guid, layout)) << *guid;
    }
    EXPECT_FALSE(MakeSDKControl(Id::pnet_set_name_control_, layout));
    EXPECT_FALSE(MakeSDKControl("8d28f952-b56d-41d1-8940-eafb8973e2a4", layout));
}

}  // namespace
}  // namespace Quorvane::route
