#pragma once

#include <json/forwards.h>

namespace Quorvane::route {

// The profile display settings as the replies that show them write them: the
// project image's own copy, refreshed first, so the desktop program's image
// and the reply agree; read straight from the core settings while the image
// does not run. Core actor's thread only, as the image.
bool WriteProfileShowControl(Json::Value& display);

}  // namespace Quorvane::route
