#pragma once

#include <map>
#include <mutex>
#include <string>

#include "stripcam/Simulation/SimDevice.h"
#include "stripcam/Simulation/SimJournal.h"

namespace QuorvaneSDK::Simulation {

// The sysfs GPIO tree: "export" creates a line's "direction" and "value"
// files; exporting an exported line fails with EBUSY as the kernel does.
class SimGpio : public SimDevice {
public:
    explicit SimGpio(SimJournal& journal) : journal_(journal) {}

    int Open(const std::string& path, int flags) override;
    ssize_t Read(const std::string& path, void* data, size_t length) override;
    ssize_t Write(const std::string& path, const void* data, size_t length) override;

    bool IsExported(const std::string& number) const;
    // "" for a line that was never exported.
    std::string Direction(const std::string& number) const;
    std::string Value(const std::string& number) const;
    // Opening the line's value file fails while set.
    void FailValueOf(const std::string& number, bool failing);

private:
    struct Line {
        std::string direction = "in";
        std::string value = "0";
    };
    // ("17", "value") from "/sys/class/gpio/gpio17/value"; empty number for "export".
    static bool Split(const std::string& path, std::string& number, std::string& file);

    SimJournal& journal_;
    mutable std::mutex mutex_;
    std::map<std::string, Line> lines_;           // guarded by mutex_
    std::map<std::string, bool> value_failures_;  // guarded by mutex_
};

}  // namespace QuorvaneSDK::Simulation
