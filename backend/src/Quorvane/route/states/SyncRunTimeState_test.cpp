/*
 * Checks the pace of the synchronisation module after its run-time state is notified: the
 * announced rate with an assist sensor in the layout, a fixed 15 frames per second without one.
 */
#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/route/states/WorkerStates.h"

#include <gtest/gtest.h>

namespace Quorvane {
namespace {

TEST(SyncRunTimeState, FrameRateFollowsTheNotificationOnlyWithAssistSensors) {
    struct Case {
        bool withAssist;
        double period;  // microseconds
    };
    for (const Case& c : {Case{true, 1e6 / 100}, Case{false, 1e6 / 15}}) {
        SensorLayoutInfoType layout;
        std::get<0>(layout) = true;
        std::get<1>(layout) = "MAIN";
        if (c.withAssist) {
            std::get<3>(layout)["ASSIST"] = AssistSensorEntry{true, 0, 1, 0};
        }
        MultiSensorSyncModule::StartUp(layout);
        MultiSensorSyncModule::Instance().BeginMainLoop();
        sync::RunTimeState state;
        state.ProcessStateNotify(std::make_shared<IStateNotify>(CommonNotifyName::frame_vek_state_notify_));
        // The state ignores a notification of another name, so the module keeps its earlier pace
        // of 300 per second, a period of about 3333 microseconds.
        EXPECT_DOUBLE_EQ(MultiSensorSyncModule::Instance().GetFramePeriod(), 1e6 / 300);
        state.ProcessStateNotify(std::make_shared<FrameRateNotify>(100));
        EXPECT_DOUBLE_EQ(MultiSensorSyncModule::Instance().GetFramePeriod(), c.period);
        MultiSensorSyncModule::ShutDown();
    }
}

}  // namespace
}  // namespace Quorvane
