#include "Quorvane/Tools/framework/BlockData.h"
#include "Quorvane/parameter/ParameterTestSupport.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"
#include "Quorvane/sdk_server/BlockDataMsgPack.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "Quorvane/sdk_server/DataChannelMessage.h"
#include "Quorvane/sdk_server/ImageAndStripeMsgPack.h"
#include "Quorvane/sdk_server/PointCloudMsgPack.h"
#include "Quorvane/sdk_server/SDKControlVekResultPack.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"

#include <gtest/gtest.h>
#include <msgpack.hpp>
#include <opencv2/core/mat.hpp>

#include <set>

namespace {

using namespace Quorvane;

std::string Bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values)
        text.push_back(static_cast<char>(value));
    return text;
}

// Takes the top-level values of a body one after another, as the readers do.
class BodyReader {
public:
    explicit BodyReader(const std::string& body) : body_(body) {}
    msgpack::object Next() {
        handles_.push_back(msgpack::unpack(body_.data(), body_.size(), offset_));
        return handles_.back().get();
    }
    // The raw bytes of the next value.
    std::string NextBytes() {
        const std::size_t start = offset_;
        Next();
        return body_.substr(start, offset_ - start);
    }
    bool AtEnd() const { return offset_ == body_.size(); }

private:
    const std::string body_;
    std::size_t offset_ = 0;
    std::vector<msgpack::object_handle> handles_;
};

TEST(SDKControlVekResultPack, WritesVersionGuidAndShortestCode) {
    struct Case {
        std::uint16_t code;
        std::string bytes;
    };
    for (const Case& c :
         {Case{300, Bytes({0xCD, 0x01, 0x2C})}, Case{200, Bytes({0xCC, 0xC8})}, Case{0, Bytes({0x00})}}) {
        const auto body =
            SDKControlVekResultPack::PackCommonResult(CommonSDKControlID::play_state_control_, c.code);
        const std::string expected = Bytes({0xA7}) + "2.6.0.1" + Bytes({0xD9, 0x24}) +
                                     CommonSDKControlID::play_state_control_ + c.bytes;
        EXPECT_EQ(*body, expected) << c.code;
    }
}

TEST(CommonSDKControlID, SixteenDistinctUpperCaseGuids) {
    const std::vector<std::string> all{
        CommonSDKControlID::play_state_control_,         CommonSDKControlID::pnet_set_name_control_,
        CommonSDKControlID::soft_trigger_control_,       CommonSDKControlID::reboot_sensor_control_,
        CommonSDKControlID::full_image_model_control_,   CommonSDKControlID::frame_period_control_,
        CommonSDKControlID::switch_job_control_,         CommonSDKControlID::change_exposure_control_,
        CommonSDKControlID::change_laser_state_control_, CommonSDKControlID::io_trigger_state_control_,
        CommonSDKControlID::point_cloud_length_control_, CommonSDKControlID::scan_model_control_,
        CommonSDKControlID::ext_trigger_control_,        CommonSDKControlID::scan_fps_control_,
        CommonSDKControlID::trigger_source_control_,     CommonSDKControlID::scan_roi_control_};
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
    for (const auto& guid : all) {
        EXPECT_EQ(guid.size(), 36u);
        EXPECT_EQ(guid.find_first_of("abcdef"), std::string::npos) << guid;
    }
}

TEST(ImageAndStripeMsgPack, WorkedExampleOf640By480) {
    auto image = std::make_shared<cv::Mat>(480, 640, CV_8UC1, cv::Scalar(7));
    const auto body = ImageAndStripeMsgPackUtility::PackImageAndStripeData(image, nullptr);
    EXPECT_EQ(body->substr(0, 12),
              Bytes({0x01, 0xCD, 0x02, 0x80, 0xCD, 0x01, 0xE0, 0xC6, 0x00, 0x04, 0xB0, 0x00}));
    EXPECT_EQ(body->size(), 12u + 307200u);
}

TEST(ImageAndStripeMsgPack, ViewsCopyOnlyTheirOwnRowsAndUnpackableImagesAreEmpty) {
    cv::Mat whole(4, 4, CV_8UC1);
    for (int i = 0; i < 16; ++i)
        whole.data[i] = static_cast<unsigned char>(i);
    auto view = std::make_shared<cv::Mat>(whole(cv::Rect(1, 1, 2, 2)));  // not continuous
    EXPECT_EQ(*ImageAndStripeMsgPackUtility::PackImageAndStripeData(view, nullptr),
              Bytes({0x01, 0x02, 0x02, 0xC4, 0x04, 5, 6, 9, 10}));

    // An image without pixels: its channel count, width 0, height 0, an empty bin8.
    EXPECT_EQ(*ImageAndStripeMsgPackUtility::PackImageAndStripeData(std::make_shared<cv::Mat>(), nullptr),
              Bytes({0x01, 0x00, 0x00, 0xC4, 0x00}));
    EXPECT_EQ(*ImageAndStripeMsgPackUtility::PackImageAndStripeData(std::make_shared<cv::Mat>(0, 0, CV_8UC3),
                                                                    nullptr),
              Bytes({0x03, 0x00, 0x00, 0xC4, 0x00}));

    const std::string empty = Bytes({0x00, 0x00, 0x00, 0xC4, 0x00});
    for (const auto& image : {std::make_shared<cv::Mat>(2, 2, CV_16UC1),
                              std::make_shared<cv::Mat>(1, 70000, CV_8UC1), std::shared_ptr<cv::Mat>()}) {
        EXPECT_EQ(*ImageAndStripeMsgPackUtility::PackImageAndStripeData(image, nullptr), empty);
    }
}

TEST(BlockDataMsgPack, PointsAsFloat32TriplesAndOtherTypesByName) {
    Quorvane::testing::LocalizationScope localization;  // block names are localised texts
    std::vector<std::shared_ptr<tools::BlockData>> blocks;
    tools::PointSetBlockData3D::PointList points{{1.0f, 2.0f, -0.5f}};
    auto pointSet = std::make_shared<tools::PointSetBlockData3D>("B1");
    pointSet->SetPoints(&points);
    auto noList = std::make_shared<tools::PointSetBlockData3D>("B2");
    auto other = std::make_shared<tools::BlockData>("B3", 7);
    auto tool = std::make_shared<int>(0);
    BlockDataCollectInfo collection;
    collection.frame_key = 5;
    collection.tool_block_data[3] = {tool, {pointSet, noList, other}};
    const auto body = BlockDataMsgPackUtility::PackBlockData(collection);
    BodyReader reader(*body);
    EXPECT_EQ(reader.Next().as<std::uint64_t>(), 5u);
    EXPECT_EQ(reader.Next().as<std::uint32_t>(), 1u);
    EXPECT_EQ(reader.Next().as<std::uint32_t>(), 3u);
    EXPECT_EQ(reader.Next().as<std::uint32_t>(), 3u);
    EXPECT_EQ(reader.Next().as<int>(), 1);
    reader.Next();  // name
    EXPECT_EQ(reader.Next().as<std::uint32_t>(), 1u);
    EXPECT_EQ(reader.NextBytes(), Bytes({0x93, 0xCA, 0x3F, 0x80, 0x00, 0x00, 0xCA, 0x40, 0x00, 0x00, 0x00,
                                         0xCA, 0xBF, 0x00, 0x00, 0x00}));
    EXPECT_EQ(reader.Next().as<int>(), 1);
    reader.Next();
    EXPECT_EQ(reader.Next().as<std::uint32_t>(), 0u);  // no point list
    EXPECT_EQ(reader.Next().as<int>(), 7);
    reader.Next();
    EXPECT_TRUE(reader.AtEnd());
}

TEST(BlockDataMsgPack, ReleasedToolsAndBlocksAreLeftOut) {
    Quorvane::testing::LocalizationScope localization;
    BlockDataCollectInfo collection;
    {
        auto gone = std::make_shared<int>(0);
        collection.tool_block_data[0] = {gone, {std::make_shared<tools::BlockData>("G", 2)}};
    }
    auto tool = std::make_shared<int>(0);
    std::shared_ptr<tools::BlockData> kept = std::make_shared<tools::BlockData>("K", 2);
    {
        auto released = std::make_shared<tools::BlockData>("R", 2);
        collection.tool_block_data[4] = {tool, {released, kept}};
    }
    BodyReader reader(*BlockDataMsgPackUtility::PackBlockData(collection));
    EXPECT_EQ(reader.Next().as<std::uint64_t>(), 0u);
    EXPECT_EQ(reader.Next().as<std::uint32_t>(), 1u);
    EXPECT_EQ(reader.Next().as<std::uint32_t>(), 4u);
    EXPECT_EQ(reader.Next().as<std::uint32_t>(), 1u);
    EXPECT_EQ(reader.Next().as<int>(), 2);
    reader.Next();
    EXPECT_TRUE(reader.AtEnd());

    EXPECT_EQ(*BlockDataMsgPackUtility::PackBlockData(BlockDataCollectInfo{}), Bytes({0x00, 0x00}));
}

class PointCloudPacking : public ::testing::Test {
protected:
    Quorvane::testing::SdkModules modules_;
    setting::ProfileDisplaySetting& Display() {
        return setting::CoreSettingManager::Instance().ProfileDisplay;
    }

    static std::shared_ptr<scan::ScanPointCloudMesh> Grid() {
        auto mesh = std::make_shared<scan::ScanPointCloudMesh>();
        mesh->width_ = 3;
        mesh->height_ = 1;
        mesh->x_pitch_ = 1.0;  // integral: still float64
        mesh->z_pitch_ = 0.25;
        mesh->heights16_ = {200, -100, 32000};
        return mesh;
    }
    static std::shared_ptr<PointCloudFrame> GridFrame() {
        auto frame = std::make_shared<PointCloudFrame>();
        std::get<0>(*frame) = {{"seq", FrameMemoryManager::PointCloudSequenceType(2), 9}, 11};
        std::get<1>(*frame)["S1"] = {1, 2, Grid()};
        std::get<5>(*frame).first = Grid();
        return frame;
    }
};

// Reads the header strings and the key of a live body.
void SkipLiveHeader(BodyReader& reader) {
    for (int i = 0; i < 4; ++i)
        reader.Next();
    for (int i = 0; i < 4; ++i)
        reader.Next();
}

TEST_F(PointCloudPacking, HeaderAndGridRecordByteForByte) {
    Display().top_show = true;
    auto frame = GridFrame();
    PointCloudMsgPackUtility::PackPointCloudInfo(frame);
    BodyReader reader(*std::get<3>(*frame));
    EXPECT_EQ(reader.NextBytes(), Bytes({0xD9, 0x24}) + "41AF0E35-502E-4104-A845-503B05A00FE3");
    EXPECT_EQ(reader.Next().as<std::string>().size(), 36u);
    EXPECT_EQ(reader.NextBytes(), Bytes({0xBD}) + "ScanPointCloudTransmissionCmd");
    EXPECT_EQ(reader.NextBytes(), Bytes({0xBD}) + "ScanPointCloudTransmissionCmd");
    EXPECT_EQ(reader.Next().as<std::string>(), "seq");
    EXPECT_EQ(reader.Next().as<int>(), 2);
    EXPECT_EQ(reader.Next().as<std::uint64_t>(), 9u);
    EXPECT_EQ(reader.Next().as<std::uint64_t>(), 11u);
    EXPECT_TRUE(reader.Next().as<bool>());   // grid
    EXPECT_TRUE(reader.Next().as<bool>());   // top
    EXPECT_FALSE(reader.Next().as<bool>());  // bottom
    EXPECT_EQ(reader.Next().as<std::uint32_t>(), 0u);
    EXPECT_EQ(reader.Next().as<int>(), 1);
    EXPECT_EQ(reader.Next().as<int>(), 3);
    EXPECT_EQ(reader.NextBytes(), Bytes({0xCB, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));  // X pitch 1.0
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(reader.NextBytes()[0], static_cast<char>(0xCB));
    EXPECT_FALSE(reader.Next().as<bool>());
    EXPECT_EQ(reader.NextBytes(), Bytes({0xC4, 0x00}));
    EXPECT_EQ(reader.NextBytes(), Bytes({0x93, 0xCC, 0xC8, 0xD0, 0x9C, 0xCD, 0x7D, 0x00}));
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(PointCloudPacking, SelectionDecidesWhichCloudsAreWritten) {
    Display().top_and_bottom_show = true;
    Display().sensors = {{"S1", 0, 0, true}, {"S2", 0, 1, true}, {"S3", 0, 2, false}};
    auto frame = GridFrame();  // no bottom merged cloud, no cloud for S2
    PointCloudMsgPackUtility::PackPointCloudInfo(frame);
    BodyReader reader(*std::get<3>(*frame));
    SkipLiveHeader(reader);
    EXPECT_TRUE(reader.Next().as<bool>());
    EXPECT_TRUE(reader.Next().as<bool>());
    EXPECT_TRUE(reader.Next().as<bool>());
    EXPECT_EQ(reader.Next().as<std::uint32_t>(), 2u);
    auto skipGrid = [&](int rows) {
        EXPECT_EQ(reader.Next().as<int>(), rows);
        for (int i = 0; i < 15; ++i)
            reader.Next();
    };
    skipGrid(1);  // top
    skipGrid(0);  // the missing bottom cloud: an empty record
    EXPECT_EQ(reader.Next().as<std::string>(), "S1");
    skipGrid(1);
    EXPECT_EQ(reader.Next().as<std::string>(), "S2");
    skipGrid(0);  // no cloud for it: an empty record, so a reader finds the end
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(PointCloudPacking, GridsWhoseHeightsDoNotFitAreEmptyAndFloatGridsAreConverted) {
    Display().top_show = true;
    struct Case {
        const char* name;
        std::function<void(scan::ScanPointCloudMesh&)> change;
        std::string heights;
    };
    const std::vector<Case> cases{
        {"too few heights", [](auto& m) { m.heights16_.pop_back(); }, Bytes({0x90})},
        {"float form",
         [](auto& m) {
             m.is_16bit_type_ = false;
             m.heights16_.clear();
             m.heights_ = {50.0f, -25.0f, 1e9f};
         },
         Bytes({0x93, 0xCC, 0xC8, 0xD0, 0x9C, 0xCD, 0x7D, 0x00})},
        {"negative size", [](auto& m) { m.width_ = -3; }, Bytes({0x90})},
    };
    for (const Case& c : cases) {
        auto frame = GridFrame();
        c.change(*std::get<5>(*frame).first);
        PointCloudMsgPackUtility::PackPointCloudInfo(frame);
        BodyReader reader(*std::get<3>(*frame));
        SkipLiveHeader(reader);
        for (int i = 0; i < 4; ++i)
            reader.Next();
        for (int i = 0; i < 15; ++i)
            reader.Next();
        EXPECT_EQ(reader.NextBytes(), c.heights) << c.name;
    }
}

TEST_F(PointCloudPacking, IntensityOnlyWithOneBytePerCell) {
    Display().top_show = true;
    for (std::size_t bytes : {std::size_t{3}, std::size_t{2}}) {
        auto frame = GridFrame();
        auto& mesh = *std::get<5>(*frame).first;
        mesh.has_intensity_ = true;
        mesh.intensity_.assign(bytes, 9);
        PointCloudMsgPackUtility::PackPointCloudInfo(frame);
        BodyReader reader(*std::get<3>(*frame));
        SkipLiveHeader(reader);
        for (int i = 0; i < 4 + 13; ++i)
            reader.Next();
        EXPECT_EQ(reader.Next().as<bool>(), bytes == 3);
        EXPECT_EQ(reader.NextBytes(), bytes == 3 ? Bytes({0xC4, 3, 9, 9, 9}) : Bytes({0xC4, 0}));
    }
}

TEST_F(PointCloudPacking, PointSetsCountOnlyValidPointsWithTheirIntensity) {
    Display().sensors = {{"S1", 0, 0, true}};
    auto frame = std::make_shared<PointCloudFrame>();
    auto cloud = std::make_shared<scan::ScanProPointCloud>();
    cloud->x_pitch_ = cloud->y_pitch_ = cloud->z_pitch_ = 0.5;
    cloud->x_min_ = -1.0;
    cloud->x_max_ = 1.0;
    cloud->points64_ = {{0.5, 1.0, 2.0}, {0.0, 0.0, 1e9}, {1e6, 0.0, 0.0}, {-0.5, 0.0, 0.0}};
    cloud->has_intensity_ = true;
    cloud->intensity_ = {1, 2, 3, 4};
    std::get<2>(*frame)["S1"] = {0, 0, cloud};
    PointCloudMsgPackUtility::PackPointCloudInfo(frame);
    BodyReader reader(*std::get<3>(*frame));
    SkipLiveHeader(reader);
    EXPECT_FALSE(reader.Next().as<bool>());  // point-set form
    reader.Next();
    reader.Next();
    EXPECT_EQ(reader.Next().as<std::uint32_t>(), 1u);
    EXPECT_EQ(reader.Next().as<std::string>(), "S1");
    for (int i = 0; i < 12; ++i)
        reader.Next();
    EXPECT_TRUE(reader.Next().as<bool>());
    EXPECT_EQ(reader.NextBytes(), Bytes({0xC4, 2, 1, 4}));
    EXPECT_EQ(reader.NextBytes(), Bytes({0x02}));
    EXPECT_EQ(reader.NextBytes(), Bytes({0x93, 0x01, 0x02, 0x04}));
    EXPECT_EQ(reader.NextBytes(), Bytes({0x93, 0xFF, 0x00, 0x00}));
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(PointCloudPacking, StandAloneAndFullLayouts) {
    const auto single = PointCloudMsgPackUtility::PackPointCloudData({{"s", {}, 1}, 2}, *Grid());
    BodyReader live(*single);
    SkipLiveHeader(live);
    EXPECT_EQ(live.NextBytes(), Bytes({0xC3}));
    EXPECT_EQ(live.NextBytes(), Bytes({0xC3}));
    EXPECT_EQ(live.NextBytes(), Bytes({0xC2}));
    EXPECT_EQ(live.NextBytes(), Bytes({0x00}));
    EXPECT_EQ(live.Next().as<int>(), 1);

    auto frame = GridFrame();
    std::get<4>(*frame) = FrameKey{1, 2, -1};
    BodyReader full(*PointCloudMsgPackUtility::EmulatorPackPointCloudData(frame));
    for (int i = 0; i < 4; ++i)
        full.Next();
    EXPECT_EQ(full.Next().as<std::uint64_t>(), 1u);
    EXPECT_EQ(full.Next().as<std::uint64_t>(), 2u);
    EXPECT_EQ(full.NextBytes(), Bytes({0xCF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    for (int i = 0; i < 4; ++i)
        full.Next();
    EXPECT_TRUE(full.Next().as<bool>());
    EXPECT_EQ(full.Next().as<std::uint32_t>(), 1u);
    EXPECT_EQ(full.Next().as<std::string>(), "S1");
    EXPECT_EQ(full.Next().as<std::uint32_t>(), 1u);
    EXPECT_EQ(full.Next().as<std::uint32_t>(), 2u);
}

TEST_F(PointCloudPacking, TwoBodiesOfOneFrameDifferOnlyInTheRunTimeGuid) {
    Display().top_show = true;
    auto frame = GridFrame();
    PointCloudMsgPackUtility::PackPointCloudInfo(frame);
    const std::string first = *std::get<3>(*frame);
    PointCloudMsgPackUtility::PackPointCloudInfo(frame);
    const std::string second = *std::get<3>(*frame);
    ASSERT_EQ(first.size(), second.size());
    const std::size_t guidStart = 38 + 2;  // after the command GUID and the run-time GUID's str8 header
    EXPECT_NE(first.substr(guidStart, 36), second.substr(guidStart, 36));
    EXPECT_EQ(first.substr(guidStart + 36), second.substr(guidStart + 36));
}

}  // namespace

namespace {

using Quorvane::testing::PacketReader;

TEST(DataChannelMessage, ProfilesCarryOnlyWhatAClientCanReadBack) {
    Quorvane::testing::SdkModules modules;  // the version text
    auto profile = std::make_shared<scan::ProfileData>();
    profile->uniform_sampling = false;
    profile->profile_data_z = {1, 2, 3};
    profile->profile_data_x = {7};  // one X value for three points
    profile->has_intensity = true;
    profile->intensity = {9, 9};  // not one byte per point
    std::string message;
    DataChannelMessage::AppendProfileMessage({{1, 2, 3}, {{true, {profile, nullptr}}, {false, {}}}}, message);
    PacketReader reader(message);
    reader.String();
    reader.String();
    reader.Raw(8 + 8 + 8 + 2);
    EXPECT_EQ(reader.Unsigned(4), 1u);  // the empty profile pointer is left out
    reader.Raw(2 + 8 * 8);
    EXPECT_EQ(reader.Unsigned(4), 3u);
    reader.Raw(3 * 2);
    EXPECT_EQ(reader.Unsigned(4), 3u);  // as many X values as points
    EXPECT_EQ(reader.I16(), 7);
    EXPECT_EQ(reader.I16(), 32000);
    EXPECT_EQ(reader.I16(), 32000);
    EXPECT_FALSE(reader.Bool());  // intensity left out rather than cut or overrun
    EXPECT_EQ(reader.Remaining(), 0u);
}

}  // namespace
