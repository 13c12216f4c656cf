#pragma once

#include "Quorvane/transport/Publisher.h"
#include "Quorvane/transport/TopicStorage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>

namespace Transport::v1 {

class DiscoveryMsg;

// Where a discovery message goes.
enum class DestinationType : int { Unicast = 0, Multicast = 1, All = 2 };

// Waits for input on the first descriptor only.
bool PollSockets(const std::vector<int>& sockets, int timeoutMs);

// Reads one received datagram: a two-byte little-endian length, then exactly
// that many bytes of discovery text of this wire version. False, with the
// reason, for anything else.
bool ReadDiscoveryDatagram(const char* data, std::size_t size, DiscoveryMsg& msg, std::string& reason);

// Finds the publishers of other processes by UDP multicast: announces its own
// records, answers queries, sends heartbeats and forgets silent processes.
template <class T>
class Discovery {
public:
    using Callback = std::function<void(const T&)>;

    static constexpr std::size_t kMaxTextLength = 65533;

    // A non-empty bindAddress stands for the host address and the only
    // interface, as TRANSPORT_IP does for the whole process.
    Discovery(const std::string& pUuid, int port, bool verbose = false, const std::string& bindAddress = "");
    virtual ~Discovery();

    Discovery(const Discovery&) = delete;
    Discovery& operator=(const Discovery&) = delete;

    void Start();
    // Ends the reception thread and says Bye once; the instance can still send.
    void Stop();

    bool AnnouncePublisher(const T& record);
    bool Unadvertise(const std::string& topic, const std::string& nUuid);
    bool QueryPublishers(const std::string& topic);
    void AnnounceConnection(const T& record);
    void AnnounceDisconnection(const T& record);

    // Blocks until the second heartbeat cycle has run.
    void WaitUntilInitialized();

    void SetConnectionCallback(const Callback& cb);
    void SetDisconnectionCallback(const Callback& cb);
    void SetRegistrationCallback(const Callback& cb);
    void SetUnregistrationCallback(const Callback& cb);

    bool CopyPublishers(const std::string& topic, typename TopicStorage<T>::RecordsByProcess& out) const;
    void TopicNames(std::vector<std::string>& names) const;
    // Records of one process from every topic.
    std::vector<T> PublishersOfProcess(const std::string& pUuid) const;

    std::string HostAddr() const;
    std::vector<std::string> HostInterfaces() const { return hostInterfaces_; }
    bool Enabled() const;
    // Datagrams dropped because their length, JSON or content was wrong.
    std::uint64_t DroppedDatagrams() const { return dropped_.load(); }

    void SendMsg(DestinationType destination, std::uint8_t type, const T& record);
    void SendMulticast(const std::string& text);
    void SendUnicast(const std::string& text);
    bool RegisterNetIface(const std::string& address);
    void PrintCurrentState() const;

private:
    using Clock = std::chrono::steady_clock;

    void RecvMessages();
    void RecvDiscoveryUpdate();
    void DispatchDiscoveryMsg(const std::string& fromIp, DiscoveryMsg& msg);
    void DispatchRecord(const std::string& fromIp, const DiscoveryMsg& msg);
    void AnswerSubscribe(const std::string& fromIp, const DiscoveryMsg& msg);
    void UpdateHeartbeat();
    void CheckActivity();
    bool PassesScope(const T& record, const std::string& fromIp) const;
    bool Exiting();
    void Drop();
    bool HasRelays() const;

    const std::string multicastGroup_ = "239.255.0.7";
    const int maxPollWaitMs_ = 250;
    int port_;
    std::string hostAddr_;
    std::vector<std::string> hostInterfaces_;
    std::string pUuid_;
    const int silenceIntervalMs_ = 3000;
    const int activityIntervalMs_ = 100;
    const int heartbeatIntervalMs_ = 1000;

    // Guarded by mutex_.
    Callback connectionCb_;
    Callback disconnectionCb_;
    TopicStorage<T> info_;
    std::map<std::string, Clock::time_point> activity_;
    bool verbose_;

    // Set up in the constructor, read afterwards.
    std::vector<int> sockets_;
    struct sockaddr_in mcastAddr_ {};
    // Guarded by relayMutex_: the reception thread adds relays learnt from peers.
    std::vector<struct sockaddr_in> relayAddrs_;
    mutable std::mutex relayMutex_;

    mutable std::mutex mutex_;
    std::thread threadReception_;
    // Guarded by mutex_.
    Clock::time_point timeNextHeartbeat_;
    Clock::time_point timeNextActivity_;
    bool initialized_ = false;
    int numHeartbeatsUninitialized_ = 0;
    bool enabled_ = false;
    std::condition_variable initializedCv_;

    std::mutex exitMutex_;
    // Guarded by exitMutex_.
    bool exit_ = false;
    bool byeSent_ = false;

    std::atomic<std::uint64_t> dropped_{0};

    // The reception thread's only: kept between datagrams, so that none costs
    // an allocation and the zeroing of the largest datagram's size.
    std::vector<char> receiveBuffer_;

    // Per instance, guarded by mutex_: each shared node of a process (one per
    // bind address) learns of the subscribers to its own topics.
    Callback registration_cb_;
    Callback unregistration_cb_;
};

}  // namespace Transport::v1
