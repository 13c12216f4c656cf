// Profiles offered at 241, 1000 and 5000 per second (1920 points), and at the
// fastest camera's 26,000 per second (4096 points) to one and to four
// clients, through the SDK data server to subscribers on loopback that
// receive and decode as the SDK client does, and the same messages through a
// bare ZeroMQ PUB/SUB pair to subscribers of the same kind: delivered per
// second and client, drops counted per client (offered to it but never
// received by it, refused by the server included), the p50 and p99 latency
// from offering to the decoded profile, and what an offer costs the
// offering thread (the capture loop's share of the channel). In the rows
// apart the server and the bare pair take half-second turns, eight each; in
// the rows together every frame goes to both in the same period, eight
// half-second turns, so both meet the machine in the same states at the same
// moments. The bare pair's figures carry "bare_". The camera-rate rows run
// once more with a second bare pair, built alike, in the server's place
// (`BM_BarePairBesideBarePair`): how far apart the host alone sets two equal
// pairs' p99.

#include "../PrivateNetwork.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/sdk_server/SDKServerManager.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"
#include "SdkDataClient.h"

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
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Quorvane;
using Clock = std::chrono::steady_clock;

// One turn's offering time. The host's load swings over seconds: a swing
// that falls in one side's turn sets that side's p99, so short turns, many
// of them, let both sides meet the same swings.
constexpr auto kOfferPeriod = std::chrono::milliseconds(500);
constexpr int kTurnsPerSide = 8;
constexpr auto kTail = std::chrono::milliseconds(500);
// Version (4 + 7 bytes) and type GUID (4 + 36 bytes), then the frame key;
// the time key after it carries the offering time.
constexpr std::size_t kFrameKeyOffset = 4 + 7 + 4 + 36;
constexpr std::size_t kTimeKeyOffset = kFrameKeyOffset + 8;

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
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

// The receive queue limit of the SDK's data client.
constexpr int kClientReceiveHighWaterMark = 10240;
// The send queue limit the data server sets for profiles.
constexpr int kProfileSendHighWaterMark = 2048;

// Keeps the last profile frame the SDK client's decoding handed over.
class ProfileSink : public velnor::IFrameCallbackInterface {
public:
    void tools_block_data_notify(std::shared_ptr<velnor::ToolsBlockDataList>) override {}
    void image_notify(std::shared_ptr<velnor::FrameImage>) override {}
    void point_cloud_notify(std::shared_ptr<velnor::FramePointCloud>) override {}
    void profile_notify(std::shared_ptr<velnor::FrameProfile> profile) override { last = std::move(profile); }
    std::shared_ptr<velnor::FrameProfile> last;
};

// A subscriber as an SDK client runs it, as a thread of this process like
// every side's: its own context (so its own I/O thread), the client's
// receive queue limit, and every message decoded on the receiving thread
// the way the client does.
// It keeps the latency of every decoded profile and which frame keys came,
// so a client that misses a profile is seen although the others got it.
class Receiver {
public:
    explicit Receiver(const std::string& endpoint) : context_(1), socket_(context_, zmq::socket_type::sub) {
        socket_.set(zmq::sockopt::subscribe, "");
        socket_.set(zmq::sockopt::rcvtimeo, 50);
        socket_.set(zmq::sockopt::rcvhwm, kClientReceiveHighWaterMark);
        socket_.connect(endpoint);
    }
    // Takes one message if one comes within the receive time-out.
    bool TakeOne() {
        zmq::message_t message;
        if (!socket_.recv(message))
            return false;
        sink_.last.reset();
        if (!velnor::SdkDataClient::DeliverMessage(message.data(), message.size(), sink_, 0) || !sink_.last) {
            ++malformed_;
            return true;
        }
        latencies_.push_back(Now() - static_cast<std::int64_t>(sink_.last->time_stamp));
        const std::uint64_t key = sink_.last->frame_number;
        if (key < seen_.size() && !seen_[key]) {
            seen_[key] = true;
            ++distinct_;
        }
        return true;
    }
    // Keys 0 .. keys - 1 are offered in this run.
    void Start(std::uint64_t keys) {
        latencies_.clear();
        seen_.assign(keys, false);
        distinct_ = 0;
        stop_ = false;
        thread_ = std::thread([this] {
            while (!stop_)
                TakeOne();
        });
    }
    void Stop() {
        stop_ = true;
        thread_.join();
    }
    const std::vector<std::int64_t>& Latencies() const { return latencies_; }
    // Offered keys that arrived and decoded, each counted once.
    std::int64_t Distinct() const { return distinct_; }
    std::int64_t Malformed() const { return malformed_; }
    void Drain() {
        while (TakeOne()) {
        }
        latencies_.clear();
    }

private:
    zmq::context_t context_;
    zmq::socket_t socket_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    ProfileSink sink_;
    std::vector<std::int64_t> latencies_;
    std::vector<bool> seen_;
    std::int64_t distinct_ = 0;
    std::int64_t malformed_ = 0;
};

struct RunResult {
    std::int64_t offered = 0;            // per client
    std::int64_t refused = 0;            // per client
    std::vector<std::int64_t> received;  // distinct keys, per client
    std::vector<std::int64_t> latencies;
    std::vector<std::int64_t> offer_costs;  // ns per offer call
};

using Receivers = std::vector<std::unique_ptr<Receiver>>;

// Clients that connect one after another, as they do in use: each receives
// before the next connects (the publisher gives a connection to its least
// busy I/O thread only once it knows the earlier ones). Sends until every
// subscription has reached the publisher, then the receivers are emptied.
template <class Send>
Receivers ConnectReceivers(const std::string& endpoint, std::int64_t count, Send send) {
    Receivers receivers;
    for (std::int64_t i = 0; i < count; ++i) {
        receivers.push_back(std::make_unique<Receiver>(endpoint));
        for (int tries = 0; tries < 400 && !receivers.back()->TakeOne(); ++tries)
            send();
    }
    for (auto& receiver : receivers)
        receiver->Drain();
    return receivers;
}

// One side of a row: its receivers, how a frame is offered to it and what
// its turns gave.
struct Side {
    Receivers receivers;
    std::function<bool(std::uint64_t)> offer;
    std::vector<RunResult> runs;
};

// Offers `rate` frames a second for one turn, each with its key and
// stamped with its time, to every receiver of every side given. With more
// than one side each frame goes to all of them within the same period, the
// side that is offered first changing from frame to frame, so a stall of
// the host meets every side alike.
void OfferAtRate(std::int64_t rate, const std::vector<Side*>& sides) {
    const std::int64_t count = rate * kOfferPeriod / std::chrono::seconds(1);
    std::vector<RunResult> results(sides.size());
    for (Side* side : sides) {
        for (auto& receiver : side->receivers)
            receiver->Start(static_cast<std::uint64_t>(count));
    }
    const auto start = Clock::now();
    const auto period = std::chrono::nanoseconds(1000000000LL / rate);
    for (std::int64_t i = 0; i < count; ++i) {
        std::this_thread::sleep_until(start + i * period);
        for (std::size_t n = 0; n < sides.size(); ++n) {
            const std::size_t s = (n + static_cast<std::size_t>(i)) % sides.size();
            RunResult& result = results[s];
            ++result.offered;
            const std::int64_t before = Now();
            if (!sides[s]->offer(static_cast<std::uint64_t>(i)))
                ++result.refused;
            result.offer_costs.push_back(Now() - before);
        }
    }
    std::this_thread::sleep_for(kTail);
    for (std::size_t s = 0; s < sides.size(); ++s) {
        for (auto& receiver : sides[s]->receivers) {
            receiver->Stop();
            results[s].received.push_back(receiver->Distinct());
            results[s].latencies.insert(results[s].latencies.end(), receiver->Latencies().begin(),
                                        receiver->Latencies().end());
        }
        sides[s]->runs.push_back(std::move(results[s]));
    }
}

// Per client: delivered per second (the mean and the worst client) and
// drops (offered to that client but never received by it, refused by the
// server included; the sum over clients and the worst client's).
void Report(benchmark::State& state, const std::string& prefix, const std::vector<RunResult>& runs,
            const Receivers& receivers) {
    const auto clients = static_cast<std::int64_t>(receivers.size());
    std::int64_t delivered = 0, drops = 0, refused = 0, malformed = 0;
    for (const auto& receiver : receivers)
        malformed += receiver->Malformed();
    std::vector<std::int64_t> perClientDelivered(static_cast<std::size_t>(clients), 0);
    std::vector<std::int64_t> perClientDrops(static_cast<std::size_t>(clients), 0);
    std::vector<std::int64_t> latencies, offerCosts;
    for (const auto& run : runs) {
        offerCosts.insert(offerCosts.end(), run.offer_costs.begin(), run.offer_costs.end());
        refused += run.refused;
        for (std::size_t c = 0; c < run.received.size(); ++c) {
            delivered += run.received[c];
            perClientDelivered[c] += run.received[c];
            perClientDrops[c] += run.offered - run.received[c];
            drops += run.offered - run.received[c];
        }
        latencies.insert(latencies.end(), run.latencies.begin(), run.latencies.end());
    }
    std::sort(latencies.begin(), latencies.end());
    std::sort(offerCosts.begin(), offerCosts.end());
    const auto microseconds = [](const std::vector<std::int64_t>& sorted, double p) {
        return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(p * (sorted.size() - 1))] / 1000.0;
    };
    const auto percentile = [&](double p) { return microseconds(latencies, p); };
    const double seconds = std::chrono::duration<double>(kOfferPeriod).count() * runs.size();
    auto& counters = state.counters;
    counters[prefix + "delivered_per_s"] = delivered / seconds / static_cast<double>(clients);
    counters[prefix + "worst_client_per_s"] =
        *std::min_element(perClientDelivered.begin(), perClientDelivered.end()) / seconds;
    counters[prefix + "drops"] = static_cast<double>(drops);
    counters[prefix + "worst_client_drops"] =
        static_cast<double>(*std::max_element(perClientDrops.begin(), perClientDrops.end()));
    counters[prefix + "refused"] = static_cast<double>(refused);
    counters[prefix + "malformed"] = static_cast<double>(malformed);
    counters[prefix + "p50_us"] = percentile(0.50);
    counters[prefix + "p99_us"] = percentile(0.99);
    // The median turn's p99: what a swing of the host in a single turn does
    // not move.
    std::vector<double> turnP99;
    for (const auto& run : runs) {
        std::vector<std::int64_t> sorted = run.latencies;
        std::sort(sorted.begin(), sorted.end());
        turnP99.push_back(microseconds(sorted, 0.99));
    }
    std::sort(turnP99.begin(), turnP99.end());
    counters[prefix + "turn_p99_median_us"] =
        turnP99.empty() ? 0.0 : (turnP99[(turnP99.size() - 1) / 2] + turnP99[turnP99.size() / 2]) / 2;
    counters[prefix + "offer_p50_us"] = microseconds(offerCosts, 0.50);
    counters[prefix + "offer_p99_us"] = microseconds(offerCosts, 0.99);
}

// The data server as the backend runs it, with one heartbeat client.
class ServerSide {
public:
    explicit ServerSide(int points) : frame_(MakeFrame(points)) {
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
    // A profile with no key of the run's.
    void Warm() {
        std::get<0>(frame_.first) = std::numeric_limits<std::uint64_t>::max();
        SDKServerManager::Instance().EnqueData(frame_);
    }
    bool Offer(std::uint64_t key) {
        std::get<0>(frame_.first) = key;
        std::get<1>(frame_.first) = static_cast<std::uint64_t>(Now());
        return SDKServerManager::Instance().EnqueData(frame_);
    }

private:
    Quorvane::testing::SdkModules modules_;
    KeyedProfileFrame frame_;
    std::string host_;
    int heartbeat_ = -1;
};

// One PUB and its SUBs with nothing of ours between them: the publisher in
// a context of its own with as many I/O threads as the data server's, the
// same send queue limit, and the message the server sends, pre-encoded.
class BarePair {
public:
    BarePair(int points, int port)
        : endpoint_("tcp://127.0.0.1:" + std::to_string(port)),
          context_(DataServer::kPublishIoThreads),
          publisher_(context_, zmq::socket_type::pub) {
        publisher_.set(zmq::sockopt::sndhwm, kProfileSendHighWaterMark);
        publisher_.bind(endpoint_);
        DataChannelMessage::AppendProfileMessage(MakeFrame(points), message_);
    }
    const std::string& Endpoint() const { return endpoint_; }
    void Warm() {
        Stamp(kFrameKeyOffset, std::numeric_limits<std::uint64_t>::max());
        publisher_.send(zmq::buffer(message_), zmq::send_flags::dontwait);
    }
    bool Offer(std::uint64_t key) {
        Stamp(kFrameKeyOffset, key);
        Stamp(kTimeKeyOffset, static_cast<std::uint64_t>(Now()));
        return publisher_.send(zmq::buffer(message_), zmq::send_flags::dontwait).has_value();
    }

private:
    void Stamp(std::size_t offset, std::uint64_t value) {
        for (int i = 0; i < 8; ++i)
            message_[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (56 - 8 * i));
    }
    std::string endpoint_;
    zmq::context_t context_;
    zmq::socket_t publisher_;
    std::string message_;
};

constexpr int kBarePort = 10159;
constexpr int kTwinPort = 10161;

// Arguments: profiles per second, points per profile, clients, together.
// Apart (0), each iteration is one turn through `first` and one through the
// bare pair, which goes first changing from one to the next. Together (1),
// each iteration is one turn in which every frame goes to both, so the two
// sides meet the host's swings at the same moments, not in turns that one
// swing can fall into alone. `first` reports without a prefix.
template <class First>
void RunBesideBarePair(benchmark::State& state, First& first) {
    const std::int64_t rate = state.range(0);
    const int points = static_cast<int>(state.range(1));
    const bool together = state.range(3) != 0;
    BarePair bare(points, kBarePort);
    Side firstSide{ConnectReceivers(first.Endpoint(), state.range(2), [&] { first.Warm(); }),
                   [&](std::uint64_t key) { return first.Offer(key); },
                   {}};
    Side bareSide{ConnectReceivers(bare.Endpoint(), state.range(2), [&] { bare.Warm(); }),
                  [&](std::uint64_t key) { return bare.Offer(key); },
                  {}};
    bool firstFirst = true;
    for (auto _ : state) {
        if (together) {
            OfferAtRate(rate, {&firstSide, &bareSide});
            continue;
        }
        for (int turn = 0; turn < 2; ++turn)
            OfferAtRate(rate, {(turn == 0) == firstFirst ? &firstSide : &bareSide});
        firstFirst = !firstFirst;
    }
    Report(state, "", firstSide.runs, firstSide.receivers);
    Report(state, "bare_", bareSide.runs, bareSide.receivers);
    state.counters["p99_ratio"] = state.counters["p99_us"] / state.counters["bare_p99_us"];
}

void BM_SdkDataServerBesideBarePair(benchmark::State& state) {
    ServerSide server(static_cast<int>(state.range(1)));
    RunBesideBarePair(state, server);
}

// The same rows with a second bare pair, built alike, where the server
// stands: how often the host alone puts one pair's p99 past the other's.
void BM_BarePairBesideBarePair(benchmark::State& state) {
    BarePair twin(static_cast<int>(state.range(1)), kTwinPort);
    RunBesideBarePair(state, twin);
}

void RegisterRows() {
    struct Row {
        std::int64_t rate, points, clients, together;
    };
    const Row rows[] = {{241, 1920, 1, 0},   {1000, 1920, 1, 0},  {5000, 1920, 1, 0}, {26000, 4096, 1, 0},
                        {26000, 4096, 4, 0}, {26000, 4096, 1, 1}, {26000, 4096, 4, 1}};
    const auto add = [](const char* name, void (*body)(benchmark::State&), const Row& row) {
        benchmark::RegisterBenchmark(name, body)
            ->ArgNames({"rate", "points", "clients", "together"})
            ->Args({row.rate, row.points, row.clients, row.together})
            ->Iterations(kTurnsPerSide)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    };
    for (const Row& row : rows)
        add("BM_SdkDataServerBesideBarePair", &BM_SdkDataServerBesideBarePair, row);
    for (const Row& row : rows) {
        if (row.rate == 26000)
            add("BM_BarePairBesideBarePair", &BM_BarePairBesideBarePair, row);
    }
}

}  // namespace

int main(int argc, char** argv) {
    quorvane_bench::EnterPrivateNetwork(argc, argv, QUORVANE_NETNS_RUN);
    if (std::getenv("TRANSPORT_IP") == nullptr) {
        setenv("TRANSPORT_IP", "127.0.0.1", 1);
    }
    RegisterRows();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
