// The backend's point-cloud writer against the desktop's reader: what one
// packs, the other decodes to the same values.

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"
#include "Quorvane/sdk_server/PointCloudMsgPack.h"
#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameDecoder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Quorvane::PointCloudFrame;
using Quorvane::PointCloudMsgPackUtility;
using Quorvane::visual::FramePointCloud;
using Quorvane::visual::kNoValue;
using Quorvane::visual::PointCloudFrameDecoder;

TEST(PointCloudFrameContract, GridDecodesToTheWrittenValues) {
    Quorvane::scan::ScanPointCloudMesh mesh;
    mesh.width_ = 3;
    mesh.height_ = 2;
    mesh.x_pitch_ = 0.5;
    mesh.y_pitch_ = 0.25;
    mesh.z_pitch_ = 0.01;
    mesh.x_origin_ = -1.0;
    mesh.x_end_ = 0.0;
    mesh.y_origin_ = 2.0;
    mesh.y_end_ = 2.25;
    mesh.y_centre_ = 7.5;
    mesh.z_min_ = -3.0;
    mesh.z_max_ = 3.0;
    mesh.z_offset_ = 1.0;
    // With the scale 0.01 and the offset 1, 100 becomes 2.0, -200 becomes -1.0 and -32768 becomes
    // -326.68. 32000 lies above the marker 31999 and must come out without value, while 31998 is
    // the highest raw value that still counts as a height.
    mesh.heights16_ = {0, 100, -200, 32000, 31998, -32768};
    mesh.has_intensity_ = true;
    mesh.intensity_ = {1, 2, 3, 4, 5, 6};
    // The header carries the key seq-7, the group index 9 and the frame id 11, each read back
    // below.
    const auto raw = PointCloudMsgPackUtility::PackPointCloudData({{"seq-7", {}, 9}, 11}, mesh);

    const auto [ok, frame] = PointCloudFrameDecoder::DecodeRawFrame(raw);
    ASSERT_TRUE(ok);
    // An assertion that ends the test, because the next line takes the first cloud.
    ASSERT_EQ(frame->clouds.size(), 1u);
    FramePointCloud& cloud = *frame->clouds[0];
    EXPECT_TRUE(cloud.is_grid);
    EXPECT_EQ(cloud.sequence_key, "seq-7");
    EXPECT_EQ(cloud.group_index, 9u);
    EXPECT_EQ(cloud.frame_id, 11u);
    EXPECT_EQ(cloud.rows, 2);
    EXPECT_EQ(cloud.columns, 3);
    EXPECT_DOUBLE_EQ(cloud.x_scale, 0.5);
    EXPECT_DOUBLE_EQ(cloud.y_scale, 0.25);
    EXPECT_DOUBLE_EQ(cloud.z_scale, 0.01);
    EXPECT_DOUBLE_EQ(cloud.x_min, -1.0);
    EXPECT_DOUBLE_EQ(cloud.y_min, 2.0);
    // The writer's y_centre_ arrives in aux_value.
    EXPECT_DOUBLE_EQ(cloud.aux_value, 7.5);
    EXPECT_DOUBLE_EQ(cloud.z_min, -3.0);
    EXPECT_DOUBLE_EQ(cloud.z_max, 3.0);
    EXPECT_DOUBLE_EQ(cloud.z_offset, 1.0);
    EXPECT_TRUE(cloud.has_intensity);
    EXPECT_EQ(cloud.intensity, std::string("\x01\x02\x03\x04\x05\x06", 6));
    // Compared before the conversion, so the raw values, 32000 included, must pass through
    // unchanged.
    EXPECT_EQ(cloud.raw_heights, mesh.heights16_);
    PointCloudFrameDecoder::ConvertRawValues(cloud);
    ASSERT_EQ(cloud.heights.size(), 6u);
    EXPECT_DOUBLE_EQ(cloud.heights[1], 2.0);
    EXPECT_DOUBLE_EQ(cloud.heights[2], -1.0);
    EXPECT_EQ(cloud.heights[3], kNoValue);
    EXPECT_DOUBLE_EQ(cloud.heights[5], -326.68);
}

TEST(PointCloudFrameContract, PointSetDecodesToTheWrittenValues) {
    // The settings are started before their instance is used, and their sensor list names the same
    // S1 that keys the cloud in the frame.
    Quorvane::setting::CoreSettingManager::StartUp();
    auto& settings = Quorvane::setting::CoreSettingManager::Instance();
    settings.ProfileDisplay.sensors = {{"S1", 0, 0, true}};
    auto frame = std::make_shared<PointCloudFrame>();
    std::get<0>(*frame) = {{"seq", {}, 3}, 4};
    auto source = std::make_shared<Quorvane::scan::ScanProPointCloud>();
    source->x_pitch_ = source->y_pitch_ = source->z_pitch_ = 0.5;
    source->x_min_ = -1.0;
    source->x_max_ = 1.0;
    source->y_min_ = 0.0;
    source->y_max_ = 4.0;
    // The second point has the no-value height 1e9. Dropping it must also drop the intensity 8, or
    // the last point would take the wrong brightness.
    source->points64_ = {{0.5, 3.0, 2.0}, {0.0, 0.0, 1e9}, {-0.5, 2.0, 0.0}};
    source->has_intensity_ = true;
    source->intensity_ = {7, 8, 9};
    std::get<2>(*frame)["S1"] = {0, 0, source};
    PointCloudMsgPackUtility::PackPointCloudInfo(frame);
    // The settings end here, before the decoding, which is handed just the packed bytes.
    Quorvane::setting::CoreSettingManager::ShutDown();

    // Packing leaves its bytes in the frame's fourth element, and the reader starts from those.
    const auto [ok, decoded] = PointCloudFrameDecoder::DecodeRawFrame(std::get<3>(*frame));
    ASSERT_TRUE(ok);
    ASSERT_EQ(decoded->clouds.size(), 1u);
    FramePointCloud& cloud = *decoded->clouds[0];
    EXPECT_FALSE(cloud.is_grid);
    EXPECT_EQ(cloud.frame_id, 4u);
    EXPECT_EQ(cloud.group_index, 3u);
    // The invalid point is not written, nor its intensity.
    ASSERT_EQ(cloud.raw_points.size(), 2u);
    EXPECT_EQ(cloud.intensity, std::string("\x07\x09", 2));
    PointCloudFrameDecoder::ConvertRawValues(cloud);
    ASSERT_EQ(cloud.points.size(), 2u);
    const FramePointCloud::Point first{0.5, 3.0, 2.0};
    const FramePointCloud::Point second{-0.5, 2.0, 0.0};
    // The coordinates are whole multiples of the 0.5 pitch, so 16-bit steps can hold them exactly;
    // the tolerance only allows for double arithmetic.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(cloud.points[0][k], first[k], 1e-9) << k;
        EXPECT_NEAR(cloud.points[1][k], second[k], 1e-9) << k;
    }
}

}  // namespace
