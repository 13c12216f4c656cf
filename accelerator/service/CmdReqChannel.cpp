/*
 * Runs one request and one reply at a time with an accelerator service over a ZeroMQ REQ socket.
 * Initialize makes the socket, Send packs a command, waits for the answer and lets the factory
 * rebuild it, and Reset calls Initialize again after a failed exchange. The factory module must be
 * started before a reply is decoded.
 */
#include "accelerator/service/CmdReqChannel.h"

#include "accelerator/service/CommandFactory.h"

#include <zmq.hpp>

#include <cerrno>
#include <cstdio>

namespace Accelerator {

CmdReqChannel::CmdReqChannel(const std::string& address, CmdReqChannelSettings settings)
    : settings_(settings),
      endpoint_("tcp://" + address + ":" + std::to_string(settings.port)),
      context_(std::make_unique<zmq::context_t>()) {}

CmdReqChannel::~CmdReqChannel() {
    // The socket goes first, since terminating a context waits for its open sockets.
    socket_.reset();
    // close() repeats the termination while it is interrupted.
    context_->close();
}

bool CmdReqChannel::Initialize() {
    try {
        auto fresh = std::make_unique<zmq::socket_t>(*context_, zmq::socket_type::req);
        // The old socket is destroyed here, after the new one exists, so a failed creation leaves
        // it in place.
        socket_ = std::move(fresh);
        socket_->set(zmq::sockopt::linger, 0);
        socket_->set(zmq::sockopt::rcvtimeo, static_cast<int>(settings_.receive_timeout.count()));
        socket_->set(zmq::sockopt::sndtimeo, static_cast<int>(settings_.send_timeout.count()));
        socket_->set(zmq::sockopt::tcp_keepalive, 1);
        socket_->set(zmq::sockopt::tcp_keepalive_cnt, 3);
        socket_->set(zmq::sockopt::tcp_keepalive_idle, 5);
        socket_->set(zmq::sockopt::tcp_keepalive_intvl, 5);
        socket_->set(zmq::sockopt::maxmsgsize, kMaxReplyBytes);
        // connect does not wait for the service; a result of true says nothing about whether one
        // answers.
        socket_->connect(endpoint_);
        return true;
    } catch (const zmq::error_t& error) {
        std::printf("%s:%s\n", "Initialize", error.what());
        std::fflush(stdout);
        return false;
    }
}

std::shared_ptr<Command> CmdReqChannel::Send(const std::shared_ptr<Command>& command) {
    if (!command) {
        return nullptr;
    }
    if (!socket_) {
        // Never set up (or its setup failed before a socket existed).
        return Reset();
    }
    const std::shared_ptr<std::string> bytes = command->Pack();
    zmq::message_t request(bytes->data(), bytes->size());
    if (!socket_->send(request, zmq::send_flags::none)) {
        return Reset();
    }
    zmq::message_t reply;
    if (!socket_->recv(reply, zmq::recv_flags::none)) {
        return Reset();
    }
    // A decoding error leaves from here without a Reset: the reply has been received, so the
    // socket may send again.
    std::shared_ptr<Command> answer = utility::Module<CommandFactory>::Instance().CreateCommandFromBuffer(
        static_cast<const char*>(reply.data()), reply.size());
    return answer ? answer : Reset();
}

std::shared_ptr<Command> CmdReqChannel::Reset() {
    // A REQ socket whose request went unanswered cannot send again; with
    // linger 0 nothing of the old one survives, a late reply included.
    Initialize();
    return nullptr;
}

}  // namespace Accelerator
