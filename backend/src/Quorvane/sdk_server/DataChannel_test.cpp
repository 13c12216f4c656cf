/*
 * Runs the SDK servers over real sockets and checks what clients receive. The DataChannel fixture
 * starts the manager on free ports; a typical test sets a data type, connects a client, probes
 * until the subscription works, and then compares received bytes or the sent and dropped counters
 * with what it offered. That order matters, because offers are refused without a heartbeat client
 * and lost without a subscription. The ManagerStart tests start the manager themselves to check
 * port conflicts and the settings visitor. Servers work on their own threads, so the tests poll
 * with deadlines instead of expecting results at once.
 */
#include "Quorvane/Tools/framework/BlockData.h"
#include "Quorvane/command/SystemStatusCmds.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "Quorvane/sdk_server/ImageAndStripeMsgPack.h"
#include "Quorvane/sdk_server/PointCloudMsgPack.h"
#include "Quorvane/sdk_server/SDKControlVekResultPack.h"
#include "Quorvane/sdk_server/SDKServerManager.h"
#include "Quorvane/sdk_server/SdkServerSettingGlobalVekVisitor.h"
#include "Quorvane/sdk_server/SdkSocketTestSupport.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <msgpack.hpp>
#include <opencv2/core/mat.hpp>
#include <zmq.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

using namespace Quorvane;
using namespace std::chrono_literals;
using Quorvane::testing::FreePorts;
using Quorvane::testing::HeartbeatClient;
using Quorvane::testing::PacketReader;

// The servers put this text first in their data messages, so a change of the version has to be
// made here too.
const std::string kVersion = "2.6.0.1";

// Gives a test a running manager with all four option switches on, and a client on request through
// ConnectClient. The settings and the manager are process-wide singletons, so two tests of this
// fixture cannot run side by side in one process.
class DataChannel : public ::testing::Test {
protected:
    void SetUp() override {
        // The ports go into the settings before StartUp, which takes them from there, so the order
        // of these steps decides where the servers listen.
        ports_ = FreePorts();
        auto& settings = APPSettingManager::Instance();
        settings.sdk_control_server_port_ = ports_.control;
        settings.sdk_data_server_port_ = ports_.data;
        settings.sdk_notify_server_port_ = ports_.notify;
        ServerOptions options;
        options.data_server_enable_1 = options.data_server_enable_2 = true;
        options.scan_data_enable = options.measure_data_enable = true;
        SDKServerManager::StartUp(options);
        host_ = SDKServerManager::Instance().GetDataServer()->GetHostAddress();
    }
    // The subscriber is closed first, while its publisher still exists; ShutDown then ends the
    // manager, so the next test can start one on its own ports.
    void TearDown() override {
        subscriber_.reset();
        SDKServerManager::ShutDown();
    }

    SDKServerManager& Manager() { return SDKServerManager::Instance(); }

    // A client: heartbeat connection first (the server sends only while one
    // is connected), then a plain subscriber.
    std::unique_ptr<HeartbeatClient> ConnectClient(int receiveBufferBytes = 0) {
        auto client = std::make_unique<HeartbeatClient>(host_, ports_.data);
        EXPECT_TRUE(client->Connected());
        // The server takes the connection in on its own thread, and offers are refused until it
        // has done so. On timeout the method carries on without recording a failure, which then
        // shows in the test's own expectations.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!Manager().GetDataServer()->IsServiceAvailable() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        subscriber_ = std::make_unique<zmq::socket_t>(context_, zmq::socket_type::sub);
        subscriber_->set(zmq::sockopt::subscribe, "");
        // A small kernel buffer and a receive limit of one message make a subscriber that stops
        // reading fill up soon. ZeroMQ applies both options to connections made afterwards, so
        // they are set before connect.
        if (receiveBufferBytes > 0) {
            subscriber_->set(zmq::sockopt::rcvbuf, receiveBufferBytes);
            subscriber_->set(zmq::sockopt::rcvhwm, 1);
        }
        // recv gives up after 200 ms with an empty result, which lets the loops around it look at
        // their deadlines.
        subscriber_->set(zmq::sockopt::rcvtimeo, 200);
        // The publisher listens three ports below the data port, so data port 10062 means 10059
        // here.
        subscriber_->connect("tcp://" + host_ + ":" + std::to_string(ports_.data - 3));
        return client;
    }

    // Polls in slices of 200 ms and returns the first message that comes. An empty text stands for
    // a timeout, so an empty message could not be told from none at all. A call may overrun its
    // limit by about one slice.
    std::string Receive(std::chrono::milliseconds limit = 10000ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        zmq::message_t message;
        while (std::chrono::steady_clock::now() < deadline) {
            if (subscriber_->recv(message))
                return message.to_string();
        }
        return {};
    }

    // Offers until the subscription has reached the publisher, then takes
    // whatever is still in flight, so a test starts from a quiet channel.
    template <class Offer>
    void WaitUntilSubscribed(Offer offer) {
        // A publisher drops what it sends before a subscription has arrived, so the offer is
        // repeated until the subscriber gets its first message, which is consumed here. The result
        // of the offer is ignored because a refused one is simply made again.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            offer();
            zmq::message_t message;
            if (subscriber_->recv(message))
                break;
        }
        zmq::message_t drain;
        // Here 300 ms of silence count as quiet. The usual 200 ms are put back afterwards for the
        // polling loops.
        subscriber_->set(zmq::sockopt::rcvtimeo, 300);
        while (subscriber_->recv(drain)) {
        }
        subscriber_->set(zmq::sockopt::rcvtimeo, 200);
    }

    SdkServerPorts ports_;
    std::string host_;
    Quorvane::testing::SdkModules modules_;
    // Declared before subscriber_ and therefore destroyed after it: ending a ZeroMQ context waits
    // until its sockets are closed.
    zmq::context_t context_;
    std::unique_ptr<zmq::socket_t> subscriber_;
};

// Builds a three-point profile whose scales, limits and shifts all differ, so that two swapped
// fields show up in ExpectProfileRecord. Z includes -200 to exercise the sign. Raw X codes are set
// for non-uniform sampling alone, one for each Z.
std::shared_ptr<scan::ProfileData> MakeProfile(bool uniform, bool intensity) {
    auto profile = std::make_shared<scan::ProfileData>();
    profile->order_ = true;
    profile->uniform_sampling = uniform;
    profile->resolution = 0.05;
    profile->resolution_x = 0.002;
    profile->resolution_z = 0.004;
    profile->x_begin = -10.0;
    profile->x_end = 10.0;
    profile->z_bottom = -5.0;
    profile->z_top = 5.0;
    profile->alignment_shift_x = 1.5;
    profile->alignment_shift_z = -2.5;
    profile->profile_data_z = {100, -200, 32000};
    if (!uniform)
        profile->profile_data_x = {7, 8, 9};
    profile->has_intensity = intensity;
    if (intensity)
        profile->intensity = {10, 20, 30};
    return profile;
}

// Reads one record in the order WriteProfile writes it and leaves the reader behind it, ready for
// the next. Doubles are compared exactly because their bytes are copied unchanged. The profile
// must have one X per Z when it is not uniform and one intensity byte per Z when flagged, as
// MakeProfile provides. A failed ASSERT leaves this function but not the calling test, which then
// goes on with a reader out of step.
void ExpectProfileRecord(PacketReader& reader, const scan::ProfileData& profile) {
    EXPECT_EQ(reader.Bool(), profile.order_);
    EXPECT_EQ(reader.Bool(), profile.uniform_sampling);
    EXPECT_EQ(reader.Double(), profile.uniform_sampling ? profile.resolution : profile.resolution_x);
    EXPECT_EQ(reader.Double(), profile.resolution_z);  // the client's z scale
    EXPECT_EQ(reader.Double(), profile.x_begin);
    EXPECT_EQ(reader.Double(), profile.x_end);
    EXPECT_EQ(reader.Double(), profile.z_bottom);
    EXPECT_EQ(reader.Double(), profile.z_top);
    EXPECT_EQ(reader.Double(), profile.alignment_shift_x);
    EXPECT_EQ(reader.Double(), profile.alignment_shift_z);
    const std::uint64_t count = reader.Unsigned(4);
    ASSERT_EQ(count, profile.profile_data_z.size());
    for (std::int16_t z : profile.profile_data_z)
        EXPECT_EQ(reader.I16(), z);
    if (!profile.uniform_sampling) {
        ASSERT_EQ(reader.Unsigned(4), count);
        for (std::int16_t x : profile.profile_data_x)
            EXPECT_EQ(reader.I16(), x);
    }
    EXPECT_EQ(reader.Bool(), profile.has_intensity);
    if (profile.has_intensity) {
        EXPECT_EQ(reader.Raw(count), std::string(profile.intensity.begin(), profile.intensity.end()));
    }
}

// Checks the two leading strings and returns the reader standing at the first field after them,
// where the callers continue.
PacketReader ExpectHeader(const std::string& message, const std::string& typeGuid) {
    PacketReader reader(message);
    EXPECT_EQ(reader.String(), kVersion);
    EXPECT_EQ(reader.String(), typeGuid);
    return reader;
}

// A frame has 12 bytes: four for the size, which says 8, and eight for the counter, which this
// client sees start at 0. TCP keeps the order, so frames that came in while ConnectClient was
// waiting are read here in sequence.
TEST_F(DataChannel, HeartbeatsCountUpOnTheDataPort) {
    auto client = ConnectClient();
    for (std::uint64_t expected = 0; expected < 2; ++expected) {
        const std::string frame = client->ReadFrame();
        ASSERT_EQ(frame.size(), 12u);
        PacketReader reader(frame);
        EXPECT_EQ(reader.Unsigned(4), 8u);
        EXPECT_EQ(reader.Unsigned(8), expected);
    }
    // The subscriber is not in this list, because it connects to the publisher port and not to the
    // data port.
    EXPECT_EQ(Manager().GetDataServerConnectClients().size(), 1u);
}

// Reads a whole frame back in writing order: three keys, both present flags, then the count and
// records of each group. The flags stand together ahead of the first group. The encoder value of
// -3 shows that this field travels signed, unlike the two keys.
TEST_F(DataChannel, ProfileFramesArriveByteForByte) {
    Manager().SetDataType(DataServer::Profile);
    auto client = ConnectClient();
    WaitUntilSubscribed([&] { Manager().EnqueData(KeyedProfileFrame{}); });

    // Top holds two records and bottom one. The first takes 2 flag bytes, 64 for eight doubles, 4
    // for the count, 6 for Z, 1 for the intensity flag and 3 for the intensities, 80 in all. The
    // raw ones add a second count and the X codes, 10 bytes, which gives 87 without intensity and
    // 90 with it.
    KeyedProfileFrame frame{
        {42, 7, -3},
        {{true, {MakeProfile(true, true), MakeProfile(false, false)}}, {true, {MakeProfile(false, true)}}}};
    ASSERT_TRUE(Manager().EnqueData(frame));
    PacketReader reader = ExpectHeader(Receive(), DataChannelMessage::kProfileTypeGuid);
    EXPECT_EQ(reader.Unsigned(8), 42u);
    EXPECT_EQ(reader.Unsigned(8), 7u);
    EXPECT_EQ(reader.I64(), -3);
    EXPECT_TRUE(reader.Bool());
    EXPECT_TRUE(reader.Bool());
    ASSERT_EQ(reader.Unsigned(4), 2u);
    ExpectProfileRecord(reader, *frame.second.first.second[0]);
    ExpectProfileRecord(reader, *frame.second.first.second[1]);
    ASSERT_EQ(reader.Unsigned(4), 1u);
    ExpectProfileRecord(reader, *frame.second.second.second[0]);
    // Bytes left over would mean that writer and reader disagree on the layout, even if every
    // field read so far matched.
    EXPECT_EQ(reader.Remaining(), 0u);

    // Two absent groups: the three keys and two zero bytes.
    ASSERT_TRUE(Manager().EnqueData(KeyedProfileFrame{{1, 2, 3}, {{false, {}}, {false, {}}}}));
    PacketReader empty = ExpectHeader(Receive(), DataChannelMessage::kProfileTypeGuid);
    // An absent group writes no count; with a count of 0 for each group, 34 bytes would remain
    // instead of 26.
    EXPECT_EQ(empty.Remaining(), 26u);
}

// Builds a frame with one profile of 4096 points: 8192 bytes of Z codes and 4096 of intensity, so
// about 12 KB per message. The key is the tag by which FrameKeyOf recognises the message later.
KeyedProfileFrame CameraProfileFrame(std::uint64_t key) {
    auto profile = std::make_shared<scan::ProfileData>();
    profile->uniform_sampling = true;
    profile->profile_data_z.assign(4096, 1234);
    profile->has_intensity = true;
    profile->intensity.assign(4096, 200);
    return {{key, 0, 0}, {{true, {profile}}, {false, {}}}};
}

// Skips the version and type without checking them, so it fits profile messages alone, whose body
// begins with the frame key.
std::uint64_t FrameKeyOf(const std::string& message) {
    PacketReader reader(message);
    reader.String();
    reader.String();
    return reader.Unsigned(8);
}

// Waits until the server has sent or dropped `count` messages since `before`.
bool AllHandled(const DataServer& server, std::uint64_t before, std::uint64_t count) {
    // The parameter before is the sum of both counters at the start, and count is the number of
    // accepted offers. The loop ends once the sum is reached or passed, while the result demands
    // equality: with before 10 and count 5, a sum of 16 is a failure, so double counting is caught
    // as well as loss.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (server.GetSentCount() + server.GetDroppedCount() < before + count &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    return server.GetSentCount() + server.GetDroppedCount() == before + count;
}

// A burst of profiles larger than the publisher's queue limit, to a
// subscriber that reads all the while: every accepted profile is sent or,
// when the publisher finds the subscriber at its limit, counted as dropped,
// once; what was sent arrives, in the order offered.
TEST_F(DataChannel, ABurstBeyondTheQueueLimitIsSentOrCountedAndArrivesInOrder) {
    Manager().SetDataType(DataServer::Profile);
    auto client = ConnectClient();
    WaitUntilSubscribed([&] { Manager().EnqueData(KeyedProfileFrame{}); });
    const DataServer& server = *Manager().GetDataServer();

    // Both sizes go through the same channel in turn. The counters keep growing, so each round
    // takes its own baselines.
    for (const bool camera : {false, true}) {
        SCOPED_TRACE(camera ? "camera-sized profiles" : "empty profiles");
        const std::uint64_t sentBefore = server.GetSentCount();
        const std::uint64_t droppedBefore = server.GetDroppedCount();
        constexpr std::uint64_t kOffered = 6000;  // three times the publisher's limit
        std::atomic<bool> offering{true};
        std::uint64_t received = 0;
        std::uint64_t misplaced = 0;
        // While this thread runs it is the sole user of subscriber_, because a ZeroMQ socket must
        // not be used from two threads at once. received and misplaced are plain variables and are
        // therefore read after join.
        std::thread reader([&] {
            zmq::message_t message;
            // Reads until the offers are over and the channel stayed quiet
            // for long: on a busy machine the transport's own thread may
            // hold the last messages back for a while.
            auto lastArrival = std::chrono::steady_clock::now();
            std::uint64_t next = 0;
            for (;;) {
                // Returns without a message after 200 ms, so the end condition is looked at even
                // when nothing arrives.
                if (subscriber_->recv(message)) {
                    if (message.size() > 0) {
                        const std::uint64_t key = FrameKeyOf(message.to_string());
                        // Gaps are allowed, because dropped profiles leave them, but a repeated or
                        // earlier key is not: 0, 1, 4 counts nothing, while 0, 1, 1 counts one, as
                        // next is already 2 when the second 1 arrives.
                        misplaced += key >= next ? 0 : 1;
                        next = key + 1;
                        ++received;
                    }
                    message.rebuild();
                    lastArrival = std::chrono::steady_clock::now();
                } else if (!offering && std::chrono::steady_clock::now() - lastArrival > 5s) {
                    break;
                }
            }
        });
        const KeyedProfileFrame shape =
            camera ? CameraProfileFrame(0) : KeyedProfileFrame{{0, 0, 0}, {{false, {}}, {false, {}}}};
        std::uint64_t accepted = 0;
        for (std::uint64_t offered = 0; offered < kOffered; ++offered) {
            // The copy shares the profile object through its pointer, so a round builds one
            // profile at most. The key is a value of the copy and can be changed without touching
            // frames offered before.
            KeyedProfileFrame frame = shape;
            std::get<0>(frame.first) = offered;
            // A refused offer reaches neither counter, so accepted is the number that AllHandled
            // has to wait for.
            accepted += Manager().EnqueData(frame) ? 1 : 0;
        }
        // offering is cleared after this wait, so the reader cannot leave while accepted profiles
        // are still queued.
        EXPECT_TRUE(AllHandled(server, sentBefore + droppedBefore, accepted));
        offering = false;
        reader.join();
        EXPECT_GT(accepted, 0u);
        // What is counted as sent has to arrive, since the subscriber keeps reading; a loss after
        // the counting would show here.
        EXPECT_EQ(received, server.GetSentCount() - sentBefore);
        EXPECT_EQ(misplaced, 0u);
    }
}

// Camera-sized profiles offered at full speed to a subscriber that stops
// reading: once its buffers and the publisher's limit are full, the
// profiles the publisher refuses are counted as dropped; each accepted
// profile is sent or dropped once, what was sent arrives in order, and once
// the subscriber reads again it is served again.
TEST_F(DataChannel, ProfilesAStalledSubscriberCannotTakeAreCountedAndItIsServedOnceItReads) {
    Manager().SetDataType(DataServer::Profile);
    // With a 16 KiB buffer and profiles of about 12 KB, the client's side holds few messages, so
    // the backlog soon reaches the publisher.
    auto client = ConnectClient(16 * 1024);
    WaitUntilSubscribed([&] { Manager().EnqueData(CameraProfileFrame(0)); });
    const DataServer& server = *Manager().GetDataServer();
    const std::uint64_t sentBefore = server.GetSentCount();
    const std::uint64_t droppedBefore = server.GetDroppedCount();

    constexpr std::uint64_t kOffered = 6000;  // the limit of 2048 and the socket buffers thrice over
    std::uint64_t accepted = 0;
    // Keys begin at 1 because the probes use 0 and the order check below starts from last = 0.
    for (std::uint64_t key = 1; key <= kOffered; ++key) {
        accepted += Manager().EnqueData(CameraProfileFrame(key)) ? 1 : 0;
    }
    // Once the accepted profiles are handled, the counters stand still and can be compared.
    ASSERT_TRUE(AllHandled(server, sentBefore + droppedBefore, accepted));
    EXPECT_GT(server.GetDroppedCount(), droppedBefore);
    // While it stays stalled, each further profile is refused at once.
    const std::uint64_t sentWhileStalled = server.GetSentCount();
    // The queue is worked off and the subscriber still does not read, so these 100 have to end as
    // dropped, which the unchanged sent counter shows. accepted keeps growing across both loops,
    // so the same baselines serve for the second wait.
    for (std::uint64_t key = kOffered + 1; key <= kOffered + 100; ++key) {
        accepted += Manager().EnqueData(CameraProfileFrame(key)) ? 1 : 0;
    }
    ASSERT_TRUE(AllHandled(server, sentBefore + droppedBefore, accepted));
    EXPECT_EQ(server.GetSentCount(), sentWhileStalled);

    std::uint64_t received = 0;
    std::uint64_t last = 0;
    bool ordered = true;
    // The subscriber starts to read here, and two seconds of silence end the loop. Emptying the
    // backlog also makes room for the last profile offered below.
    for (std::string message = Receive(2000ms); !message.empty(); message = Receive(2000ms)) {
        const std::uint64_t key = FrameKeyOf(message);
        // Strictly rising keys rule out repeats as well as reversals, while the gaps left by drops
        // pass.
        ordered = ordered && key > last;
        last = key;
        ++received;
    }
    EXPECT_EQ(received, server.GetSentCount() - sentBefore);
    EXPECT_TRUE(ordered);

    // Keys 1 to 6100 are used up, so 6101 cannot be mistaken for an older profile.
    constexpr std::uint64_t kAfter = kOffered + 101;
    ASSERT_TRUE(Manager().EnqueData(CameraProfileFrame(kAfter)));
    EXPECT_EQ(FrameKeyOf(Receive()), kAfter);
}

// The publisher is re-created (as on a change of data type) again and again
// while another thread offers profiles: every accepted profile is sent or
// counted dropped exactly once, and the subscriber, connected again by its
// transport, gets profiles from the last publisher.
TEST_F(DataChannel, ProfilesOfferedWhileThePublisherIsRecreatedAreEachSentOrCounted) {
    Manager().SetDataType(DataServer::Profile);
    auto client = ConnectClient();
    WaitUntilSubscribed([&] { Manager().EnqueData(CameraProfileFrame(0)); });
    const DataServer& server = *Manager().GetDataServer();
    const std::uint64_t handledBefore = server.GetSentCount() + server.GetDroppedCount();

    std::atomic<bool> offering{true};
    // Written by the producer alone and read after join, so it need not be atomic, unlike
    // offering, which both threads use while they run.
    std::uint64_t accepted = 0;
    std::thread producer([&] {
        for (std::uint64_t key = 1; offering; ++key) {
            accepted += Manager().EnqueData(CameraProfileFrame(key)) ? 1 : 0;
            // The pause keeps the offers coming over the whole series of changes, so that some
            // fall before, during and after each of them.
            std::this_thread::sleep_for(50us);
        }
    });
    for (int change = 0; change < 5; ++change) {
        std::this_thread::sleep_for(30ms);
        // The type stays Profile throughout, so no offer is discarded for its type and each
        // accepted one has to appear in a counter.
        Manager().SetDataType(DataServer::Profile);
    }
    std::this_thread::sleep_for(30ms);
    offering = false;
    producer.join();
    // Checked before the probes below, which would add to the same counters.
    EXPECT_TRUE(AllHandled(server, handledBefore, accepted));

    // The subscriber's transport has to find the last publisher first, so the probing is done
    // again; a profile offered at once could go out before the subscription is there.
    WaitUntilSubscribed([&] { Manager().EnqueData(CameraProfileFrame(0)); });
    // 2 to the power of 40 lies far above the keys the producer can reach in this time and differs
    // from the probes' 0, so it marks the last profile.
    constexpr std::uint64_t kLast = std::uint64_t{1} << 40;
    ASSERT_TRUE(Manager().EnqueData(CameraProfileFrame(kLast)));
    // On a busy machine a late probe may still be on its way.
    std::uint64_t key = 0;
    // Messages with key 0 are probes and are passed over; the first other key ends the search.
    for (std::string message = Receive(); !message.empty() && key == 0; message = Receive()) {
        key = FrameKeyOf(message);
    }
    EXPECT_EQ(key, kLast);
}

TEST_F(DataChannel, EveryImageThePublisherTakesArrivesWhole) {
    Manager().SetDataType(DataServer::Image);
    auto client = ConnectClient();
    cv::Mat pixels(2, 4, CV_8UC1);
    for (int i = 0; i < 8; ++i)
        pixels.data[i] = static_cast<unsigned char>(i * 10);
    // One packed body is offered again and again and also serves as the reference for what
    // arrives. Copying a cv::Mat shares its pixels, so the packed image has the values set above.
    const auto body =
        ImageAndStripeMsgPackUtility::PackImageAndStripeData(std::make_shared<cv::Mat>(pixels), nullptr);
    WaitUntilSubscribed([&] { Manager().EnqueData(body); });

    // Offered one after another as fast as they are taken; the queue holds
    // two. What the publisher takes arrives whole, and what it does not take
    // (its subscriber seen at the high-water mark of 2) is counted as dropped.
    const DataServer& server = *Manager().GetDataServer();
    const std::uint64_t sentBefore = server.GetSentCount();
    std::uint64_t received = 0;
    for (int i = 0; i < 20; ++i) {
        // One body is under way at a time. The wait below ends when the sum of the counters moves,
        // and the sent counter alone then tells whether this body was sent or dropped.
        const std::uint64_t handledBefore = server.GetSentCount() + server.GetDroppedCount();
        const std::uint64_t sentAtOffer = server.GetSentCount();
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        // false means here that the queue is full, so the same body is offered again until it is
        // taken. Refused attempts are not counted as dropped.
        while (!Manager().EnqueData(body) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        while (server.GetSentCount() + server.GetDroppedCount() == handledBefore &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        if (server.GetSentCount() == sentAtOffer) {
            continue;  // not taken by the publisher, and counted so
        }
        const std::string message = Receive();
        ASSERT_FALSE(message.empty());
        ++received;
        PacketReader reader = ExpectHeader(message, DataChannelMessage::kImageTypeGuid);
        // The body size written by BodyMessageHeader reads as a string length, so the whole body
        // comes back as one string.
        EXPECT_EQ(reader.String(), *body);
    }
    // Guards the comparison below: if all 20 were dropped, 0 would equal 0 and nothing would have
    // been shown about arrival.
    EXPECT_GT(received, 0u);
    EXPECT_EQ(received, server.GetSentCount() - sentBefore);
    // 04 and 02 are the columns and rows, and C4 08 is MessagePack's header for eight bytes of
    // binary data. The pixels 0, 10 and so on up to 70 follow row by row.
    EXPECT_EQ(*body,
              std::string("\x01\x04\x02\xC4\x08", 5) + std::string(reinterpret_cast<char*>(pixels.data), 8));
}

TEST_F(DataChannel, WhatASlowSubscriberMissesIsCountedAsDropped) {
    Manager().SetDataType(DataServer::Image);
    auto client = ConnectClient(16 * 1024);
    // One image a pass is sent: few, but large ones fill the buffers.
    auto big = std::make_shared<cv::Mat>(1024, 1024, CV_8UC1, cv::Scalar(3));
    // 1024 by 1024 pixels of one byte make a body of just over 1 MiB, so the 40 offers come to
    // some 40 MiB against a requested receive buffer of 16 KiB.
    const auto body = ImageAndStripeMsgPackUtility::PackImageAndStripeData(big, nullptr);
    WaitUntilSubscribed([&] { Manager().EnqueData(body); });

    // The subscriber stops reading: once the socket buffers are full the
    // publisher refuses more, and every refused message counts as dropped.
    const DataServer& server = *Manager().GetDataServer();
    const std::uint64_t sentBefore = server.GetSentCount();
    const std::uint64_t droppedBefore = server.GetDroppedCount();
    constexpr int kOffered = 40;  // far more than the socket buffers hold
    // A refused offer is repeated, so 40 bodies enter the queue and the two counters together have
    // to grow by 40, which the wait below relies on.
    for (int offered = 0; offered < kOffered; ++offered) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!Manager().EnqueData(body) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (server.GetSentCount() + server.GetDroppedCount() < sentBefore + droppedBefore + kOffered &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    std::uint64_t received = 0;
    // Reading resumes once the counters have settled. What the publisher counted as sent must
    // still arrive, although the subscriber has not read for a while.
    while (!Receive(2000ms).empty()) {
        ++received;
    }
    EXPECT_GT(server.GetDroppedCount(), droppedBefore);
    EXPECT_EQ(received, server.GetSentCount() - sentBefore);
}

TEST_F(DataChannel, PointCloudAndBlockDataArriveWhileCloudsAreSent) {
    Manager().SetDataType(DataServer::PointCloud);
    auto client = ConnectClient();
    {
        auto& settings = setting::CoreSettingManager::Instance();
        settings.ProfileDisplay.top_show = true;
    }
    auto frame = std::make_shared<PointCloudFrame>();
    auto mesh = std::make_shared<scan::ScanPointCloudMesh>();
    mesh->width_ = 2;
    mesh->height_ = 1;
    mesh->x_pitch_ = 1.0;
    mesh->z_pitch_ = 0.5;
    mesh->heights16_ = {200, 32000};
    std::get<1>(*frame)["A"] = {0, 0, mesh};
    std::get<5>(*frame).first = mesh;
    // Packing leaves the finished body in slot 3 of the frame, so that slot is read afterwards;
    // the mesh has to be in its slots before.
    PointCloudMsgPackUtility::PackPointCloudInfo(frame);
    const auto body = std::get<3>(*frame);
    ASSERT_TRUE(body);
    WaitUntilSubscribed([&] { Manager().EnqueData(body); });

    ASSERT_TRUE(Manager().EnqueData(body));
    PacketReader cloud = ExpectHeader(Receive(), DataChannelMessage::kPointCloudTypeGuid);
    EXPECT_EQ(cloud.String(), *body);

    // 99 is 0x63, and MessagePack writes numbers below 128 as a single byte, so the frame key
    // takes one byte of the expected text.
    ASSERT_TRUE(Manager().PackAndSendBlockData(99));
    PacketReader block = ExpectHeader(Receive(), DataChannelMessage::kBlockDataTypeGuid);
    // An empty collection: the frame key, then no tools.
    EXPECT_EQ(block.String(), std::string("\x63\x00", 2));
}

TEST_F(DataChannel, NothingIsQueuedWithoutAClientAndABodyOfATypeNotSentIsDiscarded) {
    Manager().SetDataType(DataServer::Profile);
    const auto body = std::make_shared<std::string>("x");
    // With no heartbeat client connected, each of the three ways to offer data answers false,
    // whatever data type is set.
    EXPECT_FALSE(Manager().EnqueData(KeyedProfileFrame{}));
    EXPECT_FALSE(Manager().EnqueData(body));
    EXPECT_FALSE(Manager().PackAndSendBlockData(1));
    auto client = ConnectClient();
    // From here on true means taken over, not sent: a body is accepted although its type is not
    // being sent and it will be thrown away. A caller that retries on false therefore does not
    // loop on data that nobody wants.
    EXPECT_TRUE(Manager().EnqueData(KeyedProfileFrame{}));
    EXPECT_TRUE(Manager().EnqueData(body));  // discarded while profiles are sent
    Manager().SetDataType(DataServer::None);
    EXPECT_TRUE(Manager().EnqueData(body));  // discarded while nothing is sent
}

// Block data queued while images are sent waits for a type that sends it;
// its queue holds two bodies.
TEST_F(DataChannel, BlockDataQueuedWithImagesGoesOutWithTheNextProfiles) {
    Manager().SetDataType(DataServer::Image);
    auto client = ConnectClient();
    // The probe is plain text and no packed image: the channel passes a body on as bytes without
    // looking inside.
    WaitUntilSubscribed([&] { Manager().EnqueData(std::make_shared<std::string>("img")); });
    // Sending images does not drain the block queue, so 7 and 8 fill it and 9 is refused.
    ASSERT_TRUE(Manager().PackAndSendBlockData(7));
    ASSERT_TRUE(Manager().PackAndSendBlockData(8));
    EXPECT_FALSE(Manager().PackAndSendBlockData(9));
    Manager().SetDataType(DataServer::Profile);
    std::vector<std::uint64_t> keys;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // A leftover probe or a timeout may come first and is passed over. The loop ends with two keys
    // or at the deadline, and in the latter case the comparison below fails.
    while (keys.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        const std::string message = Receive();
        if (message.empty()) {
            continue;
        }
        PacketReader reader(message);
        // The operands are evaluated from left to right, so the version is read before the type.
        // Exchanging the two comparisons would read the fields in the wrong order.
        if (reader.String() != kVersion || reader.String() != DataChannelMessage::kBlockDataTypeGuid) {
            continue;
        }
        const std::string block = reader.String();
        ASSERT_GE(block.size(), 2u);
        // The body starts with the frame key, one byte for values below 128. Going through uint8_t
        // keeps it unsigned where char is signed.
        keys.push_back(static_cast<std::uint8_t>(block[0]));
    }
    EXPECT_EQ(keys, (std::vector<std::uint64_t>{7, 8}));
}

// One pass sends one cloud, then one block-data body: two of each, queued
// while images were sent, go out in turn. The pass under way when the type
// changes may already send the first block (it reads the type again).
TEST_F(DataChannel, EachPassSendsOneCloudThenOneBlockBody) {
    Manager().SetDataType(DataServer::Image);
    auto client = ConnectClient();
    WaitUntilSubscribed([&] { Manager().EnqueData(std::make_shared<std::string>("img")); });
    DataServer& server = *Manager().GetDataServer();
    // The clouds are queued on the server itself, because EnqueData would take a body for an image
    // while images are sent. Neither clouds nor blocks go out under that type, so all four are
    // waiting when the type changes.
    ASSERT_TRUE(server.EnqueuePointCloud(std::make_shared<std::string>("c1")));
    ASSERT_TRUE(server.EnqueuePointCloud(std::make_shared<std::string>("c2")));
    ASSERT_TRUE(Manager().PackAndSendBlockData(1));
    ASSERT_TRUE(Manager().PackAndSendBlockData(2));
    Manager().SetDataType(DataServer::PointCloud);
    std::vector<std::string> seen;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (seen.size() < 4 && std::chrono::steady_clock::now() < deadline) {
        const std::string message = Receive();
        if (message.empty()) {
            continue;
        }
        PacketReader reader(message);
        if (reader.String() != kVersion) {
            continue;
        }
        const std::string type = reader.String();
        const std::string body = reader.String();
        // Clouds are noted by their text and blocks as b plus the key, so a single list shows the
        // order in which both kinds arrived.
        if (type == DataChannelMessage::kPointCloudTypeGuid) {
            seen.push_back(body);
        } else if (type == DataChannelMessage::kBlockDataTypeGuid && !body.empty()) {
            seen.push_back("b" + std::to_string(static_cast<std::uint8_t>(body[0])));
        }
    }
    // Both accepted orders alternate between the kinds. A result such as c1, c2, b1, b2 would mean
    // that a pass sent more than one of a kind.
    const std::vector<std::string> cloudFirst{"c1", "b1", "c2", "b2"};
    const std::vector<std::string> blockFirst{"b1", "c1", "b2", "c2"};
    EXPECT_TRUE(seen == cloudFirst || seen == blockFirst) << ::testing::PrintToString(seen);
}

// A type change binds the publish socket anew; what is queued right after it
// waits for the subscriber to come back instead of going out to nobody.
TEST_F(DataChannel, DataQueuedRightAfterATypeChangeReachesTheSubscriber) {
    Manager().SetDataType(DataServer::Image);
    auto client = ConnectClient();
    WaitUntilSubscribed([&] { Manager().EnqueData(std::make_shared<std::string>("img")); });
    Manager().SetDataType(DataServer::Profile);
    // Time for the service thread to bind anew, less than the subscriber
    // takes to find the new socket.
    std::this_thread::sleep_for(30ms);
    // By default ZeroMQ reconnects after about 100 ms, so 30 ms after the change the new socket is
    // unlikely to have its subscriber. The block is offered once and not repeated, so losing it
    // would fail the test.
    ASSERT_TRUE(Manager().PackAndSendBlockData(5));
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        const std::string message = Receive();
        if (message.empty()) {
            continue;
        }
        PacketReader reader(message);
        // Version, type and body are read in this order, and the first mismatch stops the reading.
        // A leftover image probe fails at the type, and the loop goes on to the next message. The
        // first byte of the body is the frame key 5.
        seen = reader.String() == kVersion && reader.String() == DataChannelMessage::kBlockDataTypeGuid &&
               reader.String().substr(0, 1) == "\x05";
    }
    EXPECT_TRUE(seen);
}

TEST_F(DataChannel, AMessageNobodyReceivesIsCountedAsDropped) {
    Manager().SetDataType(DataServer::Profile);
    HeartbeatClient client(host_, ports_.data);  // heartbeat only, no subscriber
    // One deadline covers both loops, so together they wait for about a minute at most.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!Manager().GetDataServer()->IsServiceAvailable() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    // The heartbeat client makes the server accept data although no subscriber exists. The offer
    // therefore succeeds, and the loss shows in the dropped counter instead of the result.
    ASSERT_TRUE(Manager().EnqueData(KeyedProfileFrame{}));
    while (Manager().GetDataServer()->GetDroppedCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(Manager().GetDataServer()->GetDroppedCount(), 1u);
    EXPECT_EQ(Manager().GetDataServer()->GetSentCount(), 0u);
    // The process-wide statistic has to move along with the server's own counter.
    EXPECT_EQ(TrackStatisManager::Instance().sdk_real_time_send_dropp_count, 1u);
}

// ListeningPorts tells where the servers really listen and not just what is configured: a server
// that could not take its port shows as 0 there.
TEST_F(DataChannel, ServersListenOnTheConfiguredPorts) {
    const SdkServerPorts listening = Manager().ListeningPorts();
    EXPECT_EQ(listening.control, ports_.control);
    EXPECT_EQ(listening.data, ports_.data);
    EXPECT_EQ(listening.notify, ports_.notify);
}

TEST_F(DataChannel, NotifyClientsGetEachQueuedResultFramed) {
    HeartbeatClient client(host_, ports_.notify);
    ASSERT_TRUE(client.Connected());
    // Results queued before the server took the client in are not its own.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (Manager().GetNotifyServerConnectClients().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    auto& memory = FrameMemoryManager::Instance();
    // The notify server takes its messages from this shared queue, so putting a result there is
    // enough to have it sent.
    memory.notify_msg_queue_->enqueue(
        SDKControlVekResultPack::PackCommonResult(CommonSDKControlID::play_state_control_, 0));
    // Two length fields lead the frame: 0x33 is 51, the size of all that follows the first field,
    // and 0x2f is 47, the length of the result inside it. 4 + 4 + 47 gives the 55 bytes.
    const std::string frame = client.ReadFrame();
    ASSERT_EQ(frame.size(), 55u);
    // The length of 8 is passed explicitly because the literal contains zero bytes, at the first
    // of which the text would otherwise end.
    EXPECT_EQ(frame.substr(0, 8), std::string("\x00\x00\x00\x33\x00\x00\x00\x2f", 8));
    EXPECT_EQ(frame.substr(8),
              *SDKControlVekResultPack::PackCommonResult(CommonSDKControlID::play_state_control_, 0));
}

// The status command lists the clients of the running servers, and none once
// they stopped.
TEST_F(DataChannel, TheStatusCommandListsTheClientsWhileTheServersRun) {
    auto data = ConnectClient();
    HeartbeatClient notify(host_, ports_.notify);
    ASSERT_TRUE(notify.Connected());
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Both lists need an entry before begin() is dereferenced below, and the two servers may take
    // their clients in at different times.
    while ((Manager().GetNotifyServerConnectClients().empty() ||
            Manager().GetDataServerConnectClients().empty()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    const std::string dataClient = *Manager().GetDataServerConnectClients().begin();
    const std::string notifyClient = *Manager().GetNotifyServerConnectClients().begin();

    command::SdkServerStatisCmd running("6B032D72-1DDD-40B1-84DB-112B83684A40");
    running.VekInCoreModulePost();
    Json::Value listed;
    ASSERT_TRUE(running.ConvertToJsonValue(listed));
    ASSERT_EQ(listed["data_clients"].size(), 1u);
    EXPECT_EQ(listed["data_clients"][0]["ip_port"].asString(), dataClient);
    ASSERT_EQ(listed["notify_clients"].size(), 1u);
    EXPECT_EQ(listed["notify_clients"][0]["ip_port"].asString(), notifyClient);
    EXPECT_FALSE(listed.isMember("control_clients"));

    // Kept from the running manager, so that the servers can be started again with the same
    // options at the end and TearDown meets a running manager as usual.
    const ServerOptions options = Manager().GetOptions();
    SDKServerManager::ShutDown();
    // The data and notify clients still exist at this point, so their lists are missing because
    // the servers stopped and not because the clients left. The keys are left out altogether
    // instead of holding empty arrays.
    command::SdkServerStatisCmd stopped("6B032D72-1DDD-40B1-84DB-112B83684A40");
    stopped.VekInCoreModulePost();
    Json::Value none;
    ASSERT_TRUE(stopped.ConvertToJsonValue(none));
    EXPECT_FALSE(none.isMember("data_clients"));
    EXPECT_FALSE(none.isMember("notify_clients"));
    SDKServerManager::StartUp(options);
}

// The four bytes are a size prefix announcing 2147483647 bytes, far beyond the control server's
// limit of 4096. No body follows, so the server has to act on the announced size alone instead of
// waiting for the data.
TEST_F(DataChannel, AClientAnnouncingAnOversizedPacketIsDropped) {
    HeartbeatClient client(host_, ports_.control);
    ASSERT_TRUE(client.Connected());
    client.Send(std::string("\x7f\xff\xff\xff", 4));
    EXPECT_TRUE(client.ClosedByPeer());
    EXPECT_TRUE(Manager().GetControlServerConnectClients().empty());
}

// Shared ports are no reason to refuse: the server that finds its port taken fails alone.
TEST(SdkServerPorts, EveryPortAndThePublisherPortInRange) {
    struct Case {
        SdkServerPorts ports;
        bool valid;
    };
    // A port has to lie between 1 and 65535, and so does the publisher's port, three below the
    // data port: data 3 gives 0 and fails, data 4 gives 1 and passes. Equal ports pass, even
    // control on 10059, the publisher's port for data 10062.
    const Case cases[] = {
        {{10061, 10062, 10063}, true},  {{0, 10062, 10063}, false},    {{10061, 70000, 10063}, false},
        {{10061, 10062, 10061}, true},  {{10059, 10062, 10063}, true},  // control on the publisher port
        {{10061, 3, 10063}, false},     {{10061, 4, 10063}, true},     {{1, 5, 3}, true},
        {{10061, 10062, 65536}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SDKServerManager::ValidPorts(c.ports), c.valid)
            << c.ports.control << " " << c.ports.data << " " << c.ports.notify;
    }
}

// The modules without a running manager, for tests that start it themselves.
class ManagerStart : public ::testing::Test {
protected:
    Quorvane::testing::SdkModules modules_;
    // With all four switches on, a server that does not listen in these tests was stopped by its
    // port and not by an option.
    static ServerOptions AllOn() {
        ServerOptions options;
        options.data_server_enable_1 = options.data_server_enable_2 = true;
        options.scan_data_enable = options.measure_data_enable = true;
        return options;
    }
};

// A shared or out-of-range port fails only the server that gets it; the
// others run.
TEST_F(ManagerStart, ASharedOrOutOfRangePortFailsOnlyItsServer) {
    // One set of ports serves all three rounds, because each round ends with ShutDown, which gives
    // them back.
    const SdkServerPorts ports = FreePorts();
    struct Case {
        SdkServerPorts configured;
        // Here 0 stands for a server that does not listen.
        SdkServerPorts listening;
    };
    const Case cases[] = {
        // the notify server comes last and finds the control port taken
        {{ports.control, ports.data, ports.control}, {ports.control, ports.data, 0}},
        {{70000, ports.data, ports.notify}, {0, ports.data, ports.notify}},
        {{ports.control, ports.data, 0}, {ports.control, ports.data, 0}},
    };
    for (const Case& c : cases) {
        auto& settings = APPSettingManager::Instance();
        // The settings are changed while no manager runs, and StartUp then picks up the ports of
        // this case.
        settings.sdk_control_server_port_ = c.configured.control;
        settings.sdk_data_server_port_ = c.configured.data;
        settings.sdk_notify_server_port_ = c.configured.notify;
        SDKServerManager::StartUp(AllOn());
        const SdkServerPorts listening = SDKServerManager::Instance().ListeningPorts();
        EXPECT_EQ(listening.control, c.listening.control)
            << c.configured.control << " " << c.configured.notify;
        EXPECT_EQ(listening.data, c.listening.data) << c.configured.control << " " << c.configured.notify;
        EXPECT_EQ(listening.notify, c.listening.notify) << c.configured.control << " " << c.configured.notify;
        SDKServerManager::ShutDown();
    }
}

TEST_F(ManagerStart, ATakenDataPortLeavesTheDataServerUnavailable) {
    const SdkServerPorts ports = FreePorts();
    auto& settings = APPSettingManager::Instance();
    settings.sdk_control_server_port_ = ports.control;
    settings.sdk_data_server_port_ = ports.data;
    settings.sdk_notify_server_port_ = ports.notify;
    // A plain socket occupies the data port before StartUp, so that the data server cannot bind
    // it. It stays open until after ShutDown, so the port does not become free in the middle of
    // the test.
    const int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(ports.data));
    ::inet_pton(AF_INET, "0.0.0.0", &address.sin_addr);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::listen(blocker, 1);
    SDKServerManager::StartUp(AllOn());
    auto& manager = SDKServerManager::Instance();
    EXPECT_EQ(manager.ListeningPorts().data, 0u);
    EXPECT_EQ(manager.ListeningPorts().control, ports.control);
    manager.SetDataType(DataServer::Profile);
    // Without a listening data server the manager can still be called; it refuses offers with
    // false, just as it does when no client is connected.
    EXPECT_FALSE(manager.EnqueData(KeyedProfileFrame{}));
    EXPECT_FALSE(manager.PackAndSendBlockData(1));
    manager.ApplyServerOptions();  // existing servers are left as they are
    EXPECT_EQ(manager.ListeningPorts().control, ports.control);
    SDKServerManager::ShutDown();
    ::close(blocker);
}

// The settings visitor walked through the core and logic modules, with what
// it reports kept instead of sent to a hub.
class SettingVisitor : public SdkServerSettingGlobalVekVisitor {
public:
    using SdkServerSettingGlobalVekVisitor::SdkServerSettingGlobalVekVisitor;
    std::vector<SdkServerSettingValues> reported;

    // Plays the part of the module pipeline: it starts at the visitor's first module, enters it,
    // calls PreUpdate there and moves on until EModuleTyp_None. In these tests one walk carries
    // out the request and leaves one report.
    void Walk() {
        for (EModuleTyp module = GetInitVekModule(); module != EModuleTyp_None; module = GetNexVekModule()) {
            EntranceModule(module);
            PreUpdate();
        }
    }

protected:
    // Keeps the reported values and not the notification itself. The cast is unchecked, so it
    // holds as long as the base class posts SdkServerSettingVekNoteify objects and no other kind.
    void Post(const std::shared_ptr<IStateNotify>& notify) override {
        reported.push_back(std::static_pointer_cast<SdkServerSettingVekNoteify>(notify)->values_);
    }
};

// Scan data is on and measured data off in every request; callers vary the main switch and the
// ports.
SdkServerSettingValues Request(bool enable, const SdkServerPorts& ports) {
    SdkServerSettingValues values;
    values.server_enable = enable;
    values.scan_data_enable = true;
    values.measure_data_enable = false;
    values.control_port = ports.control;
    values.data_port = ports.data;
    values.notify_port = ports.notify;
    return values;
}

// Runs five requests, each through a new visitor that walks once and reports once. They build on
// each other: start, move, a port out of range, a shared port, and switching off. The reports are
// compared with the ports in effect afterwards, which differ from the requested ones in the third
// and fourth case.
TEST_F(ManagerStart, NewPortsAreListenedOnAtOnceAndReportedAsInEffect) {
    const SdkServerPorts first = FreePorts();
    SettingVisitor start(Request(true, first));
    start.Walk();
    ASSERT_EQ(start.reported.size(), 1u);
    EXPECT_TRUE(start.reported[0].server_enable);
    EXPECT_EQ(start.reported[0].data_port, first.data);
    EXPECT_EQ(SDKServerManager::Instance().ListeningPorts().control, first.control);

    // Moving the data port by 100 moves the publisher's port as well, since that one is derived
    // from it.
    const SdkServerPorts second{first.control + 100, first.data + 100, first.notify + 100};
    SettingVisitor move(Request(true, second));
    move.Walk();
    ASSERT_EQ(move.reported.size(), 1u);
    EXPECT_EQ(move.reported[0].control_port, second.control);
    EXPECT_EQ(move.reported[0].data_port, second.data);
    EXPECT_EQ(move.reported[0].notify_port, second.notify);
    // A real connection shows that the new data port is open and not merely reported.
    HeartbeatClient client(SDKServerManager::Instance().GetDataServer()->GetHostAddress(), second.data);
    EXPECT_TRUE(client.Connected());

    SdkServerPorts outOfRange = second;
    outOfRange.data = 3;  // its publisher port would be 0
    SettingVisitor refused(Request(true, outOfRange));
    refused.Walk();
    // A refused request reports too, so whoever sent it can tell from the ports in the answer that
    // it was not applied.
    ASSERT_EQ(refused.reported.size(), 1u);
    EXPECT_EQ(refused.reported[0].data_port, second.data);  // unchanged, still in effect

    // A shared port: the notify server finds it taken and fails alone.
    SdkServerPorts shared = second;
    // Equal ports pass the range check, so this request is carried out: the control server keeps
    // the port and the notify server is left without one.
    shared.notify = second.control;
    SettingVisitor sharing(Request(true, shared));
    sharing.Walk();
    ASSERT_EQ(sharing.reported.size(), 1u);
    EXPECT_EQ(sharing.reported[0].control_port, second.control);
    EXPECT_EQ(sharing.reported[0].data_port, second.data);
    EXPECT_EQ(sharing.reported[0].notify_port, 0u) << "no notify server listens";

    SettingVisitor off(Request(false, second));
    off.Walk();
    ASSERT_EQ(off.reported.size(), 1u);
    EXPECT_FALSE(off.reported[0].server_enable);
    // Switching off ends the manager altogether, yet the report still names the data port.
    EXPECT_FALSE(SDKServerManager::IsStartedUp());
    EXPECT_EQ(off.reported[0].data_port, second.data);
}

// A request dropped before it was carried out has to answer exactly once, even when OnDropped is
// called twice, and it must not start the servers.
TEST_F(ManagerStart, ADroppedSettingsRequestStillReports) {
    SettingVisitor visitor(Request(true, FreePorts()));
    visitor.OnDropped();
    visitor.OnDropped();
    EXPECT_EQ(visitor.reported.size(), 1u);
    EXPECT_FALSE(SDKServerManager::IsStartedUp());
}

}  // namespace
