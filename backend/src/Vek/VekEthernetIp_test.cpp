// The EtherNet/IP output of the whole backend on the simulated head, with our
// test scanner on loopback, and the desktop program's output-protocol
// requests over the transport: the scanner reads the results and the state
// in assembly 100 and starts, stops and switches jobs through assembly 150;
// the seven setting controls answer with the protocol state read back.
// Runs in a private network namespace (no "eth0": PROFINET cannot start).

#include "CommonLib/protocol/EipTestScanner.h"
#include "CommonLib/protocol/EthernetIpProtocol.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/transport/Node.h"
#include "Vek/DesktopTestSupport.h"
#include "Vek/ProtocolProjectTestSupport.h"
#include "Vek/VekEthernetIpTestSupport.h"
#include "common/runtime/UdpListen.h"
#include "common/testing/TestFolder.h"
#include "common/testing/VekTestProcess.h"
#include "common/utility/JsonText.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Quorvane;
using namespace Quorvane::testing;
using namespace std::chrono_literals;
using Bytes = EipTestScanner::Bytes;

using VekEthernetIp = VekEthernetIpTest;

// The fixture has already started the backend with EtherNet/IP enabled, so the test goes straight
// to connecting, watches one measured value arrive, then drives the jobs through a table of
// commands.
TEST_F(VekEthernetIp, AScannerReadsResultsAndStartsStopsAndSwitchesJobs) {
    std::unique_ptr<EipTestScanner> scanner;
    ASSERT_TRUE(WaitFor(
        *vek_,
        [&] {
            // Each poll builds a new scanner, so a try made before the backend listens leaves no
            // half-open session behind. Register runs only once Ready holds, and the scanner that
            // succeeded stays in use for the rest of the test.
            scanner = std::make_unique<EipTestScanner>();
            return scanner->Ready() && scanner->Register();
        },
        90s))
        << Log();
    // A long time-out: the test sends its output only when it changes it.
    const auto owner = scanner->ForwardOpen(151, 150, 100, 38, 422, 1, 100000, 7);
    // Everything below depends on this connection: owner carries the two connection ids, o_t_id
    // for sending output and t_o_id for receiving input.
    ASSERT_EQ(owner.status, 0) << Log();
    // Declared outside the lambda so that the checks after a successful wait look at the very data
    // that met the condition.
    Bytes data;
    // Polls input until one packet satisfies the condition. The size is tested first, which lets
    // conditions index bytes such as d[103] without a bounds check; a packet of another length
    // just leads to the next poll.
    const auto until = [&](const std::function<bool(const Bytes&)>& condition) {
        return WaitFor(
            *vek_,
            [&] {
                data = scanner->ReceiveIo(owner.t_o_id, 2s);
                return data.size() == 420 && condition(data);
            },
            90s);
    };
    // Measuring from start-up in the first job; 1.234 least significant byte first.
    ASSERT_TRUE(until([](const Bytes& d) {
        // Byte 0 is the zero-based job and byte 1 the running state. The value is sent in
        // thousandths: 0xD2 + 0x04 * 256 = 210 + 1024 = 1234, with both upper bytes zero.
        return d[0] == 0 && d[1] == 1 && d[100] == 0xD2 && d[101] == 0x04 && d[102] == 0 && d[103] == 0;
    })) << Log();
    EXPECT_LE(data[104], 1) << "a valid output's decision";
    // Reads eight bytes from offset 2, right behind the job and running bytes.
    EXPECT_NE(EipTestScanner::Get<std::uint64_t>(data, 2), 0U) << "the frame number";

    // One command and the input that proves it took effect. The code goes to output byte 0 and the
    // job to byte 1; only code 2 comes with a job other than 0 here.
    struct Step {
        const char* what;
        std::uint8_t code;
        std::uint8_t job;
        std::function<bool(const Bytes&)> reached;
    };
    // The order matters, as each step starts from the state the last one left. Stop comes first
    // because the wait above has just seen the job running, so d[1] == 0 must be a change.
    const Step steps[] = {
        {"stop", 0, 0, [](const Bytes& d) { return d[1] == 0; }},
        {"start", 1, 0, [](const Bytes& d) { return d[1] == 1; }},
        {"switch to the second job", 2, 1, [](const Bytes& d) { return d[0] == 1; }},
        {"start in it", 1, 0, [](const Bytes& d) { return d[0] == 1 && d[1] == 1; }},
        {"back to the first", 2, 0, [](const Bytes& d) { return d[0] == 0; }},
    };
    for (const Step& step : steps) {
        // The rest of the 32 bytes stay zero: the switch to the second job sends 2, 1 and then
        // thirty zeros.
        Bytes output(32, 0);
        output[0] = step.code;
        output[1] = step.job;
        // The output goes with every cycle, as a scanner sends it.
        bool reached = false;
        // Each step gets its own 90 seconds, so a slow job switch does not eat into the time of
        // the next step.
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        while (!reached && std::chrono::steady_clock::now() < deadline) {
            scanner->SendIo(owner.o_t_id, output);
            // Input that still shows the old state is normal just after a command, so the loop
            // keeps sending and reading until the state follows.
            data = scanner->ReceiveIo(owner.t_o_id, 1s);
            reached = data.size() == 420 && step.reached(data);
        }
        // Ends the test at the first step not reached, since the later ones build on it.
        ASSERT_TRUE(reached) << step.what << "\n" << Log();
    }
    EXPECT_EQ(scanner->ForwardClose(1), 0);
}

// A desktop program on the transport, as the backend's announcement names it.
class DesktopProgram {
public:
    // Waits for the backend to finish its job synchronisation, joins the partition it announces
    // and offers the service that receives its answers. Must succeed before Ask, which uses the
    // node unchecked.
    bool Connect() {
        std::shared_ptr<Json::Value> announcement;
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        while (std::chrono::steady_clock::now() < deadline) {
            announcement = ReceiveAnnouncement(6005, std::chrono::seconds(10));
            if (announcement && (*announcement)["job_sync_finish"].asBool()) {
                break;
            }
        }
        // The loop can also end at the deadline, with no announcement or with one from before the
        // synchronisation finished, so the condition is tested again.
        if (!announcement || !(*announcement)["job_sync_finish"].asBool()) {
            return false;
        }
        Transport::v1::NodeOptions options;
        // The partition must be in the options before the node is built from them.
        if (!options.SetPartition((*announcement)["group_id"].asString())) {
            return false;
        }
        node_ = std::make_unique<Transport::v1::Node>(options);
        return node_->Advertise("/Quorvane/frontend/json_frontend_response_to_backend",
                                std::function<bool(const std::string&, std::string&)>(
                                    [this](const std::string& text, std::string& reply) {
                                        // Stores the answer for Ask to find; the "Success" below
                                        // only acknowledges its delivery.
                                        answers_.Add(text);
                                        reply = "Success";
                                        return true;
                                    }));
    }
    // A request is answered in two stages: an immediate acknowledgement as the service's reply,
    // then the real answer as a separate call to the service offered in Connect, matched by
    // run-time GUID.
    std::optional<Json::Value> Ask(const Json::Value& request) {
        const std::string ack =
            Request(*node_, "/Quorvane/frontend/json_req_rep", utility::JsonToStdString(request));
        // Without an acknowledgement there is no point in waiting 90 seconds for an answer.
        if (ack.find("SUCCESS") == std::string::npos) {
            ADD_FAILURE() << ack;
            return std::nullopt;
        }
        return answers_.Wait(request["run_time_guid"].asString(), std::chrono::seconds(90));
    }

private:
    DesktopAnswers answers_;  // outlives the node that writes it
    std::unique_ptr<Transport::v1::Node> node_;
};

Json::Value Desktop(const char* guid, int group, const char* name, const std::string& runTimeGuid,
                    const char* keys) {
    Json::Value request;
    // The command's own keys are parsed first and the envelope is written over them, so the
    // envelope fields win if a name occurs in both.
    utility::ParseJsonText(keys, request);
    request["guid"] = guid;
    request["group"] = group;
    request["name"] = name;
    request["description"] = name;
    request["run_time_guid"] = runTimeGuid;
    return request;
}

// The protocol of the pair in an exported protocol state.
Json::Value Find(const Json::Value& state, int type, int subType) {
    for (const Json::Value& family : state) {
        if (family["protocol_type"].asInt() != type) {
            continue;
        }
        for (const Json::Value& entry : family["list"]) {
            if (entry["protocol_sub_type"].asInt() == subType) {
                return entry["protocol"];
            }
        }
    }
    // A pair that is not in the state gives a null value, whose members read as false or 0 instead
    // of throwing.
    return {};
}

TEST_F(VekEthernetIp, TheSevenSettingControlsAnswerWithTheStateReadBack) {
    DesktopProgram desktop;
    ASSERT_TRUE(desktop.Connect()) << Log();
    // A port the Ethernet ASCII output cannot take.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so the address is INADDR_ANY and the port is taken on every local IPv4
    // address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The same port as in the Ethernet ASCII request of case c-4.
    address.sin_port = htons(15060);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(holder, 1), 0);

    struct Case {
        const char* what;
        Json::Value request;
        bool error;  // an output that did not start shows in the state read back alone
        // Checks on the state read back: the whole set, or the single protocol.
        std::function<void(const Json::Value&)> check;
    };
    // The cases run in order against one backend and share its state: c-2 checks settings that c-1
    // made. Each has its own run-time GUID, so answers cannot be mixed up.
    const Case cases[] = {
        {"Modbus on while EtherNet/IP runs",
         Desktop("7AF991F9-B004-4104-AA5A-5130E3E431ED", 34, "ModbusControlCmd", "c-1",
                 R"({"enable":true,"little_endian":true,"enable_cache":false,"server_port":15031})"),
         false,
         [](const Json::Value& s) {
             EXPECT_TRUE(Find(s, 0, 0)["protocol_enable"].asBool());
             EXPECT_EQ(Find(s, 0, 0)["server_port"].asUInt(), 15031U);
             // The project enabled EtherNet/IP in both jobs, so false here shows that switching
             // Modbus on switched it off.
             EXPECT_FALSE(Find(s, 0, 7)["protocol_enable"].asBool());
         }},
        {"EtherNet/IP on with the high byte first: Modbus stops, keeping its port",
         Desktop("FFBFBF12-E5A8-4224-B9C6-61339B73BF7C", 36, "ProfinetControlCmd", "c-2",
                 R"({"enable":true,"byte_order":1})"),
         false,
         [](const Json::Value& s) {
             EXPECT_TRUE(Find(s, 0, 7)["protocol_enable"].asBool());
             EXPECT_EQ(Find(s, 0, 7)["byte_order"].asUInt(), 1U);
             EXPECT_FALSE(Find(s, 0, 0)["protocol_enable"].asBool());
             // The c-2 request names no port; 15031 can only come from what c-1 stored.
             EXPECT_EQ(Find(s, 0, 0)["server_port"].asUInt(), 15031U);
             EXPECT_TRUE(Find(s, 0, 0)["little_endian"].asBool());
         }},
        {"PROFINET on: no network link here",
         Desktop("3EB21C58-18BD-471C-861E-334B08286850", 35, "ProfinetControlCmd", "c-3",
                 R"({"enable":true})"),
         false, [](const Json::Value& s) { EXPECT_FALSE(Find(s, 0, 6)["protocol_enable"].asBool()); }},
        {"Ethernet ASCII on a taken port",
         Desktop("4E5CA6EA-0592-481C-8B74-B2CBED96BC9C", 44, "EthernetAsciiControlCmd", "c-4",
                 R"({"enable":true,"operate":0,"format":0,"delimiter_string":",","termination_string":"%r%n",
                     "invalid_value_string":"X","control_port":15060,"data_port":15060,"health_port":15060})"),
         false, [](const Json::Value& s) { EXPECT_FALSE(Find(s, 0, 2)["protocol_enable"].asBool()); }},
        {"serial ASCII off",
         Desktop("21E553B5-4A50-4170-8092-A195E9A43D79", 43, "SerialPortAsciiControlCmd", "c-5",
                 R"({"enable":false,"rate":9600,"delimiter_string":",","termination_string":"%r%n",
                     "invalid_value_string":"X"})"),
         false, [](const Json::Value& s) { EXPECT_FALSE(Find(s, 1, 1)["protocol_enable"].asBool()); }},
        {"digital line 3 with a delay beyond 32 bits",
         Desktop("C1876429-CE69-43AC-A365-B34EDD852B19", 47, "DigitalControlCmd", "c-6",
                 R"({"enable":false,"channel":3,"scheduled_time_value":5000000000,
                     "scheduled_encoder_value":4294967296})"),
         false,
         [](const Json::Value& p) {
             // This answer holds the single protocol, not the list of families, so its fields are
             // read without Find.
             EXPECT_EQ(p["protocol_sub_type"].asUInt(), 3U);
             // Both values need 64 bits: cut to 32, 5000000000 would read back as 705032704 and
             // 4294967296 as 0.
             EXPECT_EQ(p["scheduled_time_value"].asUInt64(), 5000000000ULL);
             EXPECT_EQ(p["scheduled_encoder_value"].asUInt64(), 4294967296ULL);
         }},
        {"analog off",
         Desktop("C4B72140-7F4C-428E-81AE-58C480591B97", 48, "AnalogControlCmd", "c-7",
                 R"({"enable":false})"),
         false,
         [](const Json::Value& p) {
             EXPECT_EQ(p["protocol_sub_type"].asUInt(), 5U);
             EXPECT_FALSE(p["protocol_enable"].asBool());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reply = desktop.Ask(c.request);
        // Stops here when no answer came, because the lines below dereference it.
        ASSERT_TRUE(reply) << Log();
        EXPECT_EQ((*reply)["run_time_guid"], c.request["run_time_guid"]);
        EXPECT_EQ((*reply)["guid"], c.request["guid"]);
        // Holds for the outputs that cannot start as well: their requests still answer with error
        // code 0.
        EXPECT_EQ((*reply)["error"]["error_code"].asInt() != 0, c.error) << *reply;
        Json::Value state;
        // The state travels as JSON text inside the JSON answer, so it needs a second parse.
        ASSERT_TRUE(utility::ParseJsonText((*reply)["protocol_serialize_string"].asString(), state))
            << *reply;
        c.check(state);
    }
    // The port stays taken until every case has run.
    close(holder);
}

}  // namespace
