/*
 * Runs the background work behind the shared node's ZeroMQ sockets: checking publisher
 * credentials, delivering publications to local handlers, and changing the subscribing socket on
 * behalf of other threads. SecurityInit starts AccessControlHandler, which answers ZeroMQ's
 * handshake questions over an in-process socket. PublishThread takes publications from
 * delivery_queue and calls their handlers outside the lock. Sending threads leave connects and
 * filter changes with QueueCommand, and the reception thread carries them out in RunCommands,
 * since a ZeroMQ socket must not be used by two threads at once. Both thread loops end through
 * stop_requested.
 */
#include "Quorvane/transport/NodeSharedPrivate.h"

#include "Quorvane/transport/Helpers.h"

#include <iostream>

#include <sys/eventfd.h>
#include <unistd.h>

namespace Transport::v1 {

namespace {

const char* const kZapEndpoint = "inproc://zeromq.zap.01";
const char* const kZapDomain = "transport-auth";
// Six frames from version to mechanism, then the two that PLAIN adds: user name and password.
constexpr std::size_t kZapRequestFrames = 8;

// Compares without stopping at the first difference, so the time taken does
// not tell a peer how much of its guess was right.
bool SameSecret(const std::string& a, const std::string& b) {
    // A missing position counts as zero, so the length flag is what separates "ab" from "ab"
    // followed by a zero byte. For "ab" against "abc", difference starts at 1 and bits are only
    // ever added, so the result is false.
    const std::size_t length = std::max(a.size(), b.size());
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char left = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char right = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference |= static_cast<unsigned char>(left ^ right);
    }
    return difference == 0;
}

// Both halves are compared whatever the first gives, for the same reason.
bool SameCredentials(const std::string& user, const std::string& password, const std::string& expectedUser,
                     const std::string& expectedPassword) {
    const bool userMatches = SameSecret(user, expectedUser);
    const bool passwordMatches = SameSecret(password, expectedPassword);
    return userMatches && passwordMatches;
}

void SendFrames(zmq::socket_t& socket, const std::vector<std::string>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // All frames but the last carry sndmore, which makes them one message: of three frames, 0
        // and 1 carry it and 2 closes the message. An empty list sends nothing.
        const auto flags = i + 1 < frames.size() ? zmq::send_flags::sndmore : zmq::send_flags::none;
        socket.send(zmq::buffer(frames[i]), flags);
    }
}

}  // namespace

// Non-blocking, so neither a write nor a read of the counter can stall a thread. If eventfd fails,
// wake_fd is negative and QueueCommand still queues but wakes nobody.
NodeSharedPrivate::NodeSharedPrivate() { wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

NodeSharedPrivate::~NodeSharedPrivate() {
    if (wake_fd >= 0) {
        ::close(wake_fd);
    }
}

// With either variable unset the socket stays without authentication, and that counts as success.
bool NodeSharedPrivate::SecurityInit(zmq::socket_t& dataOut) {
    std::string user;
    std::string pass;
    if (!Env("TRANSPORT_USERNAME", user) || !Env("TRANSPORT_PASSWORD", pass)) {
        return true;
    }
    std::promise<void> ready;
    // The future has to be taken before the promise moves into the thread. Should the handler end
    // before setting it, the destroyed promise makes the future ready too, so the wait below does
    // not run its full time.
    std::future<void> bound = ready.get_future();
    auth_thread = std::thread(&NodeSharedPrivate::AccessControlHandler, this, std::move(ready));
    // Handshakes that arrive before the handler has bound would find nobody to ask.
    bound.wait_for(std::chrono::seconds(5));
    // Only the topic data asks for the credentials; the service sockets carry none.
    dataOut.set(zmq::sockopt::plain_server, 1);
    // Must be the domain AccessControlHandler compares with, or it refuses each handshake with
    // "Invalid domain".
    dataOut.set(zmq::sockopt::zap_domain, kZapDomain);
    return true;
}

void NodeSharedPrivate::SecurityOnNewConnection(zmq::socket_t& socket) {
    // Read again for every connection, as the access handler does.
    std::string user;
    std::string pass;
    if (!Env("TRANSPORT_USERNAME", user) || !Env("TRANSPORT_PASSWORD", pass)) {
        return;
    }
    // ZeroMQ applies these options to later connects only; links already made keep what they had.
    socket.set(zmq::sockopt::plain_username, user);
    socket.set(zmq::sockopt::plain_password, pass);
}

void NodeSharedPrivate::AccessControlHandler(std::promise<void> ready) {
    try {
        // The in-process endpoint is reachable only within one context, so this socket must come
        // from the same zmq_context as the data socket.
        zmq::socket_t handler(zmq_context, zmq::socket_type::rep);
        try {
            handler.bind(kZapEndpoint);
        } catch (const zmq::error_t&) {
            // Releases SecurityInit at once instead of letting it wait out its five seconds.
            ready.set_value();
            return;
        }
        ready.set_value();
        std::string user;
        std::string pass;
        if (!Env("TRANSPORT_USERNAME", user) || !Env("TRANSPORT_PASSWORD", pass)) {
            std::cerr << "Username and password not set. "
                      << "Authentication is disabled\n";
            return;
        }
        while (!stop_requested) {
            zmq::pollitem_t item{handler.handle(), 0, ZMQ_POLLIN, 0};
            // The time-out bounds how long a stop request goes unnoticed to about a quarter of a
            // second.
            zmq::poll(&item, 1, std::chrono::milliseconds(250));
            if (!(item.revents & ZMQ_POLLIN)) {
                continue;
            }
            std::vector<std::string> frames;
            bool more = true;
            while (more) {
                zmq::message_t part;
                if (!handler.recv(part, zmq::recv_flags::none)) {
                    break;
                }
                // Frames beyond the eighth are still received, since the whole message must be
                // read, but they are not kept.
                if (frames.size() < kZapRequestFrames) {
                    frames.push_back(part.to_string());
                }
                more = part.more();
            }
            if (frames.empty() || frames[0].empty()) {
                break;
            }
            // Pads a short request with empty frames so that indexes up to 7 are valid; a
            // six-frame request of another mechanism is then refused by name. The references below
            // are taken after this because resizing may move the strings.
            frames.resize(kZapRequestFrames);
            const std::string& version = frames[0];
            const std::string& requestId = frames[1];
            // The first failed check supplies the text, which goes both to stderr and into the
            // reply.
            const char* refusal = nullptr;
            if (frames[3].empty()) {
                refusal = "Invalid address";
            } else if (version != "1.0") {
                refusal = "Invalid version";
            } else if (frames[5] != "PLAIN") {
                refusal = "Invalid mechanism";
            } else if (frames[2] != kZapDomain) {
                refusal = "Invalid domain";
            } else if (!SameCredentials(frames[6], frames[7], user, pass)) {
                refusal = "Invalid username or password";
            }
            if (refusal == nullptr) {
                // A reply socket must answer before it can receive again, so both outcomes send
                // one. The request id is echoed so that ZeroMQ can match the answer to its
                // handshake.
                SendFrames(handler, {version, requestId, "200", "OK", "anonymous", ""});
            } else {
                std::cerr << refusal << std::endl;
                SendFrames(handler, {version, requestId, "400", refusal, "", ""});
            }
        }
    } catch (const zmq::error_t&) {
        // Any failure ends the handler; later handshakes are then refused.
    }
}

void NodeSharedPrivate::PublishThread() {
    while (true) {
        if (stop_requested) {
            return;
        }
        std::unique_ptr<NodeShared::PublishMsgDetails> details;
        {
            std::unique_lock<std::mutex> lock(delivery_lock);
            const auto deadline = std::chrono::system_clock::now() + std::chrono::nanoseconds(500000000);
            // The predicate covers spurious wake-ups and a signal sent before the wait began.
            // After half a second without work, the loop goes round and looks at stop_requested
            // again.
            delivery_signal.wait_until(lock, deadline,
                                       [this] { return !delivery_queue.empty() || stop_requested; });
            if (delivery_queue.empty()) {
                continue;
            }
            // Publications still queued at a stop are not delivered.
            if (stop_requested) {
                return;
            }
            // Taken out under the lock and run after it is released, so a slow callback does not
            // block threads that add publications. It does delay the later ones, which run one at
            // a time in queue order.
            details = std::move(delivery_queue.front());
            delivery_queue.pop_front();
        }
        for (const auto& handler : details->typed_subscribers) {
            try {
                // message_copy must be set whenever there are typed subscribers; with raw ones
                // alone it may be null, as the raw error report below allows for.
                handler->RunLocalCallback(*details->message_copy, details->message_info);
            } catch (...) {
                // An exception leaving the thread function would end the process; caught here, it
                // costs only this handler's call.
                std::cerr << "Exception occurred in a local callback "
                          << "on topic [" << details->message_info.Topic() << "] with message ["
                          << details->message_copy->DebugString() << "]" << std::endl;
            }
        }
        for (const auto& handler : details->raw_subscribers) {
            try {
                const std::string& payload = *details->payload;
                handler->RunRawCallback(payload.data(), static_cast<std::uint32_t>(payload.size()),
                                        details->message_info);
            } catch (...) {
                std::cerr << "Exception occured in a local raw callback "
                          << "on topic [" << details->message_info.Topic() << "] with "
                          << "message [" << (details->message_copy ? details->message_copy->DebugString() : "")
                          << "]" << std::endl;
            }
        }
    }
}

void NodeSharedPrivate::QueueCommand(SocketCommand::Kind kind, const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(command_lock);
        commands.push_back({kind, text});
    }
    // Written after the command is in the list, so the woken thread finds it. The counter adds up,
    // so several commands may share one wake-up.
    const std::uint64_t one = 1;
    if (wake_fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(wake_fd, &one, sizeof(one));
    }
}

bool NodeSharedPrivate::RunCommands() {
    std::vector<SocketCommand> pending;
    {
        std::lock_guard<std::mutex> lock(command_lock);
        // Swapping keeps the lock brief: sockets are used without it, and commands queued
        // meanwhile wait for the next call. Queue order is kept, so a Disconnect does not overtake
        // an earlier Connect.
        pending.swap(commands);
    }
    if (pending.empty()) {
        return false;
    }
    for (const SocketCommand& command : pending) {
        try {
            switch (command.kind) {
                case SocketCommand::Kind::Connect:
                    SecurityOnNewConnection(data_in_socket);
                    data_in_socket.connect(command.text);
                    break;
                case SocketCommand::Kind::Disconnect:
                    data_in_socket.disconnect(command.text);
                    break;
                case SocketCommand::Kind::Subscribe:
                    // ZeroMQ counts repeated subscriptions and would need as many removals. The
                    // set passes on only the first, so after two Subscribes of one topic a single
                    // Unsubscribe ends it.
                    if (filters.insert(command.text).second) {
                        data_in_socket.set(zmq::sockopt::subscribe, command.text);
                    }
                    break;
                case SocketCommand::Kind::Unsubscribe:
                    // Removing a filter that is not held leaves the socket alone.
                    if (filters.erase(command.text) > 0) {
                        data_in_socket.set(zmq::sockopt::unsubscribe, command.text);
                    }
                    break;
            }
        } catch (const zmq::error_t& error) {
            // Caught per command, so one bad address does not keep the rest of the batch from
            // running.
            if (command.kind == SocketCommand::Kind::Connect) {
                std::cerr << "Error connecting address:\t" << command.text << "\t[" << error.what() << "]\n";
            } else {
                std::cerr << "Error changing the topic socket for [" << command.text << "]: " << error.what()
                          << std::endl;
            }
        }
    }
    return true;
}

}  // namespace Transport::v1
