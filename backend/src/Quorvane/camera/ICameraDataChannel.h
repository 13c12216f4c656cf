#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Quorvane {

class CameraSDK;

// The raw camera-data channel between a sensor head and an accelerator, as
// the camera manager uses it. The accelerator link implements it; the
// channel owns every item once it is enqueued.
class ICameraDataChannel {
public:
    using ImagePacket = std::tuple<std::uint32_t, std::uint32_t, std::vector<char>>;

    virtual ~ICameraDataChannel() = default;

    // False when the item found no room and was dropped.
    virtual bool EnqueueCameraImage(std::shared_ptr<ImagePacket> image) = 0;
    virtual bool EnqueueCameraProfile(std::shared_ptr<std::vector<char>> message) = 0;
    virtual bool EnqueueCameraDa(std::shared_ptr<std::uint8_t> notice) = 0;
    virtual bool EnqueueCameraPulse(std::shared_ptr<bool> level) = 0;
    virtual void ClearAllQueue() = 0;
};

// How the accelerator link plugs into the camera manager: the remote camera,
// the data channel and the remote-call handle that lets an accelerator drive
// a local camera. Empty members mean the link is not available.
struct AcceleratorCameraLink {
    std::shared_ptr<CameraSDK> (*create_remote_camera)() = nullptr;
    // address, ports, server (accelerator) or client (sensor head)
    std::shared_ptr<ICameraDataChannel> (*create_data_channel)(const std::string&,
                                                               const std::vector<std::string>&,
                                                               bool) = nullptr;
    void (*add_camera_rpc_handle)(const std::shared_ptr<CameraSDK>&) = nullptr;
};

}  // namespace Quorvane
