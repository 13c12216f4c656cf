// The EtherNet/IP output of the whole backend on the simulated head, seen by
// an independent scanner (the test peer in EthernetIpScanner/, driven by
// its scanner.js): it finds the sensor by List Identity, reads its objects,
// opens exclusive-owner, input-only and listen-only connections, reads the
// results and steers the sensor through the control bytes. tshark decodes
// the captured traffic with its EtherNet/IP and CIP dissectors.

#include "CommonLib/protocol/EipTestScanner.h"
#include "Vek/VekEthernetIpTestSupport.h"
#include "common/testing/TestFolder.h"
#include "common/testing/VekTestProcess.h"
#include "common/utility/JsonText.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace Quorvane;
using namespace Quorvane::testing;
using namespace std::chrono_literals;

constexpr const char* kScannerAddress = "127.0.0.2";
constexpr const char* kAdapterAddress = "127.0.0.1";

bool AdapterListens() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(44818);
    inet_pton(AF_INET, kAdapterAddress, &address.sin_addr);
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

// tshark capturing on loopback while it lives; Problems() lists the frames
// its dissectors call malformed or mark with a warning or error.
class LoopbackCapture {
public:
    explicit LoopbackCapture(const TestFolder& folder)
        : file_(folder / "eip.pcapng"), pid_file_(folder / "tshark.pid") {
        // Bounded by `timeout` should the test end without stopping it.
        const std::string command = "timeout 600 tshark -q -i lo -w " + file_ + " > " +
                                    (folder / "tshark.txt") + " 2>&1 & echo $! > " + pid_file_;
        started_ = std::system(command.c_str()) == 0;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (started_ && !std::filesystem::exists(file_) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
        }
        std::this_thread::sleep_for(500ms);  // the capture runs once its file is there
    }
    ~LoopbackCapture() { Stop(); }
    bool Started() const { return started_ && std::filesystem::exists(file_); }
    void Stop() {
        const std::string pid = ReadAll(pid_file_);
        if (!pid.empty() && !stopped_) {
            std::this_thread::sleep_for(500ms);  // the last frames reach the file
            ::kill(std::stoi(pid), SIGINT);
            std::this_thread::sleep_for(1s);
        }
        stopped_ = true;
    }
    // Frames that match the display filter, one line each.
    std::string Frames(const std::string& filter) const {
        const std::string out = file_ + ".txt";
        const std::string command = "tshark -r " + file_ + " -Y '" + filter + "' > " + out + " 2>/dev/null";
        return std::system(command.c_str()) == 0 ? ReadAll(out) : "tshark failed";
    }
    std::string Problems() const {
        return Frames("(enip || cip || cipcm || cipio) && (_ws.malformed || _ws.expert.severity >= warning)");
    }

private:
    std::string file_;
    std::string pid_file_;
    bool started_ = false;
    bool stopped_ = false;
};

class VekEthernetIpScanner : public VekEthernetIpTest {
protected:
    void SetUp() override {
        VekEthernetIpTest::SetUp();
        ASSERT_TRUE(
            std::filesystem::exists(std::string(QUORVANE_EIP_SCANNER_DIR) + "/node_modules/st-ethernet-ip"))
            << "the scanner peer is installed by scripts/install-deps.sh --test";
        ASSERT_TRUE(WaitFor(*vek_, AdapterListens, 90s)) << Log();
        // The adapter may listen before the backend measures (a sanitizer
        // build starts slowly); the reads below expect it measuring.
        ASSERT_TRUE(WaitFor(
            *vek_,
            [] {
                EipTestScanner scanner;
                if (!scanner.Ready() || !scanner.Register()) {
                    return false;
                }
                const EipTestScanner::Bytes reply =
                    scanner.Explicit(0x0E, {0x20, 0x04, 0x24, 100, 0x30, 0x03});
                return reply.size() == 424 && reply[2] == 0 &&
                       reply[5] == 1;  // status, then the playing flag
            },
            90s))
            << Log();
    }
    // One run of the scanner script: what it printed as JSON.
    Json::Value Scanner(const std::string& mode) {
        const std::string out = root_ / ("scanner-" + mode + ".txt");
        const std::string command = std::string("cd ") + QUORVANE_EIP_SCANNER_DIR +
                                    " && timeout 300 node scanner.js " + mode + " " + kAdapterAddress + " " +
                                    kScannerAddress + " > " + out + " 2>&1";
        const int status = std::system(command.c_str());
        Json::Value result;
        EXPECT_EQ(status, 0) << ReadAll(out);
        EXPECT_TRUE(utility::ParseJsonText(ReadAll(out), result)) << ReadAll(out);
        EXPECT_FALSE(result.isMember("error")) << result;
        return result;
    }
};

TEST_F(VekEthernetIpScanner, FindsTheSensorByListIdentityAndReadsItsObjects) {
    LoopbackCapture capture(root_);
    ASSERT_TRUE(capture.Started());
    const Json::Value found = Scanner("browse");
    for (const char* how : {"broadcast", "unicast"}) {
        SCOPED_TRACE(how);
        const Json::Value& device = found[how];
        EXPECT_EQ(device["productName"].asString(), "Sensor3d") << found;
        EXPECT_EQ(device["vendorID"].asUInt(), 0xFEEDU);
        EXPECT_EQ(device["deviceType"].asUInt(), 43U);
        EXPECT_EQ(device["productCode"].asUInt(), 1U);
        EXPECT_EQ(device["revision"].asString(), "2.3");
        EXPECT_EQ(device["serialNumber"].asString(), "0x75bcd15");
        EXPECT_EQ(device["socketAddress"]["sin_addr"].asString(), kAdapterAddress);
        EXPECT_EQ(device["socketAddress"]["sin_port"].asUInt(), 44818U);
    }

    const Json::Value objects = Scanner("explicit");
    for (const char* messaging : {"connected", "unconnected"}) {
        SCOPED_TRACE(messaging);
        const Json::Value& read = objects[messaging];
        ASSERT_TRUE(read["opened"].asBool()) << objects;
        EXPECT_EQ(read["vendor"].asString(), "edfe");
        EXPECT_EQ(read["device_type"].asString(), "2b00");
        EXPECT_EQ(read["product_code"].asString(), "0100");
        EXPECT_EQ(read["revision"].asString(), "0203");
        EXPECT_EQ(read["serial"].asString(), "15cd5b07");
        EXPECT_EQ(read["name"].asString(), "0853656e736f723364");  // "Sensor3d"
        // Assembly 100: the job index and the playing flag lead the results.
        ASSERT_EQ(read["input"].asString().size(), 840U) << read["input"];
        EXPECT_EQ(read["input"].asString().substr(0, 4), "0001");
        EXPECT_EQ(read["output_size"].asString(), "2000");
        EXPECT_EQ(read["inactivity"].asString(), "7800");  // 120 s
        EXPECT_EQ(read["unknown_attribute"]["error"]["generalStatusCode"].asInt(), 0x14);
        EXPECT_EQ(read["unknown_class"]["error"]["generalStatusCode"].asInt(), 0x05);
        EXPECT_EQ(read["set_vendor"]["error"]["generalStatusCode"].asInt(), 0x0E);
        EXPECT_EQ(read["set_explicit"].asString(), "accepted");
        std::string written;
        for (int i = 0; i < 32; ++i) {
            written += "5a";
        }
        EXPECT_EQ(read["explicit"].asString(), written);  // assembly 154 keeps what was set
    }
    capture.Stop();
    EXPECT_NE(capture.Frames("enip.command == 0x0063 && udp").find("List Identity"), std::string::npos);
    EXPECT_EQ(capture.Problems(), "");
}

TEST_F(VekEthernetIpScanner, ConnectsReadsResultsAndSteersTheSensor) {
    LoopbackCapture capture(root_);
    ASSERT_TRUE(capture.Started());
    const Json::Value run = Scanner("io");
    ASSERT_TRUE(run["owner"].asBool()) << run << Log();
    // The plate's first output: 1.2345 as 1234, least significant byte first.
    EXPECT_TRUE(run["measuring"].asBool()) << run;
    EXPECT_EQ(run["first"]["value"].asString(), "d2040000");
    ASSERT_EQ(run["steps"].size(), 6U) << run;
    for (const Json::Value& step : run["steps"]) {
        EXPECT_TRUE(step["reached"].asBool()) << step << Log();
    }
    // A job no job has: nothing changes, the results keep coming.
    EXPECT_TRUE(run["unknown_job"]["moved"].asBool()) << run;
    EXPECT_EQ(run["unknown_job"]["state"]["job"].asInt(), 0);
    EXPECT_EQ(run["unknown_job"]["state"]["play"].asInt(), 1);

    EXPECT_TRUE(run["input_only"].asBool()) << run;
    EXPECT_TRUE(run["listen_only"].asBool()) << run;
    EXPECT_TRUE(run["closed_input_only"].asBool()) << run;
    EXPECT_TRUE(run["owner_moves"].asBool())
        << "the owner's results stood still after another connection closed";
    EXPECT_TRUE(run["listen_moves"].asBool()) << run;
    EXPECT_TRUE(run["closed_listen_only"].asBool()) << run;
    EXPECT_TRUE(run["closed_owner"].asBool()) << run;
    capture.Stop();
    EXPECT_NE(capture.Frames("cipio").find("CIP I/O"), std::string::npos);
    EXPECT_NE(capture.Frames("cip.service == 0x54").find("Forward Open"), std::string::npos);
    EXPECT_EQ(capture.Problems(), "");
}

}  // namespace
