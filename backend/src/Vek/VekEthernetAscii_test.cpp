// The Ethernet ASCII output of the whole backend on the simulated head, with
// plain sockets as the clients: the project switches the output on for its
// two jobs (standard strings in the first, stamped ones in the second); two
// clients get every string and their commands answered, start, stop and job
// switches reach the hub, garbage changes nothing and a client that never
// reads holds up no other. Runs in a private network namespace.

#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "Vek/ProtocolProjectTestSupport.h"
#include "common/testing/TestFolder.h"
#include "common/testing/VekTestProcess.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>

namespace {

using namespace Quorvane;
using namespace Quorvane::testing;
using namespace std::chrono_literals;

constexpr std::uint16_t kAsciiPort = 15040;

// What each frame sends in the first job (standard) and the second (stamped):
// the plate's outputs 101 and 201 (overflowing) and 301, which has no value.
const std::regex kStandardLine("M101,V1234,D[01],M201,V[^,]*,D3,M301,VINVALID,D2");
const std::regex kStampedLine("T[0-9]+,E-?[0-9]+,M101,V1234,D[01],M201,V[^,]*,D3,M301,VINVALID,D2");

void WriteAsciiProject(const std::string& root) {
    WriteProtocolProject(root, [](outpro::ProtocolManager& protocols, bool second) {
        auto ascii = std::dynamic_pointer_cast<outpro::EthernetAsciiProtocol>(
            protocols.GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetAscii));
        ascii->protocol_enable = true;
        ascii->control_port = kAsciiPort;
        outpro::AsciiOutputSettings settings = ascii->GetSettings();
        settings.enable = true;
        settings.operate_or_rate = 0;
        settings.format = second ? 1 : 0;
        settings.delimiter = ",";
        settings.termination = "%r%n";
        settings.invalid_value_string = "INVALID";
        settings.send_list = {{101, true}, {201, true}, {301, true}};
        ascii->SetSettings(settings);
    });
}

// A plain TCP client reading lines ended by CR LF.
class LineClient {
public:
    // receiveBuffer: the socket's receive buffer, 0 for the system's.
    explicit LineClient(int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) {
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
    }
    ~LineClient() { ::close(fd_); }
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    bool Connect() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kAsciiPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    bool Send(const std::string& text) {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // The next line without its CR LF; empty on time-out or a closed socket.
    std::optional<std::string> Line(std::chrono::milliseconds within = 60s) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (true) {
            const auto end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                return line;
            }
            if (closed_ || std::chrono::steady_clock::now() >= deadline) {
                return std::nullopt;
            }
            Fill(50);
        }
    }
    // The next line that is not a result line of either job.
    std::optional<std::string> Reply(std::chrono::milliseconds within = 60s) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto line = Line(within);
            if (!line) {
                return std::nullopt;
            }
            if (!IsResult(*line)) {
                return line;
            }
        }
        return std::nullopt;
    }
    // Waits for `count` result lines in a row that all match `pattern`
    // (result lines of the other kind before the first are passed over).
    bool ResultLines(const std::regex& pattern, int count) {
        int seen = 0;
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (seen < count && std::chrono::steady_clock::now() < deadline) {
            const auto line = Line();
            if (!line) {
                return false;
            }
            if (std::regex_match(*line, pattern)) {
                ++seen;
            } else if (seen > 0 || !IsResult(*line)) {
                ADD_FAILURE() << "unexpected line: " << *line;
                return false;
            }
        }
        return seen == count;
    }
    // Sends the command until result lines of the pattern follow (the hub
    // takes no request while it still handles another); each time the reply
    // must be `reply`.
    bool CommandUntil(const std::string& command, const std::string& reply, const std::regex& pattern) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (!Send(command + "\r\n")) {
                return false;
            }
            const auto deadline = std::chrono::steady_clock::now() + 15s;
            bool replied = false;
            while (std::chrono::steady_clock::now() < deadline) {
                const auto line = Line(1s);
                if (!line) {
                    continue;
                }
                if (!IsResult(*line)) {
                    EXPECT_EQ(*line, reply);
                    replied = true;
                } else if (replied && std::regex_match(*line, pattern)) {
                    return true;
                }
            }
        }
        return false;
    }
    // True once no result line came for a quiet second (bounded).
    bool Quiet(std::chrono::seconds within = 90s) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!Line(1s)) {
                return !closed_;
            }
        }
        return false;
    }

    static bool IsResult(const std::string& line) {
        return std::regex_match(line, kStandardLine) || std::regex_match(line, kStampedLine);
    }

private:
    bool Fill(int waitMs) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, waitMs) <= 0) {
            return false;
        }
        char data[4096];
        const ssize_t got = ::recv(fd_, data, sizeof data, 0);
        if (got <= 0) {
            closed_ = true;
            return false;
        }
        buffer_.append(data, static_cast<std::size_t>(got));
        return true;
    }

    int fd_ = -1;
    std::string buffer_;
    bool closed_ = false;
};

class VekEthernetAscii : public ::testing::Test {
protected:
    void SetUp() override { vek_ = StartOnPlate(root_, WriteAsciiProject); }
    std::string Log() { return ReadAll(root_ / "stdout.txt") + ReadAll(root_ / "data/logs/rotating.txt"); }
    // A client connected to the output once the backend listens.
    std::unique_ptr<LineClient> Client(int receiveBuffer = 0) {
        std::unique_ptr<LineClient> client;
        WaitFor(
            *vek_,
            [&] {
                client = std::make_unique<LineClient>(receiveBuffer);
                return client->Connect();
            },
            90s);
        return client;
    }

    TestFolder root_;
    std::unique_ptr<VekProcess> vek_;
};

TEST_F(VekEthernetAscii, ClientsReadEveryStringAndStartStopAndSwitchJobs) {
    auto a = Client();
    auto b = Client();
    // Both read the first job's strings, every one in key order.
    ASSERT_TRUE(a->ResultLines(kStandardLine, 20)) << Log();
    ASSERT_TRUE(b->ResultLines(kStandardLine, 20)) << Log();

    // A command split over two reads.
    ASSERT_TRUE(a->Send("sto"));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(a->Send("p\r\n"));
    EXPECT_EQ(a->Reply(), "Stop OK") << Log();
    ASSERT_TRUE(a->Quiet()) << "measuring did not stop";
    ASSERT_TRUE(b->Quiet());

    // Upper case.
    ASSERT_TRUE(a->CommandUntil("START", "Start OK", kStandardLine)) << "measuring did not start again";
    ASSERT_TRUE(b->ResultLines(kStandardLine, 5)) << Log();

    // Two in one read: both answered, in order, and the stop acts.
    ASSERT_TRUE(a->Send("result,101\r\nstop\r\n"));
    const auto result = a->Reply();
    ASSERT_TRUE(result);
    EXPECT_TRUE(std::regex_match(*result, std::regex("OK,M101,V1234,D[01]"))) << *result;
    EXPECT_EQ(a->Reply(), "Stop OK");
    // The hub takes the stop once the start before it has ended.
    for (int attempt = 0; attempt < 10 && !a->Quiet(15s); ++attempt) {
        ASSERT_TRUE(a->Send("stop\r\n"));
    }
    ASSERT_TRUE(a->Quiet(15s)) << "measuring did not stop";
    ASSERT_TRUE(a->CommandUntil("start", "Start OK", kStandardLine)) << Log();

    // The second job's stamped strings reach both, on the same connections.
    ASSERT_TRUE(b->CommandUntil("switchjob,1", "switchjob,1 OK ", kStampedLine)) << Log();
    ASSERT_TRUE(a->ResultLines(kStampedLine, 10)) << Log();
    ASSERT_TRUE(b->ResultLines(kStampedLine, 10)) << Log();

    // A job the project does not have: answered as any switch, and the
    // second job's strings keep coming.
    ASSERT_TRUE(b->Send("switchjob,9\r\n"));
    const auto unknownJob = b->Reply();
    ASSERT_TRUE(unknownJob);
    EXPECT_EQ(*unknownJob, "switchjob,9 OK ");
    ASSERT_TRUE(b->ResultLines(kStampedLine, 10)) << "a switch to no job changed the job";

    // Garbage gets no answer, or the error answer when it holds a keyword,
    // and changes nothing.
    ASSERT_TRUE(b->Send(std::string("\x01\xff xyz,,\r\n", 10)));
    ASSERT_TRUE(b->ResultLines(kStampedLine, 10)) << "garbage was answered, stopped or switched the sensor";
    ASSERT_TRUE(b->Send(std::string("\x01\xffstopx,,\r\n", 12)));
    const auto refused = b->Reply();
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("Invalid command."), std::string::npos) << *refused;
    ASSERT_TRUE(b->ResultLines(kStampedLine, 10)) << "garbage stopped or switched the sensor";

    // And back to the first job.
    ASSERT_TRUE(a->CommandUntil("switchjob,0", "switchjob,0 OK ", kStandardLine)) << Log();
    ASSERT_TRUE(a->ResultLines(kStandardLine, 10)) << Log();
    EXPECT_TRUE(vek_->Running());
}

// (That the server drops a client whose buffers stay full is shown with
// strings large enough to fill them in EthernetAsciiBufferMapImp_test.)
TEST_F(VekEthernetAscii, AClientThatNeverReadsDoesNotHoldUpTheOther) {
    auto reader = Client();
    ASSERT_TRUE(reader->ResultLines(kStandardLine, 5)) << Log();
    auto stalled = Client(1);
    ASSERT_TRUE(stalled);
    ASSERT_TRUE(stalled->Send("stop"));  // never terminated
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(reader->ResultLines(kStandardLine, 10)) << Log();
    }
    EXPECT_TRUE(vek_->Running());
}

}  // namespace
