/*
 * Feeds forwarded frame rate commands to an assist sensor and checks both outcomes: the single
 * answer to the main sensor and the single rate notice to the modules. Each case runs through a
 * fresh driver, while the hub is shared by the cases, so its worker notices are drained before the
 * next one starts.
 */
#include "Quorvane/route/assist/AssistSensorFpsControl.h"

#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/route/control/FPSUtlity.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::HubMessage;

// Assist sensor "A2" of main sensor "MAIN".
class AssistSensorFpsTest : public ::testing::Test {
protected:
    AssistSensorFpsTest() : layout_(testing::SensorLayout(false, "A2", {})) {
        // The nested element is the main sensor's id; it is set before any test builds a driver
        // from this layout.
        std::get<0>(std::get<2>(layout_)) = "MAIN";
        event::EventManager::StartUp();
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        RegisterRunTimeControls();
    }
    // Takes things down in the reverse order of the constructor, so the controls are unregistered
    // while the factory and the event manager still exist.
    ~AssistSensorFpsTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        event::EventManager::ShutDown();
    }

    testing::RouteTestHub hub_;
    SensorLayoutInfoType layout_;
    testing::FakePeers peers_;
};

TEST_F(AssistSensorFpsTest, TheLogicAndReconstructionModulesTakeTheRateAndTheMainSensorIsAnsweredOnce) {
    const std::uint32_t largest = std::numeric_limits<std::uint32_t>::max();
    struct Case {
        Json::UInt64 fps;
        std::uint32_t told;  // two frames more than asked, at least the modules' floor
    };
    // The last row has low bits 4294967294; the cap lowers them to 4294967293, and the two extra
    // frames give 4294967295.
    const Case cases[] = {
        {0, FPSUtlity::kMinimumRate},
        {61, 63},
        {largest - 2u, largest},
        // Beyond 32 bits only the low 32 bits count (5 + 2, held at the floor).
        {(Json::UInt64{1} << 32) + 5u, std::max<std::uint32_t>(7, FPSUtlity::kMinimumRate)},
        {(Json::UInt64{1} << 32) + 61u, 63},
        // Low bits that leave no room for the two frames more: the largest rate.
        {std::numeric_limits<Json::UInt64>::max(), largest},
        {(Json::UInt64{3} << 32) + largest - 1u, largest},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fps);
        ControlDriver driver(hub_, layout_, peers_);
        Json::Value cmd;
        // The factory's command supplies the full JSON form; just the run-time guid and the rate
        // are replaced below.
        const auto made =
            command::CommandFactory::Instance().CreateCommandByGuid("3906FEF2-00E7-4E84-9719-2794652CACF8");
        ASSERT_TRUE(made && made->ConvertToJsonValue(cmd));
        cmd["run_time_guid"] = "MAIN-FPS";
        cmd["fps"] = test.fps;
        driver.Deliver(testing::PublishedOf(utility::JsonToStdString(cmd)));
        ASSERT_TRUE(driver.RunUntil([&] { return !driver.MainAnswers().empty(); }));
        // Runs on after the first answer, so that a second one would show up in the count below.
        driver.Settle();

        ASSERT_EQ(driver.MainAnswers().size(), 1u);
        const Json::Value& answer = driver.MainAnswers()[0];
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_EQ(answer["device_id"].asString(), "A2");
        EXPECT_EQ(answer["feed_back_cmd_guid"].asString(), "3906FEF2-00E7-4E84-9719-2794652CACF8");
        EXPECT_EQ(answer["feed_back_cmd_run_time_guid"].asString(), "MAIN-FPS");
        EXPECT_EQ(answer["ext_str"].asString(), "");
        EXPECT_EQ(driver.State().CurrentControl(), nullptr);

        std::vector<std::uint32_t> rates;
        // A zero wait empties the queue without blocking. Notices of other types are skipped.
        while (auto told = hub_.Next(HubMessage::WorkerNotify, {}, std::chrono::seconds(0))) {
            if (const auto* rate = dynamic_cast<const FrameRateNotify*>(told->notify.get())) {
                EXPECT_EQ(told->mask, FPSUtlity::kLogicAndReconstructionMask);
                rates.push_back(rate->frame_rate);
            }
        }
        // Comparing the whole list catches a missing or repeated notice as well as a wrong rate.
        EXPECT_EQ(rates, std::vector<std::uint32_t>{test.told});
    }
}

}  // namespace
}  // namespace Quorvane::route
