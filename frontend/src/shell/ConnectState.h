#pragma once

#include <QMetaType>

#include <cstdint>

namespace Quorvane::port {

struct CommuStatusObject {
    // The desktop program's link to its backend.
    enum ConnectState : std::int32_t {
        Disconnected = 0,
        Connected = 1,
    };
};

}  // namespace Quorvane::port

Q_DECLARE_METATYPE(Quorvane::port::CommuStatusObject::ConnectState)
