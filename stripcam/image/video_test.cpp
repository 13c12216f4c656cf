#include "stripcam/image/video.h"

#include <gtest/gtest.h>

#include <cstring>

#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Testing::Head;

// The strip device of the simulated head, which no other test leaves open.
constexpr const char* kDevice = "/dev/video1";

TEST(VideoChannel, CapturesIntoMappedBuffersAndHandsThemBack) {
    testing::internal::CaptureStdout();
    video_channel* channel = create_video_channel(kDevice, 0, 64, 4, 0, 7, 3);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->buffer_count, 3u);
    EXPECT_EQ(channel->buffers[2].value, 7u);
    ASSERT_EQ(video_start_capture(channel), 0);
    ASSERT_TRUE(
        Head().StripDevice().FillNext([](uint8_t* data, size_t length) { std::memset(data, 0x5A, length); }));
    int result = -9;
    video_buffer* buffer = video_request_img_buf(channel, &result);
    ASSERT_EQ(result, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->dequeued, 1u);
    EXPECT_EQ(static_cast<uint8_t*>(buffer->address)[255], 0x5A);
    EXPECT_EQ(video_release_img_buf(channel, buffer), 0);
    EXPECT_EQ(Head().StripDevice().QueuedCount(), 3u);
    ASSERT_EQ(video_stop_capture(channel), 0);
    // Nothing to dequeue once stopped: record 0 comes back unchanged but for its dequeued flag.
    channel->buffers[0].dequeued = 0;
    const uint32_t sequence = channel->buffers[0].sequence;
    buffer = video_request_img_buf(channel, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(buffer, &channel->buffers[0]);
    EXPECT_EQ(channel->buffers[0].dequeued, 1u);
    EXPECT_EQ(channel->buffers[0].sequence, sequence);
    EXPECT_EQ(close_video_channel(channel), 0);
    EXPECT_FALSE(Head().StripDevice().IsOpen());
    testing::internal::GetCapturedStdout();
}

TEST(VideoChannel, FailuresReturnErrorsAndLeaveNothingOpen) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(create_video_channel("/dev/video9", 0, 64, 4, 0, 0, 3), nullptr);
    Head().StripDevice().SetCaptureCapable(false);
    EXPECT_EQ(v4l2_open(kDevice), -1);
    Head().StripDevice().SetCaptureCapable(true);
    EXPECT_EQ(create_video_channel(kDevice, 0, 0, 4, 0, 0, 3), nullptr);  // format refused
    EXPECT_FALSE(Head().StripDevice().IsOpen());
    EXPECT_EQ(video_start_capture(nullptr), -1);
    int result = 0;
    EXPECT_EQ(video_request_img_buf(nullptr, &result), nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(close_video_channel(nullptr), -1);
    testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace QuorvaneSDK
