// Topic round-trip latency and messages per second between two processes for
// 1 KB and 1 MB payloads, through the transport and through a bare ZeroMQ
// PUB/SUB pair. A forked echo process answers both. Each benchmark runs with
// the transport's default queue limits and again with raised ones.

#include "../PrivateNetwork.h"
#include "Quorvane/transport/FlowWatch.h"
#include "Quorvane/transport/Node.h"
#include "common/utility/EndWithParent.h"

#include <benchmark/benchmark.h>
#include <zmq.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Transport::v1;

constexpr int kBatch = 50;
constexpr auto kWait = std::chrono::seconds(10);
const char* const kPartition = "bench";

NodeOptions BenchOptions() {
    NodeOptions options;
    options.SetPartition(kPartition);
    return options;
}

// ---------------------------------------------------------------- echo process

void RunTransportEcho() {
    Node node(BenchOptions());
    Node::Publisher pong = node.Advertise("/bench/pong");
    Node::Publisher ack = node.Advertise("/bench/ack");
    int received = 0;
    // The bare pair's echo sends back the very frame it received; this one
    // has to copy the bytes out of the callback once, and sends that copy
    // where it lies.
    node.SubscribeRaw("/bench/ping", [&](const char* data, std::uint32_t size, const MessageInfo&) {
        pong.PublishRaw(std::make_shared<const std::string>(data, size), kGenericMessageType);
    });
    node.SubscribeRaw("/bench/batch", [&](const char*, std::uint32_t, const MessageInfo&) { ++received; });
    node.SubscribeRaw("/bench/end", [&](const char* data, std::uint32_t size, const MessageInfo&) {
        ack.PublishRaw(std::string(data, size) + ":" + std::to_string(received), kGenericMessageType);
        received = 0;
    });
    WaitForShutdown();
}

// The next message's frames; empty when the socket failed for good. A
// signal only interrupts the wait: the echo must outlive it, or every
// later reply of the bare pair would be lost.
std::vector<zmq::message_t> ReceiveMessage(zmq::socket_t& in) {
    std::vector<zmq::message_t> frames;
    do {
        zmq::message_t frame;
        try {
            if (!in.recv(frame, zmq::recv_flags::none)) {
                continue;
            }
        } catch (const zmq::error_t& error) {
            if (error.num() == EINTR) {
                continue;
            }
            std::cerr << "bare echo: " << error.what() << std::endl;
            return {};
        }
        frames.emplace_back(std::move(frame));
    } while (frames.empty() || frames.back().more());
    return frames;
}

// Answers "ping" with "pong" and counts "batch" until "end", on bare sockets.
void RunZmqEcho(zmq::context_t& context, zmq::socket_t& in, zmq::socket_t& out) {
    int received = 0;
    while (true) {
        std::vector<zmq::message_t> frames = ReceiveMessage(in);
        if (frames.empty()) return;
        if (frames.size() < 2) continue;
        const std::string topic = frames[0].to_string();
        if (topic == "ping") {
            out.send(zmq::buffer(std::string("pong")), zmq::send_flags::sndmore);
            out.send(frames[1], zmq::send_flags::none);
        } else if (topic == "batch") {
            ++received;
        } else if (topic == "end") {
            out.send(zmq::buffer(std::string("ack")), zmq::send_flags::sndmore);
            out.send(zmq::buffer(frames[1].to_string() + ":" + std::to_string(received)), zmq::send_flags::none);
            received = 0;
        }
    }
}

pid_t StartEcho(std::string& zmqIn, std::string& zmqOut) {
    int endpoints[2];
    if (::pipe(endpoints) != 0) return -1;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        Quorvane::utility::EndWithParent(parent);
        ::close(endpoints[0]);
        zmq::context_t context;
        zmq::socket_t in(context, zmq::socket_type::sub);
        zmq::socket_t out(context, zmq::socket_type::pub);
        in.set(zmq::sockopt::subscribe, "");
        in.bind("tcp://127.0.0.1:*");
        out.bind("tcp://127.0.0.1:*");
        const std::string text = in.get(zmq::sockopt::last_endpoint) + "\n" + out.get(zmq::sockopt::last_endpoint) + "\n";
        [[maybe_unused]] const ssize_t written = ::write(endpoints[1], text.data(), text.size());
        std::thread zmqEcho([&] { RunZmqEcho(context, in, out); });
        zmqEcho.detach();
        RunTransportEcho();
        std::_Exit(0);
    }
    ::close(endpoints[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while (std::count(text.begin(), text.end(), '\n') < 2 && (n = ::read(endpoints[0], buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(endpoints[0]);
    const std::size_t split = text.find('\n');
    zmqIn = text.substr(0, split);
    zmqOut = text.substr(split + 1, text.find('\n', split + 1) - split - 1);
    return pid;
}

std::string g_zmqIn;
std::string g_zmqOut;
// The transport's queue limits in this process, shown beside its results.
std::string g_queueLabel;

// ---------------------------------------------------------------- transport side

// Replies from the echo process. Acknowledgements are "tag:count", so a late
// answer to an earlier batch is never taken for the current one.
//
// The transport hands each reply over from its reception thread, a second
// thread the bare pair's client has no need of. A waiter that went to sleep
// would pay that thread's wake-up on top of every short round trip (several
// system calls and a trip through the scheduler), so while replies come
// quickly the waiter watches the count for a while before it sleeps, giving
// its core away between looks; the reception thread calls the kernel only
// when someone sleeps. A core given to a busy thread comes back only when
// that thread's time slice ends, milliseconds later, where a sleeper is let
// in at once when woken: so a waiter kept from its core while watching waits
// asleep for a while, as the bare pair's client always does. Slow replies
// (large payloads) are waited for asleep at once: a waiter that watched for
// them would only take a core from the threads moving the data.
class Replies {
public:
    void Add(const char* data, std::size_t size) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
            last_.assign(data, size);
            published_.store(count_, std::memory_order_release);
        }
        // A sleeper counted itself under the lock before it looked at the
        // count, so it either saw this reply or is counted here. Woken
        // outside the lock, it does not block on it at once.
        if (sleepers_.load() > 0) {
            signal_.notify_all();
        }
    }
    // Waits until more than `seen` replies have arrived.
    bool WaitBeyond(std::uint64_t seen, std::chrono::milliseconds timeout) {
        const auto start = std::chrono::steady_clock::now();
        const bool arrived = Watch(seen, start) || Sleep(timeout, [&] { return count_ > seen; });
        Took(start);
        return arrived;
    }
    // Waits for the acknowledgement of one tag, sent when `seen` replies had
    // arrived; the number of batch messages it counted, or -1.
    long long WaitForTag(const std::string& tag, std::uint64_t seen, std::chrono::milliseconds timeout) {
        const auto start = std::chrono::steady_clock::now();
        const std::string prefix = tag + ":";
        Watch(seen, start);
        const bool arrived = Sleep(timeout, [&] { return last_.rfind(prefix, 0) == 0; });
        Took(start);
        if (!arrived) {
            return -1;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        return std::atoll(last_.c_str() + prefix.size());
    }
    std::uint64_t Count() { return published_.load(std::memory_order_acquire); }

private:
    // Longer than a short loopback round trip on a busy machine, short
    // enough to leave the cores to others when the answer is slow.
    static constexpr std::chrono::microseconds kWatch{300};
    // A time between two looks that means another thread kept the waiter
    // from its core; the waiter then waits asleep for a while, as the
    // reception thread does.
    static constexpr std::chrono::microseconds kLostCore{500};

    // True when a reply beyond `seen` arrived while watching.
    bool Watch(std::uint64_t seen, std::chrono::steady_clock::time_point start) {
        if (!watch_ || rest_.Resting(start)) {
            return false;
        }
        const auto until = start + kWatch;
        while (published_.load(std::memory_order_acquire) <= seen) {
            const auto look = std::chrono::steady_clock::now();
            if (look >= until) {
                return false;
            }
            std::this_thread::yield();
            // Checked after every yield, also when the reply came meanwhile:
            // one found after a lost core still cost a slice.
            const auto back = std::chrono::steady_clock::now();
            if (back - look > kLostCore) {
                rest_.Lost(back);
                return published_.load(std::memory_order_acquire) > seen;
            }
        }
        return true;
    }
    // The next wait watches only if this reply came within the watch.
    void Took(std::chrono::steady_clock::time_point start) {
        watch_ = std::chrono::steady_clock::now() - start < kWatch;
    }
    // Waits asleep, under the lock, until `ready` holds.
    template <class Predicate>
    bool Sleep(std::chrono::milliseconds timeout, Predicate ready) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++sleepers_;
        const bool result = signal_.wait_for(lock, timeout, ready);
        --sleepers_;
        return result;
    }

    std::mutex mutex_;
    std::condition_variable signal_;
    // Guarded by mutex_.
    std::uint64_t count_ = 0;
    std::string last_;
    // count_, readable without the lock.
    std::atomic<std::uint64_t> published_{0};
    std::atomic<int> sleepers_{0};
    // The waiting thread's own.
    bool watch_ = true;
    WatchRest rest_{std::chrono::milliseconds(5), std::chrono::milliseconds(200), std::chrono::seconds(1)};
};

// The two clients offer the same four operations, so both are measured by
// the same loops below.
struct TransportClient {
    TransportClient() : node(BenchOptions()) {
        ping = node.Advertise("/bench/ping");
        batch = node.Advertise("/bench/batch");
        end = node.Advertise("/bench/end");
        node.SubscribeRaw("/bench/pong",
                          [this](const char* d, std::uint32_t s, const MessageInfo&) { pongs.Add(d, s); });
        node.SubscribeRaw("/bench/ack",
                          [this](const char* d, std::uint32_t s, const MessageInfo&) { acks.Add(d, s); });
    }
    static TransportClient& Get() {
        static TransportClient client;
        return client;
    }

    bool PingAndWait(const std::string& payload, std::chrono::milliseconds timeout) {
        const auto seen = pongs.Count();
        ping.PublishRaw(payload, kGenericMessageType);
        return pongs.WaitBeyond(seen, timeout);
    }
    void SendBatch(const std::string& payload) { batch.PublishRaw(payload, kGenericMessageType); }
    // Sends the end of a batch; the number of batch messages the echo counted, or -1.
    long long EndAndWait(std::chrono::milliseconds timeout) {
        const std::string tag = std::to_string(++tags);
        const auto seen = acks.Count();
        end.PublishRaw(tag, kGenericMessageType);
        return acks.WaitForTag(tag, seen, timeout);
    }

    Node node;
    Node::Publisher ping, batch, end;
    Replies pongs, acks;
    std::uint64_t tags = 0;
};

struct ZmqClient {
    ZmqClient() : out(context, zmq::socket_type::pub), in(context, zmq::socket_type::sub) {
        out.connect(g_zmqIn);
        in.set(zmq::sockopt::subscribe, "");
        in.connect(g_zmqOut);
    }
    static ZmqClient& Get() {
        static ZmqClient client;
        return client;
    }

    bool PingAndWait(const std::string& payload, std::chrono::milliseconds timeout) {
        Send("ping", payload);
        return !Receive(timeout).empty();
    }
    void SendBatch(const std::string& payload) { Send("batch", payload); }
    long long EndAndWait(std::chrono::milliseconds timeout) {
        const std::string tag = std::to_string(++tags);
        Send("end", tag);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        const std::string prefix = tag + ":";
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = Receive(std::chrono::milliseconds(100));
            if (text.rfind(prefix, 0) == 0) {
                return std::atoll(text.c_str() + prefix.size());
            }
        }
        return -1;
    }

    void Send(const std::string& topic, const std::string& payload) {
        out.send(zmq::buffer(topic), zmq::send_flags::sndmore);
        out.send(zmq::buffer(payload), zmq::send_flags::none);
    }
    // The last frame of the next message, or "" after the time-out.
    std::string Receive(std::chrono::milliseconds timeout) {
        zmq::pollitem_t item{in.handle(), 0, ZMQ_POLLIN, 0};
        if (zmq::poll(&item, 1, timeout) <= 0) return "";
        zmq::message_t frame;
        do {
            if (!in.recv(frame, zmq::recv_flags::none)) return "";
        } while (frame.more());
        return frame.to_string();
    }

    zmq::context_t context;
    zmq::socket_t out;
    zmq::socket_t in;
    std::uint64_t tags = 0;
};

// Waits until every topic is connected both ways: a subscriber may be
// announced before its connection is up, so only a reply proves it.
template <class Client>
bool WarmUp(Client& client) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    const auto step = std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < deadline && !client.PingAndWait("warm-up", step)) {
    }
    while (std::chrono::steady_clock::now() < deadline) {
        client.SendBatch("warm-up");
        if (client.EndAndWait(step) > 0) {
            return true;
        }
    }
    return false;
}

template <class Client>
void RoundTrip(benchmark::State& state) {
    Client& client = Client::Get();
    if (!WarmUp(client)) {
        state.SkipWithError("echo process not reached");
        return;
    }
    const std::string payload(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        if (!client.PingAndWait(payload, kWait)) {
            state.SkipWithError("reply lost");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(g_queueLabel);
}

template <class Client>
void Messages(benchmark::State& state) {
    Client& client = Client::Get();
    if (!WarmUp(client)) {
        state.SkipWithError("echo process not reached");
        return;
    }
    const std::string payload(static_cast<std::size_t>(state.range(0)), 'x');
    std::int64_t delivered = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            client.SendBatch(payload);
        }
        const long long count = client.EndAndWait(kWait);
        if (count < 0) {
            state.SkipWithError("acknowledgement lost");
            return;
        }
        delivered += count;
    }
    state.SetItemsProcessed(delivered);
    state.SetBytesProcessed(delivered * state.range(0));
    state.counters["lost"] = static_cast<double>(state.iterations() * kBatch - delivered);
    state.SetLabel(g_queueLabel);
}

void BM_TransportRoundTrip(benchmark::State& state) { RoundTrip<TransportClient>(state); }
void BM_ZmqRoundTrip(benchmark::State& state) { RoundTrip<ZmqClient>(state); }
void BM_TransportMessages(benchmark::State& state) { Messages<TransportClient>(state); }
void BM_ZmqMessages(benchmark::State& state) { Messages<ZmqClient>(state); }

constexpr std::int64_t kSmall = 1024;
constexpr std::int64_t kLarge = 1024 * 1024;

BENCHMARK(BM_TransportRoundTrip)->Arg(kSmall)->Arg(kLarge)->UseRealTime();
BENCHMARK(BM_ZmqRoundTrip)->Arg(kSmall)->Arg(kLarge)->UseRealTime();
BENCHMARK(BM_TransportMessages)->Arg(kSmall)->Arg(kLarge)->UseRealTime();
BENCHMARK(BM_ZmqMessages)->Arg(kSmall)->Arg(kLarge)->UseRealTime();

// Runs every benchmark twice, each time in a process of its own (a node
// reads its queue limits once, when its process makes it): with the
// transport's own default limits (100 messages) and with the 1000 messages a
// bare ZeroMQ socket queues. Answers the worst exit status.
int RunBothQueueLimits(char** argv) {
    int worst = 0;
    const pid_t parent = ::getpid();
    for (const char* limit : {"default", "1000"}) {
        const pid_t child = ::fork();
        if (child == 0) {
            Quorvane::utility::EndWithParent(parent);
            setenv("QUORVANE_BENCH_QUEUE", limit, 1);
            ::execv("/proc/self/exe", argv);
            std::_Exit(127);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            worst = std::max(worst, 1);
            continue;
        }
        worst = std::max(worst, WEXITSTATUS(status));
    }
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    quorvane_bench::EnterPrivateNetwork(argc, argv, QUORVANE_NETNS_RUN);
    const char* queue = std::getenv("QUORVANE_BENCH_QUEUE");
    if (queue == nullptr) {
        return RunBothQueueLimits(argv);
    }
    if (std::getenv("TRANSPORT_IP") == nullptr) {
        setenv("TRANSPORT_IP", "127.0.0.1", 1);
    }
    if (std::string(queue) == "default") {
        unsetenv("TRANSPORT_SNDHWM");
        unsetenv("TRANSPORT_RCVHWM");
        g_queueLabel = "transport queues: default";
    } else {
        setenv("TRANSPORT_SNDHWM", queue, 1);
        setenv("TRANSPORT_RCVHWM", queue, 1);
        g_queueLabel = std::string("transport queues: ") + queue;
    }
    const pid_t echo = StartEcho(g_zmqIn, g_zmqOut);
    if (echo <= 0) {
        std::cerr << "Unable to start the echo process" << std::endl;
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::kill(echo, SIGTERM);
    ::waitpid(echo, nullptr, 0);
    std::_Exit(0);
}
