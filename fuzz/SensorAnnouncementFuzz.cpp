// A datagram on the desktop program's announcement port, as the start-up
// page's discovery thread reads it; the same bytes, split at line ends, as
// address and mask texts through the segment checks.

#include "common/desktop/TextUtility.h"
#include "dialogs/startup/NetworkSegment.h"
#include "dialogs/startup/SensorAnnouncementParser.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvane;
    const ui::DesktopVersions desktop{"2.6.0.1", "20250827", "2.6.0.1.41915.20250827", "0.9.0.1.10001"};
    const char* text = reinterpret_cast<const char*>(data);
    const auto parsed = ui::ParseSensorAnnouncement(text, size, desktop, "127.0.0.1");
    if (parsed && (parsed->kind < ui::MultipleSensor || parsed->kind > ui::JoinedToAccelerator)) {
        __builtin_trap();
    }
    if (parsed && parsed->kind == ui::MultipleSensor && !parsed->system.main.async_exposure) {
        __builtin_trap();
    }
    QStringList parts = QString::fromUtf8(text, static_cast<int>(size)).split('\n');
    while (parts.size() < 4) {
        parts.append(QString());
    }
    const bool same = ui::IsSameNetworkSegment(parts[0], parts[1], parts[2], parts[3]);
    // Masks of other texts only ever meet on this computer.
    if (same && parts[1] != parts[3] && !parts[0].startsWith("127.")) {
        __builtin_trap();
    }
    (void)utility::IsValidSubnetMask(parts[1]);
    (void)utility::IsHostInSubnet(parts[0].toStdString(), parts[2].toStdString(), parts[1].toStdString());
    return 0;
}
