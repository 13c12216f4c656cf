#pragma once

#include <string>

namespace Quorvane::logic {

// Base of the start-up descriptors handed to the logic module.
struct StartUpDesc {
    virtual ~StartUpDesc() = default;
};

// What the start page's connect request settles before the logic module starts.
struct LogicSatrtUpDesc : StartUpDesc {
    // Transport partition: the connect request's id, or the chosen sensor's device id.
    std::string partition_id;
    // IPv4 address of the chosen sensor as text.
    std::string sensor_address;
    // The device whose services are addressed.
    std::string device_id;
    // The chosen device is a main sensor.
    bool is_master = false;
    // Local adapter address the transport node binds to (empty: the transport's choice).
    std::string local_address;
    bool is_accelerator_joined = false;
    // Talk to the backend through an accelerator.
    bool is_accelerator = false;
    // The chosen device announced itself as the emulator; panels keep their editing off.
    bool is_emulator = false;
};

}  // namespace Quorvane::logic
