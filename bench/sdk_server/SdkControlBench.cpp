// Round trips of a control-sized packet through one SDK TCP service: a raw
// client sends a framed packet, the service's receive path hands it to its
// hook, which broadcasts it back through the send path. One client, and four
// clients taking turns.

#include "../PrivateNetwork.h"
#include "Quorvane/sdk_server/TCPServiceBase.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kEchoPort = 10271;

class EchoServer : public Quorvane::TCPServiceBase {
public:
    EchoServer() : TCPServiceBase(kEchoPort) {}
    ~EchoServer() override { EchoServer::UnInitServer(); }
    void ProcessRecMsg(const std::string& packet) override {
        rawc::com::Packet echo;
        echo.append(packet.data(), packet.size());
        BroadMessageImp(echo);
    }
};

class RawClient {
public:
    RawClient() {
        descriptor_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kEchoPort);
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        ::connect(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    ~RawClient() { ::close(descriptor_); }
    bool Send(const std::string& frame) {
        return ::send(descriptor_, frame.data(), frame.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(frame.size());
    }
    // Reads exactly size bytes.
    bool Receive(std::size_t size) {
        buffer_.resize(size);
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::recv(descriptor_, buffer_.data() + got, size - got, 0);
            if (n <= 0) {
                return false;
            }
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int descriptor_ = -1;
    std::string buffer_;
};

// A control request's size: version, GUID and a few arguments in one string.
std::string ControlFrame() {
    const std::string body(60, 'c');
    std::string packet;
    for (std::uint32_t value :
         {static_cast<std::uint32_t>(body.size() + 4), static_cast<std::uint32_t>(body.size())}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            packet.push_back(static_cast<char>((value >> shift) & 0xFFu));
        }
    }
    return packet + body;
}

void BM_ControlRoundTrip(benchmark::State& state) {
    EchoServer server;
    if (!server.InitServer()) {
        state.SkipWithError("cannot listen");
        return;
    }
    const auto clientCount = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<RawClient>> clients;
    for (std::size_t i = 0; i < clientCount; ++i) {
        clients.push_back(std::make_unique<RawClient>());
    }
    while (server.GetConnectClientList().size() < clientCount) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string frame = ControlFrame();
    std::size_t turn = 0;
    for (auto _ : state) {
        // Every client gets each echo: each reads one frame per round trip.
        if (!clients[turn]->Send(frame)) {
            state.SkipWithError("send failed");
            break;
        }
        for (auto& client : clients) {
            if (!client->Receive(frame.size())) {
                state.SkipWithError("receive failed");
                return;
            }
        }
        turn = (turn + 1) % clientCount;
    }
    state.counters["round_trips_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ControlRoundTrip)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    quorvane_bench::EnterPrivateNetwork(argc, argv, QUORVANE_NETNS_RUN);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
