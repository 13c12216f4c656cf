/*
 * Drives a forwarded reboot command through the route with fake peers and recorded device steps,
 * and checks that the main sensor gets one answer before the restart. The handler given to the
 * driver notes how many answers are out when the visitor arrives, then walks the visitor from the
 * reconstruction module. The checks at the end compare that count, the ids in the answer and the
 * device steps.
 */
#include "Quorvane/route/assist/AssistRebootControl.h"

#include "Quorvane/route/job_system/ModifyNetWorkAddressControl.h"
#include "Quorvane/route/job_system/SystemControlTestSupport.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

constexpr const char* kRebootForAssistCmdGuid = "CF59481C-CC9B-4799-B36C-31C27346CF1E";

// The forwarded reboot is acknowledged once under this sensor's id and the
// forwarded GUIDs, and only then does the sensor wait and restart.
TEST(AssistReboot, TheAcknowledgementLeavesBeforeTheRestart) {
    testing::RouteTestHub hub;
    testing::ManualControlClock clock;
    SensorLayoutInfoType layout = testing::SensorLayout(false, "A", {});
    std::get<0>(std::get<2>(layout)) = "MAIN";
    testing::SyncModules modules(layout);
    RegisterRunTimeControls();
    testing::RecordedDeviceSteps device;
    FakePeers peers;
    {
        ControlDriver driver(hub, layout, peers);
        std::size_t answersAtRestart = 0;
        driver.Handle<SystemRebootVekVisitor>([&](SystemRebootVekVisitor& visitor) {
            // Counted before the visitor is walked, so a 1 here shows the order; a count read at
            // the end could not.
            answersAtRestart = driver.MainAnswers().size();
            testing::WalkVisitor(visitor, EModuleTyp_ReConstruction);
        });
        Json::Value cmd;
        cmd["guid"] = kRebootForAssistCmdGuid;
        cmd["group"] = 1;
        cmd["name"] = "RebootForAssistCmd";
        cmd["description"] = "RebootForAssistCmd!";
        cmd["run_time_guid"] = "MAIN-RUN-7";
        driver.Deliver(testing::PublishedOf(utility::JsonToStdString(cmd)));
        ASSERT_TRUE(driver.RunUntil([&] { return device.Rebooted(); }));
        driver.Settle();
        // An ASSERT, because the next line indexes the first answer and must not run on an empty
        // list.
        ASSERT_EQ(driver.MainAnswers().size(), 1u);
        const Json::Value& answer = driver.MainAnswers()[0];
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_EQ(answer["device_id"].asString(), "A");
        EXPECT_EQ(answer["feed_back_cmd_guid"].asString(), kRebootForAssistCmdGuid);
        EXPECT_EQ(answer["feed_back_cmd_run_time_guid"].asString(), "MAIN-RUN-7");
        EXPECT_EQ(answersAtRestart, 1u);
        EXPECT_EQ(device.Steps(), (std::vector<std::string>{"wait 4000", "reboot"}))
            << "no sync before the reboot";
    }
    UnregisterRunTimeControls();
}

}  // namespace
}  // namespace Quorvane::route
