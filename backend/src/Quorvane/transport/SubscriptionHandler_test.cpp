/*
 * Tests the handlers and the storages that hold them, without a network. The subscription tests
 * call the run methods directly and look at the callback count, the return value and the exact
 * error text. The service tests do the same for responders and requesters. The storage tests add
 * records under a few topics, nodes and processes, then remove them step by step to see that a
 * topic disappears with its last entry.
 */
#include "Quorvane/transport/HandlerStorage.h"
#include "Quorvane/transport/MsgFactory.h"
#include "Quorvane/transport/Publisher.h"
#include "Quorvane/transport/RepHandler.h"
#include "Quorvane/transport/ReqHandler.h"
#include "Quorvane/transport/SubscriptionHandler.h"
#include "Quorvane/transport/TopicStorage.h"
#include "Quorvane/transport/TransportMsgs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Transport::v1 {
namespace {

// Options that differ from the default in the rate alone.
SubscribeOptions Rate(std::uint64_t rate) {
    SubscribeOptions options;
    options.SetMsgsPerSec(rate);
    return options;
}

TEST(SubscriptionHandlerTest, RateLimitDropsMessagesThatComeTooSoon) {
    struct Case {
        std::uint64_t rate;
        int firstCalls;   // of two calls at once
    };
    // Without a limit both calls run. At 1 a second the period is 1 s, so the second call, right
    // behind the first, is dropped. At 0 the period is infinite and neither runs. The run method
    // returns true in all three cases, which is why the calls are counted.
    for (const Case c : {Case{kNoRateLimit, 2}, Case{1, 1}, Case{0, 0}}) {
        RawSubscriptionHandler handler("node", kGenericMessageType, Rate(c.rate));
        int calls = 0;
        handler.SetCallback([&](const char*, std::uint32_t, const MessageInfo&) { ++calls; });
        EXPECT_TRUE(handler.RunRawCallback("a", 1, MessageInfo()));
        EXPECT_TRUE(handler.RunRawCallback("b", 1, MessageInfo()));
        EXPECT_EQ(calls, c.firstCalls) << c.rate;
    }
}

TEST(SubscriptionHandlerTest, MissingCallbackIsReported) {
    RawSubscriptionHandler raw("node", "T", SubscribeOptions());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(raw.RunRawCallback("x", 1, MessageInfo()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "RawSubscriptionHandler::RunRawCallback() error: Callback is NULL\n");
    SubscriptionHandler<IMsgInterface> typed("node", SubscribeOptions());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(typed.RunLocalCallback(TimeMsg(), MessageInfo()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "SubscriptionHandler::RunLocalCallback() error: Callback is NULL\n");
    EXPECT_EQ(typed.TypeName(), kGenericMessageType);
    // Both handlers belong to the same node, so the handler UUID is what tells them apart.
    EXPECT_NE(raw.HandlerUuid(), typed.HandlerUuid());
}

TEST(SubscriptionHandlerTest, TypedHandlerParsesThroughTheFactory) {
    // CreateMsg looks types up in the shared factory, so the factory is started first and shut
    // down at the end of the test.
    MsgFactory::StartUp();
    SubscriptionHandler<IMsgInterface> handler("node", SubscribeOptions());
    TimeMsg time;
    time.sec = 8;
    std::string text;
    ASSERT_TRUE(time.SerializeToString(text));
    const auto msg = handler.CreateMsg(text, "TimeMsg");
    ASSERT_TRUE(msg);
    EXPECT_EQ(dynamic_cast<TimeMsg&>(*msg).sec, 8);
    testing::internal::CaptureStderr();
    // The error text shows that the type was found and the parse failed; an unknown type, as
    // below, gives null before any parsing.
    EXPECT_FALSE(handler.CreateMsg("garbage", "HeaderMsg"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CreateMsg() error: ParseFromString failed\n");
    EXPECT_FALSE(handler.CreateMsg(text, "Unknown"));
    MsgFactory::ShutDown();
}

// Deliveries from several threads never overlap in one handler.
TEST(SubscriptionHandlerTest, OneHandlerRunsOnOneThreadAtATime) {
    RawSubscriptionHandler handler("node", kGenericMessageType, SubscribeOptions());
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    handler.SetCallback([&](const char*, std::uint32_t, const MessageInfo&) {
        // The count before the increment is 0 when no other thread is in the callback; anything
        // else is an overlap. The yield below invites another thread in while this one is still
        // inside, so a missing lock would be likely to show in the 4 x 2000 calls.
        if (inside.fetch_add(1) != 0) ++overlaps;
        std::this_thread::yield();
        inside.fetch_sub(1);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) handler.RunRawCallback("x", 1, MessageInfo());
        });
    }
    // The threads use the handler and the counters by reference, so they must end before these are
    // read and destroyed.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(ServiceHandlersTest, AResponderWithACallbackAnswersTrueWhateverItReturns) {
    RepHandler<std::string, std::string> responder;
    std::string reply;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(responder.RunCallback("q", reply));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "RepHandler::RunCallback() error: Callback is NULL\n");
    // The callback's result is varied while the expected answer stays true, for the local path and
    // for the serialised one.
    for (const bool result : {true, false}) {
        responder.SetCallback([result](const std::string& request, std::string& out) {
            out = request + "!";
            return result;
        });
        EXPECT_TRUE(responder.RunLocalCallback("q", reply)) << result;
        EXPECT_EQ(reply, "q!");
        // Emptied so that the second path has to fill the reply itself and cannot pass on the text
        // left by the first.
        reply.clear();
        EXPECT_TRUE(responder.RunCallback("q", reply)) << result;
        EXPECT_EQ(reply, "q!");
    }
    TimeMsg message;
    // This responder works on strings, so a message of another type is refused even though a
    // callback is set.
    EXPECT_FALSE(responder.RunLocalCallback(message, message));
}

TEST(ServiceHandlersTest, RequestNotifiesCallbackOrStoresReply) {
    std::string got;
    // Starts as true, so the false checked below can come from the callback alone.
    bool gotResult = true;
    ReqHandler<std::string, std::string> withCallback("node", "req", [&](const std::string& reply, bool result) {
        got = reply;
        gotResult = result;
    });
    std::string serialized;
    EXPECT_TRUE(withCallback.Serialize(serialized));
    EXPECT_EQ(serialized, "req");
    withCallback.NotifyResult("rep", false);
    EXPECT_EQ(got, "rep");
    EXPECT_FALSE(gotResult);

    // With a null callback NotifyResult keeps the reply and the result in the handler, where Reply
    // and Result find them. Both are called after the notification, so nothing has to wait here.
    ReqHandler<std::string, std::string> without("node", "req", nullptr);
    without.NotifyResult("stored", true);
    EXPECT_EQ(without.Reply(), "stored");
    EXPECT_TRUE(without.Result());
}

struct Named {
    explicit Named(std::string id) : id(std::move(id)) {}
    std::string HandlerUuid() const { return id; }
    std::string ReqTypeName() const { return "Req"; }
    std::string RepTypeName() const { return id == "b" ? "Other" : "Rep"; }
    std::string id;
};

TEST(HandlerStorageTest, AddFindRemoveAndPrune) {
    // Three handlers on one topic: a and b under node n1, c under n2. They are added in reverse
    // order, so the result of the search below does not follow from insertion order.
    HandlerStorage<Named> store;
    store.AddHandler("/t", "n2", std::make_shared<Named>("c"));
    store.AddHandler("/t", "n1", std::make_shared<Named>("b"));
    store.AddHandler("/t", "n1", std::make_shared<Named>("a"));
    auto duplicate = std::make_shared<Named>("a");
    store.AddHandler("/t", "n1", duplicate);  // same handler UUID: the first stays

    std::shared_ptr<Named> found;
    // Both a and c match the two types, and b fails on its reply type. The one expected is a, from
    // node n1.
    ASSERT_TRUE(store.FirstHandler("/t", "Req", "Rep", found));
    EXPECT_EQ(found->id, "a");
    // Both objects have the id a, so the pointers are compared to see which of them was kept.
    EXPECT_NE(found, duplicate);
    EXPECT_FALSE(store.FirstHandler("/t", "Req", "None", found));
    EXPECT_FALSE(store.FirstHandler("/other", "Req", "Rep", found));

    EXPECT_TRUE(store.RemoveHandler("/t", "n1", "a"));
    EXPECT_FALSE(store.RemoveHandler("/t", "n1", "a"));
    EXPECT_TRUE(store.RemoveHandler("/t", "n1", "b"));
    // Node n1 has no handlers left by now, but c under n2 still keeps the topic.
    EXPECT_TRUE(store.HasHandlersForTopic("/t"));
    EXPECT_TRUE(store.RemoveHandlersForNode("/t", "n2"));
    EXPECT_FALSE(store.HasHandlersForTopic("/t"));  // pruned
    EXPECT_TRUE(store.All().empty());
}

TEST(HandlerStorageTest, ExtractTakesSelectedHandlersOut) {
    HandlerStorage<Named> store;
    store.AddHandler("/t", "n1", std::make_shared<Named>("a"));
    store.AddHandler("/u", "n2", std::make_shared<Named>("b"));
    // The predicate selects by node, so a leaves with its topic /t and b stays under /u. What was
    // taken out comes back keyed by topic.
    const auto removed =
        store.Extract([](const std::string&, const std::string& node, const auto&) { return node == "n1"; });
    EXPECT_EQ(removed.count("/t"), 1u);
    EXPECT_FALSE(store.HasHandlersForTopic("/t"));
    EXPECT_TRUE(store.HasHandlersForTopic("/u"));
}

// Builds a record from the parts the storage looks at; address and type have defaults because most
// records here share them.
MessagePublisher Record(const std::string& topic, const std::string& proc, const std::string& node,
                        const std::string& addr = "tcp://a:1", const std::string& type = "T") {
    return MessagePublisher(topic, addr, "", proc, node, type, AdvertiseMessageOptions());
}

TEST(TopicStorageTest, AddHasDeleteAndPrune) {
    TopicStorage<MessagePublisher> storage;
    // The second record repeats address and node and is refused. The third has another address, so
    // the same node then holds two records under /t.
    EXPECT_TRUE(storage.AddPublisher(Record("/t", "p1", "n1")));
    EXPECT_FALSE(storage.AddPublisher(Record("/t", "p1", "n1")));
    EXPECT_TRUE(storage.AddPublisher(Record("/t", "p1", "n1", "tcp://b:2")));
    EXPECT_TRUE(storage.AddPublisher(Record("/u", "p2", "n2", "tcp://c:3", kGenericMessageType)));

    EXPECT_TRUE(storage.HasTopic("/t", "T"));
    EXPECT_FALSE(storage.HasTopic("/t", "Other"));
    EXPECT_TRUE(storage.HasTopic("/u", "Other"));  // the generic type accepts any

    MessagePublisher out;
    // Two records match this process and node; the one added first is copied out.
    EXPECT_TRUE(storage.Publisher("/t", "p1", "n1", out));
    EXPECT_EQ(out.Addr(), "tcp://a:1");
    EXPECT_TRUE(storage.DelPublisherByNode("/t", "p1", "n1"));  // both addresses
    EXPECT_FALSE(storage.HasTopic("/t"));
    EXPECT_FALSE(storage.DelPublisherByNode("/t", "p1", "n1"));
    // Removes the last record, under /u, so the whole storage must be empty afterwards.
    EXPECT_TRUE(storage.DelPublishersByProc("p2"));
    EXPECT_TRUE(storage.All().empty());
}

}  // namespace
}  // namespace Transport::v1
