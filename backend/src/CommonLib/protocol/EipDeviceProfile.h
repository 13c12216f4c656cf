#pragma once

// What the sensor's EtherNet/IP adapter presents: its identity, its
// assemblies and its connection points. The adapter and the device
// description file written at build time both read these.

#include <cstddef>
#include <cstdint>

namespace Quorvane::outpro::eipprofile {

// The vendor number is the build's.
constexpr std::uint16_t kVendorId = 0xFEED;
constexpr const char* kVendorName = "Tarnel Technologies";
constexpr std::uint16_t kDeviceType = 43;  // generic device, keyable
constexpr std::uint16_t kProductCode = 1;
constexpr std::uint8_t kRevisionMajor = 2;
constexpr std::uint8_t kRevisionMinor = 3;
constexpr std::uint32_t kSerialNumber = 123456789U;
constexpr const char* kProductName = "Sensor3d";

constexpr std::uint32_t kInputInstance = 100;
constexpr std::uint32_t kOutputInstance = 150;
constexpr std::uint32_t kConfigInstance = 151;
constexpr std::uint32_t kInputOnlyHeartbeat = 152;
constexpr std::uint32_t kListenOnlyHeartbeat = 153;
constexpr std::uint32_t kExplicitInstance = 154;

constexpr std::size_t kInputSize = 420;
constexpr std::size_t kOutputSize = 32;
constexpr std::size_t kConfigSize = 10;
constexpr std::size_t kExplicitSize = 32;

struct AssemblyEntry {
    std::uint32_t instance;
    std::size_t size;
    const char* name;
};

constexpr AssemblyEntry kAssemblies[] = {
    {kInputInstance, kInputSize, "Measurement input"},  {kOutputInstance, kOutputSize, "Control output"},
    {kConfigInstance, kConfigSize, "Configuration"},    {kInputOnlyHeartbeat, 0, "Input only heartbeat"},
    {kListenOnlyHeartbeat, 0, "Listen only heartbeat"}, {kExplicitInstance, kExplicitSize, "Explicit data"},
};

enum class ConnectionKind { ExclusiveOwner, InputOnly, ListenOnly };

struct ConnectionPointEntry {
    ConnectionKind kind;
    std::uint32_t output;  // consumed: output assembly or heartbeat
    std::uint32_t input;   // produced
    std::uint32_t config;
    const char* name;
};

constexpr ConnectionPointEntry kConnectionPoints[] = {
    {ConnectionKind::ExclusiveOwner, kOutputInstance, kInputInstance, kConfigInstance, "Exclusive Owner"},
    {ConnectionKind::InputOnly, kInputOnlyHeartbeat, kInputInstance, kConfigInstance, "Input Only"},
    {ConnectionKind::ListenOnly, kListenOnlyHeartbeat, kInputInstance, kConfigInstance, "Listen Only"},
};

// The shortest and longest packet interval a connection may ask for, in
// microseconds.
constexpr std::uint32_t kMinimumRpi = 1000;
constexpr std::uint32_t kMaximumRpi = 10000000;
// Seconds without a whole encapsulation command before a session is closed.
constexpr std::uint16_t kDefaultInactivityTimeout = 120;

}  // namespace Quorvane::outpro::eipprofile
