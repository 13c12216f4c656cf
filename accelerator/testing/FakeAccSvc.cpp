#include "accelerator/testing/FakeAccSvc.h"

#include "accelerator/service/AcceleratorCommands.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zmq.hpp>

#include <stdexcept>

namespace Accelerator::testing {

namespace {

std::string Endpoint(const std::string& address, std::uint16_t port) {
    return "tcp://" + address + ":" + std::to_string(port);
}

std::string PackedReply(std::int32_t code) {
    RepCommand reply;
    reply.guid = RepCommand::kGuid;
    reply.code = code;
    return *reply.Pack();
}

}  // namespace

FakeAccSvc::Reply FakeAccSvc::Code(std::int32_t code, std::chrono::milliseconds delay) {
    Reply reply;
    reply.kind = Reply::Kind::Code;
    reply.code = code;
    reply.delay = delay;
    return reply;
}

FakeAccSvc::Reply FakeAccSvc::Bytes(std::string bytes, std::chrono::milliseconds delay) {
    Reply reply;
    reply.kind = Reply::Kind::Bytes;
    reply.bytes = std::move(bytes);
    reply.delay = delay;
    return reply;
}

FakeAccSvc::Reply FakeAccSvc::Silence() {
    Reply reply;
    reply.kind = Reply::Kind::Silence;
    return reply;
}

FakeAccSvc::FakeAccSvc(std::uint16_t commandPort, std::uint16_t runtimePort, std::string address)
    : address_(std::move(address)), runtime_port_(runtimePort), context_(std::make_unique<zmq::context_t>()) {
    router_ = std::make_unique<zmq::socket_t>(*context_, zmq::socket_type::router);
    router_->set(zmq::sockopt::linger, 0);
    router_->set(zmq::sockopt::rcvtimeo, 10);
    router_->bind(Endpoint(address_, commandPort));
    StartPublisher();
    serve_thread_ = std::thread([this] { Serve(); });
}

FakeAccSvc::~FakeAccSvc() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    serve_thread_.join();
    router_.reset();
    publisher_.reset();
    context_->close();
}

void FakeAccSvc::Script(Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.push_back(std::move(reply));
}

void FakeAccSvc::ScriptFor(const std::string& guid, Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_by_guid_[guid].push_back(std::move(reply));
}

void FakeAccSvc::SetDefaultReply(Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    default_reply_ = std::move(reply);
}

std::vector<std::string> FakeAccSvc::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t FakeAccSvc::RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

bool FakeAccSvc::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

std::size_t FakeAccSvc::CountOfLocked(const std::string& guid) const {
    std::size_t count = 0;
    for (const std::string& request : requests_) {
        count += GuidOf(request) == guid ? 1 : 0;
    }
    return count;
}

std::size_t FakeAccSvc::RequestCountOf(const std::string& guid) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return CountOfLocked(guid);
}

bool FakeAccSvc::WaitForRequestsOf(const std::string& guid, std::size_t count,
                                   std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return CountOfLocked(guid) >= count; });
}

std::vector<std::chrono::steady_clock::time_point> FakeAccSvc::ArrivalsOf(const std::string& guid) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::chrono::steady_clock::time_point> times;
    for (std::size_t i = 0; i < requests_.size(); ++i) {
        if (GuidOf(requests_[i]) == guid) {
            times.push_back(arrivals_[i]);
        }
    }
    return times;
}

void FakeAccSvc::Publish(const std::vector<std::string>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        publisher_->send(zmq::buffer(parts[i]), last ? zmq::send_flags::none : zmq::send_flags::sndmore);
    }
}

void FakeAccSvc::StopPublisher() {
    publisher_.reset();
}

void FakeAccSvc::StartPublisher() {
    publisher_ = std::make_unique<zmq::socket_t>(*context_, zmq::socket_type::pub);
    publisher_->set(zmq::sockopt::linger, 0);
    publisher_->bind(Endpoint(address_, runtime_port_));
}

void FakeAccSvc::Serve() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) {
                return;
            }
        }
        SendDue();
        // A REQ peer's request arrives as identity, empty delimiter, body.
        std::vector<zmq::message_t> parts;
        zmq::message_t part;
        if (!router_->recv(part, zmq::recv_flags::none)) {
            continue;
        }
        parts.push_back(std::move(part));
        while (parts.back().more()) {
            zmq::message_t next;
            if (!router_->recv(next, zmq::recv_flags::none)) {
                break;
            }
            parts.push_back(std::move(next));
        }
        if (parts.size() == 3) {
            Answer(parts[0].to_string(), parts[2].to_string());
        }
    }
}

void FakeAccSvc::Answer(const std::string& identity, const std::string& request) {
    Reply reply;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        arrivals_.push_back(std::chrono::steady_clock::now());
        const auto own = scripts_by_guid_.find(GuidOf(request));
        if (own != scripts_by_guid_.end() && !own->second.empty()) {
            reply = own->second.front();
            own->second.pop_front();
        } else if (script_.empty()) {
            reply = default_reply_;
        } else {
            reply = script_.front();
            script_.pop_front();
        }
    }
    arrived_.notify_all();
    if (reply.kind == Reply::Kind::Silence) {
        return;
    }
    const std::string bytes = reply.kind == Reply::Kind::Code ? PackedReply(reply.code) : reply.bytes;
    pending_.push_back({identity, bytes, std::chrono::steady_clock::now() + reply.delay});
    SendDue();
}

void FakeAccSvc::SendDue() {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        // A reply to a peer that has gone is dropped by the ROUTER.
        router_->send(zmq::buffer(it->identity), zmq::send_flags::sndmore);
        router_->send(zmq::message_t(), zmq::send_flags::sndmore);
        router_->send(zmq::buffer(it->bytes), zmq::send_flags::none);
        it = pending_.erase(it);
    }
}

std::string FakeAccSvc::GuidOf(const std::string& packed) {
    // A GUID always takes the header d9 24.
    if (packed.size() < 38 || static_cast<unsigned char>(packed[0]) != 0xd9 || packed[1] != 36) {
        return {};
    }
    return packed.substr(2, 36);
}

void FakeAccSvc::SendAnnouncement(const std::string& payload, std::uint16_t port) {
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (sender < 0) {
        throw std::runtime_error("no datagram socket");
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const ssize_t sent = ::sendto(sender, payload.data(), payload.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    ::close(sender);
    if (sent != static_cast<ssize_t>(payload.size())) {
        throw std::runtime_error("announcement not sent");
    }
}

std::string FakeAccSvc::Announcement(const std::string& hostName,
                                     const std::vector<std::pair<std::string, std::string>>& interfaces) {
    std::string group;
    for (const auto& [name, ip] : interfaces) {
        if (!group.empty()) {
            group += ",";
        }
        group += "{\"InterfaceName\":\"" + name + "\",\"IP\":\"" + ip + "\"}";
    }
    return "{\"HostName\":\"" + hostName +
           "\",\"AcceleratorSoftVersion\":\"1.0.0\",\"SystemVersion\":\"10.0.19045\","
           "\"Kernel\":\"10.0\",\"Architecture\":\"x86_64\",\"InterfaceGroup\":[" +
           group + "]}";
}

}  // namespace Accelerator::testing
