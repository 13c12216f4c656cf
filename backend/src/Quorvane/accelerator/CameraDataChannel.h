#pragma once

#include "Quorvane/camera/CameraFrameTypes.h"
#include "Quorvane/camera/ICameraDataChannel.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// Where an accelerator's receivers hand what arrives: the camera manager's
// intake, as its own camera callbacks would.
struct CameraDataSink {
    std::function<bool()> has_image_space;
    std::function<bool(const std::shared_ptr<ICameraDataChannel::ImagePacket>&)> push_image;
    std::function<bool(const RawLineBufferPtr&)> push_profile;
    std::function<void()> da_event;
    std::function<void(bool)> pulse;

    // The camera manager and the track statistics, while they run.
    static CameraDataSink CameraManager();
};

struct CameraDataChannelOptions {
    // Accelerator: the one address whose pipes are taken (the head's
    // "sensor_ip"); empty takes any.
    std::string allowed_sender;
    CameraDataSink sink = CameraDataSink::CameraManager();
    // Head: room of the profile queue; none asks the series strategy.
    std::optional<std::uint32_t> profile_capacity;
    std::chrono::milliseconds receive_timeout{300};
    // A few images at most wait in the image pipe when the accelerator is
    // gone; each is over a megabyte.
    int image_send_high_water_mark = 8;
};

// The raw camera-data channel between a sensor head and its accelerator:
// four ZeroMQ pipes (image, profile, DA, pulse), each with its own context,
// socket and thread. The head queues what its camera callbacks deliver and
// sends without ever blocking; the accelerator receives and feeds its camera
// manager.
class CameraDataChannel : public ICameraDataChannel {
public:
    enum Kind : std::size_t { Image = 0, Profile = 1, Da = 2, Pulse = 3 };
    static constexpr std::size_t kKinds = 4;

    // Throws std::invalid_argument for fewer than four ports; more than four
    // use the first four.
    CameraDataChannel(const std::string& ip, const std::vector<std::string>& ports,
                      CameraDataChannelOptions options = {});
    ~CameraDataChannel() override;
    CameraDataChannel(const CameraDataChannel&) = delete;
    CameraDataChannel& operator=(const CameraDataChannel&) = delete;

    // Head: queues, connected PUSH sockets and sender threads.
    bool InitCameraDataClientChannel();
    // Accelerator: bound PULL sockets and receiver threads.
    bool InitCameraDataServerChannel();
    bool InitNetClient();
    bool InitNetServer();

    // False when the queue has no room: the item is dropped (counted).
    bool EnqueueCameraImage(std::shared_ptr<ImagePacket> image) override;
    bool EnqueueCameraProfile(std::shared_ptr<std::vector<char>> message) override;
    bool EnqueueCameraDa(std::shared_ptr<std::uint8_t> value) override;
    bool EnqueueCameraPulse(std::shared_ptr<bool> level) override;
    void ClearCameraImageQueue();
    void ClearCameraProfileQueue();
    void ClearCameraDaQueue();
    void ClearCameraPulseQueue();
    void ClearAllQueue() override;

    const std::string& Url(Kind kind) const;
    // Head: items sent; accelerator: messages delivered to the sink.
    std::uint64_t Passed(Kind kind) const;
    // Items or messages dropped: no room in a queue, a pipe at its
    // high-water mark, a message that does not decode, a full image ring.
    std::uint64_t Dropped(Kind kind) const;

    // One received message's step, as a receiver thread runs it; false when
    // the message was dropped.
    static bool DeliverImage(const CameraDataSink& sink, const char* data, std::size_t size);
    static bool DeliverProfile(const CameraDataSink& sink, const char* data, std::size_t size);
    static bool DeliverDa(const CameraDataSink& sink, const char* data, std::size_t size);
    static bool DeliverPulse(const CameraDataSink& sink, const char* data, std::size_t size);

    struct Pipe;  // the ZeroMQ and queue side, in CameraDataChannel.cpp only

private:
    void Sender(Kind kind);
    void Receiver(Kind kind);

    const std::string tcp_prefix_ = "tcp://";
    std::atomic<bool> stop_{false};
    CameraDataChannelOptions options_;
    std::array<std::unique_ptr<Pipe>, kKinds> pipes_;
    bool queues_made_ = false;
};

}  // namespace Quorvane
