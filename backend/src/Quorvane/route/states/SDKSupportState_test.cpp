/*
 * Drives SDKSupportState directly with hand-made notifications and checks which control it holds
 * afterwards, while a test hub collects what the controls send out. Hub traffic arrives with a
 * delay, so the tests that count visitors call Settle first. The fixture does not connect the hub
 * to the state, so the test of the release takes that notification from the hub and hands it to
 * the state itself.
 */
#include "Quorvane/route/states/SDKSupportState.h"

#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/route/control/IStateControlForSDK.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/sdk/SDKRequestControls.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "Quorvane/sdk_server/ISDkControlInfo.h"
#include "Quorvane/sdk_server/SDKControlVekResultPack.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"
#include "Quorvane/sdk_server/SdkVisitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace Quorvane::route {
namespace {

using testing::HubMessage;
using Id = CommonSDKControlID;

const char* const kSdkStateBarrier = "0B5E2D8C-1A7F-4E36-9D21-6C4B8F03A5E7";

// Info and guid are chosen independently, so a test can pair a valid info object with a GUID that
// no control serves.
template <class Info>
std::shared_ptr<SDKClientRequstNotify> SdkStateRequest(const std::string& guid) {
    auto request = std::make_shared<SDKClientRequstNotify>();
    request->control_info_ = std::make_shared<Info>(guid);
    return request;
}

SensorLayoutInfoType SdkStateLayout() {
    SensorLayoutInfoType layout;
    std::get<0>(layout) = true;
    std::get<1>(layout) = "MAIN";
    return layout;
}

class SDKSupportStateTest : public ::testing::Test {
protected:
    // The hub holds the controls' time-outs until they fall due; short ones
    // let the test end soon. The state never sees them.
    void SetUp() override { CommonControlBase::SetWaitTimeout(std::chrono::milliseconds(50)); }
    // The time-out is set on the class, not on one control, so the default has to come back for
    // tests that run afterwards.
    void TearDown() override { CommonControlBase::SetWaitTimeout(CommonControlBase::kDefaultWaitTimeout); }
    // Everything sent to the hub before this call has arrived once it returns.
    void Settle() {
        NotifyHub(std::make_shared<IStateNotify>(kSdkStateBarrier));
        ASSERT_TRUE(hub_.NextNotify(kSdkStateBarrier));
    }
    // Takes the answer off the queue as it looks, so a second call sees only the next one.
    bool ResultQueued() {
        std::shared_ptr<std::string> body;
        return FrameMemoryManager::Instance().notify_msg_queue_->try_dequeue(body);
    }
    // Counts what has already arrived, as the zero wait blocks for nothing, and uses it up: a
    // second call counts only later visitors.
    int Visitors() {
        int count = 0;
        while (hub_.Next(HubMessage::Visitor, {}, std::chrono::seconds(0))) {
            ++count;
        }
        return count;
    }

    // Members are destroyed in reverse order, so the state lets go of its control before the hub
    // and the modules go.
    testing::SdkModules modules_;
    testing::RouteTestHub hub_;
    SDKSupportState state_{SdkStateLayout()};
};

TEST_F(SDKSupportStateTest, AKnownRequestInstallsItsControlWithTheRequestAndStartsItOnce) {
    auto request = SdkStateRequest<ScanExposureControlInfo>(Id::change_exposure_control_);
    state_.ProcessStateNotify(request);
    // The cast gives null for a control of another type, so this also checks that the GUID picked
    // the right class.
    const auto control = std::dynamic_pointer_cast<SDKScanExposureControl>(state_.CurrentControl());
    ASSERT_TRUE(control);
    // Pointers are compared here: the control must hold the very object of the request, not a
    // copy.
    EXPECT_EQ(control->ControlInfo(), request->control_info_);
    Settle();
    // Started once: one preparation step went to the modules.
    EXPECT_EQ(control->GetStage(), CommonControlBase::Stage::Preparing);
    EXPECT_EQ(Visitors(), 1);
}

TEST_F(SDKSupportStateTest, ARequestNoControlServesLeavesTheRunningControlUntouched) {
    state_.ProcessStateNotify(SdkStateRequest<ScanExposureControlInfo>(Id::change_exposure_control_));
    const auto running = state_.CurrentControl();
    ASSERT_TRUE(running);
    const auto info = running->ControlInfo();
    Settle();
    // The first request's preparation step has arrived by now and is thrown away, so the zero
    // below counts only what the three unserved GUIDs caused.
    hub_.Clear();
    // The station name is the output protocols' only; GUIDs match exactly.
    for (const std::string& guid :
         {Id::pnet_set_name_control_, std::string("8d28f952-b56d-41d1-8940-eafb8973e2a4"),
          std::string("not a control")}) {
        SCOPED_TRACE(guid);
        state_.ProcessStateNotify(SdkStateRequest<PlayStateControlInfo>(guid));
        EXPECT_EQ(state_.CurrentControl(), running);
        EXPECT_EQ(running->ControlInfo(), info);
        EXPECT_EQ(running->GetStage(), CommonControlBase::Stage::Preparing);
    }
    Settle();
    EXPECT_EQ(Visitors(), 0);
    EXPECT_FALSE(hub_.Has(HubMessage::Notify));
    EXPECT_FALSE(ResultQueued()) << "an unknown request gets no answer";
}

TEST_F(SDKSupportStateTest, ASecondRequestReplacesTheFirstWithoutEndingIt) {
    state_.ProcessStateNotify(SdkStateRequest<ScanExposureControlInfo>(Id::change_exposure_control_));
    // A weak pointer lets the replaced control die. If it has, lock() returns null, which also
    // differs from the non-null current control, so the check below holds in both cases.
    const std::weak_ptr<IStateControlForSDK> first = state_.CurrentControl();
    auto second = SdkStateRequest<SoftTriggerControlInfo>(Id::soft_trigger_control_);
    state_.ProcessStateNotify(second);
    const auto current = std::dynamic_pointer_cast<SDKSoftTriggerControl>(state_.CurrentControl());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->ControlInfo(), second->control_info_);
    EXPECT_NE(state_.CurrentControl(), first.lock());
    Settle();
    // The first was never asked to answer.
    EXPECT_FALSE(ResultQueued());
}

TEST_F(SDKSupportStateTest, OtherNotificationsReachTheCurrentControlAndTheReleaseDropsIt) {
    // Nothing to release and nobody to hand a notification to.
    state_.ProcessStateNotify(std::make_shared<IStateNotify>(CommonNotifyName::reset_state_control_ptr_));
    state_.ProcessStateNotify(std::make_shared<IStateNotify>(CommonNotifyName::frame_rate_notify_));
    EXPECT_EQ(state_.CurrentControl(), nullptr);

    state_.ProcessStateNotify(SdkStateRequest<SoftTriggerControlInfo>(Id::soft_trigger_control_));
    const auto control = state_.CurrentControl();
    ASSERT_TRUE(control);
    // The result code travels inside the finish notification: kRefused goes in through the state
    // and must show up as the control's own ResultCode.
    state_.ProcessStateNotify(std::make_shared<SdkVisitorFinishNotify>(
        CommonNotifyName::soft_trigger_visitor_vek_finish_notify_, SdkResultCode::kRefused));
    EXPECT_EQ(control->ResultCode(), SdkResultCode::kRefused);
    auto release = hub_.NextNotify(CommonNotifyName::reset_state_control_ptr_);
    ASSERT_TRUE(release) << "the finished control asks to be released";
    // The local pointer keeps the control alive after this, so what is tested is that the state
    // lets go, not that the control is destroyed.
    state_.ProcessStateNotify(release);
    EXPECT_EQ(state_.CurrentControl(), nullptr);
    // The answer is the container's to send, when the interaction ends.
    EXPECT_FALSE(ResultQueued());
}

TEST_F(SDKSupportStateTest, EveryNotificationNeedsTheModulesInteractionState) {
    for (const std::string& name :
         {CommonNotifyName::sdk_client_request_notify_, CommonNotifyName::reset_state_control_ptr_,
          CommonNotifyName::frame_rate_notify_, std::string("not a notification of this state")}) {
        EXPECT_TRUE(state_.IsNotifyNeedDisableLogic(std::make_shared<IStateNotify>(name))) << name;
    }
}

}  // namespace
}  // namespace Quorvane::route
