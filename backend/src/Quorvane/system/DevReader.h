#pragma once

#include "Quorvane/system/DataFrame.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// Reads the counters of one network interface.
class DevReader {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit DevReader(std::string name) : deviceName(std::move(name)) {}
    virtual ~DevReader() = default;
    virtual void readFromDevice(DataFrame& frame) = 0;

    const std::string& getDeviceName() const { return deviceName; }
    // The interface's IPv4 address; empty when it has none.
    std::string getDeviceIp4Address() const;
    // A sample stamped with the monotonic clock before the counters are read.
    DataFrame getNewDataFrame();
    // The clock the samples are stamped with; steady by default.
    void setClock(Clock clock) { clock_ = std::move(clock); }

protected:
    std::string deviceName;

private:
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
};

// The Linux form: the interface's folder below "/sys/class/net/" (below the
// system files root).
class DevReaderLinuxSys : public DevReader {
public:
    explicit DevReaderLinuxSys(std::string name) : DevReader(std::move(name)) {}

    static bool isAvailable();
    static std::vector<std::string> findAllDevices();
    // One unsigned decimal number of the entry; none when it cannot be read.
    std::optional<std::uint64_t> readULongSysEntry(const std::string& entry) const;
    // An entry that cannot be read keeps the last value read from it.
    void readFromDevice(DataFrame& frame) override;

private:
    std::array<std::uint64_t, 8> last_read_{};
};

}  // namespace Quorvane
