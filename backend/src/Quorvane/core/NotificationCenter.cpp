#include "Quorvane/core/NotificationCenter.h"

#include <algorithm>

namespace Quorvane::utility {

void NotificationCenter::addObserver(const AbstractObserver& observer) {
    auto stored = observer.copy();
    std::lock_guard<std::mutex> lock(mutex_);
    observers_.push_back(std::move(stored));
}

void NotificationCenter::removeObserver(const AbstractObserver& observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = std::find_if(observers_.begin(), observers_.end(),
                                    [&](const auto& stored) { return observer.matches(*stored); });
    if (found != observers_.end()) {
        (*found)->detach();
        observers_.erase(found);
    }
}

bool NotificationCenter::hasObserver(const AbstractObserver& observer) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(observers_.begin(), observers_.end(),
                       [&](const auto& stored) { return observer.matches(*stored); });
}

bool NotificationCenter::hasObservers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !observers_.empty();
}

std::size_t NotificationCenter::countObservers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return observers_.size();
}

void NotificationCenter::postNotification(Notification* notification) {
    std::vector<std::shared_ptr<AbstractObserver>> receivers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        receivers = observers_;
    }
    for (const auto& receiver : receivers) {
        receiver->deliver(notification);
    }
}

}  // namespace Quorvane::utility
