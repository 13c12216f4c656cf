#include "SdkSoftControlAndDataReciveClient.h"

#include "SdkTestMessages.h"
#include "SdkTestServers.h"
#include "common/utility/MsgPackBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <future>

namespace velnor {
namespace {

using namespace std::chrono_literals;
using Client = SdkSoftControlAndDataReciveClient;

using test::kControlPort;
using test::kDataPort;
using test::kNotifyPort;
constexpr std::int64_t kLongWait = 20'000'000;  // microseconds

const std::string kPlayGuid = "8D28F952-B56D-41D1-8940-EAFB8973E2A4";
const std::string kScanModeGuid = "75589271-C2EA-4C55-A3C9-08789A0A1080";

struct FakeSensor : test::FakeSensor {
    FakeSensor() : test::FakeSensor(kControlPort, kDataPort, kNotifyPort) {}
};

// The control body of a packet: behind its size field, the version and the GUID.
std::string ArgumentsOf(const std::string& packet) {
    return packet.substr(4 + 46);
}

class SdkFacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.init_client());
        ASSERT_TRUE(sensor.control.WaitForClients(1));
        ASSERT_TRUE(sensor.notify.WaitForClients(1));
        ASSERT_TRUE(sensor.heartbeat.WaitForClients(1));
    }
    void TearDown() override { client.unit_client(); }

    // Offers the message until a frame of it reaches the profile queue.
    void StreamUp() {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            sensor.Publish(test::ProfileMessage(0, {1}));
            if (client.try_get_prifile(50'000).first) {
                return;
            }
        }
        FAIL() << "the data stream never came up";
    }

    FakeSensor sensor;
    Client client{"127.0.0.1", EPointCloudConfigOpt::None, kControlPort, kDataPort, kNotifyPort};
};

TEST_F(SdkFacadeTest, BackToBackCommandsAreAllSentInOrderWithTheirOwnArguments) {
    EXPECT_TRUE(client.start_scan());
    EXPECT_TRUE(client.set_camera_exposure_value(500));
    EXPECT_TRUE(client.SetScanFps(99.9f));
    EXPECT_TRUE(client.SetScanRoi(2, 1.0, 2.0, 3.0, 4.0));
    EXPECT_TRUE(client.stop_scan());
    const auto packets = sensor.control.WaitForPackets(5);
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(ArgumentsOf(packets[0]), "\xc3");
    EXPECT_EQ(ArgumentsOf(packets[1]), "\xcd\x01\xf4");
    std::string rate;
    Quorvane::utility::MsgPackBody(rate).PackFloat32(99.0f);
    EXPECT_EQ(ArgumentsOf(packets[2]), rate);
    std::string roi;
    Quorvane::utility::MsgPackBody roiWriter(roi);
    roiWriter.Packer().pack_int64(2);
    roiWriter.Packer().pack_array(4);
    for (double value : {1.0, 2.0, 3.0, 4.0}) {
        roiWriter.PackFloat64(value);
    }
    EXPECT_EQ(ArgumentsOf(packets[3]), roi);
    EXPECT_EQ(ArgumentsOf(packets[4]), "\xc2");
}

TEST_F(SdkFacadeTest, ArgumentsOutOfRangeAreRefusedAndNothingIsSent) {
    EXPECT_FALSE(client.TriggerIOLevelSignal(2));
    EXPECT_FALSE(client.SetScanFps(std::nanf("")));
    EXPECT_FALSE(client.SetScanFps(-1.0f));
    EXPECT_FALSE(client.SetScanFps(INFINITY));
    EXPECT_TRUE(client.TriggerIOLevelSignal(1));
    const auto packets = sensor.control.WaitForPackets(1);
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(sensor.control.WaitForPackets(1).size(), 1u);
    EXPECT_EQ(ArgumentsOf(packets[0]), "\x01");
}

// A wait uses up every result it takes, whatever its kind.
TEST_F(SdkFacadeTest, ResultWaitUsesUpEveryResultItTakes) {
    EXPECT_EQ(client.wait_cmd_vek_result(Client::ScanMode, 0), Client::ECmdResult::NoResult);

    sensor.Result(kScanModeGuid, 1);
    std::uint16_t code = 0;
    EXPECT_EQ(client.wait_cmd_vek_result(Client::ScanMode, kLongWait, &code), Client::ECmdResult::Refused);
    EXPECT_EQ(code, 1);

    // The two may arrive apart: a wait that took the play-state result alone
    // saw no scan-mode result and used it up all the same.
    sensor.Result(kPlayGuid, 0);
    sensor.Result(kScanModeGuid, 0);
    bool scanMode = false;
    for (int wait = 0; wait < 2 && !scanMode; ++wait) {
        scanMode = client.try_get_cmd_vek_notify_state(Client::ScanMode, kLongWait);
    }
    EXPECT_TRUE(scanMode);
    EXPECT_FALSE(client.try_get_cmd_vek_notify_state(Client::PlayState, 0));

    // A kind without a control matches nothing and still uses results up.
    sensor.Result(kPlayGuid, 0);
    EXPECT_EQ(client.wait_cmd_vek_result(static_cast<Client::ECmdVekType>(13), kLongWait),
              Client::ECmdResult::NoResult);
    EXPECT_FALSE(client.try_get_cmd_vek_notify_state(Client::PlayState, 0));
}

// The exposure goes out as its low 32 bits, the rate in whole frames per
// second, a length as given.
TEST_F(SdkFacadeTest, CommandArgumentsGoOutInTheSensorsWidths) {
    EXPECT_TRUE(client.set_camera_exposure_value((1ull << 32) + 5));
    EXPECT_TRUE(client.SetScanFps(99.9f));
    EXPECT_TRUE(client.SetScanFps(0.0f));
    EXPECT_TRUE(client.SetPointCloudLength(NAN));
    // The index goes out whole; the sensor refuses what does not fit its 32 bits.
    EXPECT_TRUE(client.switch_job_by_index(1ull << 32));
    const auto packets = sensor.control.WaitForPackets(5);
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(ArgumentsOf(packets[0]), "\x05");
    std::string rate;
    Quorvane::utility::MsgPackBody(rate).PackFloat32(99.0f);
    EXPECT_EQ(ArgumentsOf(packets[1]), rate);
    std::string zero;
    Quorvane::utility::MsgPackBody(zero).PackFloat32(0.0f);
    EXPECT_EQ(ArgumentsOf(packets[2]), zero);
    std::string length;
    Quorvane::utility::MsgPackBody(length).PackFloat64(NAN);
    EXPECT_EQ(ArgumentsOf(packets[3]), length);
    EXPECT_EQ(ArgumentsOf(packets[4]), std::string("\xcf\x00\x00\x00\x01\x00\x00\x00\x00", 9));
}

TEST_F(SdkFacadeTest, AllThreeChannelsUpMakeTheStateSeven) {
    sensor.heartbeat.Send(test::Framed(std::string(8, '\0')));
    const auto state = client.wait_cients_connect_to_server(20);
    EXPECT_TRUE(state.first);
    EXPECT_EQ(state.second, 7u);
    client.unit_client();
    EXPECT_EQ(client.get_connect_state(), (std::pair<bool, std::size_t>{false, 0}));
}

TEST_F(SdkFacadeTest, FramesAreTakenTenAtATimeFromTheirOwnQueues) {
    StreamUp();
    for (std::uint64_t frame = 1; frame <= 15; ++frame) {
        sensor.Publish(test::ProfileMessage(frame, {1, 2}));
    }
    std::string blocks;
    Quorvane::utility::MsgPackBody writer(blocks);
    writer.Packer().pack_uint64(77);
    writer.Packer().pack_uint64(0);
    sensor.Publish(test::BodyMessage(test::kBlockDataType, blocks));

    std::vector<std::shared_ptr<FrameProfile>> profiles;
    while (profiles.size() < 15) {
        auto taken = client.try_get_prifile(kLongWait);
        ASSERT_TRUE(taken.first);
        ASSERT_LE(taken.second.size(), 10u);
        profiles.insert(profiles.end(), taken.second.begin(), taken.second.end());
    }
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        EXPECT_EQ(profiles[i]->frame_number, i + 1);
    }
    const auto toolBlocks = client.try_get_tools_block_data(kLongWait);
    ASSERT_TRUE(toolBlocks.first);
    ASSERT_EQ(toolBlocks.second.size(), 1u);
    EXPECT_EQ(toolBlocks.second[0]->frame_number, 77u);
    EXPECT_FALSE(client.try_get_prifile(0).first);
}

TEST_F(SdkFacadeTest, RawPointerRecordsAreReleasedOnce) {
    StreamUp();
    sensor.Publish(test::BodyMessage(test::kImageType, test::ImageBody(1, 2, 1, "ab")));
    Client::ImageInfo* image = client.try_get_image_return_raw_ptr(kLongWait);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->valid);
    ASSERT_EQ(image->count, 1u);
    EXPECT_EQ(image->frames[0]->width, 2);
    client.release_raw_ptr(image);
    client.release_raw_ptr(image);
    Client::PointCloudInfo* none = client.try_get_point_cloud_return_raw_ptr(0);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->valid);
    EXPECT_EQ(none->count, 0u);
    client.release_raw_ptr(none);
}

TEST_F(SdkFacadeTest, StoppingWakesACallerThatWaitsWithoutLimit) {
    auto waiting = std::async(std::launch::async, [this] { return client.try_get_image(-1).first; });
    std::this_thread::sleep_for(100ms);
    client.unit_client();
    ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
}

TEST(SdkFacadeLifeTest, NothingRunsBeforeInitAndCommandsWaitForTheChannel) {
    Client client("127.0.0.1", EPointCloudConfigOpt::None, kControlPort, kDataPort, kNotifyPort);
    EXPECT_EQ(client.get_data_server_heartbeat_interval(), 0);
    EXPECT_FALSE(client.try_get_prifile(0).first);
    EXPECT_TRUE(client.stop_scan());
    ASSERT_TRUE(client.init_client());
    EXPECT_EQ(client.get_data_server_heartbeat_interval(), 1);
    test::TestTcpServer control(kControlPort);
    const auto packets = control.WaitForPackets(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(ArgumentsOf(packets[0]), "\xc2");
    client.unit_client();
}

}  // namespace
}  // namespace velnor
