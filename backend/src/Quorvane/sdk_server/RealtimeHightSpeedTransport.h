#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Quorvane {

// Base of the callback objects an end of the sensor-to-sensor pipe owns.
class RealtimeTransportCB {
public:
    virtual ~RealtimeTransportCB() = default;
};

// Receiving end: called on the end's thread for every message; the bytes are
// valid only during the call.
class RealtimeTransportServerCB : public RealtimeTransportCB {
public:
    using ReceiveFunction = std::function<void(const void* data, std::uint32_t size)>;
    explicit RealtimeTransportServerCB(ReceiveFunction receive) : receive_(std::move(receive)) {}
    ReceiveFunction receive_;
};

// Sending end: next-message says whether a message is ready and its size (and
// must return in bounded time); fill writes exactly that many bytes.
class RealtimeTransportClientCB : public RealtimeTransportCB {
public:
    using NextFunction = std::function<std::pair<bool, std::uint32_t>()>;
    using FillFunction = std::function<void(void* buffer, std::uint32_t size)>;
    RealtimeTransportClientCB(NextFunction next, FillFunction fill) : next_(std::move(next)), fill_(std::move(fill)) {}
    NextFunction next_;
    FillFunction fill_;
};

// One end of a one-way, fire-and-forget message pipe between sensors: a
// server end binds a PULL socket and hands every message to its callback, a
// client end connects a PUSH socket and sends what its callbacks produce. Each
// end has its own context and loop thread.
class RealtimeHightSpeedTransport {
public:
    RealtimeHightSpeedTransport() = default;
    ~RealtimeHightSpeedTransport();
    RealtimeHightSpeedTransport(const RealtimeHightSpeedTransport&) = delete;
    RealtimeHightSpeedTransport& operator=(const RealtimeHightSpeedTransport&) = delete;

    // Reports nothing: an end that cannot run (a server end whose port is
    // taken, which writes one line on standard error, or an end without its
    // callbacks) exchanges nothing.
    void Init(bool server, const std::string& address, const std::uint16_t& port,
              std::unique_ptr<RealtimeTransportCB> callback);
    void Uninit();
    // The port a started server end listens on, the one the system chose
    // when Init was given 0; 0 for a client end or an end that is not up.
    std::uint16_t BoundPort() const;

    class ContextImp;

private:
    std::shared_ptr<ContextImp> context_;
};

}  // namespace Quorvane
