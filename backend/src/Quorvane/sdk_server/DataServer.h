#pragma once

#include "Quorvane/sdk_server/DataChannelMessage.h"
#include "Quorvane/sdk_server/TCPServiceBase.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Quorvane {

// Publishes the scan output to SDK clients: TCP clients on the data port get
// a heartbeat, and every profile frame, image, point cloud and block-data
// body goes out on a ZeroMQ publisher at the data port minus 3. The capture
// loop queues the data; the service thread sends it without waiting, and a
// message no subscriber takes is counted as dropped.
class DataServer : public TCPServiceBase {
public:
    enum ServerDataType : std::uint8_t { None = 0, Profile = 1, Image = 2, PointCloud = 3 };

    explicit DataServer(int port);
    ~DataServer() override;

    // Needs the series strategy (profile queue capacity); false when the
    // data port or its publisher port (port - 3) is out of range or the
    // port cannot be opened.
    bool InitServer() override;
    void UnInitServer() override;
    void PreRunService() override;
    void PostRunService() override;
    void NetConfigChanged() override;
    void BoardMessage() override;

    // Any thread. Profile sets the publisher's send high-water mark to 2048
    // messages, every other type to 2.
    void SetDataType(ServerDataType type);
    ServerDataType GetDataType() const { return data_type_; }

    // Producer side (the capture loop). False when the item is refused: a
    // full queue, no queues, or a body too long for the packet.
    bool EnaueProfile(const KeyedProfileFrame& frame);
    bool EnqueuePointCloud(const std::shared_ptr<std::string>& body);
    bool EnqueueImageData(const std::shared_ptr<std::string>& body);
    bool EnqueueBlockData(const std::shared_ptr<std::string>& body);

    // I/O threads of the publisher's context: each subscriber's connection
    // is served by the least busy one, so up to this many clients at the
    // camera's profile rate are written to their sockets in parallel.
    static constexpr int kPublishIoThreads = 4;

    int GetPublishPort() const { return GetPort() - 3; }
    // Messages the publisher took, and messages it did not (a subscriber at
    // its high-water mark, no subscriber, or a failed send).
    std::uint64_t GetSentCount() const { return sent_count_; }
    std::uint64_t GetDroppedCount() const { return dropped_count_; }

protected:
    // The data server's socket wait: 0.1 s, where the other servers wait 0.3 s.
    std::chrono::milliseconds SelectorWait() const override { return std::chrono::milliseconds(100); }

private:
    struct Queues;
    struct Publisher;

    // After a re-bind, queued data waits until a subscriber of the old
    // socket is back, rather than going out to nobody.
    bool WaitingForResubscription();
    // One pass: the profiles of one wait, or one image or cloud, then one
    // block-data body.
    void SendQueued();
    void Publish(std::string_view header, const std::string* body);
    void CountSent(bool sent);
    // The frame's camera time against now, for the status line's end to end latency.
    static void RecordLatency(std::uint64_t frameTime);
    void Heartbeat();

    std::unique_ptr<Queues> queues_;
    std::atomic<ServerDataType> data_type_{None};
    std::atomic<int> send_high_water_mark_{2};
    // Created, used and released on the service thread only.
    std::unique_ptr<Publisher> publisher_;
    // Service thread only. Until then, after a re-bind, queued data waits for
    // the subscribers of the old socket to subscribe again.
    std::chrono::steady_clock::time_point resubscribe_until_;
    bool heartbeat_armed_ = false;
    std::chrono::steady_clock::time_point heartbeat_start_;
    std::uint64_t heartbeat_counter_ = 0;
    std::atomic<std::uint64_t> sent_count_{0};
    std::atomic<std::uint64_t> dropped_count_{0};
};

}  // namespace Quorvane
