// What the sensor writes on the SDK channels, read by the client library's
// own decoders: both sides of every message must agree byte for byte.

#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "Quorvane/sdk_server/DataChannelMessage.h"
#include "Quorvane/sdk_server/ISDkControlInfo.h"
#include "Quorvane/sdk_server/PointCloudMsgPack.h"
#include "Quorvane/sdk_server/SDKControlRoute.h"
#include "Quorvane/sdk_server/SDKControlVekResultPack.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"

#include "ByteReader.h"
#include "ControlInfo.h"
#include "FrameDecoding.h"
#include "SdkNotifyClient.h"

#include <gtest/gtest.h>

#include <functional>

namespace Quorvane {
namespace {

// A data-channel message as the client's data client reads it: the version
// and type GUID texts, then the part the decoders read.
velnor::com::ByteReader BehindTypeGuid(const std::string& message) {
    velnor::com::ByteReader reader(message.data(), message.size());
    std::string skipped;
    EXPECT_TRUE(reader.ReadText(skipped) && reader.ReadText(skipped));
    return reader;
}

std::string PointCloudMessage(const std::string& body) {
    return DataChannelMessage::BodyMessageHeader(DataChannelMessage::kPointCloudTypeGuid, body.size()) + body;
}

std::shared_ptr<scan::ScanPointCloudMesh> AgreementGrid() {
    auto mesh = std::make_shared<scan::ScanPointCloudMesh>();
    mesh->width_ = 3;
    mesh->height_ = 2;
    mesh->x_pitch_ = 0.5;
    mesh->z_pitch_ = 0.25;
    mesh->heights16_ = {200, -100, 32000, 1, 2, 3};
    return mesh;
}

class ClientAgreement : public ::testing::Test {
protected:
    Quorvane::testing::SdkModules modules_;
};

TEST_F(ClientAgreement, EveryControlTheClientWritesDecodesIntoTheSameValues) {
    using Id = CommonSDKControlID;
    velnor::PlayStateControl play;
    play.play = true;
    velnor::SwitchJobControl job;
    job.job_index = 7;
    velnor::IOLevelSignalControl level;
    level.level = 1;
    velnor::FramePeriodControl period;
    period.start = true;
    velnor::LaserStateControl laser;
    laser.laser_state = 2;
    velnor::CameraExposeControl exposure;
    exposure.exposure = 300000;
    velnor::PointCloudLengthControl length;
    length.length = 12.5;
    velnor::ExtTriggerControl gate;
    gate.enable = true;
    velnor::ScanModeControl mode;
    mode.mode = -1;
    velnor::ScanFPSControl fps;
    fps.fps = 29.5f;
    velnor::TriggerSourceControl source;
    source.source = 3;
    velnor::ScanRoiControl roi;
    roi.selector = 2;
    roi.roi[0] = 1.5;
    roi.roi[3] = -4.0;
    velnor::SoftTriggerControl soft;
    velnor::RebootSensorControl reboot;

    struct Case {
        const velnor::IControlInfoBase* control;
        const std::string* guid;
        std::function<bool(const ISDkControlInfo&)> check;
    };
    const Case cases[] = {
        {&play, &Id::play_state_control_,
         [](const auto& i) { return dynamic_cast<const PlayStateControlInfo&>(i).play_state_; }},
        {&job, &Id::switch_job_control_,
         [](const auto& i) { return dynamic_cast<const SwitchJobControlInfo&>(i).job_index_ == 7; }},
        {&level, &Id::io_trigger_state_control_,
         [](const auto& i) { return dynamic_cast<const IOLevelSignalControlInfo&>(i).io_level_ == 1; }},
        {&period, &Id::frame_period_control_,
         [](const auto& i) { return dynamic_cast<const FramePeriodControlInfo&>(i).period_flag_; }},
        {&laser, &Id::change_laser_state_control_,
         [](const auto& i) { return dynamic_cast<const LaserStateControlInfo&>(i).laser_state_ == 2; }},
        {&exposure, &Id::change_exposure_control_,
         [](const auto& i) { return dynamic_cast<const ScanExposureControlInfo&>(i).exposure_ == 300000; }},
        {&length, &Id::point_cloud_length_control_,
         [](const auto& i) { return dynamic_cast<const PointCloudLengthControlInfo&>(i).length_ == 12.5; }},
        {&gate, &Id::ext_trigger_control_,
         [](const auto& i) { return dynamic_cast<const ExtTriggerControlInfo&>(i).ext_trigger_; }},
        {&mode, &Id::scan_model_control_,
         [](const auto& i) { return dynamic_cast<const ScanModelControlInfo&>(i).scan_model_ == -1; }},
        {&fps, &Id::scan_fps_control_,
         [](const auto& i) { return dynamic_cast<const ScanFpsControlInfo&>(i).fps_ == 29.5f; }},
        {&source, &Id::trigger_source_control_,
         [](const auto& i) { return dynamic_cast<const TriggerSourceControlInfo&>(i).trigger_source_ == 3; }},
        {&roi, &Id::scan_roi_control_,
         [](const auto& i) {
             const auto& r = dynamic_cast<const ScanRoiControlInfo&>(i);
             return r.roi_selector_ == 2 && r.roi_ == std::array<double, 4>{1.5, 0.0, 0.0, -4.0};
         }},
        {&soft, &Id::soft_trigger_control_,
         [](const auto& i) { return dynamic_cast<const SoftTriggerControlInfo*>(&i) != nullptr; }},
        {&reboot, &Id::reboot_sensor_control_,
         [](const auto& i) { return dynamic_cast<const RebootSensorControlInfo*>(&i) != nullptr; }},
    };
    for (const Case& c : cases) {
        const std::string packet = testing::SdkTextPacket(velnor::EncodeControlMessage(*c.control));
        const SdkControlDecodeResult result = SDKControlRoute::DecodeControl(packet, GetVersion());
        ASSERT_EQ(result.status, SdkControlDecodeResult::Status::Accepted) << *c.guid;
        EXPECT_EQ(result.guid, *c.guid);
        EXPECT_TRUE(c.check(*result.request->control_info_)) << *c.guid;
    }
}

TEST_F(ClientAgreement, EveryResultCodeReadsBackAsSent) {
    for (std::uint16_t code : {0, 1, 5, 127, 128, 255, 256, 65535}) {
        const auto result = velnor::DecodeControlResult(
            *SDKControlVekResultPack::PackCommonResult(CommonSDKControlID::scan_fps_control_, code), "2.6.0.1");
        ASSERT_TRUE(result) << code;
        EXPECT_EQ(result->control_guid, CommonSDKControlID::scan_fps_control_);
        EXPECT_EQ(result->result_code, code);
    }
}

// The live body is what the data channel carries; the full layout (frame key
// triple first, every sensor's cloud with its numbers) is the desktop
// program's project upload, which the client refuses and counts.
TEST_F(ClientAgreement, TheLivePointCloudBodyDecodesAndTheFullLayoutIsRefused) {
    auto& display = setting::CoreSettingManager::Instance().ProfileDisplay;
    display.top_show = true;
    display.sensors.emplace_back("S1", 0, 0, true);
    auto frame = std::make_shared<FrameMemoryManager::PointCloudFrame>();
    std::get<0>(*frame) = {{"seq", FrameMemoryManager::PointCloudSequenceType(2), 9}, 11};
    std::get<1>(*frame)["S1"] = {1, 2, AgreementGrid()};
    std::get<5>(*frame).first = AgreementGrid();
    std::get<4>(*frame) = FrameKey{4, 5, 6};

    PointCloudMsgPackUtility::PackPointCloudInfo(frame);
    const std::string live = PointCloudMessage(*std::get<3>(*frame));
    auto liveReader = BehindTypeGuid(live);
    const auto clouds = velnor::FrameDecoding::DecodePointCloud(liveReader);
    ASSERT_TRUE(clouds);
    ASSERT_EQ(clouds->size(), 2u);  // top, then the displayed sensor
    for (const auto& cloud : *clouds) {
        EXPECT_EQ(cloud->sequence_name, "seq");
        EXPECT_EQ(cloud->sequence_type, 2);
        EXPECT_EQ(cloud->sequence_id, 9u);
        EXPECT_EQ(cloud->cloud_id, 11u);
        EXPECT_TRUE(cloud->is_grid);
        EXPECT_EQ(cloud->rows, 2);
        EXPECT_EQ(cloud->columns, 3);
        EXPECT_EQ(cloud->raw_heights, (std::vector<std::int16_t>{200, -100, 32000, 1, 2, 3}));
        EXPECT_EQ(cloud->x_scale, 0.5);
    }

    const std::string full = PointCloudMessage(*PointCloudMsgPackUtility::EmulatorPackPointCloudData(frame));
    auto fullReader = BehindTypeGuid(full);
    EXPECT_FALSE(velnor::FrameDecoding::DecodePointCloud(fullReader));
}

TEST_F(ClientAgreement, AProfileFrameReadsBackWithItsKeysAndPoints) {
    auto profile = std::make_shared<scan::ProfileData>();
    profile->uniform_sampling = true;
    profile->profile_data_z = {10, 32000, 30};
    std::string message;
    DataChannelMessage::AppendProfileMessage({{21, 22, -23}, {{true, {profile}}, {false, {}}}}, message);
    auto reader = BehindTypeGuid(message);
    const auto decoded = velnor::FrameDecoding::DecodeProfile(reader);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frame_number, 21u);
    EXPECT_EQ(decoded->time_stamp, 22u);
    EXPECT_EQ(decoded->encoder, -23);
    ASSERT_EQ(decoded->top_profiles.size(), 1u);
    EXPECT_TRUE(decoded->bottom_profiles.empty());
    ASSERT_EQ(decoded->top_profiles[0].points.size(), 3u);
    EXPECT_TRUE(velnor::ProfilePoint::is_invalid_value(decoded->top_profiles[0].points[1].z));
}

}  // namespace
}  // namespace Quorvane
