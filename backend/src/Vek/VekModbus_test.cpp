// The Modbus TCP output of the whole backend on the simulated head, with a
// libmodbus client as the PLC: the project switches Modbus on for its two
// jobs; the PLC reads the state and the tool results, starts, stops and
// switches jobs, a second client sending garbage is dropped, and the bytes
// of a hand-made exchange decode as Modbus/TCP offline. Runs in a private
// network namespace.

#include "CommonLib/protocol/ModbusProtocol.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/profile/PositionTool.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Vek/DesktopTestSupport.h"
#include "Vek/ProtocolProjectTestSupport.h"
#include "common/runtime/UUID.h"
#include "common/testing/PcapTestSupport.h"
#include "common/testing/TestFolder.h"
#include "common/testing/VekTestProcess.h"
#include "common/utility/JsonText.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstdlib>
#include <fstream>

namespace {

using namespace Quorvane;
using namespace Quorvane::testing;
using namespace std::chrono_literals;

constexpr std::uint16_t kModbusPort = 15030;
// The shipped project with a second job; both with the result tools and
// Modbus on, the first with the high word first and no cache, the second
// with the low word first and the cache on.
void WriteModbusProject(const std::string& root) {
    WriteProtocolProject(root, [](outpro::ProtocolManager& protocols, bool second) {
        auto modbus = std::dynamic_pointer_cast<outpro::ModbusProtocol>(
            protocols.GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Modbus));
        modbus->protocol_enable = true;
        modbus->enable = true;
        modbus->server_port = kModbusPort;
        modbus->little_endian = second;
        modbus->enable_cache = second;
    });
}

class Plc {
public:
    Plc() : context_(modbus_new_tcp("127.0.0.1", kModbusPort)) {
        modbus_set_response_timeout(context_, 10, 0);
    }
    ~Plc() {
        modbus_close(context_);
        modbus_free(context_);
    }
    bool Connect() {
        modbus_close(context_);
        return modbus_connect(context_) == 0;
    }
    std::vector<std::uint16_t> Input(int address, int count) {
        std::vector<std::uint16_t> words(count);
        if (modbus_read_input_registers(context_, address, count, words.data()) != count) {
            return {};
        }
        return words;
    }
    bool Write(std::vector<std::uint16_t> values) {
        const int count = static_cast<int>(values.size());
        return (count == 1 ? modbus_write_register(context_, 0, values[0])
                           : modbus_write_registers(context_, 0, count, values.data())) == count;
    }

private:
    modbus_t* context_;
};

// A client socket on the Modbus port; -1 when it cannot connect.
int ConnectRaw() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kModbusPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        timeval wait{15, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        return fd;
    }
    if (fd >= 0) {
        close(fd);
    }
    return -1;
}

// One request and its whole answer (header length), on a raw socket.
std::vector<std::uint8_t> Exchange(int fd, const std::vector<std::uint8_t>& request) {
    if (send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
        return {};
    }
    std::vector<std::uint8_t> answer(7);
    std::size_t have = 0;
    const auto readInto = [&](std::size_t want) {
        while (have < want) {
            const ssize_t got = recv(fd, answer.data() + have, want - have, 0);
            if (got <= 0) {
                return false;
            }
            have += static_cast<std::size_t>(got);
        }
        return true;
    };
    if (!readInto(7)) {
        return {};
    }
    answer.resize(6 + (answer[4] << 8 | answer[5]));
    return readInto(answer.size()) ? answer : std::vector<std::uint8_t>();
}

class VekModbus : public ::testing::Test {
protected:
    void SetUp() override {
        vek_ = StartOnPlate(root_, WriteModbusProject);
        ASSERT_TRUE(WaitFor(
            *vek_, [&] { return plc_.Connect(); }, 90s))
            << Log();
    }
    std::string Log() { return ReadAll(root_ / "stdout.txt") + ReadAll(root_ / "data/logs/rotating.txt"); }
    // Polls the state words until the condition holds on them.
    bool StateUntil(const std::function<bool(const std::vector<std::uint16_t>&)>& condition) {
        return WaitFor(
            *vek_,
            [&] {
                const auto state = plc_.Input(100, 15);
                return state.size() == 15 && condition(state);
            },
            90s);
    }
    // Polls the results until the first output reads as expected.
    std::vector<std::uint16_t> ResultsWhen(std::uint16_t word, std::uint16_t value) {
        std::vector<std::uint16_t> results;
        WaitFor(
            *vek_,
            [&] {
                results = plc_.Input(300, 15);
                return results.size() == 15 && results[word] == value;
            },
            90s);
        return results;
    }

    TestFolder root_;
    std::unique_ptr<VekProcess> vek_;
    Plc plc_;
};

TEST_F(VekModbus, APlcReadsResultsAndStartsStopsAndSwitchesJobs) {
    // Measuring from start-up, the first job: high word first.
    ASSERT_TRUE(StateUntil([](const auto& s) { return s[1] == 1 && s[2] == 0; })) << Log();
    auto results = ResultsWhen(1, 1234);
    ASSERT_EQ(results.size(), 15u) << Log();
    const std::vector<std::uint16_t> highFirst = {0, 1234, 0xFFFF, 0xFFFF, 0x7FFF, 0xFFFF, 0, 0};
    const std::vector<std::uint16_t> seen = {results[0], results[1], results[3],  results[4],
                                             results[6], results[7], results[12], results[13]};
    EXPECT_EQ(seen, highFirst);
    EXPECT_LE(results[2], 1) << "a valid output's decision";
    EXPECT_EQ(results[8], 3) << "3e6 x 1000 overflows";
    EXPECT_EQ(results[14], 2) << "no value: invalid";

    // Stopped: "Finished" is acknowledged by a read at 100.
    ASSERT_TRUE(plc_.Write({0}));
    ASSERT_TRUE(StateUntil([](const auto& s) { return s[1] == 0; })) << Log();
    std::this_thread::sleep_for(500ms);  // the last frames settle
    plc_.Input(100, 1);
    EXPECT_EQ(plc_.Input(100, 1), std::vector<std::uint16_t>{0});
    ASSERT_TRUE(plc_.Write({1}));
    ASSERT_TRUE(StateUntil([](const auto& s) { return s[1] == 1; })) << Log();
    EXPECT_TRUE(StateUntil([](const auto& s) { return s[0] == 1; })) << "the job ran again";

    // The second job: low word first, cached.
    ASSERT_TRUE(plc_.Write({2, 1}));
    ASSERT_TRUE(StateUntil([](const auto& s) { return s[2] == 1; })) << Log();
    ASSERT_TRUE(plc_.Write({1}));
    ASSERT_TRUE(StateUntil([](const auto& s) { return s[1] == 1; })) << Log();
    results = ResultsWhen(0, 1234);
    ASSERT_EQ(results.size(), 15u) << Log();
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(results[6], 0xFFFF);
    EXPECT_EQ(results[7], 0x7FFF);

    // And back.
    ASSERT_TRUE(plc_.Write({2, 0}));
    ASSERT_TRUE(StateUntil([](const auto& s) { return s[2] == 0; })) << Log();
    EXPECT_TRUE(vek_->Running());
}

// A PLC that writes a switch to a job the project does not have, cycle
// after cycle: each is asked of the hub, whose switch finds no such job; the
// sensor keeps its job and goes on measuring, and a known job still switches
// afterwards.
TEST_F(VekModbus, ASwitchToAnUnknownJobChangesNothingAndMeasuringGoesOn) {
    ASSERT_TRUE(StateUntil([](const auto& s) { return s[1] == 1 && s[2] == 0; })) << Log();
    for (int cycle = 0; cycle < 20; ++cycle) {
        ASSERT_TRUE(plc_.Write({2, 9})) << "answered every time";
    }
    plc_.Input(100, 1);  // acknowledges the runs so far
    EXPECT_TRUE(StateUntil([](const auto& s) { return s[0] == 1 && s[1] == 1 && s[2] == 0; }))
        << "the job runs on, still the first one\n"
        << Log();
    ASSERT_TRUE(plc_.Write({2, 1}));
    EXPECT_TRUE(StateUntil([](const auto& s) { return s[2] == 1; })) << Log();
}

// A tool the desktop program adds reaches the PLC at the next free result
// registers, with no restart.
TEST_F(VekModbus, AToolAddedByTheDesktopProgramReachesThePlc) {
    ASSERT_TRUE(StateUntil([](const auto& s) { return s[1] == 1 && s[2] == 0; })) << Log();
    ASSERT_EQ(ResultsWhen(1, 1234).size(), 15u) << Log();
    EXPECT_EQ(plc_.Input(318, 3), (std::vector<std::uint16_t>{0, 0, 0})) << "six outputs mapped";
    std::shared_ptr<Json::Value> announcement;
    ASSERT_TRUE(WaitFor(*vek_, [&] {
        announcement = ReceiveAnnouncement(6005, std::chrono::seconds(5));
        return announcement && (*announcement)["job_sync_finish"].asBool();
    }, 90s)) << Log();
    Transport::v1::NodeOptions options;
    ASSERT_TRUE(options.SetPartition((*announcement)["group_id"].asString()));
    DesktopAnswers answers;  // outlives the node that writes it
    Transport::v1::Node desktop(options);
    ASSERT_TRUE(desktop.Advertise("/Quorvane/frontend/json_frontend_response_to_backend",
                                  std::function<bool(const std::string&, std::string&)>(
                                      [&answers](const std::string& text, std::string& reply) {
                                          answers.Add(text);
                                          reply = "Success";
                                          return true;
                                      })));
    const std::string add = std::string(R"({"guid":"6124235B-1777-46D0-8B3C-7158A8E48926","group":7,)") +
                            R"("name":"AddToolCmd","description":"AddToolCmd","run_time_guid":"ADD",)" +
                            R"("add_tool_guid":")" + kPositionKind + R"("})";
    EXPECT_NE(Request(desktop, "/Quorvane/frontend/json_req_rep", add).find("SUCCESS"), std::string::npos);
    const auto answered = answers.Wait("ADD", std::chrono::seconds(60));
    ASSERT_TRUE(answered) << Log();
    EXPECT_EQ((*answered)["error"]["error_code"].asInt(), 0) << (*answered)["error"]["error_msg"].asString();
    // Its first output's value and decision: a measured value or a decision
    // code, never the zeros of an unmapped slot.
    EXPECT_TRUE(WaitFor(*vek_, [&] {
        const auto words = plc_.Input(318, 3);
        return words.size() == 3 && (words[0] != 0 || words[1] != 0 || words[2] != 0);
    }, 60s)) << Log();
}

TEST_F(VekModbus, AClientSendingGarbageIsDroppedWhileThePlcReadsOn) {
    ASSERT_TRUE(StateUntil([](const auto& s) { return s[1] == 1; })) << Log();
    const int garbage = ConnectRaw();
    ASSERT_GE(garbage, 0);
    const std::uint8_t partial[] = {0, 7, 0, 0, 0, 250, 1, 4};
    ASSERT_EQ(send(garbage, partial, sizeof(partial), 0), static_cast<ssize_t>(sizeof(partial)));
    char byte = 0;
    EXPECT_EQ(recv(garbage, &byte, 1, 0), 0) << "the server closes the connection";
    close(garbage);
    EXPECT_EQ(plc_.Input(100, 15).size(), 15u);
    EXPECT_EQ(plc_.Input(300, 3).size(), 3u);
}

TEST_F(VekModbus, TheExchangedBytesDecodeAsModbusTcpOffline) {
    ASSERT_TRUE(StateUntil([](const auto& s) { return s[1] == 1; })) << Log();
    const int fd = ConnectRaw();
    ASSERT_GE(fd, 0);
    const std::string capture = root_ / "modbus.pcap";
    {
        PcapWriter pcap(capture, 40000, kModbusPort);
        const std::vector<std::vector<std::uint8_t>> requests = {
            {0, 1, 0, 0, 0, 6, 1, 4, 0, 100, 0, 15},                // state
            {0, 2, 0, 0, 0, 6, 1, 4, 1, 44, 0, 15},                 // results
            {0, 3, 0, 0, 0, 6, 1, 3, 0, 0, 0, 2},                   // holding registers
            {0, 4, 0, 0, 0, 6, 1, 6, 0, 5, 0, 9},                   // a stored word
            {0, 5, 0, 0, 0, 11, 1, 16, 0, 5, 0, 2, 4, 0, 1, 0, 2},  // two stored words
            {0, 6, 0, 0, 0, 6, 1, 4, 7, 0, 0, 1},                   // beyond the table: exception
        };
        for (const auto& request : requests) {
            const auto answer = Exchange(fd, request);
            ASSERT_FALSE(answer.empty());
            EXPECT_EQ(answer[0], request[0]);
            EXPECT_EQ(answer[1], request[1]);
            pcap.FromClient(request);
            pcap.FromServer(answer);
        }
        ASSERT_TRUE(pcap.Good());
    }
    close(fd);
    const std::string decoded = root_ / "decoded.txt";
    const std::string command = "tshark -r " + capture + " -d tcp.port==" + std::to_string(kModbusPort) +
                                ",mbtcp -V > " + decoded + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(decoded);
    const std::string text = ReadAll(decoded);
    EXPECT_NE(text.find("Modbus/TCP"), std::string::npos) << text;
    EXPECT_NE(text.find("Read Input Registers"), std::string::npos) << text;
    EXPECT_NE(text.find("Write Multiple Registers"), std::string::npos) << text;
    EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
}

}  // namespace
