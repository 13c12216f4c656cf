#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace velnor {

// The main sensors that announced themselves with finished job
// synchronisation, in order of first sighting; an entry goes once 5 s have
// passed since it was last seen.
class AnnouncedSensorList {
public:
    using Clock = std::chrono::steady_clock;
    enum class Outcome { Ignored, Refreshed, Added, Malformed };

    explicit AnnouncedSensorList(std::string version) : version_(std::move(version)) {}

    // True when entries were removed.
    bool RemoveStale(Clock::time_point now);
    Outcome Accept(const std::string& datagram, Clock::time_point now);
    // (device id, host address) per entry, in list order.
    std::vector<std::pair<std::string, std::string>> Devices() const;

private:
    struct Entry {
        std::string host_ip;
        std::string device_id;
        Clock::time_point last_seen;
    };

    std::string version_;
    std::vector<Entry> entries_;
};

}  // namespace velnor
