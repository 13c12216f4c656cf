#include "accelerator/service/DataSubChannel.h"

#include <zmq.hpp>

#include <cstdio>

namespace Accelerator {

DataSubChannel::DataSubChannel(const std::string& address, DataSubChannelSettings settings)
    : settings_(settings),
      endpoint_("tcp://" + address + ":" + std::to_string(settings.port)),
      context_(std::make_unique<zmq::context_t>()) {}

DataSubChannel::~DataSubChannel() {
    stop_flag_ = true;
    if (receive_thread_.joinable()) {
        receive_thread_.join();
    }
    callback_ = nullptr;
    socket_.reset();
    context_->close();
}

bool DataSubChannel::Initialize(Callback callback) {
    callback_ = std::move(callback);
    try {
        OpenSocket();
    } catch (const zmq::error_t& error) {
        std::printf("%s:%s\n", "Initialize", error.what());
        std::fflush(stdout);
        return false;
    }
    receive_thread_ = std::thread([this] { ReceiveLoop(); });
    return true;
}

void DataSubChannel::Subscribe(const std::string& topic) {
    std::lock_guard<std::mutex> lock(subscriptions_mutex_);
    pending_subscriptions_.push_back(topic);
}

void DataSubChannel::OpenSocket() {
    socket_.reset();
    socket_ = std::make_unique<zmq::socket_t>(*context_, zmq::socket_type::sub);
    socket_->set(zmq::sockopt::rcvtimeo, static_cast<int>(settings_.receive_timeout.count()));
    socket_->set(zmq::sockopt::linger, 0);
    socket_->set(zmq::sockopt::maxmsgsize, kMaxMessageBytes);
    for (const std::string& topic : subscriptions_) {
        socket_->set(zmq::sockopt::subscribe, topic);
    }
    ApplyPendingSubscriptions();
    socket_->connect(endpoint_);
}

void DataSubChannel::ApplyPendingSubscriptions() {
    std::vector<std::string> topics;
    {
        std::lock_guard<std::mutex> lock(subscriptions_mutex_);
        topics.swap(pending_subscriptions_);
    }
    for (std::string& topic : topics) {
        socket_->set(zmq::sockopt::subscribe, topic);
        subscriptions_.push_back(std::move(topic));
    }
}

void DataSubChannel::ReceiveLoop() {
    try {
        std::vector<zmq::message_t> parts;
        auto lastMessage = std::chrono::steady_clock::now();
        while (!stop_flag_) {
            ApplyPendingSubscriptions();
            if (std::chrono::steady_clock::now() - lastMessage >= settings_.idle_reconnect) {
                OpenSocket();
                lastMessage = std::chrono::steady_clock::now();
            }
            parts.clear();
            bool complete = false;
            while (!stop_flag_) {
                zmq::message_t part;
                if (!socket_->recv(part, zmq::recv_flags::none)) {
                    break;  // idle: the parts so far are dropped
                }
                lastMessage = std::chrono::steady_clock::now();
                const bool more = part.more();
                parts.push_back(std::move(part));
                if (!more) {
                    complete = true;
                    break;
                }
            }
            // A message without a body is no run-time message.
            if (complete && parts.size() >= 2) {
                callback_(parts[0].to_string(), parts[1].to_string());
            }
        }
    } catch (const zmq::error_t& error) {
        std::printf("DataSubChannel::ReceiveLoop %s\n", error.what());
        std::fflush(stdout);
    }
    socket_.reset();
}

}  // namespace Accelerator
