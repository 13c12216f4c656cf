#pragma once

// A desktop program's side of the backend's network for tests: the backend's
// announcement, requests to its command service and the answers its
// response service receives.

#include "Quorvane/transport/Node.h"
#include "Quorvane/transport/TestPeers.h"
#include "common/runtime/IpAddress.h"
#include "common/runtime/UdpListen.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::testing {

// Waits for one announcement datagram on the port; null when none came.
inline std::shared_ptr<Json::Value> ReceiveAnnouncement(std::uint16_t port, std::chrono::seconds limit) {
    Quorvane::UdpListen listen;
    if (!listen.Listen(port)) {
        ADD_FAILURE() << "cannot listen on " << port;
        return nullptr;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::size_t length = 0;
        Quorvane::IpAddress sender;
        if (const char* data = listen.Read(length, sender)) {
            auto [ok, value] = Quorvane::utility::StdStringToJson(std::string(data, length));
            if (ok) {
                return value;
            }
        }
    }
    return nullptr;
}

inline std::string Request(Transport::v1::Node& node, const std::string& service, const std::string& text) {
    auto reply = std::make_shared<std::promise<std::string>>();
    std::function<void(const std::string&, bool)> callback = [reply](const std::string& rep, bool result) {
        reply->set_value(result ? rep : std::string("<no reply>"));
    };
    // A request goes out only once discovery has found the responder.
    if (!Transport::v1::test::WaitForService(node, service, std::chrono::seconds(60))) {
        return "<not sent>";
    }
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (node.Request<std::string, std::string>(service, text, callback)) {
            auto future = reply->get_future();
            if (future.wait_for(std::chrono::seconds(15)) == std::future_status::ready) {
                return future.get();
            }
            return "<time-out>";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return "<not sent>";
}

// Texts a desktop program's response service received, waited on by their
// run-time GUID.
class DesktopAnswers {
public:
    void Add(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.push_back(text);
        arrived_.notify_all();
    }
    std::optional<Json::Value> Wait(const std::string& runTimeGuid, std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<Json::Value> found;
        arrived_.wait_for(lock, limit, [&] {
            for (const std::string& text : texts_) {
                auto [ok, value] = Quorvane::utility::StdStringToJson(text);
                if (ok && (*value)["run_time_guid"].asString() == runTimeGuid) {
                    found = *value;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> texts_;
};

}  // namespace Quorvane::testing
