#pragma once

// Test support: the device side of the upgrade protocol on a loopback
// address, scripted answer by answer, recording every packet it read.

#include "dialogs/upgrade/UpgradeWire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::testing {

class UpgradeFakeDevice {
public:
    struct Script {
        std::uint8_t files_answer = 2;
        std::uint8_t post_answer = 4;
        std::uint8_t script_answer = 6;
        bool close_after_reboot = true;
        // Each answer byte goes out in a send of its own, this long after the last.
        bool dribble = false;
        int byte_gap_ms = 2;
        // Closes instead of answering the "all files sent" step.
        bool close_on_files_finished = false;
        // Waits this long before answering the post-process step.
        int post_delay_ms = 0;
    };
    struct Packet {
        std::uint16_t type = 0;
        upgrade_core::Bytes bytes;  // the whole packet, header included
    };

    UpgradeFakeDevice(const std::string& address, std::uint16_t port, Script script) : script_(script) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        inet_pton(AF_INET, address.c_str(), &at.sin_addr);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
            ::listen(listener_, 4) == 0) {
            socklen_t length = sizeof at;
            getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length);
            port_ = ntohs(at.sin_port);
            thread_ = std::thread([this] { Serve(); });
        }
    }
    ~UpgradeFakeDevice() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(listener_);
    }

    std::uint16_t Port() const { return port_; }
    bool Accepted() const { return accepted_; }
    bool Finished() const { return finished_; }
    std::vector<Packet> Packets() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return packets_;
    }
    // The control sub-types in the order they came.
    std::vector<int> Steps() const {
        std::vector<int> steps;
        for (const Packet& packet : Packets()) {
            if (packet.type == 4) {
                steps.push_back(packet.bytes[36] | (packet.bytes[37] << 8));
            }
        }
        return steps;
    }
    // Received files by name.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        std::string name;
        for (const Packet& packet : Packets()) {
            if (packet.type == 2) {
                name = std::string(reinterpret_cast<const char*>(packet.bytes.data() + 4));
                files[name];
            } else if (packet.type == 3) {
                files[name].append(packet.bytes.begin() + 4, packet.bytes.end());
            }
        }
        return files;
    }

private:
    void Answer(int fd, std::uint8_t code) {
        upgrade_core::Bytes message(upgrade_core::kServerInfoPacketBytes, 0);
        message[0] = 22;
        message[2] = 5;
        message[4] = 1;
        message[5] = 1;
        message[21] = code;
        if (script_.dribble) {
            int yes = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            for (std::uint8_t byte : message) {
                ::send(fd, &byte, 1, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(script_.byte_gap_ms));
            }
        } else {
            ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        }
    }

    void Serve() {
        int fd = -1;
        while (!stop_ && fd < 0) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) > 0) {
                fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            }
        }
        if (fd < 0) {
            return;
        }
        accepted_ = true;
        upgrade_core::Bytes stream;
        bool open = true;
        while (!stop_ && open) {
            pollfd waiting{fd, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            std::uint8_t bytes[4096];
            const ssize_t got = ::recv(fd, bytes, sizeof bytes, 0);
            if (got <= 0) {
                break;
            }
            stream.insert(stream.end(), bytes, bytes + got);
            while (open && stream.size() >= 4) {
                const std::size_t length = stream[0] | (stream[1] << 8);
                if (length < 4 || stream.size() < length) {
                    break;
                }
                Packet packet{static_cast<std::uint16_t>(stream[2] | (stream[3] << 8)),
                              upgrade_core::Bytes(stream.begin(), stream.begin() + length)};
                stream.erase(stream.begin(), stream.begin() + length);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    packets_.push_back(packet);
                }
                if (packet.type != 4 || packet.bytes.size() < 38) {
                    continue;
                }
                switch (packet.bytes[36]) {
                    case 1:
                        Answer(fd, 1);
                        break;
                    case 2:
                        if (script_.close_on_files_finished) {
                            open = false;
                        } else {
                            Answer(fd, script_.files_answer);
                        }
                        break;
                    case 4:
                        std::this_thread::sleep_for(std::chrono::milliseconds(script_.post_delay_ms));
                        Answer(fd, script_.post_answer);
                        break;
                    case 5:
                        Answer(fd, script_.script_answer);
                        break;
                    case 6:
                        open = !script_.close_after_reboot;
                        break;
                    default:
                        break;
                }
            }
        }
        ::close(fd);
        finished_ = true;
    }

    Script script_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> accepted_{false};
    std::atomic<bool> finished_{false};
    mutable std::mutex mutex_;
    std::vector<Packet> packets_;
    std::thread thread_;
};

}  // namespace Quorvane::testing
