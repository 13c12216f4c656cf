#include "Quorvane/system/Device.h"

namespace Quorvane {
namespace {

constexpr std::uint64_t kWrap = 1ull << 32;
constexpr std::uint64_t kLowerHalf = kWrap - 1;
// A 32-bit counter sampled every few seconds grows far less than this
// between two samples; a larger implied growth is a reset, not a wrap.
constexpr std::uint64_t kMostWrappedGrowth = 1ull << 31;

}  // namespace

Device::Device(DevReader* reader) : reader(reader), name(reader != nullptr ? reader->getDeviceName() : "") {}

void Device::update() {
    if (reader == nullptr) {
        return;
    }
    DataFrame frame = reader->getNewDataFrame();
    if (frame.valid && lastFrame.valid && !fixOverflows(frame, lastFrame)) {
        statistics.reset();
    }
    statistics.insertDataFrame(frame);
    name = frame.deviceName;
    ipV4Address = frame.ipV4Address;
    lastFrame = frame;
}

bool Device::fixOverflows(DataFrame& frame, const DataFrame& previous) {
    if (!frame.valid || !previous.valid) {
        return true;
    }
    bool intact = true;
    for (const auto counter : kFrameCounters) {
        bool restarted = false;
        frame.*counter = fixOverflow(frame.*counter, previous.*counter, &restarted);
        intact = intact && !restarted;
    }
    return intact;
}

std::uint64_t Device::fixOverflow(std::uint64_t reading, std::uint64_t previous, bool* restarted) {
    if (restarted != nullptr) {
        *restarted = false;
    }
    const auto restart = [&] {
        if (restarted != nullptr) {
            *restarted = true;
        }
        return reading;
    };
    if (reading >= kWrap) {
        // A 64-bit counter: it only grows.
        return reading >= previous ? reading : restart();
    }
    const std::uint64_t upper = previous >> 32;
    const std::uint64_t lower = previous & kLowerHalf;
    if (reading >= lower) {
        return (upper << 32) + reading;
    }
    const std::uint64_t growth = reading + kWrap - lower;
    if (growth < kMostWrappedGrowth && upper < kLowerHalf) {
        return ((upper + 1) << 32) + reading;
    }
    return restart();
}

}  // namespace Quorvane
