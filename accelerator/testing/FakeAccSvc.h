#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zmq {
class context_t;
class socket_t;
}  // namespace zmq

namespace Accelerator::testing {

// Stands in for an accelerator service on loopback: answers the command
// channel from a script, publishes run-time messages and sends
// announcements. The command end is a ROUTER, which a REQ peer cannot tell
// from a REP, so that a request can be left unanswered or answered late.
class FakeAccSvc {
public:
    struct Reply {
        enum class Kind { Code, Bytes, Silence };
        Kind kind = Kind::Code;
        std::int32_t code = 0;
        std::string bytes;
        std::chrono::milliseconds delay{0};
    };
    // A RepCommand with that code (empty message).
    static Reply Code(std::int32_t code, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // These bytes as the one reply part.
    static Reply Bytes(std::string bytes, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // No reply at all.
    static Reply Silence();

    explicit FakeAccSvc(std::uint16_t commandPort = 7001, std::uint16_t runtimePort = 7002,
                        std::string address = "127.0.0.1");
    ~FakeAccSvc();
    FakeAccSvc(const FakeAccSvc&) = delete;
    FakeAccSvc& operator=(const FakeAccSvc&) = delete;

    // The next requests are answered in script order; once the script is
    // spent, every request gets the default reply (code 0 at first).
    void Script(Reply reply);
    // As Script, for the requests of one command class only; these scripts
    // are used before the general one.
    void ScriptFor(const std::string& guid, Reply reply);
    void SetDefaultReply(Reply reply);

    // The requests received so far, as their bytes.
    std::vector<std::string> Requests() const;
    std::size_t RequestCount() const;
    // Waits until count requests arrived in all.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // The same for the requests of one command class.
    std::size_t RequestCountOf(const std::string& guid) const;
    bool WaitForRequestsOf(const std::string& guid, std::size_t count,
                           std::chrono::milliseconds timeout) const;
    // When the requests of one command class were read, in their order: taken
    // before each is answered, so a client's pause after an answer lies between two.
    std::vector<std::chrono::steady_clock::time_point> ArrivalsOf(const std::string& guid) const;

    // Publishes one message of these parts on the run-time port.
    void Publish(const std::vector<std::string>& parts);
    // The publisher's socket closed and bound again, as a restarted service.
    void StopPublisher();
    void StartPublisher();

    // GUID text of a packed command (its leading 36-character text).
    static std::string GuidOf(const std::string& packed);
    // One datagram to 127.0.0.1 on the port.
    static void SendAnnouncement(const std::string& payload, std::uint16_t port = 6007);
    // An announcement with the given host name and interfaces (name, ip).
    static std::string Announcement(const std::string& hostName,
                                    const std::vector<std::pair<std::string, std::string>>& interfaces);

private:
    struct Pending {
        std::string identity;
        std::string bytes;
        std::chrono::steady_clock::time_point due;
    };

    void Serve();
    void Answer(const std::string& identity, const std::string& request);
    void SendDue();
    std::size_t CountOfLocked(const std::string& guid) const;

    const std::string address_;
    const std::uint16_t runtime_port_;
    std::unique_ptr<zmq::context_t> context_;
    std::unique_ptr<zmq::socket_t> router_;     // the serve thread's only
    std::unique_ptr<zmq::socket_t> publisher_;  // the caller's thread only
    std::vector<Pending> pending_;              // the serve thread's only
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::deque<Reply> script_;                                  // guarded by mutex_
    std::map<std::string, std::deque<Reply>> scripts_by_guid_;  // guarded by mutex_
    Reply default_reply_;                                       // guarded by mutex_
    std::vector<std::string> requests_;                         // guarded by mutex_
    std::vector<std::chrono::steady_clock::time_point> arrivals_;  // guarded by mutex_, one a request
    bool stop_ = false;                                         // guarded by mutex_
    std::thread serve_thread_;
};

}  // namespace Accelerator::testing
