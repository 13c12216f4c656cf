// The PROFINET device on a veth pair against a controller built from
// scapy's PROFINET layers (testing/pnet_scapy_controller.py): the device's
// end is in the test's private namespace, the controller's end in a second
// private namespace of its own. The controller lays its relations out from
// the device's GSDML file, captures the run on its end, and tshark decodes
// that capture here.

#include "CommonLib/protocol/ProfinetBufferMapImp.h"
#include "common/testing/TestFolder.h"
#include "common/testing/UnshareNetwork.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace Quorvane {
namespace {

bool Shell(const std::string& command) {
    return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

TEST(PnetScapyController, FindsTheDeviceAndReadsItsRecordsAndRefusals) {
    ASSERT_TRUE(Shell("/usr/bin/python3 -c 'import scapy.contrib.pnio_rpc'"))
        << "python3-scapy is installed by scripts/install-deps.sh --test";
    ASSERT_TRUE(Shell("ip link add pnet0 type veth peer name plc0"));
    ASSERT_TRUE(Shell("ip addr add 192.168.1.2/24 dev pnet0 && ip link set pnet0 up"));
    testing::TestFolder folder;
    const auto savedHooks = ProfinetBufferMapImp::hooks_;
    const auto savedFactory = ProfinetBufferMapImp::link_factory_;
    // What the controller's control bytes ask for shows in the stamp the
    // device sends back (job index, playing).
    std::atomic<bool> playing{false};
    std::atomic<std::uint32_t> job{0};
    std::mutex nameLock;
    std::string stationName;
    ProfinetBufferMapImp::hooks_ = {};
    ProfinetBufferMapImp::hooks_.playing = [&] { return playing.load(); };
    ProfinetBufferMapImp::hooks_.job_index = [&] { return job.load(); };
    ProfinetBufferMapImp::hooks_.request_in_progress = [] { return false; };
    ProfinetBufferMapImp::hooks_.request_play = [&](bool play) { playing = play; };
    ProfinetBufferMapImp::hooks_.request_switch_job = [&](std::uint32_t index) { job = index; };
    ProfinetBufferMapImp::hooks_.request_station_name = [&](const std::string& name) {
        std::lock_guard<std::mutex> hold(nameLock);
        stationName = name;
    };
    ProfinetBufferMapImp::link_factory_ = [] { return OpenRawPnetLink("pnet0"); };
    ProfinetBufferMapImp::im_store_path_ = folder / "ProfinetIm.bin";
    auto device = std::make_unique<ProfinetBufferMapImp>();
    ASSERT_TRUE(device->InitProfinet({"192.168.1.2", "255.255.255.0", ""}, "line-4"));

    // The controller's end moves into a namespace of a thread of its own,
    // from which the script runs.
    std::promise<pid_t> thread;
    std::promise<void> moved;
    auto movedDone = moved.get_future();
    auto threadId = thread.get_future();
    const std::string output = folder / "controller.txt";
    const std::string capture = folder / "controller.pcapng";
    int status = -1;
    std::string unshared;
    std::thread controller([&, movedDone = std::move(movedDone)]() mutable {
        unshared = testing::UnshareNetwork();
        if (!unshared.empty()) {
            thread.set_value(-1);
            return;
        }
        thread.set_value(gettid());
        movedDone.wait();
        if (!Shell("ip link set lo up && ip addr add 192.168.1.10/24 dev plc0 && ip link set plc0 up")) {
            return;
        }
        status = std::system(("timeout 240 /usr/bin/python3 " QUORVANE_PNET_SCAPY_CONTROLLER
                              " plc0 192.168.1.2 " QUORVANE_GSDML_FILE " " +
                              capture + " > " + output + " 2>&1")
                                 .c_str());
    });
    const pid_t tid = threadId.get();
    const bool movedOk = tid > 0 && Shell("ip link set plc0 netns " + std::to_string(tid));
    moved.set_value();
    controller.join();
    device.reset();
    ProfinetBufferMapImp::hooks_ = savedHooks;
    ProfinetBufferMapImp::link_factory_ = savedFactory;
    ProfinetBufferMapImp::im_store_path_.clear();
    ASSERT_TRUE(unshared.empty()) << unshared;
    ASSERT_TRUE(movedOk);
    std::ifstream in(output);
    std::stringstream said;
    said << in.rdbuf();
    std::printf("%s", said.str().c_str());  // each check of the controller, one a line
    EXPECT_EQ(status, 0) << said.str();
    EXPECT_EQ(said.str().find("FAILED"), std::string::npos) << said.str();
    EXPECT_NE(said.str().find("ok I&M4 is refused as an invalid index"), std::string::npos) << said.str();
    EXPECT_NE(said.str().find("ok a stop in the control bytes stops at 128 ms"), std::string::npos)
        << said.str();
    EXPECT_EQ(stationName, "line-7-scapy");

    // The controller's capture of the run, decoded by tshark: every step
    // there, no frame malformed, no expert warning or error.
    const auto decode = [&](const std::string& options) {
        const std::string printed = folder / "printed.txt";
        const std::string command = "tshark -r " + capture + " " + options + " > " + printed + " 2>/dev/null";
        if (std::system(command.c_str()) != 0) {
            return std::string("tshark failed");
        }
        std::ifstream text(printed);
        std::stringstream all;
        all << text.rdbuf();
        return all.str();
    };
    const std::string out = decode("-V");
    for (const char* expected :
         {"PROFINET DCP", "NameOfStation: line-7-scapy", "PROFINET cyclic Real-Time", "ARBlockReq",
          "IOCRBlockRes", "ExpectedSubmoduleBlockReq", "ApplicationReady", "PrmEnd", "Release", "I&M0"}) {
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out.substr(0, 20000);
    }
    EXPECT_EQ(decode("-Y '_ws.malformed || _ws.expert.severity >= warning'"), "") << out.substr(0, 20000);
    // The refusals decode as the controller read them: I&M4's index, the
    // second relation, the 16 ms cycle, the foreign submodule (ErrorCode,
    // ErrorDecode, then ErrorCode1 and ErrorCode2 in decimal); a response
    // sent again for a retried request shows once.
    std::istringstream codes(
        decode("-Y 'pn_io.error_code != 0' -T fields -E separator=, -e pn_io.error_code "
               "-e pn_io.error_decode -e pn_io.error_code1 -e pn_io.error_code2"));
    std::string refusals;
    std::string last;
    for (std::string line; std::getline(codes, line);) {
        if (line != last) {
            refusals += line + "\n";
        }
        last = line;
    }
    EXPECT_EQ(refusals, "0xde,0x80,176,0\n0xdb,0x81,64,4\n0xdb,0x81,2,11\n0xdb,0x81,3,6\n")
        << out.substr(0, 20000);
    EXPECT_EQ(job.load(), 5U);  // the second relation's switch
}

}  // namespace
}  // namespace Quorvane
