#pragma once

#include "Quorvane/sdk_server/IServiceServer.h"
#include "Quorvane/sdk_server/TcpSocket.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane {

// A TCP service with one listening socket, any number of clients and one
// service thread that accepts, receives and calls the hooks. Packets go as
// SFML packets (unsigned 32-bit big-endian size, then the packet).
class TCPServiceBase : public IServiceServer {
public:
    explicit TCPServiceBase(int port);
    ~TCPServiceBase() override;

    TCPServiceBase(const TCPServiceBase&) = delete;
    TCPServiceBase& operator=(const TCPServiceBase&) = delete;

    // Listens on the host address and port and starts the service thread;
    // false (no thread) when the port is out of range or cannot be opened.
    bool InitServer() override;
    // Stops and joins the service thread, then drops every client.
    void UnInitServer() override;
    void PreRunService() override {}
    void RunService() override;
    void PostRunService() override {}

    // Names ("a.b.c.d:port") of the connected clients; any thread.
    std::set<std::string> GetConnectClientList() const;

    // Assigned by the owner before InitServer.
    void SetHostAddress(const std::string& host) { host_address_ = host; }
    const std::string& GetHostAddress() const { return host_address_; }
    int GetPort() const { return port_; }

protected:
    // Queues one packet, framed, for every client and sends what each socket
    // takes now; the rest follows as the sockets take it. A client whose send
    // fails or whose unsent bytes pile up is dropped. True when every client
    // took the packet. Service thread only.
    bool BroadMessageImp(const rawc::com::Packet& packet);
    // Nothing the sensor's clients send comes near this; a peer announcing
    // more would hold memory for as long as it likes.
    static constexpr std::size_t kMaxPacketSize = 64 * 1024;
    // The largest packet a client may announce; one announcing more is dropped.
    virtual std::size_t MaxPacketSize() const { return kMaxPacketSize; }
    // Longest wait of one pass for socket activity.
    virtual std::chrono::milliseconds SelectorWait() const { return wait_period_; }
    bool HasClients() const { return !clients_.empty(); }

private:
    struct Client;

    void ProcessClientConnect();
    void ProcessClientDisConnect(const std::vector<std::string>& names);
    // False when the client is to be dropped.
    bool ReceiveFrom(Client& client);
    bool Queue(Client& client, const rawc::com::Packet& packet);
    // A client whose size field arrives in parts leaves the selector, which
    // would report it readable on every pass, and is looked at each pass.
    void SetSizeWaits(Client& client, bool waits);
    // Sends what the client's socket takes now; false on a failed send.
    bool Flush(Client& client);
    // Sends what every client's outbox holds now; the names of clients
    // whose send failed go to drops. True when some output still waits.
    bool FlushAll(std::vector<std::string>& drops);

    const int port_;
    std::string host_address_ = "127.0.0.1";
    const std::chrono::milliseconds wait_period_{300};
    // Open from InitServer until destruction.
    rawc::com::TcpListener listener_;
    rawc::com::SocketSelector selector_;
    // The service thread only while it runs; UnInitServer after joining it.
    std::map<std::string, std::unique_ptr<Client>> clients_;
    mutable std::mutex client_mutex_;
    std::set<std::string> client_names_;  // guarded by client_mutex_
    std::thread service_thread_;
};

}  // namespace Quorvane
