#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Transport::v1 {

// The endpoints a node keeps connected to send service responses back. Every
// requester names its own endpoint, so without a bound a peer could make the
// node hold a link to any number of them: the set keeps at most a few, the
// least recently used goes first, and a link unused for a while is let go.
class ResponseLinks {
public:
    using Clock = std::chrono::steady_clock;

    ResponseLinks(std::size_t capacity, std::chrono::milliseconds idleTime);

    // Marks the endpoint used at now. True when it was not linked yet and must
    // be connected; evicted then names the link given up to make room.
    bool Use(const std::string& endpoint, Clock::time_point now, std::optional<std::string>& evicted);
    // Forgets an endpoint whose connect failed.
    void Forget(const std::string& endpoint);
    // Removes and returns the links unused for longer than the idle time.
    std::vector<std::string> TakeIdle(Clock::time_point now);

    std::size_t Size() const { return links_.size(); }
    std::size_t Capacity() const { return capacity_; }

private:
    struct Link {
        std::string endpoint;
        Clock::time_point last_use;
    };

    std::size_t capacity_;
    std::chrono::milliseconds idle_time_;
    // Least recently used first; a handful of entries, so a list scan is enough.
    std::vector<Link> links_;
};

}  // namespace Transport::v1
