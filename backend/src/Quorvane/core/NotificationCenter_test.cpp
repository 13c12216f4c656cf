#include "Quorvane/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::utility {
namespace {

struct Journal {
    std::vector<std::string> events;
};

// Observer that writes what happens to it into a journal; observers with the
// same target match.
class RecordingObserver : public AbstractObserver {
public:
    RecordingObserver(Journal* journal, std::string target) : journal_(journal), target_(std::move(target)) {}

    void deliver(Notification*) override {
        journal_->events.push_back("deliver " + target_);
        if (on_deliver) {
            on_deliver();
        }
    }
    bool matches(const AbstractObserver& other) const override {
        const auto* same = dynamic_cast<const RecordingObserver*>(&other);
        return same != nullptr && same->target_ == target_;
    }
    std::shared_ptr<AbstractObserver> copy() const override {
        return std::make_shared<RecordingObserver>(*this);
    }
    void detach() override { journal_->events.push_back("detach " + target_); }

    std::function<void()> on_deliver;

private:
    Journal* journal_;
    std::string target_;
};

class NotificationCenterTest : public ::testing::Test {
protected:
    NotificationCenter center_;
    Journal journal_;
    Notification notification_;
};

TEST_F(NotificationCenterTest, PostWithoutObserversDoesNothing) {
    EXPECT_FALSE(center_.hasObservers());
    center_.postNotification(&notification_);
    EXPECT_TRUE(journal_.events.empty());
}

TEST_F(NotificationCenterTest, DeliversToCopiesInRegistrationOrder) {
    {
        RecordingObserver a(&journal_, "a");
        RecordingObserver b(&journal_, "b");
        center_.addObserver(a);
        center_.addObserver(b);
    }  // the centre keeps its own copies
    center_.postNotification(&notification_);
    EXPECT_EQ(journal_.events, (std::vector<std::string>{"deliver a", "deliver b"}));
}

TEST_F(NotificationCenterTest, SameObserverTwiceIsStoredTwiceAndRemovedOnceAtATime) {
    RecordingObserver a(&journal_, "a");
    center_.addObserver(a);
    center_.addObserver(a);
    EXPECT_EQ(center_.countObservers(), 2u);
    center_.removeObserver(a);
    EXPECT_EQ(center_.countObservers(), 1u);
    EXPECT_TRUE(center_.hasObserver(a));
    EXPECT_EQ(journal_.events, (std::vector<std::string>{"detach a"}));

    center_.removeObserver(RecordingObserver(&journal_, "unknown"));
    EXPECT_EQ(center_.countObservers(), 1u);
}

TEST_F(NotificationCenterTest, ObserverRemovingItselfFinishesThisPostOnly) {
    RecordingObserver self(&journal_, "self");
    self.on_deliver = [&] { center_.removeObserver(RecordingObserver(&journal_, "self")); };
    center_.addObserver(self);
    center_.addObserver(RecordingObserver(&journal_, "other"));

    center_.postNotification(&notification_);
    center_.postNotification(&notification_);
    EXPECT_EQ(journal_.events,
              (std::vector<std::string>{"deliver self", "detach self", "deliver other", "deliver other"}));
}

TEST_F(NotificationCenterTest, ConcurrentAddsAndPosts) {
    std::atomic<int> delivered{0};
    class Counter : public AbstractObserver {
    public:
        explicit Counter(std::atomic<int>* count) : count_(count) {}
        void deliver(Notification*) override { ++*count_; }
        bool matches(const AbstractObserver& other) const override { return &other == this; }
        std::shared_ptr<AbstractObserver> copy() const override { return std::make_shared<Counter>(*this); }
        void detach() override {}

    private:
        std::atomic<int>* count_;
    };
    std::thread adder([&] {
        for (int i = 0; i < 200; ++i) {
            center_.addObserver(Counter(&delivered));
        }
    });
    for (int i = 0; i < 200; ++i) {
        center_.postNotification(&notification_);
    }
    adder.join();
    EXPECT_EQ(center_.countObservers(), 200u);
    delivered = 0;
    center_.postNotification(&notification_);
    EXPECT_EQ(delivered, 200);
}

}  // namespace
}  // namespace Quorvane::utility
