#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::outpro {

// Our least EtherNet/IP adapter (target): encapsulation on TCP (sessions,
// identity, Forward Open and Forward Close through the connection manager)
// and class-1 cyclic I/O on UDP with its time-out. The application gives it
// assembly buffers, connection points and callbacks; one thread drives it
// through Process(). Received bytes are bounds-checked; a session that sends
// a malformed frame is closed, the others run on.
class EipAdapter {
public:
    enum class IoEvent { Opened, TimedOut, Closed };

    struct Identity {
        std::uint16_t vendor_id = 0;
        std::uint16_t device_type = 0;
        std::uint16_t product_code = 0;
        std::uint8_t revision_major = 0;
        std::uint8_t revision_minor = 0;
        std::uint32_t serial_number = 0;
        std::string product_name;
    };

    struct Callbacks {
        std::function<void(std::uint32_t output, std::uint32_t input, IoEvent event)> io_connection_event;
        // After consumed data was copied into the assembly.
        std::function<void(std::uint32_t instance)> after_assembly_data_received;
        // Before the assembly is produced.
        std::function<void(std::uint32_t instance)> before_assembly_data_send;
    };

    struct Endpoints {
        std::string bind_address = "0.0.0.0";
        std::uint16_t tcp_port = 44818;
        std::uint16_t udp_port = 2222;
    };

    static constexpr std::size_t kHeaderSize = 24;
    // Larger encapsulation frames are refused and close the session.
    static constexpr std::size_t kMaxFrame = 600;
    // Open I/O connections at most; a scanner asking for more is refused.
    static constexpr std::size_t kMaxConnections = 16;

    EipAdapter(Identity identity, Callbacks callbacks);
    ~EipAdapter();
    EipAdapter(const EipAdapter&) = delete;
    EipAdapter& operator=(const EipAdapter&) = delete;

    // The buffer stays the caller's and must outlive the adapter.
    void CreateAssembly(std::uint32_t instance, std::uint8_t* data, std::size_t size);
    // Connection points: (output or heartbeat, input, configuration).
    void AddConnectionPoint(std::uint32_t output, std::uint32_t input, std::uint32_t config);

    // Binds the TCP listener and the UDP socket; false when either fails.
    bool Start(const Endpoints& endpoints);
    // One round: accepts, reads, answers, checks time-outs and produces due
    // data; waits at most `wait` for traffic.
    void Process(std::chrono::milliseconds wait);
    // Closes every socket and connection.
    void Stop();
    std::uint16_t TcpPort() const { return bound_tcp_port_; }

    // One whole encapsulation frame of a session (its handle, 0 before it
    // registered): the reply (empty for none); close set when the session
    // must end. Public for the fuzz target.
    std::vector<std::uint8_t> HandleEncapsulation(std::uint32_t& sessionHandle, const std::uint8_t* data,
                                                  std::size_t size, const sockaddr_in& peer, bool& close);
    // One I/O datagram.
    void HandleIoDatagram(const std::uint8_t* data, std::size_t size, const sockaddr_in& from);
    // Time-outs and due productions at `now`.
    void Tick(std::chrono::steady_clock::time_point now);
    std::size_t OpenConnections() const { return connections_.size(); }

private:
    struct Assembly {
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };
    struct ConnectionPoint {
        std::uint32_t output = 0;
        std::uint32_t input = 0;
        std::uint32_t config = 0;
    };
    struct Connection {
        ConnectionPoint point;
        std::uint32_t o_t_id = 0;
        std::uint32_t t_o_id = 0;
        std::uint16_t serial = 0;
        std::uint16_t vendor = 0;
        std::uint32_t originator_serial = 0;
        std::chrono::microseconds o_t_rpi{0};
        std::chrono::microseconds t_o_rpi{0};
        std::chrono::microseconds timeout{0};
        std::chrono::steady_clock::time_point last_received;
        std::chrono::steady_clock::time_point next_send;
        sockaddr_in target{};
        std::uint32_t encap_sequence = 0;
        std::uint16_t cip_sequence = 0;
        std::uint16_t last_o_t_sequence = 0;
        bool exclusive = false;
    };
    struct Session {
        int fd = -1;
        std::uint32_t handle = 0;
        sockaddr_in peer{};
        std::vector<std::uint8_t> pending;
    };

    std::vector<std::uint8_t> HandleCip(const std::uint8_t* data, std::size_t size, const sockaddr_in& peer);
    std::vector<std::uint8_t> ForwardOpen(const std::uint8_t* data, std::size_t size,
                                          const sockaddr_in& peer);
    std::vector<std::uint8_t> ForwardClose(const std::uint8_t* data, std::size_t size);
    std::vector<std::uint8_t> IdentityItem() const;
    void Produce(Connection& connection, std::chrono::steady_clock::time_point now);
    void CloseConnection(std::map<std::uint32_t, Connection>::iterator at, IoEvent event);
    void ReadSession(Session& session, bool& close);
    void CloseSession(std::size_t index);

    Identity identity_;
    Callbacks callbacks_;
    std::map<std::uint32_t, Assembly> assemblies_;
    std::vector<ConnectionPoint> points_;
    // By the O->T connection identifier.
    std::map<std::uint32_t, Connection> connections_;
    std::vector<Session> sessions_;
    int listen_fd_ = -1;
    int udp_fd_ = -1;
    std::uint16_t bound_tcp_port_ = 0;
    std::uint16_t udp_port_ = 2222;
    std::uint32_t next_session_ = 1;
    std::uint32_t next_connection_id_;
};

}  // namespace Quorvane::outpro
