/*
 * Tracks a bounded set of endpoints ordered by use, with the least recently used at the front. Use
 * moves or adds an endpoint at the back and reports what it pushed out.
 */
#include "Quorvane/transport/ResponseLinks.h"

#include <algorithm>

namespace Transport::v1 {

// A capacity of 0 becomes 1, since Use would otherwise read the front of an empty list.
ResponseLinks::ResponseLinks(std::size_t capacity, std::chrono::milliseconds idleTime)
    : capacity_(std::max<std::size_t>(capacity, 1)), idle_time_(idleTime) {}

bool ResponseLinks::Use(const std::string& endpoint, Clock::time_point now, std::optional<std::string>& evicted) {
    evicted.reset();
    const auto found =
        std::find_if(links_.begin(), links_.end(), [&](const Link& link) { return link.endpoint == endpoint; });
    if (found != links_.end()) {
        Link link = std::move(*found);
        links_.erase(found);
        link.last_use = now;
        links_.push_back(std::move(link));
        return false;
    }
    // With capacity 2 and A, B stored, using A gives B, A; using C then evicts B.
    if (links_.size() >= capacity_) {
        evicted = std::move(links_.front().endpoint);
        links_.erase(links_.begin());
    }
    links_.push_back({endpoint, now});
    return true;
}

void ResponseLinks::Forget(const std::string& endpoint) {
    links_.erase(std::remove_if(links_.begin(), links_.end(),
                                [&](const Link& link) { return link.endpoint == endpoint; }),
                 links_.end());
}

std::vector<std::string> ResponseLinks::TakeIdle(Clock::time_point now) {
    std::vector<std::string> idle;
    for (auto link = links_.begin(); link != links_.end();) {
        // Strictly greater: a link idle for exactly idle_time_ stays.
        if (now - link->last_use > idle_time_) {
            idle.push_back(std::move(link->endpoint));
            link = links_.erase(link);
        } else {
            ++link;
        }
    }
    return idle;
}

}  // namespace Transport::v1
