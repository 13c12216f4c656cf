#pragma once

// Test helpers of the SDK output: the modules the servers reach, and a
// reader for the packet encoding that the clients use.

#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"

#include <SFML/Network/Packet.hpp>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Quorvane::testing {

// A packet holding one text, as the control and notify channels carry their
// bodies: its 32-bit big-endian length, then the bytes.
inline std::string SdkTextPacket(const std::string& text) {
    sf::Packet packet;
    packet << text;
    return std::string(static_cast<const char*>(packet.getData()), packet.getDataSize());
}

// The TCP framing of the SDK channels: a 32-bit big-endian size, then the packet.
inline std::string FrameSdkPacket(const std::string& packet) {
    sf::Packet size;
    size << static_cast<sf::Uint32>(packet.size());
    return std::string(static_cast<const char*>(size.getData()), size.getDataSize()) + packet;
}

// Started for the length of a test, stopped in reverse order.
class SdkModules {
public:
    SdkModules() {
        APPSettingManager::StartUp();
        APPSettingManager::Instance().device_ser_num_ = "Q2410";
        setting::CoreSettingManager::StartUp();
        TrackStatisManager::StartUp();
        SeriesStrategyManager::StartUp();
        FrameMemoryManager::StartUp();
    }
    ~SdkModules() {
        FrameMemoryManager::ShutDown();
        SeriesStrategyManager::ShutDown();
        TrackStatisManager::ShutDown();
        setting::CoreSettingManager::ShutDown();
        APPSettingManager::ShutDown();
    }
    SdkModules(const SdkModules&) = delete;
    SdkModules& operator=(const SdkModules&) = delete;
};

// Reads the SDK packet encoding the way a client does; throws when a field
// runs past the end.
class PacketReader {
public:
    explicit PacketReader(std::string bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t Unsigned(int size) {
        Need(size);
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            value = (value << 8) | static_cast<unsigned char>(bytes_[position_++]);
        }
        return value;
    }
    std::int16_t I16() { return static_cast<std::int16_t>(Unsigned(2)); }
    std::int64_t I64() { return static_cast<std::int64_t>(Unsigned(8)); }
    bool Bool() { return Unsigned(1) != 0; }
    double Double() {
        Need(8);
        double value;
        std::memcpy(&value, bytes_.data() + position_, 8);
        position_ += 8;
        return value;
    }
    std::string Raw(std::size_t size) {
        Need(size);
        std::string text = bytes_.substr(position_, size);
        position_ += size;
        return text;
    }
    std::string String() { return Raw(static_cast<std::size_t>(Unsigned(4))); }
    std::size_t Remaining() const { return bytes_.size() - position_; }

private:
    void Need(std::size_t size) const {
        if (bytes_.size() - position_ < size) {
            throw std::out_of_range("packet ends inside a field");
        }
    }
    std::string bytes_;
    std::size_t position_ = 0;
};

}  // namespace Quorvane::testing
