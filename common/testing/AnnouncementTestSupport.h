#pragma once

// The backend's UDP sensor announcement as the desktop program and the SDK
// read it: the sign that a sensor has finished its job synchronisation.

#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Quorvane::testing {

// Waits for an announcement on `port` whose "job_sync_finish" is true, from
// `deviceId` when one is given. The announcement, or nothing when `running`
// turned false or the limit passed first. Another listener of the same port
// in the process gets the datagrams as well.
inline std::optional<Json::Value> WaitForSynchronisedAnnouncement(const std::function<bool()>& running,
                                                                  std::chrono::seconds limit,
                                                                  const std::string& deviceId = {},
                                                                  std::uint16_t port = 6005) {
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        ADD_FAILURE() << "no socket for the announcement";
        return std::nullopt;
    }
    const int on = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    ::setsockopt(descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    timeval wait{0, 100000};  // a read returns after 100 ms without a datagram
    ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
        ::close(descriptor);
        ADD_FAILURE() << "cannot listen on " << port;
        return std::nullopt;
    }
    std::optional<Json::Value> found;
    std::array<char, 65536> buffer{};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!found && std::chrono::steady_clock::now() < deadline && running()) {
        const ssize_t length = ::recv(descriptor, buffer.data(), buffer.size(), 0);
        if (length <= 0) {
            continue;
        }
        auto [ok, value] =
            utility::StdStringToJson(std::string(buffer.data(), static_cast<std::size_t>(length)));
        if (!ok || !value || !value->isObject()) {
            continue;
        }
        const Json::Value& synced = (*value)["job_sync_finish"];
        if (!synced.isBool() || !synced.asBool()) {
            continue;
        }
        if (deviceId.empty() || (*value)["device_id"].asString() == deviceId) {
            found = *value;
        }
    }
    ::close(descriptor);
    return found;
}

}  // namespace Quorvane::testing
