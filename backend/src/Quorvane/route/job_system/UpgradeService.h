#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {
namespace upgrade_core {
enum class SensorType : std::uint8_t;
}

namespace route {

// Opens this sensor's upgrade server in the logic module, introducing it to
// the desktop program as the given kind of sensor with this device id, for
// the desktop program at the client address only (empty: any peer), and
// raises the announcement's upgrading flag. A server that cannot be
// initialised or cannot listen is shut down again and the flag cleared, so
// nothing stays half-open. True when the server listens (or already did).
bool OpenUpgradeService(upgrade_core::SensorType sensorType, const std::string& deviceId, int port,
                        const std::string& clientAddress);

// Stops and shuts down the server and clears the upgrading flag; false when
// no server was open.
bool CloseUpgradeService();

}  // namespace route
}  // namespace Quorvane
