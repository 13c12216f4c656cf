/*
 * Runs heads and accelerators of the camera-data channel in one process over real loopback sockets
 * and checks what arrives, what is dropped and what is logged. An accelerator's receiver threads
 * call the sink, which in most tests copies items into a mutex-guarded Delivered; the test thread
 * polls it with WaitForChannel and then asserts. One test uses the default sink and reads the
 * camera manager instead. The tests share one list of ports, so an accelerator has to be gone
 * before another test can bind, and the tests cannot run side by side on one machine.
 */
#include "Quorvane/accelerator/CameraDataChannel.h"
#include "Quorvane/accelerator/CameraSDKPacks.h"
#include "Quorvane/camera/CameraTestSupport.h"
#include "common/testing/LogLineCapture.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <mutex>
#include <thread>

namespace Quorvane {
namespace {

using namespace std::chrono_literals;
using Channel = CameraDataChannel;

// What an accelerator's receivers delivered.
struct Delivered {
    std::mutex mutex;  // guards everything below
    std::vector<ICameraDataChannel::ImagePacket> images;
    std::vector<RawLineBuffer> profiles;
    int da_events = 0;
    std::vector<bool> pulses;
    // What has_image_space answers; it stays true in these tests, so no image here is turned away
    // for want of room.
    bool image_space = true;

    // The callbacks capture this, and receiver threads call them until the channel ends. A
    // Delivered must therefore be declared before the accelerator that uses its sink, so that it
    // is destroyed after it.
    CameraDataSink Sink() {
        CameraDataSink sink;
        sink.has_image_space = [this] {
            std::lock_guard<std::mutex> lock(mutex);
            return image_space;
        };
        sink.push_image = [this](const std::shared_ptr<ICameraDataChannel::ImagePacket>& image) {
            std::lock_guard<std::mutex> lock(mutex);
            // Stores a copy of the packet, so later assertions do not depend on who else holds the
            // shared pointer.
            images.push_back(*image);
            return true;
        };
        sink.push_profile = [this](const RawLineBufferPtr& buffer) {
            std::lock_guard<std::mutex> lock(mutex);
            profiles.push_back(*buffer);
            return true;
        };
        sink.da_event = [this] {
            std::lock_guard<std::mutex> lock(mutex);
            ++da_events;
        };
        sink.pulse = [this](bool level) {
            std::lock_guard<std::mutex> lock(mutex);
            pulses.push_back(level);
        };
        return sink;
    }
    // Sums the items of the four kinds, so a test can wait for one total whatever order the pipes
    // deliver in. It locks the mutex, which is not recursive: calling it while holding that lock
    // would deadlock, so tests take the lock only after their last wait.
    std::size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return images.size() + profiles.size() + static_cast<std::size_t>(da_events) + pulses.size();
    }
};

// Polls every 10 ms until the condition holds, or gives up with false after the limit. The
// condition is tested before the deadline, so it runs at least once, and it should take its own
// locks because other threads change what it reads.
bool WaitForChannel(const std::function<bool()>& condition, std::chrono::seconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Builds a packet of one byte per pixel plus 24 trailing bytes, the room of three 8-byte fields: 4
// by 3 gives 12 + 24 = 36 bytes. The width is widened first so the product is computed in
// std::size_t.
std::shared_ptr<ICameraDataChannel::ImagePacket> CameraImage(std::uint32_t width, std::uint32_t height,
                                                             char fill) {
    return std::make_shared<ICameraDataChannel::ImagePacket>(
        width, height, std::vector<char>(std::size_t{width} * height + 24, fill));
}

// In the order of Channel::Kind: image, profile, DA, pulse. The raw sockets below rely on this
// when they index by kind.
const std::vector<std::string> kPorts{"28991", "28992", "28993", "28994"};

// Gives the profile queue an explicit capacity, so a head can start without asking the series
// strategy.
CameraDataChannelOptions ChannelHeadOptions(std::uint32_t profileRoom = 1024) {
    CameraDataChannelOptions options;
    options.profile_capacity = profileRoom;
    return options;
}

TEST(CameraDataChannel, DeliversEveryKindFromHeadToAccelerator) {
    Delivered delivered;
    CameraDataChannelOptions acceleratorOptions;
    acceleratorOptions.sink = delivered.Sink();
    acceleratorOptions.allowed_sender = "127.0.0.1";
    Channel accelerator("127.0.0.1", kPorts, acceleratorOptions);
    ASSERT_TRUE(accelerator.InitCameraDataServerChannel());
    Channel head("127.0.0.1", kPorts, ChannelHeadOptions());
    ASSERT_TRUE(head.InitCameraDataClientChannel());
    EXPECT_EQ(head.Url(Channel::Profile), "tcp://127.0.0.1:28992");

    // Six items in total: one image, two profiles, one DA value and two pulse levels. Each kind
    // has its own pipe, so only the order within a kind can be relied on, as the profile and pulse
    // assertions do.
    head.EnqueueCameraImage(CameraImage(4, 3, 'a'));
    head.EnqueueCameraProfile(std::make_shared<std::vector<char>>(MakeProfileMessage(300, "xyz", 3)));
    // A profile with no payload must still arrive, as an empty buffer that keeps its number 7.
    head.EnqueueCameraProfile(std::make_shared<std::vector<char>>(MakeProfileMessage(7, nullptr, 0)));
    head.EnqueueCameraDa(std::make_shared<std::uint8_t>(0));
    head.EnqueueCameraPulse(std::make_shared<bool>(true));
    head.EnqueueCameraPulse(std::make_shared<bool>(false));
    ASSERT_TRUE(WaitForChannel([&] { return delivered.Count() == 6; }));

    // The receiver threads are still running, so the assertions read under the lock.
    std::lock_guard<std::mutex> lock(delivered.mutex);
    EXPECT_EQ(delivered.images.front(), *CameraImage(4, 3, 'a'));
    EXPECT_EQ(delivered.profiles, (std::vector<RawLineBuffer>{{300, 0, {'x', 'y', 'z'}}, {7, 0, {}}}));
    EXPECT_EQ(delivered.da_events, 1);
    EXPECT_EQ(delivered.pulses, (std::vector<bool>{true, false}));
}

TEST(CameraDataChannel, TheAcceleratorsCameraManagerTakesWhatArrives) {
    testing::CameraModules modules("Q2205-tx48-arm_rebuild");
    CamearManager& manager = modules.Camera();
    manager.image_collect_ = true;  // profiles wait in the ring, not for the parse thread
    std::mutex levelsMutex;
    std::vector<bool> levels;
    // The level is recorded under a mutex because the callback fires while the test thread is
    // polling the same vector.
    manager.RegisterExtTriggerStateCallback("test", [&](const bool& level) {
        std::lock_guard<std::mutex> lock(levelsMutex);
        levels.push_back(level);
    });
    Channel accelerator("127.0.0.1", kPorts);  // the camera manager's intake
    ASSERT_TRUE(accelerator.InitCameraDataServerChannel());
    Channel head("127.0.0.1", kPorts, ChannelHeadOptions());
    ASSERT_TRUE(head.InitCameraDataClientChannel());

    // 12 pixel bytes followed by three 8-byte fields make 36 bytes, the same size CameraImage
    // gives for 4 by 3.
    auto image = std::make_shared<ICameraDataChannel::ImagePacket>(4, 3, std::vector<char>(12, 9));
    testing::AppendLittleEndian(std::get<2>(*image), 41, 8);  // frame number
    testing::AppendLittleEndian(std::get<2>(*image), 500, 8);
    testing::AppendLittleEndian(std::get<2>(*image), 7, 8);
    head.EnqueueCameraImage(image);
    head.EnqueueCameraProfile(std::make_shared<std::vector<char>>(MakeProfileMessage(1, "abcd", 4)));
    head.EnqueueCameraDa(std::make_shared<std::uint8_t>(0));
    head.EnqueueCameraPulse(std::make_shared<bool>(true));
    // One condition per pipe: an image in its ring, a profile in its ring, one DA event counted in
    // the statistics, and a level passed to the callback.
    ASSERT_TRUE(WaitForChannel([&] {
        std::lock_guard<std::mutex> lock(levelsMutex);
        return !manager.image_buffer_.isEmpty() && !manager.profile_buffer_.isEmpty() &&
               modules.Statistics().analog_output_ready.load() == 1 && !levels.empty();
    }));
    std::uint64_t frame = 0;
    std::shared_ptr<cv::Mat> taken;
    // The popped frame number must be 41, the first of the three trailing fields.
    manager.PopImage(frame, taken);
    EXPECT_EQ(frame, 41u);
    EXPECT_EQ(levels, std::vector<bool>{true});
    // The callback refers to locals of this test, so it is removed before they go out of scope.
    manager.UnregisterExtTriggerStateCallback("test");
}

TEST(CameraDataChannel, ReceiversDropAndCountWhatTheyCannotUse) {
    Delivered delivered;
    CameraDataChannelOptions options;
    options.sink = delivered.Sink();
    Channel accelerator("127.0.0.1", kPorts, options);
    ASSERT_TRUE(accelerator.InitCameraDataServerChannel());

    // Plain PUSH sockets stand in for the head, because a real head would not send malformed
    // messages.
    zmq::context_t context;
    std::vector<zmq::socket_t> pushes;
    for (const auto& port : kPorts) {
        pushes.emplace_back(context, zmq::socket_type::push);
        // With no linger, closing a socket discards unsent messages, so the context's destructor
        // cannot hang on them.
        pushes.back().set(zmq::sockopt::linger, 0);
        pushes.back().connect("tcp://127.0.0.1:" + port);
    }
    auto send = [&pushes](Channel::Kind kind, const std::string& bytes) {
        pushes[kind].send(zmq::buffer(bytes), zmq::send_flags::none);
    };
    // 12 + 23 = 35 bytes, one short of the 36 that a 4 by 3 image needs.
    const std::string shortImage = *CameraSDKImagePack::FastSerialization(
        std::make_shared<ICameraDataChannel::ImagePacket>(4, 3, std::vector<char>(4 * 3 + 23)));
    // Messages the receivers must refuse: four for the image pipe, one for profile, two each for
    // DA and pulse. The profile row is 7 bytes, one less than the shortest one accepted below. The
    // DA row with an embedded zero byte needs its explicit length, or the string would end there.
    const struct {
        Channel::Kind kind;
        std::string bytes;
    } refused[] = {{Channel::Image, "\xc1"},
                   {Channel::Image, ""},
                   {Channel::Image, "\xc0"},
                   {Channel::Image, shortImage},
                   {Channel::Profile, "1234567"},
                   {Channel::Da, std::string("\xcd\x01\x00", 3)},
                   {Channel::Da, ""},
                   {Channel::Pulse, "\x01"},
                   {Channel::Pulse, "\xc0"}};
    for (const auto& message : refused) {
        send(message.kind, message.bytes);
    }
    // Each pipe goes on after its refusals.
    send(Channel::Image, *CameraSDKImagePack::FastSerialization(CameraImage(2, 2, 'b')));
    // Eight bytes, low byte first, give the number 2 and no payload; the length is explicit
    // because of the zeros.
    send(Channel::Profile, std::string("\x02\x00\x00\x00\x00\x00\x00\x00", 8));
    send(Channel::Da, "\x07");
    send(Channel::Pulse, "\xc3");
    ASSERT_TRUE(WaitForChannel([&] { return delivered.Count() == 4; }));
    // The expected counts are the rows of the table per kind, 4 + 1 + 2 + 2 = 9.
    ASSERT_TRUE(WaitForChannel([&] {
        return accelerator.Dropped(Channel::Image) == 4 && accelerator.Dropped(Channel::Profile) == 1 &&
               accelerator.Dropped(Channel::Da) == 2 && accelerator.Dropped(Channel::Pulse) == 2;
    }));
    std::lock_guard<std::mutex> lock(delivered.mutex);
    EXPECT_EQ(delivered.da_events, 1) << "a DA value of 7 counts one event";
    EXPECT_EQ(delivered.profiles.front(), RawLineBuffer(2, 0, {}));
}

TEST(CameraDataChannel, WithTheAcceleratorGoneTheHeadHoldsOnlyAFewImages) {
    Channel head("127.0.0.1", kPorts, ChannelHeadOptions());
    ASSERT_TRUE(head.InitCameraDataClientChannel());
    constexpr int kImages = 600;
    for (int i = 0; i < kImages; ++i) {
        head.EnqueueCameraImage(CameraImage(64, 64, 'c'));
    }
    // An image ends up either passed or dropped, so the sum reaches 600 once the sender thread has
    // dealt with the whole queue.
    ASSERT_TRUE(WaitForChannel(
        [&] { return head.Passed(Channel::Image) + head.Dropped(Channel::Image) == kImages; }));
    // Passed means handed to ZeroMQ, not received. The default high-water mark is 8, and the bound
    // of 16 leaves slack because ZeroMQ does not treat the mark as exact; at least 584 images must
    // then be dropped.
    EXPECT_LE(head.Passed(Channel::Image), 16u) << "the pipe keeps a few images, not a thousand";
    EXPECT_GE(head.Dropped(Channel::Image), static_cast<std::uint64_t>(kImages) - 16u);

    // When the accelerator comes up, what the pipe held arrives.
    Delivered delivered;
    CameraDataChannelOptions options;
    options.sink = delivered.Sink();
    // Binding after the head has connected works because ZeroMQ keeps retrying the connection in
    // the background.
    Channel accelerator("127.0.0.1", kPorts, options);
    ASSERT_TRUE(accelerator.InitCameraDataServerChannel());
    ASSERT_TRUE(WaitForChannel([&] { return delivered.Count() == head.Passed(Channel::Image); }));
}

TEST(CameraDataChannel, APipeFromAnotherAddressIsNotTaken) {
    testing::SpdlogCapture log;
    Delivered delivered;
    CameraDataChannelOptions options;
    options.sink = delivered.Sink();
    options.allowed_sender = "127.0.0.1";
    Channel accelerator("127.0.0.1", kPorts, options);
    ASSERT_TRUE(accelerator.InitCameraDataServerChannel());

    // ZeroMQ's "source;destination" form sends from 127.0.0.3.
    Channel stranger("127.0.0.3:0;127.0.0.1", kPorts, ChannelHeadOptions());
    ASSERT_TRUE(stranger.InitCameraDataClientChannel());
    // The stranger sends true and the head false, so the level that arrives tells whose pipe was
    // taken.
    stranger.EnqueueCameraPulse(std::make_shared<bool>(true));
    Channel head("127.0.0.1", kPorts, ChannelHeadOptions());
    ASSERT_TRUE(head.InitCameraDataClientChannel());
    head.EnqueueCameraPulse(std::make_shared<bool>(false));
    ASSERT_TRUE(WaitForChannel([&] { return delivered.Count() == 1; }));
    // The refusal is logged outside the test thread, so the text is polled for too.
    ASSERT_TRUE(WaitForChannel([&] {
        return log.Text().find("camera data channel: a pipe from 127.0.0.3 refused") != std::string::npos;
    }));
    std::lock_guard<std::mutex> lock(delivered.mutex);
    EXPECT_EQ(delivered.pulses, std::vector<bool>{false}) << "only the head's level";
}

TEST(CameraDataChannel, PortListsQueuesAndFailedBinds) {
    // A list shorter than the four pipes is refused by the constructor, before any socket exists.
    EXPECT_THROW(Channel("127.0.0.1", {"1", "2", "3"}), std::invalid_argument);
    {
        testing::SpdlogCapture log;
        // The fifth port is logged as an error and ignored: the pulse pipe still gets the fourth.
        Channel five("127.0.0.1", {"1", "2", "3", "4", "5"});
        EXPECT_NE(log.Text().find("error accelerator port list error!!!"), std::string::npos);
        EXPECT_EQ(five.Url(Channel::Pulse), "tcp://127.0.0.1:4");
        five.ClearAllQueue();  // no queues: nothing happens
    }
    {
        Channel noProfiles("127.0.0.1", kPorts, ChannelHeadOptions(0));
        ASSERT_TRUE(noProfiles.InitCameraDataClientChannel());
        // Each refused profile is counted, so five attempts give a count of 5.
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(noProfiles.EnqueueCameraProfile(std::make_shared<std::vector<char>>(8, '\0')));
        }
        EXPECT_EQ(noProfiles.Dropped(Channel::Profile), 5u) << "a capacity of 0 takes no profile";
        EXPECT_TRUE(noProfiles.EnqueueCameraPulse(std::make_shared<bool>(true)))
            << "the pulse queue has room";
        noProfiles.ClearAllQueue();
    }
    // Declared in the test's outer scope so that it still holds the ports when the second
    // accelerator tries to bind them.
    Channel first("127.0.0.1", kPorts);
    ASSERT_TRUE(first.InitCameraDataServerChannel());
    testing::SpdlogCapture log;
    Channel second("127.0.0.1", kPorts);
    EXPECT_FALSE(second.InitCameraDataServerChannel()) << "the ports are taken";
    // The failure is reported by the false result and by a log entry that lists the four URLs, not
    // by an exception.
    EXPECT_NE(log.Text().find("error InitNetServer:"), std::string::npos);
    EXPECT_NE(log.Text().find("  tcp://127.0.0.1:28991,tcp://127.0.0.1:28992,tcp://127.0.0.1:28993,"
                              "tcp://127.0.0.1:28994"),
              std::string::npos);
}

}  // namespace
}  // namespace Quorvane
