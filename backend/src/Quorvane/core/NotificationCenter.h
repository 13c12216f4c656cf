#pragma once

#include "common/utility/Module.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Quorvane::utility {

// Base of everything posted through the centre; the centre passes it on
// without owning or inspecting it.
class Notification {
public:
    virtual ~Notification() = default;
};

// Observer registered with the centre. The centre stores its own copy of
// every observer it is given.
class AbstractObserver {
public:
    virtual ~AbstractObserver() = default;

    virtual void deliver(Notification* notification) = 0;
    // True when this observer and the other one stand for the same target.
    virtual bool matches(const AbstractObserver& other) const = 0;
    virtual std::shared_ptr<AbstractObserver> copy() const = 0;
    // Called on the stored copy when it is removed from the centre.
    virtual void detach() = 0;
};

// Observer registry through which parts that do not know each other
// exchange notifications.
class NotificationCenter : public Module<NotificationCenter> {
public:
    NotificationCenter() = default;

    void addObserver(const AbstractObserver& observer);
    // Removes the first stored observer that matches; nothing when none does.
    void removeObserver(const AbstractObserver& observer);
    bool hasObserver(const AbstractObserver& observer) const;
    bool hasObservers() const;
    std::size_t countObservers() const;

    // Delivers to the observers registered when the post begins, outside the
    // lock, so an observer may add or remove observers while it is called;
    // such changes count from the next post.
    void postNotification(Notification* notification);

private:
    std::vector<std::shared_ptr<AbstractObserver>> observers_;  // guarded by mutex_
    mutable std::mutex mutex_;
};

}  // namespace Quorvane::utility
