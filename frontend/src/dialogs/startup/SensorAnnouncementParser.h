#pragma once

// One announcement datagram to its discovery records, without sockets or
// threads: the discovery thread and the fuzz target share it.

#include "dialogs/startup/UdpBroadcastInfoObject.h"

#include <cstddef>
#include <optional>
#include <string>

namespace Quorvane::ui {

// The desktop program's own versions the announcements are compared with.
struct DesktopVersions {
    std::string version;
    std::string version_date;
    std::string full_version;
    std::string full_compat_version;
    // From the settings module (throws when it is not started).
    static DesktopVersions FromSettings();
};

struct ParsedAnnouncement {
    BroadSensorType kind = kNoSensorType;
    MultipleSensorInfo system;
    UdpBroadcastInfoObject::IndependentMasterInfo master;
    UdpBroadcastInfoObject::AssistSensorInfo assist;
    UdpBroadcastInfoObject::AcceleratorInfo accelerator;
    // The announcer's address is the auto-connect address.
    bool auto_connect = false;
};

namespace identify {
inline constexpr const char* kMainSensor = "8CF9F080-3961-47EC-89E1-0D3AA9B8B67C";
inline constexpr const char* kAccelerator = "941DB587-CD2E-4296-9415-701D0ADDC1E0";
inline constexpr const char* kEmulator = "490DF703-F467-4CE0-AB27-5D5AA42BA37A";
inline constexpr const char* kAssistSensor = "D517C622-02CD-46AB-A41D-F1EC4FB32FD5";
inline constexpr const char* kIndependentMaster = "6845E00A-987F-4A13-A486-F080CF25E33A";
}  // namespace identify

// None for a datagram that is empty, longer than 2048 bytes, not a JSON
// object, of no known kind, lacking a required key or holding a value of an
// unexpected type. Never throws.
std::optional<ParsedAnnouncement> ParseSensorAnnouncement(const char* data, std::size_t length,
                                                          const DesktopVersions& desktop,
                                                          const QString& autoConnectAddress);

// The desktop is at least as new as the announcer: the version parts first,
// then, with equal parts, the dates.
bool IsAnnouncedVersionSupported(const std::string& desktopVersion, const std::string& desktopDate,
                                 const std::string& version, const std::string& date);

// The serial number up to its first "-".
QString ModelOfSerial(const QString& serial);

}  // namespace Quorvane::ui
