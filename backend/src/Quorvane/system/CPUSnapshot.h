#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane {

// One processor line of "/proc/stat": its label ("tot" for the aggregate
// line, else the core number) and its ten time columns in clock ticks
// (user, nice, system, idle, iowait, irq, softirq, steal, guest, guest_nice).
struct CPUData {
    static constexpr const char* STR_CPU = "cpu";
    static constexpr const char* STR_TOT = "tot";
    static constexpr std::size_t LEN_STR_CPU = 3;

    // Columns missing from the line, or not a number, stay 0.
    void ReadData(const std::string& line);

    std::string label;
    std::array<std::uint64_t, 10> times{};
};

// One reading of the processor lines of "/proc/stat", in file order.
class CPUSnapshot {
public:
    static constexpr std::size_t INDEX_TOT = 0;

    // Reads the file below the system files root; empty when it cannot be read.
    CPUSnapshot();
    // From the file's text.
    explicit CPUSnapshot(const std::string& text);

    const std::vector<CPUData>& Entries() const { return entries_; }
    // Whether the first entry is the aggregate line.
    bool HasAggregate() const { return !entries_.empty() && entries_[INDEX_TOT].label == CPUData::STR_TOT; }

private:
    std::vector<CPUData> entries_;
};

}  // namespace Quorvane
