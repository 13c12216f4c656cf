/*
 * Checks CamearManager against doubles that write down what reaches them, so most expectations are
 * exact call lists or counter values. Settings go in through the manager's setters and come out as
 * strings in RecordingCamera; frames go in through the free capture callbacks or the Push methods
 * and come out through the Pop and Vek methods, a connected consumer or a data channel. The
 * manager, the statistics and the line-buffer consumer are shared process-wide state, so
 * CameraModules brings the first two up for each test and the fixture disconnects the consumer
 * afterwards. The start-up tests use no fixture because they choose, or go without, the camera
 * themselves.
 */
#include "Quorvane/camera/CamearManager.h"

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/LocalCameraSDK.h"
#include "Quorvane/camera/NonCameraSDK.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <opencv2/core.hpp>
#include <thread>

#include <string>
#include <vector>

namespace Quorvane {
namespace {

using testing::AppendLittleEndian;
using testing::AppendRecord;
using testing::CameraModules;

// A camera that answers like the no-camera one and writes down what reaches it.
class RecordingCamera : public NonCameraSDK {
public:
    // Setter calls in arrival order, each as the method name followed by its arguments, for
    // example "SetExposureTime 1 100". Getters leave no entry, so status reads by the manager do
    // not disturb an expected list.
    std::vector<std::string> calls;
    // Registrations are kept apart from calls as event type and function address, so a test can
    // compare both the order and the exact callback.
    std::vector<std::pair<int, void*>> handlers;
    // Answer of RegisterHardwareInit; false plays a head whose hardware does not start.
    bool hardware_ok = true;
    bool running = false;
    // Camera clock read through GetSensorTimeStamp; it stands still until a test moves it, which
    // makes session stamps predictable.
    std::uint64_t time_stamp = 0;

    void Record(const std::string& call) { calls.push_back(call); }
    // Compares whole strings, so the arguments count too: "SetGlobalControl 0" and
    // "SetGlobalControl 1" are tallied separately.
    std::size_t Count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }

    bool RegisterHardwareInit() override {
        Record("RegisterHardwareInit");
        return hardware_ok;
    }
    void RegisterEventHandler(ERigsterEventType type, EventCallback callback) override {
        handlers.emplace_back(type, callback);
    }
    void SetReverseMode(EReverseMode mode) override { Record("SetReverseMode " + std::to_string(mode)); }
    void SetRisThresholdValue(std::uint32_t v) override {
        Record("SetRisThresholdValue " + std::to_string(v));
    }
    void SetStripWidthMin(std::uint32_t v) override { Record("SetStripWidthMin " + std::to_string(v)); }
    void SetStripWidthMax(std::uint32_t v) override { Record("SetStripWidthMax " + std::to_string(v)); }
    void ChangeCollectModel(ECollectType type) override {
        Record("ChangeCollectModel " + std::to_string(type));
    }
    void ResetFrameID() override { Record("ResetFrameID"); }
    void SetMasterState(bool master) override { Record("SetMasterState " + std::to_string(master)); }
    void SetMasterGroupId(std::uint32_t id) override { Record("SetMasterGroupId " + std::to_string(id)); }
    // Keeps the state as well as the entry, because a setting bracket restarts only an acquisition
    // that was running before it.
    void SetGlobalControl(bool run) override {
        running = run;
        Record("SetGlobalControl " + std::to_string(run));
    }
    // Reports what the last SetGlobalControl left behind, so the manager's stop and restart
    // decisions follow its own earlier calls.
    std::int32_t GetGlobalControlState() override { return running ? 1 : 0; }
    std::uint64_t GetSensorTimeStamp() override { return time_stamp; }
    void SetLaserMode(std::uint32_t mode) override { Record("SetLaserMode " + std::to_string(mode)); }
    void OpenLaser() override { Record("OpenLaser"); }
    void CloseLaser() override { Record("CloseLaser"); }
    void UpdateLedState(bool on) override { Record("UpdateLedState " + std::to_string(on)); }
    void SetExposureNum(std::uint32_t count) override { Record("SetExposureNum " + std::to_string(count)); }
    void SetExposureTime(std::uint32_t index, std::uint32_t time) override {
        Record("SetExposureTime " + std::to_string(index) + " " + std::to_string(time));
    }
    void SetTriSource(ETriggerSource source) override { Record("SetTriSource " + std::to_string(source)); }
    void SetTriggerSpace(std::uint64_t space) override { Record("SetTriggerSpace " + std::to_string(space)); }
    void VekSoftTrigger() override { Record("VekSoftTrigger"); }
};

// A data channel that keeps what it is handed.
class RecordingChannel : public ICameraDataChannel {
public:
    std::vector<std::shared_ptr<ImagePacket>> images;
    std::vector<std::shared_ptr<std::vector<char>>> profiles;
    // Analog arrivals carry nothing the tests look at, so they are only counted.
    int notices = 0;
    std::vector<bool> pulses;
    int clears = 0;

    bool EnqueueCameraImage(std::shared_ptr<ImagePacket> image) override {
        images.push_back(std::move(image));
        return true;
    }
    bool EnqueueCameraProfile(std::shared_ptr<std::vector<char>> message) override {
        profiles.push_back(std::move(message));
        return true;
    }
    bool EnqueueCameraDa(std::shared_ptr<std::uint8_t>) override {
        ++notices;
        return true;
    }
    bool EnqueueCameraPulse(std::shared_ptr<bool> level) override {
        // Stores the level itself, not the pointer, so the list compares directly with a
        // vector<bool>.
        pulses.push_back(*level);
        return true;
    }
    void ClearAllQueue() override { ++clears; }
};

// Builds an image as the camera delivers it: width x height pixels of value 7, then a 24-byte key
// of three little-endian 64-bit numbers, the frame number, the time stamp and a third value. A 4 x
// 3 image is therefore 12 + 24 = 36 bytes.
std::vector<char> ImageBytes(std::uint32_t width, std::uint32_t height, std::uint64_t frame,
                             std::uint64_t stamp) {
    std::vector<char> bytes(std::size_t{width} * height, 7);
    AppendLittleEndian(bytes, frame, 8);
    AppendLittleEndian(bytes, stamp, 8);
    AppendLittleEndian(bytes, 99, 8);
    return bytes;
}

// Gives each test a manager with a fresh RecordingCamera already bound, so InitCamearManager is
// not needed. The tests keep their own pointer to that camera to script its answers and read its
// calls.
class CamearManagerTest : public ::testing::Test {
protected:
    CamearManagerTest() : modules_("Q2205-tx48-arm_rebuild") {
        camera_ = std::make_shared<RecordingCamera>();
        Manager().UseCamera(camera_);
    }
    // The consumer is connected through static functions and would outlive the test, so a later
    // test's line buffers would still reach it. The destructor body runs before modules_ is
    // destroyed, so the disconnect happens while the modules are still up.
    ~CamearManagerTest() override { CamearManager::DisconnectLineBufferConsumer(); }

    CamearManager& Manager() { return modules_.Camera(); }
    TrackStatisManager& Statistics() { return modules_.Statistics(); }

    // Declared before camera_, so it is built first and the constructor can already reach the
    // manager.
    CameraModules modules_;
    std::shared_ptr<RecordingCamera> camera_;
};

// Pins the full start-up sequence. The arguments true and 3 reappear as SetMasterState 1 and
// SetMasterGroupId 3. The laser power does not appear because RecordingCamera does not record that
// setter.
TEST_F(CamearManagerTest, GeneralSettingRegistersCallbacksAndAppliesSeriesDefaults) {
    ASSERT_TRUE(Manager().InitGeneralSetting("Q2205-tx48-arm_rebuild", 1.0f, true, 3));
    // Exactly one callback per event type, with the profile callback (type 1) registered before
    // the video callback (type 0).
    ASSERT_EQ(camera_->handlers.size(), 4u);
    EXPECT_EQ(camera_->handlers[0], std::make_pair(1, reinterpret_cast<void*>(&ProfileCaptureCallback)));
    EXPECT_EQ(camera_->handlers[1], std::make_pair(0, reinterpret_cast<void*>(&VideoCapturecallback)));
    EXPECT_EQ(camera_->handlers[2], std::make_pair(2, reinterpret_cast<void*>(&PulseSignalCallback)));
    EXPECT_EQ(camera_->handlers[3], std::make_pair(3, reinterpret_cast<void*>(&DAArrivedCallback)));
    // Compares the whole vector, so an added, missing or reordered setter call fails the test.
    // Start-up ends with acquisition stopped and the laser closed.
    EXPECT_EQ(camera_->calls,
              (std::vector<std::string>{"RegisterHardwareInit", "SetReverseMode 3", "SetRisThresholdValue 10",
                                        "SetStripWidthMin 1", "SetStripWidthMax 128", "ChangeCollectModel 0",
                                        "ResetFrameID", "SetMasterState 1", "SetMasterGroupId 3",
                                        "SetGlobalControl 0", "SetLaserMode 1", "CloseLaser"}));
    EXPECT_EQ(Manager().lib_version_, 41915);
    EXPECT_EQ(Manager().hardware_init_result_, 0);
}

TEST_F(CamearManagerTest, GeneralSettingFailures) {
    // A null serial number is turned down before anything reaches the camera.
    EXPECT_FALSE(Manager().InitGeneralSetting(nullptr, 1.0f, false, -1));
    EXPECT_TRUE(camera_->calls.empty());

    camera_->hardware_ok = false;
    EXPECT_FALSE(Manager().InitGeneralSetting("", 1.0f, false, -1));
    EXPECT_EQ(Manager().hardware_init_result_, -1);
    // When the hardware start fails, no callback may be registered, or the library could deliver
    // frames to a head that never came up.
    EXPECT_TRUE(camera_->handlers.empty());

    // An accelerator starts no hardware and still takes the callbacks.
    Manager().is_accelerator_ = true;
    camera_->calls.clear();
    // hardware_ok is still false here, so success shows that the accelerator path does not ask for
    // the hardware start at all.
    EXPECT_TRUE(Manager().InitGeneralSetting("Q2205", 1.0f, false, -1));
    EXPECT_EQ(camera_->Count("RegisterHardwareInit"), 0u);
    EXPECT_EQ(camera_->handlers.size(), 4u);
}

TEST_F(CamearManagerTest, BatchStopsAndRestartsAcquisitionOnce) {
    // Acquisition has to be running first; a bracket around a stopped camera would have nothing to
    // restart.
    Manager().EnableGlobalControl();
    camera_->calls.clear();
    Manager().BeginBatchSetting();
    // Five setters inside the batch must give one stop and one restart in total, not five of each.
    for (std::uint64_t space = 1; space <= 5; ++space) {
        Manager().SetTriggerSpace(space);
    }
    Manager().EndBatchSetting(true);
    EXPECT_EQ(camera_->Count("SetGlobalControl 0"), 1u);
    EXPECT_EQ(camera_->Count("SetGlobalControl 1"), 1u);
    EXPECT_EQ(camera_->Count("SetTriggerSpace 5"), 1u);
    EXPECT_TRUE(camera_->running);

    camera_->calls.clear();
    Manager().SetTriggerSpace(9);  // outside a batch each setter brackets itself
    // The stop has to come first and the restart last, so that the camera never takes a new value
    // while it is acquiring.
    EXPECT_EQ(camera_->calls.front(), "SetGlobalControl 0");
    EXPECT_EQ(camera_->calls.back(), "SetGlobalControl 1");
}

// Starting at camera time 500 sets the session stamp to 500. As a master, the restart caused by
// SetTriggerSpace at time 900 leaves the stamp at 500, yet still resets the last frame id from 77
// to 0.
TEST_F(CamearManagerTest, SessionStampFollowsRestartsExceptOnAMaster) {
    camera_->time_stamp = 500;
    Manager().EnableGlobalControl();
    EXPECT_EQ(Manager().session_time_stamp_, 500u);
    Manager().last_frame_id_ = 77;
    Manager().is_master_ = true;
    camera_->time_stamp = 900;
    Manager().SetTriggerSpace(3);
    EXPECT_EQ(Manager().session_time_stamp_, 500u);
    EXPECT_EQ(Manager().last_frame_id_, 0u);
}

TEST_F(CamearManagerTest, ExposureListAndLedState) {
    Manager().SetExposureTime({100, 200});
    // The count goes out before the times, and the camera numbers exposures from 1 while the
    // vector starts at 0.
    const std::vector<std::string> expected{"SetExposureNum 2", "SetExposureTime 1 100",
                                            "SetExposureTime 2 200"};
    // Searches for a contiguous run instead of comparing the whole list, because the bracket
    // around the setter adds calls of its own.
    EXPECT_NE(std::search(camera_->calls.begin(), camera_->calls.end(), expected.begin(), expected.end()),
              camera_->calls.end());
    EXPECT_EQ(Manager().exposure_count_, 2);

    Manager().UpdateLedState(true);
    // The repeated state is held back by the remembered led_state_, so the camera hears it once.
    Manager().UpdateLedState(true);
    EXPECT_EQ(camera_->Count("UpdateLedState 1"), 1u);
    Manager().DisableGlobalControl();  // a stop switches the LED off
    EXPECT_EQ(camera_->Count("UpdateLedState 0"), 1u);
}

TEST_F(CamearManagerTest, SingleFrameTriggersOnceInSoftwareModeAndRestores) {
    // A trigger source other than the software one, so the test can see both the switch for the
    // single shot and the way back.
    Manager().SetTriSource(CameraSDK::EncoderTrigger);
    Manager().SetExposureTime({100, 200});
    camera_->calls.clear();
    Manager().SingleFrameVek();
    // The source switches to 3 for the shot and back to 1, the encoder trigger. The laser is set
    // up before acquisition starts, and the trigger goes out only while acquisition runs. The
    // laser settings and the source are changed back only after the stop.
    const std::vector<std::string> expected{"SetTriSource 3",     "SetLaserMode 0", "OpenLaser",
                                            "SetGlobalControl 1", "VekSoftTrigger", "SetGlobalControl 0",
                                            "SetLaserMode 1",     "CloseLaser",     "SetTriSource 1"};
    std::vector<std::string> seen;
    for (const std::string& call : camera_->calls) {
        // Frame-id resets come with stops and restarts and are left out, so the expected list
        // holds only the order that matters for the shot.
        if (call != "ResetFrameID") {
            seen.push_back(call);
        }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Manager().tri_source_, CameraSDK::EncoderTrigger);
}

// Frames 1 to 17 carry stamps 101 to 117. The ring holds 16, so frame 17 is refused and frames 1
// to 16 stay; the oldest is not overwritten.
TEST_F(CamearManagerTest, ImageRingKeepsSixteenAndRefusesOldFrames) {
    for (std::uint64_t frame = 1; frame <= 17; ++frame) {
        const std::vector<char> bytes = ImageBytes(4, 3, frame, 100 + frame);
        // The vector ends with each pass while the images are popped later, so the callback must
        // copy the pixels. The const_cast only fits the library's void* signature.
        VideoCapturecallback(4, 3, const_cast<char*>(bytes.data()));
    }
    EXPECT_FALSE(Manager().IsEnoughImageSpace());
    // A lost image must not raise this counter, which belongs to line records.
    EXPECT_EQ(Statistics().profile_reconstruction_trigger_drop.load(), 0u);

    // With the session stamp at 101, frame 1 (stamp 101) is too old, since equal counts as not
    // newer, and frame 2 (stamp 102) is the first accepted.
    Manager().session_time_stamp_ = 101;
    std::uint64_t frame = 0;
    std::shared_ptr<cv::Mat> image;
    EXPECT_FALSE(Manager().PopImage(frame, image));  // time stamp 101 is not newer
    // A refused frame is still taken out of the ring and its number reported, so the caller can go
    // on with the next one.
    EXPECT_EQ(frame, 1u);
    ASSERT_TRUE(Manager().PopImage(frame, image));
    EXPECT_EQ(frame, 2u);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->cols, 4);
    EXPECT_EQ(image->rows, 3);
    // Row 2, column 3 is the last of the 12 pixels, which shows that the image was copied to its
    // end and not mixed with the key.
    EXPECT_EQ(image->at<std::uint8_t>(2, 3), 7);
}

// With three exposures per cycle and index 1, the accepted frames are those with (frame - 1) % 3
// == 1: 2, 5 and 8. Each image is taken off before the next is pushed, so the ring never fills.
TEST_F(CamearManagerTest, VekByExposureTakesOneImagePerCycle) {
    Manager().exposure_count_ = 3;
    std::vector<std::uint64_t> accepted;
    for (std::uint64_t frame = 1; frame <= 9; ++frame) {
        const std::vector<char> bytes = ImageBytes(2, 2, frame, frame);
        Manager().PushImage(2, 2, bytes.data());
        std::uint64_t number = 0;
        std::shared_ptr<cv::Mat> image;
        if (Manager().Vek(number, image, true, 1)) {
            accepted.push_back(number);
        }
    }
    EXPECT_EQ(accepted, (std::vector<std::uint64_t>{2, 5, 8}));
}

// Records exist for frames 4, 5 and 7, images for 5, 6 and 7. Record 4 is older than the first
// image and is passed over, record 5 pairs with image 5 and record 7 with image 7.
TEST_F(CamearManagerTest, VekWithPointsPairsTheImageWithItsRecord) {
    // Set before PushProfile, because line buffers are kept in profile_buffer_ for image mode.
    Manager().image_collect_ = true;
    std::vector<char> records;
    AppendRecord(records, 4, 4, 0, {64}, 2);
    AppendRecord(records, 5, 5, 0, {128, 192}, 2);
    AppendRecord(records, 7, 7, 0, {256}, 2);
    // All three records travel in one buffer, so the pairing has to work through it in place and
    // keep its position between Vek calls.
    ASSERT_TRUE(Manager().PushProfile(3, static_cast<std::uint32_t>(records.size()), records.data()));
    for (std::uint64_t frame : {5, 6, 7}) {
        const std::vector<char> bytes = ImageBytes(2, 2, frame, frame);
        Manager().PushImage(2, 2, bytes.data());
    }
    std::uint64_t number = 0;
    std::shared_ptr<cv::Mat> image;
    scan::ImgLightPointList points;
    ASSERT_TRUE(Manager().Vek(number, image, points, false, 0));
    EXPECT_EQ(number, 5u);
    EXPECT_EQ(points.size(), 2u);
    // Image 6 has no record: the record of frame 7 stays for the next image.
    EXPECT_FALSE(Manager().Vek(number, image, points, false, 0));
    ASSERT_TRUE(Manager().Vek(number, image, points, false, 0));
    EXPECT_EQ(number, 7u);
    ASSERT_EQ(points.size(), 1u);
    // The raw position 256 comes out as 4.0, so the raw unit here is 1/64: 256 / 64 = 4.
    EXPECT_EQ(points[0].y, 4.0f);
    // The buffer leaves the ring once its last record has been used.
    EXPECT_TRUE(Manager().profile_buffer_.isEmpty());
}

TEST_F(CamearManagerTest, LineBuffersGoToTheConnectedParserOrAreCounted) {
    std::vector<char> records;
    for (std::uint64_t frame = 1; frame <= 5; ++frame) {
        AppendRecord(records, frame, frame, 0, {64}, 2);
    }
    const auto length = static_cast<std::uint32_t>(records.size());
    // The counters work in records, not buffers: one call with five records adds 5 to the triggers
    // and 5 to each drop counter.
    ProfileCaptureCallback(5, length, records.data());  // no parser connected
    EXPECT_EQ(Statistics().profile_call_back_trigger.load(), 5u);
    EXPECT_EQ(Statistics().profile_reconstruction_trigger_drop.load(), 5u);
    EXPECT_EQ(Statistics().parse_handoff_drop.load(), 5u) << "the hand-off's own stage";

    // LineBufferConsumer is a plain function pointer, so the lambda cannot capture and has to
    // count into a static.
    static int refused = 0;
    refused = 0;  // the static outlives a repeated run of the test
    CamearManager::ConnectLineBufferConsumer([](const RawLineBufferPtr&) {
        ++refused;
        return false;
    });
    ProfileCaptureCallback(5, length, records.data());
    // The consumer is asked once per buffer, while its refusal costs all five records: the drops
    // go from 5 to 10.
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(Statistics().profile_reconstruction_trigger_drop.load(), 10u);
    EXPECT_EQ(Statistics().parse_handoff_drop.load(), 10u);

    static RawLineBufferPtr taken;
    CamearManager::ConnectLineBufferConsumer([](const RawLineBufferPtr& buffer) {
        taken = buffer;
        return true;
    });
    ProfileCaptureCallback(5, length, records.data());
    ASSERT_TRUE(taken);
    EXPECT_EQ(std::get<0>(*taken), 5u);
    EXPECT_EQ(std::get<2>(*taken), records);
    // Both drop counters stay at 10, since an accepted buffer loses nothing.
    EXPECT_EQ(Statistics().profile_reconstruction_trigger_drop.load(), 10u);
    EXPECT_EQ(Statistics().parse_handoff_drop.load(), 10u);
    CamearManager::DisconnectLineBufferConsumer();
    // Emptied only after the disconnect, so a buffer found here after the next callback could come
    // only from a consumer still connected.
    taken.reset();
    ProfileCaptureCallback(5, length, records.data());
    EXPECT_FALSE(taken);
}

TEST_F(CamearManagerTest, MalformedBuffersAreDroppedAndCounted) {
    // An image whose bytes do not match width x height and the key.
    auto image = std::make_shared<ICameraDataChannel::ImagePacket>(4, 3, ImageBytes(4, 3, 1, 1));
    // Leaves 35 bytes where a 4 x 3 image with its key needs 36.
    std::get<2>(*image).pop_back();
    EXPECT_FALSE(Manager().PushImage(image));
    EXPECT_EQ(Statistics().camera_buffer_malformed_drop.load(), 1u);
    EXPECT_TRUE(Manager().image_buffer_.isEmpty());
    EXPECT_TRUE(
        Manager().PushImage(std::make_shared<ICameraDataChannel::ImagePacket>(4, 3, ImageBytes(4, 3, 1, 2))));

    // A line buffer whose second record runs past its bytes.
    Manager().image_collect_ = true;
    std::vector<char> records;
    AppendRecord(records, 1, 1, 0, {64}, 2);
    AppendRecord(records, 2, 2, 0, {64, 64, 64}, 2);
    // Cuts into the second record, while the call below still announces three records. The first
    // stays whole and must be delivered.
    records.resize(records.size() - 3);
    // The push takes the damaged buffer as it is; the records are checked only when PopProfile
    // walks through them.
    ASSERT_TRUE(Manager().PushProfile(3, static_cast<std::uint32_t>(records.size()), records.data()));
    scan::ImgLinePointPacket out;
    ASSERT_TRUE(Manager().PopProfile(out, nullptr));
    EXPECT_EQ(std::get<0>(out), 1u);
    EXPECT_FALSE(Manager().PopProfile(out, nullptr));
    // The count goes from 1, for the image above, to 3: of three announced records one was
    // delivered, so two are lost. The rest of the buffer is discarded, because without a valid
    // record end the next start cannot be found.
    EXPECT_EQ(Statistics().camera_buffer_malformed_drop.load(), 3u);
    EXPECT_TRUE(Manager().profile_buffer_.isEmpty());

    EXPECT_FALSE(Manager().PushProfile(1, 10, nullptr));
}

// With a channel bound and is_accelerator_ false, each callback hands its data on, and the head's
// own rings and trigger counter stay untouched.
TEST_F(CamearManagerTest, SensorHeadForwardsEverythingToTheAccelerator) {
    auto channel = std::make_shared<RecordingChannel>();
    Manager().UseCamera(camera_, channel);
    Manager().accelerator_joined_ = true;

    std::vector<char> buffer(100, 1);
    ProfileCaptureCallback(2, 100, buffer.data());
    ASSERT_EQ(channel->profiles.size(), 1u);
    const std::vector<char>& message = *channel->profiles[0];
    // The message is the 100 buffer bytes followed by 8 more that carry the record count, lowest
    // byte first; here the count is 2.
    ASSERT_EQ(message.size(), 108u);
    EXPECT_EQ(std::vector<char>(message.begin() + 100, message.end()),
              (std::vector<char>{2, 0, 0, 0, 0, 0, 0, 0}));

    const std::vector<char> bytes = ImageBytes(4, 3, 1, 1);
    VideoCapturecallback(4, 3, const_cast<char*>(bytes.data()));
    ASSERT_EQ(channel->images.size(), 1u);
    EXPECT_EQ(std::get<2>(*channel->images[0]), bytes);
    PulseSignalCallback(5);
    DAArrivedCallback();
    // Level 5 arrives as true: any non-zero level counts as high.
    EXPECT_EQ(channel->pulses, std::vector<bool>{true});
    EXPECT_EQ(channel->notices, 1);
    EXPECT_TRUE(Manager().image_buffer_.isEmpty());
    EXPECT_TRUE(Manager().profile_buffer_.isEmpty());
    EXPECT_EQ(Statistics().profile_call_back_trigger.load(), 0u);

    Manager().ClearCacheBuffer();
    // Clearing the manager's cache also clears what is queued for the accelerator.
    EXPECT_EQ(channel->clears, 1);
}

// Counts the levels it is handed, from any thread.
class CountingChannel : public ICameraDataChannel {
public:
    // Atomic because the pulse thread may raise it while another thread holds or reads the
    // channel.
    std::atomic<int> pulses{0};
    bool EnqueueCameraImage(std::shared_ptr<ImagePacket>) override { return true; }
    bool EnqueueCameraProfile(std::shared_ptr<std::vector<char>>) override { return true; }
    bool EnqueueCameraDa(std::shared_ptr<std::uint8_t>) override { return true; }
    bool EnqueueCameraPulse(std::shared_ptr<bool>) override {
        ++pulses;
        return true;
    }
    void ClearAllQueue() override {}
};

// Swaps the channel 500 times while another thread forwards pulses. The manager must load and
// store the pointer atomically; otherwise a pulse could use a channel while it is being released.
TEST_F(CamearManagerTest, TheChannelIsReplacedWhileACameraThreadForwards) {
    std::atomic<bool> stop{false};
    std::thread pulseThread([&] {
        while (!stop) {
            Manager().PushCameraPulseToAcc(1);
        }
    });
    for (int i = 0; i < 500; ++i) {
        // Even passes bind a new channel and odd ones none, so the pulse thread meets both cases,
        // as well as channels whose last owner may be the call in progress.
        Manager().UseCamera(camera_, i % 2 == 0 ? std::make_shared<CountingChannel>() : nullptr);
    }
    stop = true;
    pulseThread.join();
    auto last = std::make_shared<CountingChannel>();
    Manager().UseCamera(camera_, last);
    EXPECT_TRUE(Manager().PushCameraPulseToAcc(1));
    EXPECT_EQ(last->pulses.load(), 1);
    Manager().UseCamera(camera_, nullptr);
    EXPECT_FALSE(Manager().PushCameraPulseToAcc(1)) << "without a channel the head keeps its data";
    // Only the local pointer is left, so the manager kept no hidden reference that would hold an
    // old connection open.
    EXPECT_EQ(last.use_count(), 1) << "the replaced channel is released";
}

TEST_F(CamearManagerTest, ExternalTriggerLevelsReachCallbacksAndRing) {
    std::vector<bool> seen;
    Manager().RegisterExtTriggerStateCallback("a", [&](const bool& level) { seen.push_back(level); });
    // Calling an empty std::function throws, so running the callbacks must pass over this entry.
    Manager().RegisterExtTriggerStateCallback("empty", nullptr);
    PulseSignalCallback(1);
    PulseSignalCallback(0);
    Manager().UnregisterExtTriggerStateCallback("a");
    // Removing a name that was never registered has no effect.
    Manager().UnregisterExtTriggerStateCallback("unknown");
    PulseSignalCallback(1);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    for (int i = 0; i < 16; ++i) {
        // All 16 pushes fit after the three pulses above, so PulseSignalCallback itself puts
        // nothing into this ring.
        EXPECT_TRUE(Manager().PushExtTriggerState(i % 2 == 0));
    }
    EXPECT_FALSE(Manager().IsEnoughExtTriggerStateSpace());
    bool level = false;
    EXPECT_TRUE(Manager().PopExtTriggerState(level));
    // The first level pushed (i = 0) was true, so the ring gives levels back in the order they
    // came.
    EXPECT_TRUE(level);
    Manager().ClearExtTriggerStateQueue();
    EXPECT_FALSE(Manager().PopExtTriggerState(level));
}

// A callback that unregisters itself and registers another runs on the
// pulse thread without deadlocking; the new one hears the next pulse.
TEST_F(CamearManagerTest, AnExternalTriggerCallbackMayRegisterAndUnregister) {
    std::vector<std::string> heard;
    // The callback changes the very map it is called from. That works only if the manager does not
    // hold its callbacks mutex during the call and does not walk the live map, since std::mutex
    // cannot be locked twice by one thread.
    Manager().RegisterExtTriggerStateCallback("once", [&](const bool&) {
        heard.push_back("once");
        Manager().UnregisterExtTriggerStateCallback("once");
        Manager().RegisterExtTriggerStateCallback("next", [&](const bool&) { heard.push_back("next"); });
    });
    std::promise<void> done;
    std::thread pulses([&] {
        PulseSignalCallback(1);
        PulseSignalCallback(0);
        done.set_value();
    });
    // Waits with a limit because a join on a deadlocked thread would never return. Detaching comes
    // before FAIL, since destroying a joinable std::thread ends the program.
    if (done.get_future().wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        pulses.detach();
        FAIL() << "the pulse thread deadlocked in a callback";
    }
    pulses.join();
    // "next" is registered during the first pulse but must first run on the second, so the set of
    // callbacks for a pulse is fixed when it starts.
    EXPECT_EQ(heard, (std::vector<std::string>{"once", "next"}));
    // "next" refers to the local heard, so it is removed before that vector goes out of scope.
    Manager().UnregisterExtTriggerStateCallback("next");
}

TEST_F(CamearManagerTest, AnalogArrivalsRaiseTheReadyCounter) {
    DAArrivedCallback();
    DAArrivedCallback();
    EXPECT_EQ(Statistics().analog_output_ready.load(), 2u);
}

// Walks one manager through the device kinds. Each failed attempt must leave no camera behind, so
// that the next kind starts from the same state.
TEST(CamearManagerStartUp, DeviceKindChoosesTheCamera) {
    CameraModules modules("Q2205");
    CamearManager& manager = modules.Camera();
    APPSettingManager& settings = APPSettingManager::Instance();

    settings.device_type_ = 7;
    EXPECT_FALSE(manager.InitCamearManager());
    EXPECT_EQ(manager.GetCameraSDK(), nullptr);

    settings.device_type_ = APPSettingManager::kAccelerator;
    EXPECT_FALSE(manager.InitCamearManager());  // no accelerator link in this build
    EXPECT_EQ(manager.GetCameraSDK(), nullptr);

    // A library folder without the library: the binding fails and no camera is kept.
    Quorvane::testing::TestFolder empty;
    CamearManager::SetCameraLibraryFolder(empty.Path());
    settings.device_type_ = APPSettingManager::kSensor;
    // A library that cannot be loaded is reported by an exception, unlike an unsupported device
    // kind, which only returns false.
    EXPECT_THROW(manager.InitCamearManager(), std::runtime_error);
    EXPECT_EQ(manager.GetCameraSDK(), nullptr);
    // The folder is a static setting and would carry over to later tests in this process.
    CamearManager::SetCameraLibraryFolder(DefaultCameraLibraryFolder());

    settings.device_type_ = APPSettingManager::kEmulator;
    ASSERT_TRUE(manager.InitCamearManager());
    ASSERT_NE(manager.GetCameraSDK(), nullptr);
    EXPECT_TRUE(manager.InitGeneralSetting("Q2205", 1.0f, false, -1));
    EXPECT_EQ(manager.TransferMaxFrameValue(), 20325901u);
    EXPECT_EQ(manager.GetCmosMaxImageSize(), std::make_pair(2064, 1544));
    EXPECT_TRUE(manager.SetROIValues(0, 0, 640, 480));
    // The emulator keeps the region it was given, so the size read back is the one set and not the
    // sensor maximum of 2064 x 1544.
    EXPECT_EQ(manager.GetImageSize(), std::make_pair(640, 480));
}

TEST(CamearManagerStartUp, CallsWithoutABoundCameraAnswerAsAHeadWithoutCamera) {
    CameraModules modules("Q2205");
    CamearManager& manager = modules.Camera();
    APPSettingManager::Instance().device_type_ = 7;
    ASSERT_FALSE(manager.InitCamearManager());
    ASSERT_EQ(manager.GetCameraSDK(), nullptr);

    // Status readers and setters of the settings walk run before or without a
    // camera; they must not reach through an empty pointer.
    EXPECT_EQ(manager.GetGlobalControlState(), 0);
    EXPECT_EQ(manager.GetTriggerDrop(), 0u);
    manager.SetGain(3);
    manager.OpenLaser();
    // A bracketed setter, so the state query, stop and restart around it also have to work without
    // a camera.
    manager.SetTriSource(CameraSDK::ETriggerSource{});
    EXPECT_EQ(manager.GetImageSize(), std::make_pair(0, 0));
}

TEST(CamearManagerStartUp, DefaultLibraryFolderIsTheExecutablesFolder) {
    // Not a fixed folder such as /tmp: wherever the checkout lives, the
    // default follows the running program.
    const std::string folder = DefaultCameraLibraryFolder();
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    // The expected folder keeps its closing slash: /a/b/prog gives /a/b/.
    EXPECT_EQ(folder, executable.substr(0, executable.rfind('/') + 1));
}

TEST(CamearManagerStartUp, CallbacksWithoutManagerDoNothing) {
    // Statistics and a line parser stay up; only the manager goes.
    CameraModules modules("Q2205");
    TrackStatisManager& statistics = modules.Statistics();
    static std::atomic<int> delivered{0};
    delivered = 0;
    // The consumer stays connected after the manager goes, so an unchanged count proves that the
    // callback stopped at the missing manager and not at a missing consumer.
    CamearManager::ConnectLineBufferConsumer([](const RawLineBufferPtr&) {
        ++delivered;
        return true;
    });
    std::vector<char> records;
    AppendRecord(records, 1, 1, 0, {64}, 2);
    const auto length = static_cast<std::uint32_t>(records.size());
    const std::vector<char> image = ImageBytes(4, 4, 1, 1);

    // With the manager the same calls are counted and delivered.
    ProfileCaptureCallback(1, length, records.data());
    DAArrivedCallback();
    EXPECT_EQ(delivered, 1);
    // Taken after the working calls and before the shutdown, so the comparison at the end shows
    // exactly what the late callbacks added: nothing.
    const std::uint64_t triggers = statistics.profile_call_back_trigger.load();
    const std::uint64_t drops = statistics.profile_reconstruction_trigger_drop.load();
    const std::uint64_t analog = statistics.analog_output_ready.load();
    EXPECT_EQ(triggers, 1u);
    EXPECT_EQ(analog, 1u);

    // The library's threads may still deliver while the manager goes down, so each callback has to
    // cope with finding none.
    CamearManager::ShutDown();
    ProfileCaptureCallback(1, length, records.data());
    VideoCapturecallback(4, 4, const_cast<char*>(image.data()));
    PulseSignalCallback(1);
    DAArrivedCallback();
    CamearManager::DisconnectLineBufferConsumer();

    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(statistics.profile_call_back_trigger.load(), triggers);
    EXPECT_EQ(statistics.profile_reconstruction_trigger_drop.load(), drops);
    EXPECT_EQ(statistics.analog_output_ready.load(), analog);
}

}  // namespace
}  // namespace Quorvane
