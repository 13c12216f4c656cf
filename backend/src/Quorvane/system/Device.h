#pragma once

#include "Quorvane/system/DataFrame.h"
#include "Quorvane/system/DevReader.h"
#include "Quorvane/system/Statistics.h"

#include <cstdint>
#include <string>

namespace Quorvane {

// One interface sampled through its reader, with 32-bit counter wraps
// repaired and the rates kept in its statistics.
class Device {
public:
    // The reader is not owned and outlives the device.
    explicit Device(DevReader* reader);

    // Takes one sample. A counter that fell for another reason than a 32-bit
    // wrap (the interface was reset) starts the history again, so no rate
    // spans the reset.
    void update();
    bool exists() const { return lastFrame.valid; }
    const std::string& getName() const { return name; }
    const std::string& getIpV4Address() const { return ipV4Address; }
    const Statistics& getStatistics() const { return statistics; }

    // False when a counter had to be restarted.
    static bool fixOverflows(DataFrame& frame, const DataFrame& previous);
    // The repaired reading; restarted (false) when the drop is no wrap.
    static std::uint64_t fixOverflow(std::uint64_t reading, std::uint64_t previous,
                                     bool* restarted = nullptr);

private:
    DevReader* reader;
    std::string name;
    std::string ipV4Address;
    Statistics statistics;
    DataFrame lastFrame;
};

}  // namespace Quorvane
