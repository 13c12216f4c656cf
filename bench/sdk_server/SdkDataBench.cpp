// Profiles offered at 241, 1000 and 5000 per second (1920 points), and at the
// fastest camera's 26,000 per second (4096 points) to one and to four
// clients, through the SDK data server to plain ZeroMQ subscribers on
// loopback, and the same message sizes through a bare ZeroMQ PUB/SUB pair:
// delivered per second and client, drops (offered to a client but never
// received by it, refused by the server included) and the p50 and p99
// latency from offering to receiving.

#include "../PrivateNetwork.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/sdk_server/SDKServerManager.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"

#include <benchmark/benchmark.h>
#include <zmq.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Quorvane;
using Clock = std::chrono::steady_clock;

constexpr auto kOfferPeriod = std::chrono::seconds(1);
constexpr auto kTail = std::chrono::milliseconds(500);
// Version (4 + 7 bytes) and type GUID (4 + 36 bytes), then the frame key:
// the time key after it carries the offering time.
constexpr std::size_t kTimeKeyOffset = 4 + 7 + 4 + 36 + 8;

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::uint64_t ReadBigEndian64(const char* bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

KeyedProfileFrame MakeFrame(int points) {
    auto profile = std::make_shared<scan::ProfileData>();
    profile->uniform_sampling = true;
    profile->resolution = 0.02;
    profile->resolution_z = 0.001;
    profile->profile_data_z.assign(static_cast<std::size_t>(points), 1234);
    profile->has_intensity = true;
    profile->intensity.assign(static_cast<std::size_t>(points), 200);
    return {{0, 0, 0}, {{true, {profile}}, {false, {}}}};
}

// Receives on a subscriber and keeps the latency of every message.
class Receiver {
public:
    Receiver(zmq::context_t& context, const std::string& endpoint) : socket_(context, zmq::socket_type::sub) {
        socket_.set(zmq::sockopt::subscribe, "");
        socket_.set(zmq::sockopt::rcvtimeo, 50);
        socket_.set(zmq::sockopt::rcvhwm, 100000);
        socket_.connect(endpoint);
    }
    // Takes one message if one comes within the receive time-out.
    bool TakeOne() {
        zmq::message_t message;
        if (!socket_.recv(message))
            return false;
        if (message.size() >= kTimeKeyOffset + 8) {
            const auto sent = static_cast<std::int64_t>(
                ReadBigEndian64(static_cast<const char*>(message.data()) + kTimeKeyOffset));
            latencies_.push_back(Now() - sent);
        }
        return true;
    }
    void Start() {
        latencies_.clear();
        stop_ = false;
        thread_ = std::thread([this] {
            while (!stop_)
                TakeOne();
        });
    }
    std::vector<std::int64_t> Stop() {
        stop_ = true;
        thread_.join();
        return latencies_;
    }
    void Drain() {
        while (TakeOne()) {
        }
        latencies_.clear();
    }

private:
    zmq::socket_t socket_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::vector<std::int64_t> latencies_;
};

struct RunResult {
    std::int64_t offered = 0;
    std::int64_t refused = 0;
    std::vector<std::int64_t> latencies;
};

using Receivers = std::vector<std::unique_ptr<Receiver>>;

Receivers MakeReceivers(zmq::context_t& context, const std::string& endpoint, std::int64_t count) {
    Receivers receivers;
    for (std::int64_t i = 0; i < count; ++i)
        receivers.push_back(std::make_unique<Receiver>(context, endpoint));
    return receivers;
}

// Offers `rate` frames a second for one period, each stamped with its time,
// to every receiver.
template <class Offer>
RunResult OfferAtRate(std::int64_t rate, Receivers& receivers, Offer offer) {
    RunResult result;
    for (auto& receiver : receivers)
        receiver->Start();
    const auto clients = static_cast<std::int64_t>(receivers.size());
    const auto start = Clock::now();
    const auto period = std::chrono::nanoseconds(1000000000LL / rate);
    for (std::int64_t i = 0; i < rate; ++i) {
        std::this_thread::sleep_until(start + i * period);
        result.offered += clients;
        if (!offer(static_cast<std::uint64_t>(i)))
            result.refused += clients;
    }
    std::this_thread::sleep_for(kTail);
    for (auto& receiver : receivers) {
        const std::vector<std::int64_t> latencies = receiver->Stop();
        result.latencies.insert(result.latencies.end(), latencies.begin(), latencies.end());
    }
    return result;
}

void Report(benchmark::State& state, const std::vector<RunResult>& runs, std::int64_t clients) {
    std::int64_t offered = 0, delivered = 0, refused = 0;
    std::vector<std::int64_t> latencies;
    for (const auto& run : runs) {
        offered += run.offered;
        refused += run.refused;
        delivered += static_cast<std::int64_t>(run.latencies.size());
        latencies.insert(latencies.end(), run.latencies.begin(), run.latencies.end());
    }
    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&](double p) {
        return latencies.empty() ? 0.0
                                 : latencies[static_cast<std::size_t>(p * (latencies.size() - 1))] / 1000.0;
    };
    const double seconds = std::chrono::duration<double>(kOfferPeriod).count() * runs.size();
    state.counters["delivered_per_s"] = delivered / seconds / static_cast<double>(clients);
    state.counters["drops"] = static_cast<double>(offered - delivered);
    state.counters["refused"] = static_cast<double>(refused);
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p99_us"] = percentile(0.99);
}

// The data server as the backend runs it, with one heartbeat client.
class ServerSide {
public:
    ServerSide() {
        ServerOptions options;
        options.data_server_enable_1 = options.data_server_enable_2 = options.scan_data_enable = true;
        SDKServerManager::StartUp(options);
        auto& manager = SDKServerManager::Instance();
        manager.SetDataType(DataServer::Profile);
        host_ = manager.GetDataServer()->GetHostAddress();
        heartbeat_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(manager.GetDataServer()->GetPort()));
        ::inet_pton(AF_INET, host_.c_str(), &address.sin_addr);
        ::connect(heartbeat_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        while (!manager.GetDataServer()->IsServiceAvailable())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~ServerSide() {
        ::close(heartbeat_);
        SDKServerManager::ShutDown();
    }
    std::string Endpoint() const {
        return "tcp://" + host_ + ":" +
               std::to_string(SDKServerManager::Instance().GetDataServer()->GetPublishPort());
    }

private:
    Quorvane::testing::SdkModules modules_;
    std::string host_;
    int heartbeat_ = -1;
};

// Arguments: profiles per second, points per profile, clients.
void BM_SdkDataServer(benchmark::State& state) {
    ServerSide server;
    zmq::context_t context;
    Receivers receivers = MakeReceivers(context, server.Endpoint(), state.range(2));
    KeyedProfileFrame frame = MakeFrame(static_cast<int>(state.range(1)));
    auto& manager = SDKServerManager::Instance();
    // Until the subscriptions have reached the publisher.
    for (auto& receiver : receivers) {
        for (int i = 0; i < 400 && !receiver->TakeOne(); ++i)
            manager.EnqueData(frame);
    }
    for (auto& receiver : receivers)
        receiver->Drain();
    std::vector<RunResult> runs;
    for (auto _ : state) {
        runs.push_back(OfferAtRate(state.range(0), receivers, [&](std::uint64_t key) {
            std::get<0>(frame.first) = key;
            std::get<1>(frame.first) = static_cast<std::uint64_t>(Now());
            return manager.EnqueData(frame);
        }));
    }
    Report(state, runs, state.range(2));
}

void BM_BareZmqPubSub(benchmark::State& state) {
    zmq::context_t context;
    zmq::socket_t publisher(context, zmq::socket_type::pub);
    publisher.set(zmq::sockopt::sndhwm, 2048);
    publisher.bind("tcp://127.0.0.1:10159");
    Receivers receivers = MakeReceivers(context, "tcp://127.0.0.1:10159", state.range(2));
    std::string message;
    DataChannelMessage::AppendProfileMessage(MakeFrame(static_cast<int>(state.range(1))), message);
    for (auto& receiver : receivers) {
        for (int i = 0; i < 400 && !receiver->TakeOne(); ++i)
            publisher.send(zmq::buffer(message), zmq::send_flags::dontwait);
    }
    for (auto& receiver : receivers)
        receiver->Drain();
    std::vector<RunResult> runs;
    for (auto _ : state) {
        runs.push_back(OfferAtRate(state.range(0), receivers, [&](std::uint64_t) {
            const std::uint64_t now = static_cast<std::uint64_t>(Now());
            for (int i = 0; i < 8; ++i)
                message[kTimeKeyOffset + i] = static_cast<char>(now >> (56 - 8 * i));
            return publisher.send(zmq::buffer(message), zmq::send_flags::dontwait).has_value();
        }));
    }
    Report(state, runs, state.range(2));
}

void Rates(benchmark::internal::Benchmark* b) {
    b->ArgNames({"rate", "points", "clients"});
    for (const std::int64_t rate : {241, 1000, 5000})
        b->Args({rate, 1920, 1});
    b->Args({26000, 4096, 1})->Args({26000, 4096, 4});
}

BENCHMARK(BM_SdkDataServer)->Apply(Rates)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareZmqPubSub)->Apply(Rates)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    quorvane_bench::EnterPrivateNetwork(argc, argv, QUORVANE_NETNS_RUN);
    if (std::getenv("TRANSPORT_IP") == nullptr) {
        setenv("TRANSPORT_IP", "127.0.0.1", 1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
