#include "accelerator/service/DataSubChannel.h"

#include "accelerator/testing/FakeAccSvc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Accelerator {
namespace {

using std::chrono::milliseconds;
using testing::FakeAccSvc;

const std::string kRuntimeTopic = "Accelerator/Runtime";

// What the callback was handed, in order.
class ReceivedMessages {
public:
    DataSubChannel::Callback Callback() {
        return [this](const std::string& topic, const std::string& body) {
            std::lock_guard<std::mutex> lock(mutex_);
            messages_.emplace_back(topic, body);
            changed_.notify_all();
        };
    }
    std::vector<std::pair<std::string, std::string>> All() {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }
    bool WaitForBody(const std::string& body, milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            for (const auto& message : messages_) {
                if (message.second == body) {
                    return true;
                }
            }
            return false;
        });
    }
    bool WaitFor(std::size_t count, milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return messages_.size() >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::string, std::string>> messages_;
};

// A subscription reaches the publisher some time after the connect: publish
// a marker until it arrives, so the messages after it are not lost.
bool WaitUntilConnected(FakeAccSvc& service, ReceivedMessages& received, const std::string& topic) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        service.Publish({topic, "marker"});
        if (received.WaitFor(1, milliseconds(50))) {
            return true;
        }
    }
    return false;
}

TEST(DataSubChannelTest, EndpointKeepsTheAddressUnchanged) {
    EXPECT_EQ(DataSubChannel("192.168.1.10").Endpoint(), "tcp://192.168.1.10:7002");
    EXPECT_EQ(DataSubChannel(" 10.0.0.1").Endpoint(), "tcp:// 10.0.0.1:7002");
}

TEST(DataSubChannelTest, AChannelNeverStartedEndsAtOnce) {
    // Without a receive thread the stop has nothing to wait for: not even
    // one receive time-out, which here would be an hour.
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> end = ended->get_future();
    std::thread life([ended] {
        DataSubChannelSettings settings;
        settings.receive_timeout = std::chrono::hours(1);
        settings.idle_reconnect = std::chrono::hours(1);
        {
            DataSubChannel channel("127.0.0.1", settings);
            channel.Subscribe(kRuntimeTopic);
        }
        ended->set_value();
    });
    const bool endedInTime = end.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (endedInTime) {
        life.join();
    } else {
        life.detach();  // still waiting: left behind so the failure is reported
    }
    EXPECT_TRUE(endedInTime) << "the destructor of a channel never started waited";
}

TEST(DataSubChannelTest, SubscribedMessagesArriveInOrderAsTopicAndBody) {
    FakeAccSvc service;
    ReceivedMessages received;
    DataSubChannel channel("127.0.0.1");
    channel.Subscribe(kRuntimeTopic);
    ASSERT_TRUE(channel.Initialize(received.Callback()));
    ASSERT_TRUE(WaitUntilConnected(service, received, kRuntimeTopic));
    service.Publish({"Other/Topic", "{}"});
    service.Publish({"Accelerator", "{}"});
    service.Publish({kRuntimeTopic, "first"});
    service.Publish({kRuntimeTopic, "a", "third part"});
    service.Publish({kRuntimeTopic});
    service.Publish({kRuntimeTopic + "/sub", "prefix"});
    service.Publish({kRuntimeTopic, std::string("with\0nul", 8)});
    service.Publish({kRuntimeTopic, "end"});
    ASSERT_TRUE(received.WaitForBody("end", milliseconds(10000)));
    std::vector<std::pair<std::string, std::string>> all;
    for (auto& message : received.All()) {
        if (message.second != "marker") {
            all.push_back(message);
        }
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {kRuntimeTopic, "first"},
        {kRuntimeTopic, "a"},
        {kRuntimeTopic + "/sub", "prefix"},
        {kRuntimeTopic, std::string("with\0nul", 8)},
        {kRuntimeTopic, "end"},
    };
    EXPECT_EQ(all, expected);
}

TEST(DataSubChannelTest, NothingArrivesBeforeTheSubscription) {
    FakeAccSvc service;
    ReceivedMessages received;
    DataSubChannel channel("127.0.0.1");
    ASSERT_TRUE(channel.Initialize(received.Callback()));
    for (int i = 0; i < 20; ++i) {
        service.Publish({kRuntimeTopic, "unsubscribed"});
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_TRUE(received.All().empty());
    channel.Subscribe(kRuntimeTopic);
    EXPECT_TRUE(WaitUntilConnected(service, received, kRuntimeTopic));
}

TEST(DataSubChannelTest, MessagesResumeAfterThePublisherRestarts) {
    FakeAccSvc service;
    ReceivedMessages received;
    DataSubChannel channel("127.0.0.1");
    channel.Subscribe(kRuntimeTopic);
    ASSERT_TRUE(channel.Initialize(received.Callback()));
    ASSERT_TRUE(WaitUntilConnected(service, received, kRuntimeTopic));
    service.StopPublisher();
    std::this_thread::sleep_for(milliseconds(300));
    service.StartPublisher();
    const std::size_t before = received.All().size();
    bool resumed = false;
    for (int attempt = 0; attempt < 200 && !resumed; ++attempt) {
        service.Publish({kRuntimeTopic, "again"});
        resumed = received.WaitFor(before + 1, milliseconds(50));
    }
    EXPECT_TRUE(resumed);
}

TEST(DataSubChannelTest, OversizedMessagesAreRefusedAndTheFeedGoesOn) {
    FakeAccSvc service;
    ReceivedMessages received;
    DataSubChannelSettings settings;
    settings.idle_reconnect = milliseconds(1000);
    DataSubChannel channel("127.0.0.1", settings);
    channel.Subscribe(kRuntimeTopic);
    ASSERT_TRUE(channel.Initialize(received.Callback()));
    ASSERT_TRUE(WaitUntilConnected(service, received, kRuntimeTopic));
    // The transport drops the connection over it; the silence that follows
    // opens it again.
    service.Publish({kRuntimeTopic, std::string(DataSubChannel::kMaxMessageBytes + 1, 'x')});
    bool resumed = false;
    for (int attempt = 0; attempt < 200 && !resumed; ++attempt) {
        service.Publish({kRuntimeTopic, "small"});
        resumed = received.WaitFor(2, milliseconds(50));
    }
    ASSERT_TRUE(resumed);
    for (const auto& [topic, body] : received.All()) {
        EXPECT_LT(body.size(), 100u);
    }
}

TEST(DataSubChannelTest, DestructionWhileIdleEndsWithinAFewReceiveTimeOuts) {
    FakeAccSvc service;
    ReceivedMessages received;
    auto channel = std::make_unique<DataSubChannel>("127.0.0.1");
    channel->Subscribe(kRuntimeTopic);
    ASSERT_TRUE(channel->Initialize(received.Callback()));
    std::this_thread::sleep_for(milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    channel.reset();
    // A stop that the loop ignored would hang here; the bound is far above 300 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace Accelerator
