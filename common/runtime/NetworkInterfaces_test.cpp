/*
 * Tries the choice of the reported interface on made-up lists, then the listing on the real
 * machine and the hardware address on a folder tree built for the test. That last part redirects
 * the process-wide root of the system files and has to put it back.
 */
#include "common/runtime/NetworkInterfaces.h"

#include "common/runtime/DevicePlatform.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using Quorvane::platform::ChooseReportedInterface;
using Quorvane::platform::DevicePlatform;
using Quorvane::platform::NetworkInterface;

// The mask follows the address: an interface without an address has no mask either.
NetworkInterface Entry(const char* name, bool up, bool loopback, const char* address) {
    NetworkInterface entry;
    entry.name = name;
    entry.up = up;
    entry.loopback = loopback;
    entry.address = address;
    entry.mask = *address != '\0' ? "255.255.255.0" : "";
    return entry;
}

TEST(NetworkInterfaces, TheNamedInterfaceWhileItExistsElseTheFirstOneTheMachineIsReachedOn) {
    // Without a match by name the entries drop out in turn: "lo" is loopback, "ifb0" and "docker0"
    // are down, "wlp2s0" is up but has no address. "enp3s0" is the first to pass, and "enp4s0"
    // would pass too but comes later.
    const std::vector<NetworkInterface> pc = {
        Entry("lo", true, true, "127.0.0.1"),         Entry("ifb0", false, false, ""),
        Entry("docker0", false, false, "172.17.0.1"), Entry("wlp2s0", true, false, ""),
        Entry("enp3s0", true, false, "10.1.2.3"),     Entry("enp4s0", true, false, "10.9.9.9"),
    };
    // "eth0" is down and has no address, so only the match by name can choose it.
    const std::vector<NetworkInterface> sensor = {Entry("lo", true, true, "127.0.0.1"),
                                                  Entry("eth0", false, false, "")};
    const std::vector<NetworkInterface> loopbackOnly = {Entry("lo", true, true, "127.0.0.1")};
    struct Case {
        const char* what;
        const std::vector<NetworkInterface>* interfaces;
        const char* named;
        const char* chosen;  // nullptr: none
    } cases[] = {
        {"absent: the first up, not loopback, with an address", &pc, "eth0", "enp3s0"},
        {"present, even down and without an address", &sensor, "eth0", "eth0"},
        {"present on a PC", &pc, "enp4s0", "enp4s0"},
        {"only loopback", &loopbackOnly, "eth0", nullptr},
        {"no interfaces at all", nullptr, "eth0", nullptr},
    };
    const std::vector<NetworkInterface> none;
    for (const auto& c : cases) {
        // Both branches are const vectors that outlive the call, so the expression refers to one
        // of them without a copy. A temporary copy would leave the returned pointer dangling.
        const NetworkInterface* chosen =
            ChooseReportedInterface(c.named, c.interfaces ? *c.interfaces : none);
        if (c.chosen == nullptr) {
            EXPECT_EQ(chosen, nullptr) << c.what;
        } else {
            ASSERT_NE(chosen, nullptr) << c.what;
            EXPECT_EQ(chosen->name, c.chosen) << c.what;
        }
    }
}

TEST(NetworkInterfaces, TheMachinesListHasItsLoopbackAndHardwareAddressesComeFromTheSystemFolder) {
    const auto interfaces = Quorvane::platform::ListNetworkInterfaces();
    const auto lo = std::find_if(interfaces.begin(), interfaces.end(),
                                 [](const NetworkInterface& i) { return i.name == "lo"; });
    // Must be an ASSERT, since the next line dereferences the iterator.
    ASSERT_NE(lo, interfaces.end());
    EXPECT_TRUE(lo->loopback);
    EXPECT_EQ(std::count_if(interfaces.begin(), interfaces.end(),
                            [](const NetworkInterface& i) { return i.name == "lo"; }),
              1)
        << "each interface once, whatever addresses it has";

    Quorvane::testing::TestFolder root;
    // Kept so that later tests find the root they expect.
    const std::string previous = DevicePlatform::GetSystemFilesRoot();
    DevicePlatform::SetSystemFilesRoot(root.Path());
    std::filesystem::create_directories(root.Path() + "/sys/class/net/enp3s0");
    std::ofstream(root.Path() + "/sys/class/net/enp3s0/address") << "52:54:00:12:34:56\n";
    EXPECT_EQ(Quorvane::platform::ReadHardwareAddress("enp3s0"), "52:54:00:12:34:56");
    // No folder was made for this name, so the file cannot be opened and the result is empty.
    EXPECT_EQ(Quorvane::platform::ReadHardwareAddress("eth0"), "");
    EXPECT_EQ(Quorvane::platform::ReadHardwareAddress("../../../etc"), "") << "a name is no path";
    DevicePlatform::SetSystemFilesRoot(previous);
}

}  // namespace
