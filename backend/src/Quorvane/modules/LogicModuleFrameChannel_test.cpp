/*
 * Feeds serialized frames and JSON statistics straight into the callbacks of LogicModule and reads
 * the outcome back from the frame memory's queue and from the statistics module. The fixture
 * starts the logic module, the settings and the frame memory for each test but leaves the two
 * synchronisation modules to the tests, because the callbacks drop their input while the matching
 * module is not running. A test can therefore send the same bytes before and after the start and
 * compare. The last test calls the static conversion from degrees to a 16-bit code without the
 * fixture.
 */
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/MultiSensorStatisticsSyncModule.h"
#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/camera/SensorFrameProfileData.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/records/ProfileData.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using namespace Quorvane;

// The main sensor's receiving side of the channels, without sockets: the
// callbacks are what the channel threads call.
class FrameChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The working directory moves to the copied data before the first module starts, so
        // relative paths opened from then on lead into this test's own copy.
        std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, folder.Path(), std::filesystem::copy_options::recursive);
        utility::filesystem::SetWorkingDirectory(folder.Path());
        utility::Module<LogicModule>::StartUp();
        ASSERT_TRUE(utility::Module<APPSettingManager>::Instance().LoadAppSetting());
        // TearDown does not stop this manager by name, so it may still run when the next test
        // begins; the check avoids a second start.
        if (!utility::Module<SeriesStrategyManager>::IsStartedUp()) {
            utility::Module<SeriesStrategyManager>::StartUp();
        }
        utility::Module<FrameMemoryManager>::StartUp();
    }
    void TearDown() override {
        // A test may have started one of these two modules or neither, hence the check inside
        // Stop.
        Stop<MultiSensorSyncModule>();
        Stop<MultiSensorStatisticsSyncModule>();
        utility::Module<LogicModule>::ShutDown();  // also the frame memory
        utility::filesystem::SetWorkingDirectory("");
    }
    template <class T>
    static void Stop() {
        if (utility::Module<T>::IsStartedUp()) {
            utility::Module<T>::ShutDown();
        }
    }
    static LogicModule& Logic() { return utility::Module<LogicModule>::Instance(); }
    static std::size_t QueuedFrames() {
        return utility::Module<FrameMemoryManager>::Instance().sensor_frame_queue_->size_approx();
    }
    static std::string Frame() {
        auto record = std::make_shared<SensorFrameProfileData>();
        record->sensor_id = "A1";
        record->frame_number = 7;
        auto profile = std::make_shared<scan::ProfileData>();
        profile->uniform_sampling = true;
        profile->resolution = 0.05;
        profile->resolution_x = 0.001;
        profile->resolution_z = 0.002;
        profile->profile_data_z = {1, 2, 3};
        record->profile = profile;
        return *SensorFrameProfileData::FastSerialization(record);
    }

    Quorvane::testing::TestFolder folder;
};

TEST_F(FrameChannelTest, FramesAreQueuedOnlyWhileSynchronisationRuns) {
    const std::string frame = Frame();
    Logic().BackendFrameMsgCallback(frame.data(), static_cast<std::uint32_t>(frame.size()));
    EXPECT_EQ(QueuedFrames(), 0u) << "no synchronisation module yet";

    utility::Module<MultiSensorSyncModule>::StartUp(SensorLayoutInfoType{});
    const std::string garbage = "\x93\x01\x02";
    Logic().BackendFrameMsgCallback(garbage.data(), static_cast<std::uint32_t>(garbage.size()));
    // Half of a valid record begins correctly and then breaks off, so it gets past a check of the
    // first bytes.
    Logic().BackendFrameMsgCallback(frame.data(), static_cast<std::uint32_t>(frame.size() / 2));
    EXPECT_EQ(QueuedFrames(), 0u) << "records that do not unpack are dropped";
    // The bytes dropped at the top of the test are accepted now: the running module makes the
    // difference, and the bad records in between have not blocked the channel.
    Logic().BackendFrameMsgCallback(frame.data(), static_cast<std::uint32_t>(frame.size()));
    EXPECT_EQ(QueuedFrames(), 1u);
}

TEST_F(FrameChannelTest, StatisticsUpdateEveryIntegerMember) {
    const std::string message = R"({"A1":4567,"A2":-12})";
    Logic().BackendStatisticsMsgCallback(message.data(), static_cast<std::uint32_t>(message.size()));

    utility::Module<MultiSensorStatisticsSyncModule>::StartUp(SensorLayoutInfoType{});
    auto& statistics = utility::Module<MultiSensorStatisticsSyncModule>::Instance();
    EXPECT_FALSE(statistics.GetValue("A1").has_value()) << "dropped while the module did not run";

    Logic().BackendStatisticsMsgCallback(message.data(), static_cast<std::uint32_t>(message.size()));
    EXPECT_EQ(statistics.GetValue("A1"), std::optional<std::int16_t>(4567));
    EXPECT_EQ(statistics.GetValue("A2"), std::optional<std::int16_t>(-12));

    // The brackets balance, so this is well-formed JSON; the depth is the point, as a parser
    // recursing without limit would run out of stack.
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    // Three texts pair an unusable A1 with a good member under a name of its own, so each can be
    // checked separately: a string, 1e19, which exceeds a signed 64-bit integer, and the largest
    // unsigned 64-bit integer.
    for (const std::string& bad : {std::string("[1,2]"), std::string("17"), std::string("not json"),
                                   std::string(R"({"A1":"hot","A3":5})"), std::string(R"({"A1":1e19,"A4":6})"),
                                   std::string(R"({"A1":18446744073709551615,"A5":7})"), deep}) {
        Logic().BackendStatisticsMsgCallback(bad.data(), static_cast<std::uint32_t>(bad.size()));
    }
    EXPECT_EQ(statistics.GetValue("A1"), std::optional<std::int16_t>(4567)) << "a text or huge value changes nothing";
    EXPECT_EQ(statistics.GetValue("A3"), std::optional<std::int16_t>(5)) << "the other members still count";
    EXPECT_EQ(statistics.GetValue("A4"), std::optional<std::int16_t>(6));
    EXPECT_EQ(statistics.GetValue("A5"), std::optional<std::int16_t>(7));
    // No expectation follows; the call passes by returning.
    Logic().BackendStatisticsMsgCallback(nullptr, 0);
}

// What an assist sensor sends for its temperature, as the main sensor reads it.
TEST_F(FrameChannelTest, AFailedTemperatureReadingArrivesAsNoReading) {
    utility::Module<MultiSensorStatisticsSyncModule>::StartUp(SensorLayoutInfoType{});
    auto& statistics = utility::Module<MultiSensorStatisticsSyncModule>::Instance();
    // Runs both ends in one step, the assist's encoder and the main sensor's callback, and returns
    // the text so that a test can check what travelled as well as what was stored.
    const auto send = [](float celsius) {
        const std::string message = LogicModule::StatisticsMessage("A1", celsius);
        Logic().BackendStatisticsMsgCallback(message.data(), static_cast<std::uint32_t>(message.size()));
        return message;
    };
    EXPECT_EQ(send(45.678f), R"({"A1":4567})");
    EXPECT_EQ(statistics.GetValue("A1"), std::optional<std::int16_t>(4567));
    for (const float failed : {std::nanf(""), -273.15f, -280.23f, INFINITY}) {
        // A good reading goes first in each round; otherwise the value cleared by one failure
        // would let the next one pass untested.
        send(45.678f);
        // Null is sent instead of leaving the member out, because null clears the stored value,
        // while a string, as in the test above, leaves it alone.
        EXPECT_EQ(send(failed), R"({"A1":null})") << failed;
        EXPECT_FALSE(statistics.GetValue("A1").has_value()) << failed << " is no reading, not 0 degrees";
    }
}

TEST(LogicModuleStatistics, TemperatureCode) {
    // Hundredths of a degree, cut towards zero: 45.678 gives 4567.8, then 4567.
    EXPECT_EQ(LogicModule::TemperatureCode(45.678f), 4567);
    EXPECT_EQ(LogicModule::TemperatureCode(-5.5f), -550);
    EXPECT_EQ(LogicModule::TemperatureCode(0.0f), 0) << "a real 0 degrees stays a reading";
    // 40000 exceeds the signed 16-bit range, and 40000 - 65536 = -25536.
    EXPECT_EQ(LogicModule::TemperatureCode(400.0f), -25536) << "kept to its low 16 bits";
    EXPECT_EQ(LogicModule::TemperatureCode(std::nanf("")), std::nullopt);
    EXPECT_EQ(LogicModule::TemperatureCode(-273.15f), std::nullopt);
}

}  // namespace
