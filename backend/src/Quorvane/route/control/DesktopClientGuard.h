#pragma once

#include <string>

namespace Quorvane {
class IStateNotify;

namespace route {

// Requests that restart the sensor (reboot, accelerated-sensor recovery),
// rewrite its network address or open and close it for new software are
// taken only from the desktop program this sensor is connected with. True
// when the request may go on; otherwise it is answered with an error and
// nothing else happens. Every other request passes.
bool AdmitDesktopRequest(const IStateNotify& request, const std::string& text);

}  // namespace route
}  // namespace Quorvane
