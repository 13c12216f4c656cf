#include "CommonLib/protocol/EthernetAsciiBufferMapImp.h"

#include "CommonLib/protocol/EthernetAsciiControlVisitor.h"
#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "CommonLib/protocol/ProtocolManager.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane {
namespace {

using namespace std::chrono_literals;

// A plain TCP client on loopback.
class TextClient {
public:
    explicit TextClient(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~TextClient() { ::close(fd_); }
    bool Connected() const { return connected_; }
    void Send(const std::string& text) {
        ASSERT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }
    // Reads until `size` bytes came or the time is up.
    std::string Read(std::size_t size, std::chrono::milliseconds within = 20s) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (text.size() < size && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) {
                continue;
            }
            char data[65536];
            const ssize_t got = ::recv(fd_, data, std::min(sizeof data, size - text.size()), 0);
            if (got <= 0) {
                closed_ = true;
                break;
            }
            text.append(data, static_cast<std::size_t>(got));
        }
        return text;
    }
    // Drains until the server closes the connection or the time is up.
    bool ClosedByServer(std::chrono::milliseconds within = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (!closed_ && std::chrono::steady_clock::now() < deadline) {
            Read(1 << 20, 100ms);
        }
        return closed_;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

// The queue and the hub as the server sees them.
struct ServerSide {
    std::mutex mutex;
    std::deque<std::string> queued;
    std::vector<std::string> posted;
    std::shared_ptr<outpro::EthernetAsciiProtocol> protocol =
        std::make_shared<outpro::EthernetAsciiProtocol>();

    EthernetAsciiBufferMapImp::Hooks Hooks() {
        EthernetAsciiBufferMapImp::Hooks hooks;
        hooks.commands.protocol = [this] { return protocol; };
        hooks.commands.request_in_progress = [] { return false; };
        hooks.commands.request_play = [this](bool play) {
            std::lock_guard<std::mutex> lock(mutex);
            posted.push_back(play ? "play" : "stop");
        };
        hooks.commands.request_switch_job = [this](std::uint32_t job) {
            std::lock_guard<std::mutex> lock(mutex);
            posted.push_back("job " + std::to_string(job));
        };
        hooks.take_string = [this]() -> std::shared_ptr<std::string> {
            std::lock_guard<std::mutex> lock(mutex);
            if (queued.empty()) {
                return nullptr;
            }
            auto text = std::make_shared<std::string>(std::move(queued.front()));
            queued.pop_front();
            return text;
        };
        return hooks;
    }
    void Queue(std::string text) {
        std::lock_guard<std::mutex> lock(mutex);
        queued.push_back(std::move(text));
    }
    std::vector<std::string> Posted() {
        std::lock_guard<std::mutex> lock(mutex);
        return posted;
    }
};

bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(EthernetAsciiServer, TwoClientsGetEveryStringAndTheirCommandsAnswered) {
    ServerSide side;
    EthernetAsciiBufferMapImp server(0, side.Hooks());
    ASSERT_TRUE(server.WaitListening());
    TextClient first(server.Port());
    TextClient second(server.Port());
    ASSERT_TRUE(first.Connected() && second.Connected());
    ASSERT_TRUE(WaitUntil([&] { return server.HasClient(); }));
    // Both accepted before any string is queued.
    first.Send("stop\r\n");
    second.Send("stop\r\n");
    EXPECT_EQ(first.Read(9), "Stop OK\r\n");
    EXPECT_EQ(second.Read(9), "Stop OK\r\n");

    std::string all;
    for (int k = 0; k < 10; ++k) {
        const std::string text = "M" + std::to_string(k) + ",V" + std::to_string(k * 1000) + ",D1\r\n";
        side.Queue(text);
        all += text;
    }
    EXPECT_EQ(first.Read(all.size()), all);
    EXPECT_EQ(second.Read(all.size()), all);

    first.Send("sta");
    std::this_thread::sleep_for(20ms);
    first.Send("rt\r\nSTOP\r\n");
    EXPECT_EQ(first.Read(19), "Start OK\r\nStop OK\r\n");
    second.Send("hello\r\nswitchjob,3\r\nswitchjob,x\r\n");
    EXPECT_EQ(second.Read(34), "switchjob,3 OK \r\nswitchjob,x OK \r\n");
    EXPECT_EQ(side.Posted(), (std::vector<std::string>{"stop", "stop", "play", "stop", "job 3"}));
}

TEST(EthernetAsciiServer, StalledClientIsDroppedAndTheOtherReadsOn) {
    ServerSide side;
    EthernetAsciiBufferMapImp server(0, side.Hooks());
    ASSERT_TRUE(server.WaitListening());
    TextClient stalled(server.Port());
    TextClient reader(server.Port());
    reader.Send("stop\r\n");
    ASSERT_EQ(reader.Read(9), "Stop OK\r\n");
    stalled.Send("stop\r\n");
    ASSERT_TRUE(WaitUntil([&] { return side.Posted().size() == 2; }));

    const std::string big(64 * 1024, 'r');
    const int strings = 400;
    for (int k = 0; k < strings; ++k) {
        side.Queue(big);
    }
    const std::string got = reader.Read(big.size() * strings, 60s);
    EXPECT_EQ(got.size(), big.size() * strings);
    EXPECT_TRUE(stalled.ClosedByServer());
}

// A client that begins a command and never ends it is closed after the
// time-out; one that sends nothing (it only takes the results) stays.
TEST(EthernetAsciiServer, AnUnfinishedCommandClosesItsConnectionAfterTheTimeOut) {
    ServerSide side;
    EthernetAsciiBufferMapImp server(0, side.Hooks(), 300ms);
    ASSERT_TRUE(server.WaitListening());
    TextClient silent(server.Port());
    TextClient listener(server.Port());
    ASSERT_TRUE(silent.Connected() && listener.Connected());
    silent.Send("sta");
    EXPECT_TRUE(silent.ClosedByServer());
    side.Queue("M1,V1000,D1\r\n");
    EXPECT_EQ(listener.Read(13), "M1,V1000,D1\r\n");
    listener.Send("stop\r\n");
    EXPECT_EQ(listener.Read(9), "Stop OK\r\n");
    EXPECT_TRUE(side.Posted() == std::vector<std::string>{"stop"});
}

// A switch to an index no job has is answered and posted as any switch: the
// hub's job switch finds no such job and changes nothing.
TEST(EthernetAsciiServer, ASwitchToAnUnknownJobIsAnsweredAndPostedAsAnyOther) {
    ServerSide side;
    auto hooks = side.Hooks();
    EthernetAsciiBufferMapImp server(0, hooks);
    ASSERT_TRUE(server.WaitListening());
    TextClient client(server.Port());
    ASSERT_TRUE(client.Connected());
    const std::string unknown = "switchjob,9 OK \r\n";
    client.Send("switchjob,9\r\n");
    EXPECT_EQ(client.Read(unknown.size()), unknown);
    client.Send("switchjob,9\r\nswitchjob,3\r\n");
    EXPECT_EQ(client.Read(unknown.size() + 17), unknown + "switchjob,3 OK \r\n");
    EXPECT_EQ(client.Read(1, 200ms), "") << "one answer per command";
    EXPECT_EQ(side.Posted(), (std::vector<std::string>{"job 9", "job 9", "job 3"}));
}

TEST(EthernetAsciiServer, TakenPortIsReported) {
    ServerSide side;
    EthernetAsciiBufferMapImp first(0, side.Hooks());
    ASSERT_TRUE(first.WaitListening());
    testing::internal::CaptureStdout();
    EthernetAsciiBufferMapImp second(first.Port(), side.Hooks());
    EXPECT_FALSE(second.WaitListening());
    // The operators' tools look for this line, with the socket status "error".
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.rfind("InitServer Data Port:\t4\n", 0), 0U) << said;
}

// The visitor in the core module: switching on starts the server on the
// control port and installs the callbacks into the current job's protocol; a
// new port while the server runs is stored but the server stays on its port
// until the output is switched off and on; a taken port leaves the output
// off; after a job switch only the new job's protocol collects.
TEST(EthernetAsciiControlVisitorWorker, TheServerFollowsTheSwitchThePortAndTheJob) {
    outpro::ProtocolManager::StartUp();
    auto& protocols = outpro::ProtocolManager::Instance();
    const auto current = [&protocols] {
        return std::dynamic_pointer_cast<outpro::EthernetAsciiProtocol>(
            protocols.GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetAscii));
    };
    const auto apply = [](bool enable, std::uint32_t port) {
        EthernetAsciiControlVisitor visitor;
        visitor.enable = enable;
        visitor.control_port = port;
        visitor.settings.delimiter = ";";
        visitor.EntranceModule(EModuleTyp_Core);
        visitor.PreUpdate();
    };
    protocols.SetCurrentKey("first");
    protocols.InitProtocols();
    const auto first = current();
    apply(true, 15711);
    ASSERT_TRUE(g_eascii_imp_);
    EXPECT_TRUE(first->protocol_enable);
    EXPECT_EQ(first->control_port, 15711U);
    EXPECT_EQ(first->GetSettings().delimiter, ";");
    EXPECT_TRUE(first->send_callback && first->frame_key_source);
    {
        TextClient client(15711);
        ASSERT_TRUE(client.Connected());
        client.Send("start\r\n");
        EXPECT_EQ(client.Read(10), "Start OK\r\n");
    }

    // Another port while on: stored, the server goes on serving the old one.
    const EthernetAsciiBufferMapImp* running = g_eascii_imp_.get();
    apply(true, 15714);
    EXPECT_EQ(g_eascii_imp_.get(), running);
    EXPECT_EQ(first->control_port, 15714U);
    EXPECT_TRUE(first->protocol_enable);
    {
        TextClient client(15711);
        ASSERT_TRUE(client.Connected());
        client.Send("stop\r\n");
        EXPECT_EQ(client.Read(9), "Stop OK\r\n");
        EXPECT_FALSE(TextClient(15714).Connected()) << "nobody listens on the new port yet";
    }
    apply(false, 15714);
    EXPECT_FALSE(g_eascii_imp_);
    apply(true, 15714);
    ASSERT_TRUE(g_eascii_imp_);
    EXPECT_TRUE(TextClient(15714).Connected());
    apply(false, 15714);

    // A port someone else holds: no server, the output stays off.
    EthernetAsciiBufferMapImp holder(15712, EthernetAsciiBufferMapImp::Hooks{});
    ASSERT_TRUE(holder.WaitListening());
    apply(true, 15712);
    EXPECT_FALSE(g_eascii_imp_);
    EXPECT_FALSE(first->protocol_enable);
    EXPECT_FALSE(first->send_callback || first->frame_key_source);

    // The next job: its own object gets the callbacks, the old one none.
    apply(false, 15711);
    protocols.SetCurrentKey("second");
    protocols.InitProtocols();
    const auto second = current();
    apply(true, 15713);
    ASSERT_TRUE(g_eascii_imp_);
    EXPECT_TRUE(second->send_callback && second->frame_key_source);
    EXPECT_FALSE(first->send_callback || first->frame_key_source);
    apply(false, 15713);
    EXPECT_FALSE(g_eascii_imp_);
    EXPECT_FALSE(second->protocol_enable);
    outpro::ProtocolManager::ShutDown();
}

}  // namespace
}  // namespace Quorvane
