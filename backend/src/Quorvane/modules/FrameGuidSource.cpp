#include "Quorvane/modules/FrameGuidSource.h"

#include "common/runtime/UUID.h"

#include <chrono>
#include <exception>
#include <random>

namespace Quorvane {
namespace {

// A bijection of 64-bit values that scatters neighbouring counts.
std::uint64_t Scatter(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

std::uint64_t BigEndian(const std::uint8_t* bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

void PutBigEndian(std::uint64_t value, std::uint8_t* bytes) {
    for (int i = 7; i >= 0; --i) {
        bytes[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

// 64 bits of the random device; the clock where the device cannot be opened.
std::uint64_t DeviceEntropy() {
    try {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
        return Scatter(
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    }
}

}  // namespace

void FrameGuidSource::Seed() {
    std::uint8_t system[16] = {};
    const std::string text = utility::UUID::GenerateUUID();
    uuid_from_string(text.c_str(), system);
    // A source that cannot be read (or repeats itself) still gives each
    // process identifiers of its own.
    high_ = BigEndian(system) ^ DeviceEntropy();
    low_ = BigEndian(system + 8) ^ DeviceEntropy();
    seeded_ = true;
}

void FrameGuidSource::Next(std::string& guid) {
    if (!seeded_) {
        Seed();
    }
    ++count_;
    // Both halves follow bijections of the count, so one source does not
    // repeat itself in any run's length.
    std::uint8_t value[16];
    PutBigEndian(high_ ^ Scatter(count_ ^ 0xD1B54A32D192ED03ull), value);
    PutBigEndian(low_ ^ Scatter(count_), value + 8);
    value[6] = static_cast<std::uint8_t>((value[6] & 0x0F) | 0x40);
    value[8] = static_cast<std::uint8_t>((value[8] & 0x3F) | 0x80);
    char text[36];
    uuid_to_string(value, text);
    guid.assign(text, sizeof(text));
}

}  // namespace Quorvane
