/*
 * Exercises the capture classes and SpiDev against the simulated head, whose strip device is
 * filled by hand with FillNext instead of by hardware. The tests follow a frame from filling
 * through dequeue to requeue and check addresses, trailer bytes and the text left in the driver's
 * sync files. The head is reached through Head() in every test, so a test that changes its
 * settings puts them back, and devices are closed at the end or by their destructors.
 */
#include "stripcam/Devices/V4l2Base.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>

#include "stripcam/Devices/SpiDev.h"
#include "stripcam/Devices/UdmaBuf.h"
#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK::DevFOps {
namespace {

using Testing::Head;

// The strip device of the simulated head, which no test leaves open.
const char* const kDevice = "/dev/video1";

// A 64 by 4 grey frame takes 256 bytes, so the trailer is bytes 248 to 255 and byte 247 is the
// last one that must survive the requeue.
TEST(V4l2Fd, StreamsDriverBuffersAndClearsTheTrailerOnRequeue) {
    V4l2Fd device;
    ASSERT_TRUE(device.Open(kDevice));
    ASSERT_TRUE(device.SetFmt(64, 4));
    ASSERT_TRUE(device.ReqBufs(3));
    ASSERT_TRUE(device.StreamOn());
    ASSERT_TRUE(
        Head().StripDevice().FillNext([](uint8_t* data, size_t length) { std::memset(data, 0xAB, length); }));
    // A value no buffer has, so the 0 expected below shows that DqBuf really wrote the index.
    unsigned index = 99;
    auto* buffer = static_cast<uint8_t*>(device.DqBuf(index));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(device.BufferLength(index), 256u);
    EXPECT_EQ(buffer[255], 0xAB);
    ASSERT_TRUE(device.QBuf(index));
    EXPECT_EQ(buffer[247], 0xAB);
    EXPECT_EQ(buffer[248], 0);  // the 8-byte count trailer
    EXPECT_EQ(buffer[255], 0);
    // Only buffers 0 to 2 were requested, so index 7 is refused before any ioctl.
    EXPECT_FALSE(device.QBuf(7));
    EXPECT_EQ(device.WaitReadable(1), 0);
    ASSERT_TRUE(device.StreamOff());
    EXPECT_EQ(device.DqBuf(), nullptr);  // a stopped stream never blocks
    device.Close();
    EXPECT_FALSE(Head().StripDevice().IsOpen());
}

TEST(V4l2Fd, ADequeueAfterAStreamRestartTookTheFrameBackReturnsEmpty) {
    V4l2Fd device;
    ASSERT_TRUE(device.Open(kDevice));
    ASSERT_TRUE(device.SetFmt(64, 4));
    ASSERT_TRUE(device.ReqBufs(2));
    ASSERT_TRUE(device.StreamOn());
    ASSERT_TRUE(Head().StripDevice().FillNext([](uint8_t*, size_t) {}));
    ASSERT_EQ(device.WaitReadable(5000), 1);
    // Stopping the stream drops the filled frame and the restart queues both buffers empty, so the
    // readiness reported just above no longer holds.
    device.ClearBuf();  // the restart between poll and dequeue; no new frame follows
    // The dequeue runs on its own thread so that a blocking one shows up as a failed expectation
    // after 30 seconds instead of hanging the test.
    auto dequeued = std::async(std::launch::async, [&device] { return device.DqBuf(); });
    const bool returned = dequeued.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!returned) {
        // Without this, get() below would wait for ever on a dequeue that is still blocked.
        device.StreamOff();  // lets the waiting dequeue go
    }
    EXPECT_TRUE(returned) << "the dequeue waited for a frame that never came";
    EXPECT_EQ(dequeued.get(), nullptr);
    device.Close();
}

TEST(V4l2Fd, RefusesADeviceThatCannotCapture) {
    Head().StripDevice().SetCaptureCapable(false);
    V4l2Fd device;
    EXPECT_FALSE(device.Open(kDevice));
    // The simulated device is shared, so the capability is restored for the tests that follow.
    Head().StripDevice().SetCaptureCapable(true);
    device.Close();
    V4l2Fd missing;
    EXPECT_FALSE(missing.Open("/dev/video9"));
}

// A capture stream whose set-up failed goes on trying: each wait tries the
// dequeue, and each failure is logged by the device.
TEST(V4l2Fd, AfterAFailedSetUpEveryWaitTriesTheDequeue) {
    V4l2Fd device;
    ASSERT_FALSE(device.Open("/dev/video9"));
    ::testing::internal::CaptureStderr();
    // Passing false skips the poll, and the dequeue on the unopened descriptor fails with an error
    // other than EAGAIN, which is why each call logs one line.
    EXPECT_EQ(device.AwaitFilledBuffer(false, 10), nullptr);
    EXPECT_EQ(device.AwaitFilledBuffer(false, 10), nullptr);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    std::size_t failures = 0;
    // Each search resumes one character past the previous hit, so every occurrence is counted
    // once.
    for (std::size_t at = printed.find("v4l2 VIDIOC_DQBUF failed"); at != std::string::npos;
         at = printed.find("v4l2 VIDIOC_DQBUF failed", at + 1)) {
        ++failures;
    }
    EXPECT_EQ(failures, 2u) << printed;
}

TEST(V4l2FdUserPtr, CarvesTheBuffersOutOfOneDmaBuffer) {
    V4l2FdUserPtr device;
    ASSERT_TRUE(device.Open(kDevice));
    ASSERT_TRUE(device.SetFmt(2048, 64));
    ASSERT_TRUE(device.ReqBufs(4));
    const auto& dma = device.GetUdmaBuf();
    ASSERT_TRUE(dma);
    // Four frames plus the spare one, each 2048 * 64 = 131072 bytes.
    EXPECT_EQ(dma->GetLength(), 5u * 131072u);
    auto* base = static_cast<uint8_t*>(dma->GetMappAddr());
    ASSERT_TRUE(device.StreamOn());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Head().StripDevice().FillNext(
            [](uint8_t* data, size_t length) { std::memset(data, 1, length); }));
    }
    unsigned index = 0;
    void* buffer = nullptr;
    for (int i = 0; i < 4; ++i) {
        buffer = device.DqBuf(index);
    }
    EXPECT_EQ(index, 3u);
    // Buffer 3 starts at 3 * 131072 = 393216 and ends before 524288, so its trailer covers 524280
    // to 524287, and 524279 must keep the filled value.
    EXPECT_EQ(buffer, base + 393216);
    ASSERT_TRUE(device.QBuf(3));
    EXPECT_EQ(base[524279], 1);
    EXPECT_EQ(base[524280], 0);
    EXPECT_EQ(base[524287], 0);
    device.Close();
}

TEST(V4l2FdUserPtrSync, SynchronisesTheDequeuedFrameForTheProcessor) {
    V4l2FdUserPtrSync device;
    ASSERT_TRUE(device.Open(kDevice));
    ASSERT_TRUE(device.SetFmt(2048, 64));
    ASSERT_TRUE(device.ReqBufs(3));
    ASSERT_TRUE(device.StreamOn());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Head().StripDevice().FillNext([](uint8_t*, size_t) {}));
    }
    ASSERT_NE(device.DqBuf(), nullptr);
    ASSERT_NE(device.DqBuf(), nullptr);
    ASSERT_NE(device.DqBuf(), nullptr);
    EXPECT_EQ(device.Index(), 2u);
    // The files hold the last sync, that of buffer 2: offset 2 * 131072 = 262144 and one whole
    // frame as size.
    EXPECT_EQ(Head().UdmaSyncFile("sync_offset").Text(), "262144");
    EXPECT_EQ(Head().UdmaSyncFile("sync_size").Text(), "131072");
    EXPECT_EQ(Head().UdmaSyncFile("sync_direction").Text(), "2");
    EXPECT_EQ(Head().UdmaSyncFile("sync_for_cpu").Text(), "1");
    EXPECT_EQ(Head().UdmaSyncFile("sync_for_device").Text(), "0");
    ASSERT_TRUE(device.QBuf());
    // The requeue syncs only the trailer of buffer 2, in the other direction.
    EXPECT_EQ(Head().UdmaSyncFile("sync_offset").Text(), std::to_string(3 * 131072 - 8));
    EXPECT_EQ(Head().UdmaSyncFile("sync_direction").Text(), "1");
    device.Close();
    // Close drops the only share of the DMA buffer, which must unmap it.
    EXPECT_EQ(Head().UdmaBuf().MappedBytes(), 0u);
}

TEST(SpiDev, OpensOnceAndReportsEmptyTransfers) {
    SpiDev spi;
    ASSERT_TRUE(spi.Open("/dev/spidev1.0"));
    testing::internal::CaptureStdout();
    // A second Open on an open device must fail and say so on standard output.
    EXPECT_FALSE(spi.Open("/dev/spidev1.0"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SpiDev::Open is up\n");
    ASSERT_TRUE(spi.SetOpt(SpiDev::MODE0, false, 8, 10000000));
    EXPECT_EQ(Head().Spi(1).SpeedHz(), 10000000u);
    const uint8_t tx[3] = {0x80, 0x01, 0x00};
    // Starts as nines so that the 0 read back shows the transfer wrote into it.
    uint8_t rx[3] = {9, 9, 9};
    EXPECT_TRUE(spi.DoMsg(tx, rx, 3));
    EXPECT_EQ(rx[0], 0);
    EXPECT_FALSE(spi.DoMsg(tx, rx, 0));
    EXPECT_TRUE(spi.DoWrite(tx, 3));
    EXPECT_EQ(Head().Spi(1).Frames().back(), std::vector<uint8_t>(tx, tx + 3));
    spi.Close();
    // Once closed, the same object can be opened again.
    EXPECT_TRUE(spi.Open("/dev/spidev1.0"));
}

}  // namespace
}  // namespace QuorvaneSDK::DevFOps
