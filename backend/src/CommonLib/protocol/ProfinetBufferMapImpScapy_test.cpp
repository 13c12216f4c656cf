// The PROFINET device on a veth pair against a controller built from
// scapy's PROFINET layers (testing/pnet_scapy_controller.py): the device's
// end is in the test's private namespace, the controller's end in a second
// private namespace of its own.

#include "CommonLib/protocol/ProfinetBufferMapImp.h"
#include "Quorvane/core/TestFolder.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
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
        << "python3-scapy is installed by scripts/install-deps.sh";
    ASSERT_TRUE(Shell("ip link add pnet0 type veth peer name plc0"));
    ASSERT_TRUE(Shell("ip addr add 192.168.1.2/24 dev pnet0 && ip link set pnet0 up"));
    testing::TestFolder folder;
    const auto savedHooks = ProfinetBufferMapImp::hooks_;
    const auto savedFactory = ProfinetBufferMapImp::link_factory_;
    ProfinetBufferMapImp::hooks_ = {};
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
    int status = -1;
    std::thread controller([&, movedDone = std::move(movedDone)]() mutable {
        if (unshare(CLONE_NEWNET) != 0) {
            thread.set_value(-1);
            return;
        }
        thread.set_value(gettid());
        movedDone.wait();
        if (!Shell("ip link set lo up && ip addr add 192.168.1.10/24 dev plc0 && ip link set plc0 up")) {
            return;
        }
        status = std::system(
            ("/usr/bin/python3 " QUORVANE_PNET_SCAPY_CONTROLLER " plc0 192.168.1.2 > " + output + " 2>&1")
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
    ASSERT_TRUE(movedOk);
    std::ifstream in(output);
    std::stringstream said;
    said << in.rdbuf();
    std::printf("%s", said.str().c_str());  // each check of the controller, one a line
    EXPECT_EQ(status, 0) << said.str();
    EXPECT_EQ(said.str().find("FAILED"), std::string::npos) << said.str();
    EXPECT_NE(said.str().find("ok I&M4 is refused as an invalid index"), std::string::npos) << said.str();
}

}  // namespace
}  // namespace Quorvane
