/*
 * Runs the strip and the video capture stream against simulated capture devices and checks what
 * reaches their callbacks. The test thread fills a driver buffer in the device's raw layout; the
 * stream's own thread takes it, works out the valid records or puts the pixels in row order, calls
 * the callback and queues the buffer again. As the buffer is reused after that, the callbacks copy
 * its bytes into Deliveries, where the test thread looks for them by polling. A fixture waits
 * until the device is ready before anything is filled, and stops the stream before releasing its
 * resources.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <vector>

#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Runnable/CaptureStripStream.h"
#include "stripcam/Runnable/CaptureVideoStream.h"
#include "stripcam/Runnable/ImageLaneLayout.h"
#include "stripcam/Runnable/ProfileBuffer.h"
#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Testing::Head;
using Testing::WaitUntil;

// What one callback received, copied on the stream thread.
struct Delivery {
    // For a strip buffer the two numbers are the record count and the length in bytes, for an
    // image the width and height.
    unsigned int first = 0;
    unsigned int second = 0;
    std::vector<uint8_t> bytes;
};

// Filled by the stream thread and read by the test thread. At hands out a copy, since a reference
// into the list could be invalidated by the next Add.
class Deliveries {
public:
    void Add(unsigned int first, unsigned int second, const void* data, size_t bytes) {
        const auto* begin = static_cast<const uint8_t*>(data);
        std::lock_guard<std::mutex> guard(mutex_);
        list_.push_back({first, second, std::vector<uint8_t>(begin, begin + bytes)});
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(mutex_);
        return list_.size();
    }
    Delivery At(size_t i) {
        std::lock_guard<std::mutex> guard(mutex_);
        return list_.at(i);
    }

private:
    std::mutex mutex_;
    std::vector<Delivery> list_;  // guarded by mutex_
};

// Holds a stream's callback until the test lets it go.
class CallbackGate {
public:
    // On the stream thread: says it is inside, then waits to be let go.
    void Enter() {
        std::unique_lock<std::mutex> lock(mutex_);
        inside_ = true;
        changed_.notify_all();
        // Waiting releases the mutex, so WaitInside and Open can get in. The flag is never reset:
        // an Open that came first is not lost, and later buffers pass straight through. The 30
        // seconds keep a failed test from holding the stream thread for good.
        changed_.wait_for(lock, std::chrono::seconds(30), [this] { return open_; });
    }
    bool WaitInside() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return inside_; });
    }
    void Open() {
        std::lock_guard<std::mutex> guard(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool inside_ = false;  // guarded by mutex_
    bool open_ = false;    // guarded by mutex_
};

// Clears the buffers from another thread while the stream's callback holds a
// buffer: the clear must wait until the buffer is queued again.
template <class Clear>
void ExpectClearWaitsForTheCallback(CallbackGate& gate, Clear clear) {
    ASSERT_TRUE(gate.WaitInside());
    // The async policy forces a real thread; a deferred call would not start until asked for and
    // would report deferred instead of timeout.
    std::future<bool> cleared = std::async(std::launch::async, clear);
    // The callback is still inside the gate, so a clear that finishes within these 300 ms has not
    // waited for it.
    EXPECT_EQ(cleared.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    gate.Open();
    ASSERT_EQ(cleared.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(cleared.get());
}

// The driver gets every buffer back before they are zeroed: a buffer it was
// still filling is taken from it, and all are queued again afterwards.
template <class Clear>
void ExpectClearTakesTheBuffersFromTheDriver(Simulation::SimV4l2Device& device, size_t buffers, Clear clear) {
    // Puts the driver in the middle of filling a buffer, and the ticket stands for that unfinished
    // fill.
    const auto ticket = device.BeginFill();
    ASSERT_TRUE(ticket.has_value());
    ASSERT_TRUE(clear());
    // The old ticket must be refused now. If this write of 0xFF still went through, the driver
    // would be writing into a buffer that has just been zeroed.
    EXPECT_FALSE(device.WriteFill(*ticket, [](uint8_t* data, size_t length) { std::memset(data, 0xFF, length); }));
    EXPECT_TRUE(device.IsStreaming());
    EXPECT_EQ(device.QueuedCount(), buffers);
}

// Writes records of `points` 2-byte columns and the count trailer.
void WriteRecords(uint8_t* data, size_t size, uint32_t records, uint32_t points, uint32_t count,
                  uint32_t trailer = 8, uint32_t point_bytes = 2) {
    size_t offset = 0;
    for (uint32_t i = 0; i < records; ++i) {
        // Record i carries frame key 10 + i, and its points are filled with the byte 0x40 + i, so
        // the third record is known by 12 and 0x42.
        WriteProfileRecordHeader(data + offset, {10 + i, 500 + i, 7, points});
        std::memset(data + offset + kProfileRecordHeaderBytes, 0x40 + i, points * point_bytes);
        offset += kProfileRecordHeaderBytes + points * point_bytes;
    }
    // The count is passed apart from the number of records so that a test can make them disagree.
    // Four bytes are written; the upper half of an 8-byte trailer keeps what the buffer held.
    std::memcpy(data + size - trailer, &count, sizeof(count));
}

class CaptureStripStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::UseDefaultHead();
        // The trailer is placed relative to the sensor's strip buffer size, not to the length of
        // the driver's buffer.
        size = CurrentCmosSensor()->GetStripBufferSize();
        ASSERT_TRUE(stream.Start());
        // Start returns before the stream thread has necessarily opened its device and queued
        // buffers; without this wait the first fill could find none.
        ASSERT_TRUE(WaitUntil([&] { return stream.IsDeviceReady(); }));
    }
    void TearDown() override {
        // Must end the callbacks while deliveries still exists: it is declared after stream and
        // therefore destroyed before it.
        stream.Stop();
        stream.ReleaseResource();
    }
    // Not part of SetUp, because one test needs the stream without a callback.
    void Listen() {
        stream.RegisterStripBufCallback([this](unsigned int count, unsigned int length, void* data) {
            deliveries.Add(count, length, data, length);
        });
    }
    bool Fill(uint32_t records, uint32_t points, uint32_t count) {
        return Head().StripDevice().FillNext(
            [&](uint8_t* data, size_t) { WriteRecords(data, size, records, points, count); });
    }

    CaptureStripStream stream;
    Deliveries deliveries;
    size_t size = 0;
};

TEST_F(CaptureStripStreamTest, HandsEveryBufferToTheCallbackWithItsRecordCountAndLength) {
    Listen();
    ASSERT_TRUE(Fill(3, 2048, 3));
    // A buffer without records is still delivered, with zero count and length.
    ASSERT_TRUE(Fill(0, 0, 0));
    ASSERT_TRUE(WaitUntil([&] { return deliveries.Count() == 2; }));
    const Delivery first = deliveries.At(0);
    EXPECT_EQ(first.first, 3u);
    // One record takes 32 + 2 * 2048 = 4128 bytes, so the third begins at 8256 and its points 32
    // bytes later.
    EXPECT_EQ(first.second, 3u * (32 + 2 * 2048));
    EXPECT_EQ(ReadLe64(first.bytes.data() + 2 * 4128), 12u);  // frame key of the third record
    EXPECT_EQ(first.bytes[2 * 4128 + 32], 0x42);
    EXPECT_EQ(deliveries.At(1).first, 0u);
    EXPECT_EQ(deliveries.At(1).second, 0u);
    // Still the key of the third record: the empty buffer that followed has no record to take a
    // key from.
    EXPECT_EQ(stream.GetLastFrameKey(), 12u);
    EXPECT_EQ(stream.GetStripReleaseCount(), 0u);
}

TEST_F(CaptureStripStreamTest, ACorruptCountNeverReadsPastTheBuffer) {
    Listen();
    ASSERT_TRUE(Head().StripDevice().FillNext([&](uint8_t* data, size_t length) {
        std::memset(data, 0xFF, length);  // garbage behind the one record written
        // The trailer claims 5000 records but one is there. The stream has to stop at the first
        // header that makes no sense, leaving one record of 32 + 2 * 100 = 232 bytes.
        WriteRecords(data, size, 1, 100, 5000);
    }));
    ASSERT_TRUE(WaitUntil([&] { return deliveries.Count() == 1; }));
    EXPECT_EQ(deliveries.At(0).first, 1u);
    EXPECT_EQ(deliveries.At(0).second, 232u);
}

TEST_F(CaptureStripStreamTest, BuffersComeBackWithTheirCountCleared) {
    Listen();
    bool reused_trailer_cleared = false;
    for (int i = 0; i < 19; ++i) {  // one more than the 18 buffers
        ASSERT_TRUE(WaitUntil([&] { return Head().StripDevice().QueuedCount() > 0; }));
        ASSERT_TRUE(Head().StripDevice().FillNext([&](uint8_t* data, size_t) {
            // Read before WriteRecords puts a new count there. The flag is overwritten on each
            // round, so the value checked at the end belongs to the nineteenth fill, which gets a
            // buffer used before.
            reused_trailer_cleared = ReadLe64(data + size - 8) == 0;
            WriteRecords(data, size, 1, 16, 1);
        }));
        // Waiting for each delivery keeps the fills and the callbacks in step.
        ASSERT_TRUE(WaitUntil([&] { return deliveries.Count() == static_cast<size_t>(i + 1); }));
    }
    EXPECT_TRUE(reused_trailer_cleared);
}

TEST_F(CaptureStripStreamTest, WithoutCallbackTheRecordsAreCountedAsReleased) {
    stream.ResetStripReleaseCount();
    ASSERT_TRUE(Fill(4, 16, 4));
    ASSERT_TRUE(Fill(2, 16, 2));
    // The release count adds up records, not buffers: 4 + 2 = 6.
    ASSERT_TRUE(WaitUntil([&] { return stream.GetStripReleaseCount() == 6; }));
    EXPECT_TRUE(stream.ResetStripReleaseCount());
    EXPECT_EQ(stream.GetStripReleaseCount(), 0u);
}

TEST_F(CaptureStripStreamTest, SampledModeReadsAFourByteCountAndFourBytePoints) {
    Listen();
    stream.SetWriteMemMode(kSampledWriteMemMode);
    // Here the trailer is 4 bytes long and a point takes 4 bytes, so a record of 10 points is 32 +
    // 40 = 72 bytes and the two make 144.
    ASSERT_TRUE(Head().StripDevice().FillNext(
        [&](uint8_t* data, size_t) { WriteRecords(data, size, 2, 10, 2, 4, 4); }));
    ASSERT_TRUE(WaitUntil([&] { return deliveries.Count() == 1; }));
    EXPECT_EQ(deliveries.At(0).first, 2u);
    EXPECT_EQ(deliveries.At(0).second, 2u * (32 + 40));
    stream.SetWriteMemMode(0);
}

TEST_F(CaptureStripStreamTest, ClearingTheBuffersWaitsForTheBufferInFlight) {
    CallbackGate gate;
    stream.RegisterStripBufCallback([&](unsigned int count, unsigned int length, void* data) {
        gate.Enter();
        // The copy is taken after the gate opens, when the clear has long been asked for. A clear
        // that did not wait would show up as zeros in these bytes.
        deliveries.Add(count, length, data, length);
    });
    ASSERT_TRUE(Fill(3, 2048, 3));
    ExpectClearWaitsForTheCallback(gate, [&] { return stream.StripBufClear(); });
    ASSERT_TRUE(WaitUntil([&] { return deliveries.Count() == 1; }));
    // The callback refers to gate, a local of this test, so it is taken out before gate goes away;
    // the stream itself runs on until TearDown.
    stream.RegisterStripBufCallback(nullptr);
    const Delivery first = deliveries.At(0);
    EXPECT_EQ(first.first, 3u);
    EXPECT_EQ(ReadLe64(first.bytes.data() + 2 * 4128), 12u);  // read whole, not zeroed under the callback
    EXPECT_EQ(first.bytes[2 * 4128 + 32], 0x42);
}

TEST_F(CaptureStripStreamTest, ClearingTheBuffersTakesThemBackFromTheDriver) {
    Listen();
    ExpectClearTakesTheBuffersFromTheDriver(Head().StripDevice(), 18, [&] { return stream.StripBufClear(); });
    // A fill after the clear shows that the stream still takes and delivers buffers.
    ASSERT_TRUE(Fill(2, 16, 2));
    ASSERT_TRUE(WaitUntil([&] { return deliveries.Count() == 1; }));
    EXPECT_EQ(deliveries.At(0).first, 2u);
}

class CaptureVideoStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::UseDefaultHead();
        sensor = CurrentCmosSensor();
        ASSERT_TRUE(stream.Start());
        ASSERT_TRUE(WaitUntil([&] { return stream.IsDeviceReady(); }));
        stream.RegisterImageBufCallback([this](unsigned int width, unsigned int height, void* data) {
            // The pixels are followed by three 8-byte keys, hence the 24 extra bytes.
            deliveries.Add(width, height, data, static_cast<size_t>(width) * height + 24);
        });
    }
    void TearDown() override {
        stream.Stop();
        stream.ReleaseResource();
        // Removes the limit that the stale frame test sets, so that it cannot hold back frames of
        // a later test.
        stream.SetStaleFrameThreshold(0);
    }
    // Delivers a frame of the sensor's current region with these keys.
    bool Deliver(uint64_t frame_key, uint64_t time_key) {
        const ImageLaneLayout layout{sensor->GetMaxWidth(), sensor->GetMaxHeight(), sensor->GetRoiWidth(),
                                     sensor->GetRoiHeight()};
        std::vector<uint8_t> pixels(layout.PixelBytes());
        for (size_t i = 0; i < pixels.size(); ++i) {
            // 251 does not divide the usual row and lane sizes, so misplaced pixels are noticed:
            // in rows of 2048 the second row starts with 2048 % 251 = 40, not with 0 again.
            pixels[i] = static_cast<uint8_t>(i % 251);
        }
        uint8_t trailer[32] = {};
        WriteLe64(trailer, frame_key);
        WriteLe64(trailer + 8, time_key);
        // A negative value stored in two's complement, to show that the third key keeps all 64
        // bits and its sign.
        WriteLe64(trailer + 16, static_cast<uint64_t>(-5));
        return Head().VideoDevice().FillNext([&](uint8_t* data, size_t length) {
            // Spreads the rows over the lanes the way the device stores them; the stream has to
            // undo this before its callback sees the image.
            ScatterImageLanes(pixels.data(), trailer, data, length, layout);
        });
    }

    std::shared_ptr<CmosSensor> sensor;
    CaptureVideoStream stream;
    Deliveries deliveries;
};

TEST_F(CaptureVideoStreamTest, DeliversRowsFollowedByTheFrameKeys) {
    ASSERT_TRUE(Deliver(3, 77));
    ASSERT_TRUE(WaitUntil([&] { return deliveries.Count() == 1; }));
    const Delivery frame = deliveries.At(0);
    EXPECT_EQ(frame.first, sensor->GetRoiWidth());
    EXPECT_EQ(frame.second, sensor->GetRoiHeight());
    const size_t pixels = static_cast<size_t>(frame.first) * frame.second;
    // Samples the first pixel, one inside the first row, one further down and the very last, which
    // sits directly before the keys.
    for (size_t i : {size_t{0}, size_t{17}, size_t{4096}, pixels - 1}) {
        EXPECT_EQ(frame.bytes[i], i % 251) << i;
    }
    EXPECT_EQ(ReadLe64(frame.bytes.data() + pixels), 3u);
    EXPECT_EQ(ReadLe64(frame.bytes.data() + pixels + 8), 77u);
    EXPECT_EQ(static_cast<int64_t>(ReadLe64(frame.bytes.data() + pixels + 16)), -5);
}

TEST_F(CaptureVideoStreamTest, ClearingTheBuffersWaitsForTheFrameInFlight) {
    CallbackGate gate;
    stream.RegisterImageBufCallback([&](unsigned int width, unsigned int height, void* data) {
        gate.Enter();
        deliveries.Add(width, height, data, static_cast<size_t>(width) * height + 24);
    });
    ASSERT_TRUE(Deliver(3, 77));
    ExpectClearWaitsForTheCallback(gate, [&] { return stream.VideoBufClear(); });
    ASSERT_TRUE(WaitUntil([&] { return deliveries.Count() == 1; }));
    // As in the strip test, the callback must not outlive the gate it refers to.
    stream.RegisterImageBufCallback(nullptr);
    const Delivery frame = deliveries.At(0);
    const size_t pixels = static_cast<size_t>(frame.first) * frame.second;
    EXPECT_EQ(frame.bytes[17], 17u);  // read whole, not zeroed under the callback
    EXPECT_EQ(ReadLe64(frame.bytes.data() + pixels), 3u);
    EXPECT_EQ(ReadLe64(frame.bytes.data() + pixels + 8), 77u);
}

TEST_F(CaptureVideoStreamTest, ClearingTheBuffersTakesThemBackFromTheDriver) {
    ExpectClearTakesTheBuffersFromTheDriver(Head().VideoDevice(), 10, [&] { return stream.VideoBufClear(); });
    ASSERT_TRUE(Deliver(5, 88));
    ASSERT_TRUE(WaitUntil([&] { return deliveries.Count() == 1; }));
    EXPECT_EQ(ReadLe64(deliveries.At(0).bytes.data() + sensor->GetRoiWidth() * sensor->GetRoiHeight()), 5u);
}

TEST_F(CaptureVideoStreamTest, FramesUpToTheStaleThresholdAreNotDelivered) {
    stream.SetStaleFrameThreshold(1000);
    // The threshold is compared with the time key, the second argument, and includes its own
    // value: 999 and 1000 are held back, 1001 goes through.
    ASSERT_TRUE(Deliver(1, 999));
    ASSERT_TRUE(Deliver(2, 1000));
    ASSERT_TRUE(Deliver(3, 1001));
    ASSERT_TRUE(WaitUntil([&] { return deliveries.Count() == 1; }));
    // All ten buffers being queued again means that the three frames are dealt with and the
    // held-back ones returned their buffers too. Only then is a count of 1 final.
    ASSERT_TRUE(WaitUntil([&] { return Head().VideoDevice().QueuedCount() == 10; }));
    EXPECT_EQ(deliveries.Count(), 1u);
    EXPECT_EQ(ReadLe64(deliveries.At(0).bytes.data() + sensor->GetRoiWidth() * sensor->GetRoiHeight()), 3u);
}

}  // namespace
}  // namespace QuorvaneSDK
