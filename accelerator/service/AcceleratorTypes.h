#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Accelerator {

// One network interface of an accelerator.
struct ANetworkInterface {
    std::string ip;
    std::string name;
};

// A sensor's serial number as a type of its own, so that it cannot be mixed
// up with the other texts of a switch command.
class SIdentification {
public:
    SIdentification() = default;
    explicit SIdentification(std::string sn) : sn_(std::move(sn)) {}

    const std::string& sn() const { return sn_; }
    bool operator==(const SIdentification& other) const { return sn_ == other.sn_; }
    bool operator!=(const SIdentification& other) const { return sn_ != other.sn_; }

private:
    std::string sn_;
};

// One sensor as an accelerator sees it.
struct SDeviceInfo {
    std::string sn;
    std::string series;
    std::string version;
    std::string ip_addr;
};

// A sensor an accelerator serves or reports in trouble, with the
// accelerator's interface through which it is handled.
struct ADetailedInfo {
    ANetworkInterface a_inf;
    SDeviceInfo s_info;
};

// Traffic of one accelerator network interface.
struct ANetResource {
    double current_band_width = 0;  // bits per second
    double bytes_received_per_sec = 0;
    double bytes_sent_per_sec = 0;
    double bytes_total_per_sec = 0;
    std::uint64_t packet_outbound_discarded = 0;
    std::uint64_t packet_outbound_errors = 0;
    std::uint64_t packet_received_discarded = 0;
    std::uint64_t packet_received_errors = 0;
    ANetworkInterface a_inf;
};

}  // namespace Accelerator
