/*
 * Runs the control, notify and data clients against test servers on loopback and checks the bytes
 * sent, the callbacks made and the way a client ends. The usual order is server, callback object,
 * client, init_client, run_client; some tests start the client first to see it wait for its
 * sensor. Clients call back on their own threads, so the tests poll with Eventually or wait on the
 * server, and values shared with those threads are mainly atomics or guarded by a mutex.
 */
#include "SdkControlClient.h"
#include "SdkDataClient.h"
#include "SdkNotifyClient.h"
#include "SdkTestMessages.h"
#include "SdkTestServers.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace velnor {
namespace {

using namespace std::chrono_literals;

using test::kControlPort;
using test::kDataPort;
using test::kNotifyPort;

// Waits for a condition that other threads make true.
template <class Condition>
bool Eventually(Condition condition, std::chrono::seconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // The condition runs on the calling thread once a pass and may act as well as look: some
        // tests send a message in it, which repeats the message until it gets through.
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    // Looks once more, so a condition that came true during the last sleep, or a time-out of zero,
    // still gets an answer.
    return condition();
}

// Hands out the added controls once each, in the order added, then nullptr, on which the client
// sends nothing for that pass. The test adds while the client's thread takes, so both go through
// the mutex.
class ListMaker : public IControlInfoMakerInterface {
public:
    void Add(std::unique_ptr<IControlInfoBase> control) {
        std::lock_guard<std::mutex> lock(mutex_);
        controls_.push_back(std::move(control));
    }
    std::unique_ptr<IControlInfoBase> make_control_info() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (controls_.empty()) {
            return nullptr;
        }
        auto control = std::move(controls_.front());
        controls_.pop_front();
        return control;
    }
    std::unique_ptr<IControlInfoBase> make_connected_control_info() override { return nullptr; }
    void control_send_result(bool sent) override { sent_ += sent ? 1 : 0; }

    std::atomic<int> sent_{0};

private:
    std::mutex mutex_;
    std::deque<std::unique_ptr<IControlInfoBase>> controls_;
};

// A maker with a play control for every pass, so the client keeps sending.
class RepeatingMaker : public IControlInfoMakerInterface {
public:
    std::unique_ptr<IControlInfoBase> make_control_info() override {
        return std::make_unique<PlayStateControl>();
    }
    std::unique_ptr<IControlInfoBase> make_connected_control_info() override { return nullptr; }
    void control_send_result(bool) override {}
};

// A client that remembers what it last reported of its connection.
template <class Base>
class Reporting : public Base {
public:
    using Base::Base;
    // The override goes before the base's destructor would stop the thread.
    ~Reporting() override { this->unit_client(); }
    void connect_state_notify(bool connected) override { state = connected ? 1 : 0; }
    // -1 stands for no report yet, so waiting for 0 cannot succeed before a connection was
    // reported lost.
    std::atomic<int> state{-1};
};
using ReportingControlClient = Reporting<SdkControlClient>;
using ReportingDataClient = Reporting<SdkDataClient>;

TEST(SdkControlClientTest, ControlSetBeforeTheSensorIsUpGoesOutInTheChannelFraming) {
    auto maker = std::make_shared<ListMaker>();
    auto play = std::make_unique<PlayStateControl>();
    play->play = true;
    maker->Add(std::move(play));
    ReportingControlClient client(SdkControlClient::ControlClientOptions{"127.0.0.1", kControlPort, maker});
    ASSERT_TRUE(client.init_client());
    client.run_client();
    // Leaves time for a connection attempt to fail before the port opens. The maker is asked only
    // once connected, so the control stays queued meanwhile.
    std::this_thread::sleep_for(200ms);
    test::TestTcpServer server(kControlPort);
    ASSERT_TRUE(server.Bound());
    const auto packets = server.WaitForPackets(1);
    // The body adds up as 1 + 7 + 2 + 36 + 1 = 47 bytes, which is 0x2f. The explicit length 5
    // below keeps the leading zero bytes, where a plain C string would end.
    ASSERT_EQ(packets.size(), 1u);
    // The worked example: packet size 0x2f, then the 47-byte body.
    EXPECT_EQ(packets[0], std::string("\0\0\0\x2f\xa7", 5) + "2.6.0.1" + "\xd9\x24" +
                              "8D28F952-B56D-41D1-8940-EAFB8973E2A4" + "\xc3");
    // The client reports the send once its write has returned, which may be
    // after the sensor has read the bytes.
    EXPECT_TRUE(Eventually([&] { return maker->sent_ == 1; }));
    // The connection is reported on the same thread before anything is sent, so a counted send
    // implies this state.
    EXPECT_EQ(client.state, 1);
    client.unit_client();
}

TEST(SdkControlClientTest, DestroyedWithoutStopClosesItsConnectionAndLetsGoOfItsMaker) {
    test::TestTcpServer server(kControlPort);
    ASSERT_TRUE(server.Bound());
    auto maker = std::make_shared<RepeatingMaker>();
    // The plain class is used because Reporting would call unit_client in its own destructor, and
    // the stop in the client's destructor would go untested.
    auto client = std::make_unique<SdkControlClient>(
        SdkControlClient::ControlClientOptions{"127.0.0.1", kControlPort, maker});
    ASSERT_TRUE(client->init_client());
    client->run_client();
    ASSERT_FALSE(server.WaitForPackets(1).empty()) << "the client connects and sends";

    client.reset();
    // Only the test holds the maker now: no thread of the client is left to call it.
    EXPECT_EQ(maker.use_count(), 1);
    EXPECT_TRUE(server.WaitForNoClients()) << "the sensor sees the connection closed";
}

// The control client learns of a lost sensor from a failed send, so the repeating maker is needed:
// with nothing to send the state would stay 1.
TEST(SdkControlClientTest, StopsPromptlyWhileNoSensorAnswers) {
    ReportingControlClient client(SdkControlClient::ControlClientOptions{"127.0.0.1", kControlPort,
                                                                         std::make_shared<RepeatingMaker>()});
    client.init_client();
    client.run_client();
    {
        test::TestTcpServer sensor(kControlPort);
        ASSERT_TRUE(sensor.Bound());
        ASSERT_TRUE(Eventually([&] { return client.state == 1; }));
    }
    // The sensor is gone: the client has seen its connection fail and waits
    // to connect again.
    ASSERT_TRUE(Eventually([&] { return client.state == 0; }));
    // Losing the sensor does not end the thread: is_running stays true until unit_client has
    // joined it.
    EXPECT_TRUE(client.is_running());
    client.unit_client();
    EXPECT_FALSE(client.is_running());

    SdkControlClient neverRun(SdkControlClient::ControlClientOptions{"", kControlPort, nullptr});
    neverRun.init_client();
    neverRun.unit_client();
    EXPECT_FALSE(neverRun.is_running());
}

// Keeps copies of the results for the test to examine and counts device lists. The client's
// threads write, so results needs the mutex and lists is atomic.
class ResultCollector final : public ISdkNotifyInterface {
public:
    void device_list_notify(const std::vector<std::pair<std::string, std::string>>&) override { ++lists; }
    void control_ret_notify(std::shared_ptr<ContorlRetInfo> result) override {
        std::lock_guard<std::mutex> lock(mutex);
        results.push_back(*result);
    }
    // Takes the lock itself, so it must not be called while holding mutex, which is not recursive.
    std::size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return results.size();
    }
    std::mutex mutex;
    std::vector<ContorlRetInfo> results;
    std::atomic<int> lists{0};
};

SdkNotifyClient::NotifyClientOptions NotifyOptions(std::shared_ptr<ISdkNotifyInterface> callback) {
    SdkNotifyClient::NotifyClientOptions options;
    options.ip = "127.0.0.1";
    options.port = kNotifyPort;
    options.notify_callback = std::move(callback);
    return options;
}

TEST(SdkNotifyClientTest, ResultsArriveInOrderAndMalformedBodiesAreDroppedAndCounted) {
    test::TestTcpServer server(kNotifyPort);
    ASSERT_TRUE(server.Bound());
    auto collector = std::make_shared<ResultCollector>();
    SdkNotifyClient client(NotifyOptions(collector));
    client.init_client();
    client.run_client();
    ASSERT_TRUE(server.WaitForClients(1));

    const std::string first = test::NotifyBody("8D28F952-B56D-41D1-8940-EAFB8973E2A4", 0);
    const std::string frame = test::Framed(test::TextPacket(first));
    // The 47-byte body gets a 4-byte text size, 0x2f, and the resulting 51 bytes a 4-byte packet
    // size, 0x33: 4 + 4 + 47 = 55.
    ASSERT_EQ(frame.size(), 55u);
    EXPECT_EQ(frame.substr(0, 8), std::string("\0\0\0\x33\0\0\0\x2f", 8));
    server.Send(frame);
    // Three bodies to drop: another version, bytes that do not form a result, and a text size of 9
    // with no text behind it.
    server.Send(test::Framed(test::TextPacket(test::NotifyBody("GUID", 0, "2.6.0.2"))));
    server.Send(test::Framed(test::TextPacket("\xc1\xc1")));
    server.Send(test::Framed(std::string("\0\0\0\x09", 4)));
    server.Send(test::Framed(test::TextPacket(test::NotifyBody("UNKNOWN", 7))));
    ASSERT_TRUE(Eventually([&] { return collector->Count() >= 2 && client.malformed_message_count() >= 3; }));
    {
        // The block releases the lock before unit_client: a callback waiting for it would keep the
        // thread from being joined.
        std::lock_guard<std::mutex> lock(collector->mutex);
        ASSERT_EQ(collector->results.size(), 2u);
        EXPECT_EQ(collector->results[0].control_guid, "8D28F952-B56D-41D1-8940-EAFB8973E2A4");
        EXPECT_EQ(collector->results[1].control_guid, "UNKNOWN");
        EXPECT_EQ(collector->results[1].result_code, 7);
    }
    EXPECT_EQ(client.malformed_message_count(), 3u);
    EXPECT_EQ(collector->lists, 0);
    client.unit_client();
}

TEST(SdkNotifyClientTest, DestroyedWithoutStopClosesItsConnectionAndLetsGoOfItsCallback) {
    test::TestTcpServer server(kNotifyPort);
    ASSERT_TRUE(server.Bound());
    auto collector = std::make_shared<ResultCollector>();
    auto client = std::make_unique<SdkNotifyClient>(NotifyOptions(collector));
    ASSERT_TRUE(client->init_client());
    client->run_client();
    ASSERT_TRUE(server.WaitForClients(1));
    server.Send(test::Framed(test::TextPacket(test::NotifyBody("BEFORE", 0))));
    ASSERT_TRUE(Eventually([&] { return collector->Count() == 1; })) << "the client receives";

    client.reset();
    // Only the test holds the callback now: no thread of the client is left to call it.
    EXPECT_EQ(collector.use_count(), 1);
    EXPECT_TRUE(server.WaitForNoClients()) << "the sensor sees the connection closed";
}

TEST(SdkNotifyClientTest, AnOversizedPacketDropsTheConnectionWhichIsMadeAgain) {
    test::TestTcpServer server(kNotifyPort);
    auto collector = std::make_shared<ResultCollector>();
    SdkNotifyClient client(NotifyOptions(collector));
    client.init_client();
    client.run_client();
    ASSERT_TRUE(server.WaitForClients(1));
    // Announces 0x7fffffff, or 2147483647 bytes, and sends none of them: the size alone must be
    // refused, without waiting for the packet.
    server.Send(std::string("\x7f\xff\xff\xff", 4));
    ASSERT_TRUE(Eventually([&] { return client.malformed_message_count() == 1; }));
    // The moment of reconnection is not known, and a send made before it reaches no client, so the
    // result is offered again on each pass. Several may arrive, hence at least 1.
    ASSERT_TRUE(Eventually([&] {
        server.Send(test::Framed(test::TextPacket(test::NotifyBody("AFTER", 0))));
        std::this_thread::sleep_for(100ms);
        return collector->Count() >= 1;
    }));
    EXPECT_TRUE(client.is_running());
    client.unit_client();
    EXPECT_FALSE(client.is_running());
}

// Sends one announcement datagram to the listener's port on loopback.
void Announce(const std::string& text) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Must be the port the listener binds. htons and htonl put port and address in network byte
    // order: 6005 is 0x1775 and goes out as 17 75.
    address.sin_port = htons(6005);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    close(fd);
}

TEST(SdkNotifyClientTest, ListenerReportsMainSensorsThatFinishedTheirJobSynchronisation) {
    auto collector = std::make_shared<ResultCollector>();
    SdkNotifyClient::NotifyClientOptions options = NotifyOptions(collector);
    // No TCP server is opened here: in mode 2 the client has to learn of sensors from datagrams
    // alone.
    options.notify_mode = 2;
    SdkNotifyClient client(options);
    client.init_client();
    client.run_client();
    // Left open after the last comma; the two announcements below complete it to a JSON object.
    const std::string head = R"({"version":"2.6.0.1","identify":"8CF9F080-3961-47EC-89E1-0D3AA9B8B67C",)";
    ASSERT_TRUE(Eventually([&] {
        // UDP does not resend a datagram that came before the listener was bound, so the three are
        // repeated until their effects show.
        Announce(head + R"("job_sync_finish":false,"device_id":"early","host_ip_address":"127.0.0.2"})");
        Announce("not json");
        Announce(head + R"("job_sync_finish":true,"device_id":"main","host_ip_address":"127.0.0.1"})");
        std::this_thread::sleep_for(50ms);
        // Both: the listener may have bound between two of the datagrams.
        return collector->lists > 0 && client.malformed_message_count() >= 1u;
    }));
    client.unit_client();
    // However often the loop announced them, the finished sensor is reported once and the
    // unfinished one not at all.
    EXPECT_EQ(collector->lists, 1);
    EXPECT_EQ(collector->Count(), 0u);
}

// Keeps the profiles, which the tests look into, and merely counts the other frame kinds. Clouds
// would arrive on worker threads, the rest on the data thread.
class FrameCollector final : public IFrameCallbackInterface {
public:
    void tools_block_data_notify(std::shared_ptr<ToolsBlockDataList>) override { ++blocks; }
    void image_notify(std::shared_ptr<FrameImage>) override { ++images; }
    void point_cloud_notify(std::shared_ptr<FramePointCloud>) override { ++clouds; }
    void profile_notify(std::shared_ptr<FrameProfile> profile) override {
        std::lock_guard<std::mutex> lock(mutex);
        profiles.push_back(profile);
    }
    std::size_t ProfileCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return profiles.size();
    }
    std::atomic<int> blocks{0};
    std::atomic<int> images{0};
    std::atomic<int> clouds{0};
    std::mutex mutex;
    std::vector<std::shared_ptr<FrameProfile>> profiles;
};

SdkDataClient::DataClientOptions DataOptions(std::shared_ptr<IFrameCallbackInterface> callback) {
    SdkDataClient::DataClientOptions options;
    options.ip = "127.0.0.1";
    options.port = kDataPort;
    options.frame_callback = std::move(callback);
    return options;
}

// The data port's heartbeat server and the publisher three ports below it.
struct DataSensor {
    DataSensor() : heartbeat(kDataPort), publisher(context, zmq::socket_type::pub) {
        publisher.bind("tcp://127.0.0.1:" + std::to_string(kDataPort - 3));
    }
    void Publish(const std::string& message) {
        // With dontwait the test does not block here. A publisher drops what it has no subscriber
        // for, so callers repeat a message until one copy arrives.
        publisher.send(zmq::buffer(message), zmq::send_flags::dontwait);
    }

    test::TestTcpServer heartbeat;
    // Declared before the publisher, which needs it at construction and must close before it:
    // destroying a context waits for its open sockets.
    zmq::context_t context;
    zmq::socket_t publisher;
};

TEST(SdkDataClientTest, DecodesTheStreamAndCountsWhatItCannotRead) {
    DataSensor sensor;
    auto collector = std::make_shared<FrameCollector>();
    ReportingDataClient client(DataOptions(collector));
    client.init_client();
    client.run_client();
    ASSERT_TRUE(sensor.heartbeat.WaitForClients(1));
    sensor.heartbeat.Send(test::Framed(std::string(8, '\0')));
    EXPECT_TRUE(Eventually([&] { return client.state == 1; }));

    // The subscription takes a moment to reach the publisher: offer until a frame arrives.
    ASSERT_TRUE(Eventually([&] {
        sensor.Publish(test::ProfileMessage(1, {5, 6}));
        std::this_thread::sleep_for(50ms);
        return collector->ProfileCount() > 0;
    }));
    // Cutting the last 4 bytes leaves the header readable, so the message reaches its decoder,
    // fails there and is counted.
    const std::string truncated = test::ProfileMessage(2, {5, 6, 7});
    sensor.Publish(truncated.substr(0, truncated.size() - 4));
    // An image of 2 by 2 needs 4 bytes of pixels here: abc is one short and is counted, abcd is
    // delivered. With the cut profile that makes 2 malformed.
    sensor.Publish(test::BodyMessage(test::kImageType, test::ImageBody(1, 2, 2, "abc")));
    sensor.Publish(test::BodyMessage(test::kImageType, test::ImageBody(1, 2, 2, "abcd")));
    EXPECT_TRUE(Eventually([&] { return collector->images == 1 && client.malformed_message_count() == 2; }));
    for (const auto& profile : collector->profiles) {
        EXPECT_EQ(profile->top_profiles.at(0).points.size(), 2u);
    }
    client.unit_client();
}

TEST(SdkDataClientTest, DestroyedWithoutStopClosesItsHeartbeatAndLetsGoOfItsCallback) {
    DataSensor sensor;
    auto collector = std::make_shared<FrameCollector>();
    auto client = std::make_unique<SdkDataClient>(DataOptions(collector));
    ASSERT_TRUE(client->init_client());
    client->run_client();
    ASSERT_TRUE(sensor.heartbeat.WaitForClients(1));
    sensor.heartbeat.Send(test::Framed(std::string(8, '\0')));
    ASSERT_TRUE(Eventually([&] {
        sensor.Publish(test::ProfileMessage(1, {5, 6}));
        std::this_thread::sleep_for(50ms);
        return collector->ProfileCount() > 0;
    })) << "the client receives";

    // The data thread may sit in a receive for up to a second before it sees the stop, so this can
    // take that long.
    client.reset();
    // Only the test holds the callback now: no thread of the client is left to call it.
    EXPECT_EQ(collector.use_count(), 1);
    EXPECT_TRUE(sensor.heartbeat.WaitForNoClients()) << "the sensor sees the heartbeat closed";
}

// A customer's callback that stops its own client: the data thread cannot
// join itself, so the call is refused and the thread ends once asked.
class StoppingCollector final : public IFrameCallbackInterface {
public:
    void tools_block_data_notify(std::shared_ptr<ToolsBlockDataList>) override {}
    void image_notify(std::shared_ptr<FrameImage>) override {}
    void point_cloud_notify(std::shared_ptr<FramePointCloud>) override {}
    void profile_notify(std::shared_ptr<FrameProfile>) override {
        if (client != nullptr && answers.empty()) {
            answers.push_back(client->unit_client() ? 1 : 0);
        }
        // Raised after the answer is stored, so a test that sees 1 knows the refused stop is over.
        ++profiles;
    }
    SdkDataClient* client = nullptr;
    std::vector<int> answers;  // written on the data thread, read after it ended
    std::atomic<int> profiles{0};
};

TEST(SdkDataClientTest, StoppingFromItsOwnCallbackIsRefusedAndTheThreadEnds) {
    DataSensor sensor;
    auto collector = std::make_shared<StoppingCollector>();
    SdkDataClient client(DataOptions(collector));
    // Set before the threads start, since the data thread reads this pointer without a lock. The
    // collector does not own the client.
    collector->client = &client;
    ASSERT_TRUE(client.init_client());
    client.run_client();
    ASSERT_TRUE(sensor.heartbeat.WaitForClients(1));
    sensor.heartbeat.Send(test::Framed(std::string(8, '\0')));
    ASSERT_TRUE(Eventually([&] {
        sensor.Publish(test::ProfileMessage(1, {5, 6}));
        std::this_thread::sleep_for(50ms);
        return collector->profiles > 0;
    }));
    EXPECT_TRUE(client.unit_client()) << "from another thread it stops and joins";
    EXPECT_FALSE(client.is_running());
    EXPECT_EQ(collector->answers, std::vector<int>{0});
    // The loop above may publish several profiles, but the data loop checks the stop before each
    // receive, so a second one is not delivered.
    EXPECT_EQ(collector->profiles, 1) << "the refused call still asked the thread to stop";
}

TEST(SdkDataClientTest, HeartbeatIntervalNeverZero) {
    SdkDataClient client(SdkDataClient::DataClientOptions{});
    EXPECT_EQ(client.get_heartbeat_interval(), 1);
    client.set_heartbeat_interval(0);
    EXPECT_EQ(client.get_heartbeat_interval(), 1);
    client.set_heartbeat_interval(3);
    EXPECT_EQ(client.get_heartbeat_interval(), 3);
}

TEST(SdkDataClientTest, LostHeartbeatIsReportedAndNoFramesWithoutIt) {
    auto collector = std::make_shared<FrameCollector>();
    ReportingDataClient client(DataOptions(collector));
    client.init_client();
    client.run_client();
    {
        // Started after the client, whose earlier attempts fail and are repeated about a second
        // apart.
        DataSensor sensor;
        ASSERT_TRUE(sensor.heartbeat.WaitForClients(1));
        ASSERT_TRUE(Eventually([&] { return client.state == 1; }));
        sensor.heartbeat.DropClients();
        EXPECT_TRUE(Eventually([&] { return client.state == 0; }));
    }
    // The sensor is gone: the client waits to connect again.
    EXPECT_TRUE(client.is_running());
    client.unit_client();
    EXPECT_FALSE(client.is_running());
    EXPECT_EQ(collector->ProfileCount(), 0u);
}

}  // namespace
}  // namespace velnor
