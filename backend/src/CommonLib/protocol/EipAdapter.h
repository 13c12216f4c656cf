#pragma once

#include "CommonLib/protocol/CipObjects.h"
#include "CommonLib/protocol/CipPath.h"
#include "CommonLib/protocol/EipDeviceProfile.h"

#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::outpro {

// Our own EtherNet/IP adapter (target): encapsulation on TCP and UDP (List
// Identity, List Services and List Interfaces, also by broadcast; sessions
// with their inactivity time-out; SendRRData and SendUnitData), the
// connection manager (Forward Open, large Forward Open, Forward Close, with
// electronic keys), class-1 cyclic I/O on UDP with its time-out, class-3
// explicit connections, and the explicit services of CipObjects. The
// application gives it assembly buffers, connection points and callbacks;
// one thread drives the sessions and received data through Process(), and
// once started the class-1 data is produced on a thread of its own at each
// connection's interval, so no session or explicit work holds it up (the
// two meet under one lock, held for one frame's work at a time). Received
// bytes are bounds-checked; a session that sends a malformed frame is
// closed, the others run on.
class EipAdapter {
public:
    enum class IoEvent { Opened, TimedOut, Closed };
    using Identity = CipIdentity;
    using ConnectionKind = eipprofile::ConnectionKind;

    struct Callbacks {
        std::function<void(std::uint32_t output, std::uint32_t input, IoEvent event)> io_connection_event;
        // After consumed data was copied into the assembly.
        std::function<void(std::uint32_t instance)> after_assembly_data_received;
        // Before the assembly is produced.
        std::function<void(std::uint32_t instance)> before_assembly_data_send;
    };

    struct Endpoints {
        std::string bind_address = "0.0.0.0";
        // TCP, and UDP for the encapsulation commands sent by datagram.
        std::uint16_t tcp_port = 44818;
        std::uint16_t udp_port = 2222;
    };

    static constexpr std::size_t kHeaderSize = 24;
    // Larger encapsulation frames are refused and close the session.
    static constexpr std::size_t kMaxFrame = 600;
    // Open connections at most; a scanner asking for more is refused.
    static constexpr std::size_t kMaxConnections = 16;
    // TCP connections at most; a further one is closed at once.
    static constexpr std::size_t kMaxSessions = 32;

    EipAdapter(Identity identity, Callbacks callbacks);
    ~EipAdapter();
    EipAdapter(const EipAdapter&) = delete;
    EipAdapter& operator=(const EipAdapter&) = delete;

    // The buffer stays the caller's and must outlive the adapter.
    void CreateAssembly(std::uint32_t instance, std::uint8_t* data, std::size_t size);
    // Connection points: (output or heartbeat, input, configuration).
    void AddConnectionPoint(ConnectionKind kind, std::uint32_t output, std::uint32_t input,
                            std::uint32_t config);

    // Binds the TCP listener and the two UDP sockets and starts producing;
    // false when any socket fails.
    bool Start(const Endpoints& endpoints);
    // One round: accepts, reads, answers and checks time-outs; waits at most
    // `wait` for traffic. (Due data is the production thread's.)
    void Process(std::chrono::milliseconds wait);
    // Stops producing; closes every socket and connection.
    void Stop();
    std::uint16_t TcpPort() const { return bound_tcp_port_; }

    // One whole encapsulation frame of a TCP session (its handle, 0 before
    // it registered; `local` the address it reached): the reply (empty for
    // none); close set when the session must end. Public for the fuzz target.
    std::vector<std::uint8_t> HandleEncapsulation(std::uint32_t& sessionHandle, const std::uint8_t* data,
                                                  std::size_t size, const sockaddr_in& peer,
                                                  const sockaddr_in& local, bool& close);
    // One encapsulation datagram (List Identity, List Services, List
    // Interfaces): the reply, empty for none.
    std::vector<std::uint8_t> HandleEncapsulationDatagram(const std::uint8_t* data, std::size_t size,
                                                          const sockaddr_in& local);
    // One I/O datagram.
    void HandleIoDatagram(const std::uint8_t* data, std::size_t size, const sockaddr_in& from);
    // Time-outs at `now`, and due productions while no production thread runs.
    void Tick(std::chrono::steady_clock::time_point now);
    std::size_t OpenConnections() const;
    std::size_t OpenSessions() const { return sessions_.size(); }

private:
    using Bytes = std::vector<std::uint8_t>;
    using Clock = std::chrono::steady_clock;
    struct ConnectionPoint {
        ConnectionKind kind = ConnectionKind::ExclusiveOwner;
        std::uint32_t output = 0;
        std::uint32_t input = 0;
        std::uint32_t config = 0;
    };
    struct Connection {
        ConnectionPoint point;
        bool explicit_messaging = false;  // class 3 to the message router
        std::uint32_t session = 0;        // the session that opened it
        std::uint32_t o_t_id = 0;
        std::uint32_t t_o_id = 0;
        std::uint16_t serial = 0;
        std::uint16_t vendor = 0;
        std::uint32_t originator_serial = 0;
        std::chrono::microseconds t_o_rpi{0};
        std::chrono::microseconds timeout{0};
        Clock::time_point last_received;
        Clock::time_point next_send;
        bool received = false;
        bool running = true;
        sockaddr_in target{};
        std::uint32_t encap_sequence = 0;
        std::uint16_t cip_sequence = 0;
        // Class 3: the last request's sequence count and its reply, sent
        // again for a repeated request.
        std::uint16_t request_sequence = 0;
        Bytes last_reply;
    };
    struct Session {
        int fd = -1;
        std::uint32_t handle = 0;
        sockaddr_in peer{};
        sockaddr_in local{};
        Bytes pending;
        Clock::time_point last_command;
    };
    // A Forward Open request's fields (both sizes of it).
    struct OpenRequest;

    // `routed`: the message came inside an Unconnected Send, which may not
    // nest.
    Bytes HandleCip(const std::uint8_t* data, std::size_t size, std::uint32_t session,
                    const sockaddr_in& peer, const sockaddr_in& local, const sockaddr_in* tToOAddress,
                    bool routed = false);
    Bytes ForwardOpen(std::uint8_t service, const std::uint8_t* data, std::size_t size, std::uint32_t session,
                      const sockaddr_in& peer, const sockaddr_in* tToOAddress);
    Bytes OpenIo(const OpenRequest& request, const CipPath& path, std::uint32_t session,
                 const sockaddr_in& peer, const sockaddr_in* tToOAddress);
    Bytes OpenExplicit(const OpenRequest& request, std::uint32_t session);
    Bytes Opened(const OpenRequest& request, Connection connection);
    Bytes ForwardClose(const std::uint8_t* data, std::size_t size);
    // The bodies of the two data commands' replies; `status` the
    // encapsulation status, `reply` false when nothing is answered.
    Bytes SendRRData(const std::uint8_t* body, std::size_t size, std::uint32_t session,
                     const sockaddr_in& peer, const sockaddr_in& local, std::uint32_t& status);
    Bytes SendUnitData(const std::uint8_t* body, std::size_t size, std::uint32_t session,
                       const sockaddr_in& peer, const sockaddr_in& local, std::uint32_t& status, bool& reply);
    Bytes IdentityItem(const sockaddr_in& local) const;
    Bytes ListReply(std::uint16_t command, const std::uint8_t* header, const sockaddr_in& local) const;
    std::uint16_t IdentityStatus() const;
    bool FedByConnection(std::uint32_t instance) const;
    void Produce(Connection& connection, Clock::time_point now);
    void CloseConnection(std::map<std::uint32_t, Connection>::iterator at, IoEvent event);
    void CloseSession(std::size_t index);
    void ReadSession(Session& session, bool& close);
    void ReadIoDatagrams();
    void ReadEncapsulationDatagrams();
    void CloseSilentSessions(Clock::time_point now);
    // The production thread: each class-1 connection's data when it is due.
    void ProduceLoop();
    void StopProducing();

    CipObjects::Hooks ObjectHooks();

    Callbacks callbacks_;
    CipObjects objects_;
    std::vector<ConnectionPoint> points_;
    // By the O->T connection identifier.
    std::map<std::uint32_t, Connection> connections_;
    std::vector<Session> sessions_;
    int listen_fd_ = -1;
    int udp_fd_ = -1;
    int encapsulation_udp_fd_ = -1;
    std::uint16_t bound_tcp_port_ = 0;
    std::uint16_t udp_port_ = 2222;
    std::uint32_t next_session_ = 1;
    std::uint32_t next_connection_id_;

    // Guards the connections, the assemblies and the objects against the
    // production thread; recursive, as the public entry points take it and
    // call one another. Sessions and sockets are the Process thread's.
    mutable std::recursive_mutex mutex_;
    std::condition_variable_any produce_changed_;
    bool stop_producing_ = false;       // guarded by mutex_
    bool connections_changed_ = false;  // guarded by mutex_
    std::thread producer_;
};

}  // namespace Quorvane::outpro
