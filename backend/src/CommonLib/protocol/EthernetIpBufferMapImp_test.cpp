#include "CommonLib/protocol/EthernetIpBufferMapImp.h"

#include "CommonLib/protocol/EipTestScanner.h"
#include "CommonLib/protocol/EthernetIpControlVisitor.h"
#include "CommonLib/protocol/ProtocolTestSupport.h"
#include "common/testing/PcapTestSupport.h"
#include "common/testing/TestFolder.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace Quorvane {
namespace {

using Bytes = testing::EipTestScanner::Bytes;
using Entry = std::array<std::uint8_t, 420>;

// The sensor as the adapter sees it: a playing flag, a job index and the
// requests the scanner made of the hub.
struct EipFakeSensor {
    std::atomic<bool> playing{false};
    std::atomic<std::uint32_t> job{0};
    std::atomic<bool> in_progress{false};
    std::mutex mutex;
    std::vector<std::string> requests;
    std::deque<std::shared_ptr<Entry>> entries;

    EipUtility::Hooks Hooks() {
        EipUtility::Hooks hooks;
        hooks.playing = [this] { return playing.load(); };
        hooks.job_index = [this] { return job.load(); };
        hooks.request_in_progress = [this] { return in_progress.load(); };
        hooks.request_play = [this](bool play) {
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(play ? "play" : "stop");
        };
        hooks.request_switch_job = [this](std::uint32_t index) {
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back("job " + std::to_string(index));
        };
        hooks.take_entry = [this]() -> std::shared_ptr<Entry> {
            std::lock_guard<std::mutex> lock(mutex);
            std::shared_ptr<Entry> oldest;
            if (!entries.empty()) {
                oldest = entries.front();
                entries.pop_front();
            }
            return oldest;
        };
        return hooks;
    }
    void Queue(std::uint8_t fill) {
        auto entry = std::make_shared<Entry>();
        entry->fill(fill);
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(entry);
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
};

bool EipEventually(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Hostile input on the encapsulation port until `flooding` clears: many
// connections, garbage, header halves and register requests never finished.
void FloodTheEncapsulationPort(const std::atomic<bool>& flooding) {
    const sockaddr_in adapter = [] {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(44818);
        inet_pton(AF_INET, testing::EipTestScanner::kAdapterAddress, &address.sin_addr);
        return address;
    }();
    std::vector<int> open;
    for (unsigned round = 0; flooding; ++round) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(fd, reinterpret_cast<const sockaddr*>(&adapter), sizeof(adapter));
        // Garbage, a header cut in half, or a whole register request never finished.
        Bytes junk(round % 3 == 0 ? 512 : 12, static_cast<std::uint8_t>(round * 37));
        if (round % 3 == 2) {
            junk = testing::EipTestScanner::Frame(0x65, 0, {1, 0, 0, 0});
            junk.resize(junk.size() - 2);
        }
        send(fd, junk.data(), junk.size(), MSG_NOSIGNAL);
        open.push_back(fd);
        if (open.size() >= 200) {
            for (const int each : open) {
                close(each);
            }
            open.clear();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const int each : open) {
        close(each);
    }
}

// The whole process held to two of its cores, which two busy threads load,
// for as long as the object lives: threads made later inherit the mask.
class TwoLoadedCores {
public:
    TwoLoadedCores() {
        sched_getaffinity(0, sizeof(saved_), &saved_);
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &two);
                ++taken;
            }
        }
        SetEveryThread(two);
        for (int i = 0; i < 2; ++i) {
            busy_.emplace_back([this] {
                while (loading_.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~TwoLoadedCores() {
        loading_ = false;
        for (std::thread& thread : busy_) {
            thread.join();
        }
        SetEveryThread(saved_);
    }
    TwoLoadedCores(const TwoLoadedCores&) = delete;
    TwoLoadedCores& operator=(const TwoLoadedCores&) = delete;

private:
    static void SetEveryThread(const cpu_set_t& mask) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            sched_setaffinity(static_cast<pid_t>(std::stol(task.path().filename().string())), sizeof(mask),
                              &mask);
        }
    }

    cpu_set_t saved_{};
    std::atomic<bool> loading_{true};
    std::vector<std::thread> busy_;
};

class EipAdapterOnLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = EipUtility::hooks_;
        EipUtility::hooks_ = sensor_.Hooks();
        EipUtility::measurement_input_data_.fill(0);
        EipUtility::measurement_output_data_.fill(0);
        adapter_ = std::make_unique<EthernetIpBufferMapImp>(
            outpro::EipAdapter::Endpoints{testing::EipTestScanner::kAdapterAddress, 44818, 2222});
        ASSERT_TRUE(adapter_->Running());
    }
    void TearDown() override {
        adapter_.reset();
        EipUtility::hooks_ = saved_;
    }

    // Opens the exclusive owner: O->T 32 bytes + run/idle, T->O 420 bytes.
    static testing::EipTestScanner::Opened OpenOwner(testing::EipTestScanner& scanner,
                                                     std::uint16_t serial = 1, std::uint32_t rpi = 20000,
                                                     std::uint8_t multiplier = 2) {
        return scanner.ForwardOpen(151, 150, 100, 38, 422, serial, rpi, multiplier);
    }

    EipFakeSensor sensor_;
    EipUtility::Hooks saved_;
    std::unique_ptr<EthernetIpBufferMapImp> adapter_;
};

TEST_F(EipAdapterOnLoopback, TheScannerReadsTheIdentityAndOpensTheThreeConnectionKinds) {
    testing::EipTestScanner scanner;
    ASSERT_TRUE(scanner.Ready());
    const Bytes identity = scanner.Exchange(testing::EipTestScanner::Frame(0x63, 0, {}));
    ASSERT_GT(identity.size(), 30U);
    const std::string text(identity.begin(), identity.end());
    EXPECT_NE(text.find("Sensor3d"), std::string::npos);
    EXPECT_EQ(testing::EipTestScanner::Get<std::uint16_t>(identity, 24 + 2 + 4 + 2 + 16 + 2),
              43);  // device type
    ASSERT_TRUE(scanner.Register());

    const auto owner = OpenOwner(scanner);
    ASSERT_EQ(owner.status, 0);
    const auto inputOnly = scanner.ForwardOpen(151, 152, 100, 2, 422, 2);
    EXPECT_EQ(inputOnly.status, 0);
    const auto listenOnly = scanner.ForwardOpen(151, 153, 100, 2, 422, 3);
    EXPECT_EQ(listenOnly.status, 0);
    EXPECT_TRUE(EipEventually([] { return EipUtility::client_connect_.load(); }));

    struct Refused {
        const char* what;
        testing::EipTestScanner::Opened opened;
        std::uint16_t extended;
    };
    const Refused refused[] = {
        {"a second owner", OpenOwner(scanner, 4), 0x0106},
        {"the same connection again", OpenOwner(scanner, 1), 0x0100},
        {"a wrong output size", scanner.ForwardOpen(151, 150, 100, 20, 422, 5), 0x0109},
        {"an unknown assembly", scanner.ForwardOpen(151, 99, 100, 38, 422, 6), 0x0117},
    };
    for (const Refused& r : refused) {
        EXPECT_EQ(r.opened.status, 0x01) << r.what;
        EXPECT_EQ(r.opened.extended, r.extended) << r.what;
    }
    EXPECT_EQ(scanner.ForwardClose(1), 0);
    EXPECT_EQ(scanner.ForwardClose(1), 0x01);  // gone already
}

// One queued entry goes out with each send, oldest first: an entry left
// from before the connection too.
TEST_F(EipAdapterOnLoopback, AssemblyHundredCarriesTheStateAndTheEntriesInOrder) {
    testing::EipTestScanner scanner;
    ASSERT_TRUE(scanner.Ready() && scanner.Register());
    sensor_.job = 5;
    sensor_.playing = true;
    sensor_.Queue(0x11);
    sensor_.Queue(0x22);
    sensor_.Queue(0x33);
    const auto owner = OpenOwner(scanner);
    ASSERT_EQ(owner.status, 0);
    std::vector<std::uint8_t> seen;
    Bytes data;
    ASSERT_TRUE(EipEventually([&] {
        data = scanner.ReceiveIo(owner.t_o_id);
        if (data.size() == 420 && data[2] != 0 && (seen.empty() || seen.back() != data[2])) {
            seen.push_back(data[2]);
        }
        return data.size() == 420 && data[0] == 5 && data[1] == 1 && data[2] == 0x33;
    }));
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x11, 0x22, 0x33}));
    EXPECT_EQ(data[419], 0x33);
    // No newer entry: the state bytes follow the sensor, the rest repeats.
    sensor_.playing = false;
    ASSERT_TRUE(EipEventually([&] {
        data = scanner.ReceiveIo(owner.t_o_id);
        return data.size() == 420 && data[1] == 0;
    }));
    EXPECT_EQ(data[2], 0x33);
}

TEST_F(EipAdapterOnLoopback, TheOutputAssemblyStartsStopsAndSwitchesJobs) {
    testing::EipTestScanner scanner;
    ASSERT_TRUE(scanner.Ready() && scanner.Register());
    const auto owner = OpenOwner(scanner);
    ASSERT_EQ(owner.status, 0);
    struct Step {
        std::uint8_t code;
        std::uint8_t job;
        bool playing;
        std::uint32_t current_job;
        bool in_progress;
        const char* expected;  // nullptr: no request
    };
    const Step steps[] = {
        {1, 0, false, 0, false, "play"},  {1, 0, true, 0, false, nullptr},  {0, 0, true, 0, false, "stop"},
        {1, 0, false, 0, true, nullptr},  {2, 3, false, 0, false, "job 3"}, {2, 3, false, 3, false, nullptr},
        {3, 0, false, 0, false, nullptr},
    };
    for (const Step& step : steps) {
        sensor_.playing = step.playing;
        sensor_.job = step.current_job;
        sensor_.in_progress = step.in_progress;
        {
            std::lock_guard<std::mutex> lock(sensor_.mutex);
            sensor_.requests.clear();
        }
        Bytes output(32, 0);
        output[0] = step.code;
        output[1] = step.job;
        scanner.SendIo(owner.o_t_id, output);
        ASSERT_TRUE(EipEventually([&] { return EipUtility::measurement_output_data_[0] == step.code; }));
        if (step.expected == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(sensor_.Requests().empty()) << int(step.code);
        } else {
            // The request follows the copy of the data on the adapter's thread.
            ASSERT_TRUE(EipEventually([&] { return !sensor_.Requests().empty(); })) << step.expected;
            EXPECT_EQ(sensor_.Requests().front(), step.expected);
        }
    }
}

// A job that no job has is asked for once, not with every packet; changed
// bytes ask again.
TEST_F(EipAdapterOnLoopback, AJobSwitchIsAskedOnceForTheSameBytes) {
    testing::EipTestScanner scanner;
    ASSERT_TRUE(scanner.Ready() && scanner.Register());
    const auto owner = OpenOwner(scanner);
    ASSERT_EQ(owner.status, 0);
    sensor_.playing = true;
    const auto send = [&](std::uint8_t code, std::uint8_t job, int times) {
        Bytes output(32, 0);
        output[0] = code;
        output[1] = job;
        for (int i = 0; i < times; ++i) {
            scanner.SendIo(owner.o_t_id, output);
            // Each packet is taken before the next goes out.
            ASSERT_EQ(scanner.ReceiveIo(owner.t_o_id).size(), 420U);
        }
        ASSERT_TRUE(EipEventually([&] {
            return EipUtility::measurement_output_data_[0] == code &&
                   EipUtility::measurement_output_data_[1] == job;
        }));
    };
    send(2, 9, 20);
    ASSERT_TRUE(EipEventually([&] { return !sensor_.Requests().empty(); }));
    send(2, 9, 5);  // the last of them handled too
    EXPECT_EQ(sensor_.Requests(), (std::vector<std::string>{"job 9"}));
    send(2, 8, 3);
    send(1, 8, 3);
    send(2, 9, 3);
    ASSERT_TRUE(EipEventually([&] { return sensor_.Requests().size() == 3; }));
    EXPECT_EQ(sensor_.Requests(), (std::vector<std::string>{"job 9", "job 8", "job 9"}));
}

// The results flow while any I/O connection is open: closing a second one
// leaves the owner's as they are.
TEST_F(EipAdapterOnLoopback, ClosingOneConnectionLeavesTheOthersFlowing) {
    testing::EipTestScanner scanner;
    ASSERT_TRUE(scanner.Ready() && scanner.Register());
    const auto owner = OpenOwner(scanner);
    ASSERT_EQ(owner.status, 0);
    const auto inputOnly = scanner.ForwardOpen(151, 152, 100, 2, 422, 2);
    ASSERT_EQ(inputOnly.status, 0);
    ASSERT_EQ(scanner.ForwardClose(2), 0);
    EXPECT_TRUE(EipUtility::client_connect_.load()) << "the owner's connection is still open";
    sensor_.Queue(0x44);
    Bytes data;
    ASSERT_TRUE(EipEventually([&] {
        data = scanner.ReceiveIo(owner.t_o_id);
        return data.size() == 420 && data[2] == 0x44;
    }));
    ASSERT_EQ(scanner.ForwardClose(1), 0);
    EXPECT_FALSE(EipUtility::client_connect_.load());
}

// A session that never sends a whole command is closed after the
// encapsulation inactivity time-out (120 s, here set to 1 s over CIP);
// one whose scanner holds a connection stays.
TEST_F(EipAdapterOnLoopback, ASilentSessionIsClosedAfterTheInactivityTimeOut) {
    testing::EipTestScanner owner;
    ASSERT_TRUE(owner.Ready() && owner.Register());
    ASSERT_EQ(OpenOwner(owner, 1, 100000, 7).status, 0);
    Bytes set{0x10, 3, 0x20, 0xF5, 0x24, 0x01, 0x30, 13, 1, 0};
    Bytes body;
    testing::EipTestScanner::Put<std::uint32_t>(body, 0);
    testing::EipTestScanner::Put<std::uint16_t>(body, 10);
    testing::EipTestScanner::Put<std::uint16_t>(body, 2);
    testing::EipTestScanner::Put<std::uint32_t>(body, 0);
    testing::EipTestScanner::Put<std::uint16_t>(body, 0xB2);
    testing::EipTestScanner::Put<std::uint16_t>(body, static_cast<std::uint16_t>(set.size()));
    body.insert(body.end(), set.begin(), set.end());
    const Bytes reply = owner.Exchange(testing::EipTestScanner::Frame(0x6F, owner.Session(), body));
    ASSERT_GE(reply.size(), 44U);
    ASSERT_EQ(reply[42], 0) << "the time-out set";

    testing::EipTestScanner silent(44818, 2223);
    ASSERT_TRUE(silent.Ready());
    const Bytes half = testing::EipTestScanner::Frame(0x63, 0, {});
    ASSERT_EQ(send(silent.Fd(), half.data(), 10, MSG_NOSIGNAL), 10);
    EXPECT_TRUE(silent.Closed());
    // The owner's session, quiet as long as its connection runs, stays.
    const Bytes identity = owner.Exchange(testing::EipTestScanner::Frame(0x63, 0, {}));
    EXPECT_GT(identity.size(), 30U);
}

TEST_F(EipAdapterOnLoopback, ASilentScannerTimesOutAndABadSessionIsClosedAlone) {
    testing::EipTestScanner scanner;
    ASSERT_TRUE(scanner.Ready() && scanner.Register());
    const auto owner = OpenOwner(scanner, 1, 10000, 0);  // 40 ms without data ends it
    ASSERT_EQ(owner.status, 0);
    EXPECT_TRUE(EipEventually([] { return EipUtility::client_connect_.load(); }));
    scanner.SendIo(owner.o_t_id, Bytes(32, 0));  // the first packet starts the watchdog
    EXPECT_TRUE(EipEventually([] { return !EipUtility::client_connect_.load(); }));

    testing::EipTestScanner bad(44818, 2223);
    Bytes oversized = testing::EipTestScanner::Frame(0x6F, 0, {});
    oversized[2] = 0xFF;
    oversized[3] = 0x7F;
    bad.Exchange(oversized);
    EXPECT_TRUE(bad.Closed());
    // The first session still answers and may open again.
    EXPECT_EQ(OpenOwner(scanner, 7).status, 0);
    // A request before registering is refused with the session status.
    testing::EipTestScanner unregistered(44818, 2224);
    const Bytes reply = unregistered.Exchange(testing::EipTestScanner::Frame(0x6F, 99, {}));
    ASSERT_GE(reply.size(), 24U);
    EXPECT_EQ(testing::EipTestScanner::Get<std::uint32_t>(reply, 8), 0x64U);
}

// Hostile input on the encapsulation port (many connections, garbage, half
// sessions) while a scanner's exclusive owner runs: its input data keeps
// coming and the connection stays open.
TEST_F(EipAdapterOnLoopback, AFloodOnThePortDoesNotStopTheOwnersData) {
    testing::EipTestScanner scanner;
    ASSERT_TRUE(scanner.Ready() && scanner.Register());
    const auto owner = OpenOwner(scanner);
    ASSERT_EQ(owner.status, 0);
    std::atomic<bool> flooding{true};
    std::thread flood(FloodTheEncapsulationPort, std::cref(flooding));
    int received = 0;
    for (; received < 100; ++received) {
        scanner.SendIo(owner.o_t_id, Bytes(32, 0));
        if (scanner.ReceiveIo(owner.t_o_id).empty()) {
            break;
        }
    }
    flooding = false;
    flood.join();
    EXPECT_EQ(received, 100);
    EXPECT_TRUE(EipUtility::client_connect_.load());
    EXPECT_FALSE(scanner.ReceiveIo(owner.t_o_id).empty());
}

// The flood again with the process held to two cores that two busy threads
// load: the owner's input data never pauses as long as the scanner's
// connection time-out (RPI 40 ms x 16 = 640 ms). The kernel's arrival stamps
// tell when the adapter sent, however late this reader runs.
class EipAdapterOnTwoLoadedCores : public EipAdapterOnLoopback {
protected:
    void SetUp() override {
        cores_ = std::make_unique<TwoLoadedCores>();
        EipAdapterOnLoopback::SetUp();
    }
    void TearDown() override {
        EipAdapterOnLoopback::TearDown();
        cores_.reset();
    }
    std::unique_ptr<TwoLoadedCores> cores_;
};

TEST_F(EipAdapterOnTwoLoadedCores, UnderAFloodTheOwnersInputKeepsWithinTheScannersTimeOut) {
    testing::EipTestScanner scanner;
    ASSERT_TRUE(scanner.Ready() && scanner.Register());
    const auto owner = OpenOwner(scanner, 1, 40000, 2);
    ASSERT_EQ(owner.status, 0);
    std::atomic<bool> flooding{true};
    std::thread flood(FloodTheEncapsulationPort, std::cref(flooding));
    std::chrono::microseconds previous{0};
    std::chrono::microseconds longest{0};
    int received = 0;
    for (; received < 100; ++received) {
        scanner.SendIo(owner.o_t_id, Bytes(32, 0));
        std::chrono::microseconds arrived{0};
        if (scanner.ReceiveIo(owner.t_o_id, std::chrono::seconds(20), &arrived).empty()) {
            break;
        }
        if (received > 0) {
            longest = std::max(longest, arrived - previous);
        }
        previous = arrived;
    }
    flooding = false;
    flood.join();
    ASSERT_EQ(received, 100);
    RecordProperty("longest_input_gap_us", std::to_string(longest.count()));
    EXPECT_LT(longest, std::chrono::milliseconds(640)) << "the scanner would drop the connection";
    EXPECT_TRUE(EipUtility::client_connect_.load());
}

// The adapter on its own: once a connection is open, its data is produced
// at its interval by the adapter's own schedule, even while nothing at all
// drives the sessions.
TEST(EipProduction, DataFlowsWhileTheSessionWorkStandsStill) {
    std::array<std::uint8_t, 420> input{};
    input.fill(0x5A);
    std::array<std::uint8_t, 32> output{};
    std::array<std::uint8_t, 10> config{};
    std::atomic<int> produced{0};
    outpro::EipAdapter::Callbacks callbacks;
    callbacks.before_assembly_data_send = [&](std::uint32_t) { ++produced; };
    outpro::EipAdapter adapter(outpro::EipAdapter::Identity{}, callbacks);
    adapter.CreateAssembly(100, input.data(), input.size());
    adapter.CreateAssembly(150, output.data(), output.size());
    adapter.CreateAssembly(151, config.data(), config.size());
    adapter.AddConnectionPoint(outpro::EipAdapter::ConnectionKind::ExclusiveOwner, 150, 100, 151);
    ASSERT_TRUE(adapter.Start({testing::EipTestScanner::kAdapterAddress, 44818, 2222}));
    std::atomic<bool> serving{true};
    std::thread sessions([&] {
        while (serving) {
            adapter.Process(std::chrono::milliseconds(20));
        }
    });
    testing::EipTestScanner scanner;
    ASSERT_TRUE(scanner.Ready() && scanner.Register());
    const auto owner = scanner.ForwardOpen(151, 150, 100, 38, 422, 1);
    serving = false;
    sessions.join();
    ASSERT_EQ(owner.status, 0);
    // Nothing calls Process from here on.
    for (int i = 0; i < 20; ++i) {
        const Bytes data = scanner.ReceiveIo(owner.t_o_id);
        ASSERT_EQ(data.size(), 420U) << "packet " << i;
        EXPECT_EQ(data[0], 0x5A);
    }
    EXPECT_GE(produced.load(), 20);
    adapter.Stop();
}

// The link object names the hardware address of the sensor's network port,
// also to a scanner that reaches the adapter over another interface.
TEST_F(EipAdapterOnLoopback, TheLinkObjectGivesTheAddressOfTheNetworkPort) {
    ASSERT_EQ(std::system("ip link add eth0 type veth peer name eth0peer > /dev/null 2>&1 && "
                          "ip link set eth0 address 02:11:22:33:44:55 > /dev/null 2>&1"),
              0);
    testing::EipTestScanner scanner;
    ASSERT_TRUE(scanner.Ready() && scanner.Register());
    const Bytes reply = scanner.Explicit(0x0E, {0x20, 0xF6, 0x24, 0x01, 0x30, 0x03});
    ASSERT_GE(reply.size(), 4U);
    EXPECT_EQ(reply[2], 0);
    EXPECT_EQ(Bytes(reply.begin() + 4, reply.end()), (Bytes{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}));
    std::system("ip link del eth0 > /dev/null 2>&1");
}

TEST_F(EipAdapterOnLoopback, TheSessionDecodesOfflineAsEtherNetIpAndCip) {
    testing::TestFolder folder;
    const std::string capture = folder.Path() + "/eip.pcap";
    {
        testing::EipTestScanner scanner;
        ASSERT_TRUE(scanner.Ready() && scanner.Register());
        scanner.Exchange(testing::EipTestScanner::Frame(0x63, 0, {}));
        scanner.Exchange(testing::EipTestScanner::Frame(0x04, 0, {}));
        // The objects whole, an attribute, a write, refusals and a reset.
        for (const Bytes& path :
             {Bytes{0x20, 0x01, 0x24, 0x01}, Bytes{0x20, 0x02, 0x24, 0x01}, Bytes{0x20, 0x06, 0x24, 0x01},
              Bytes{0x20, 0xF5, 0x24, 0x01}, Bytes{0x20, 0xF6, 0x24, 0x01}, Bytes{0x20, 0x64, 0x24, 0x01}}) {
            ASSERT_GE(scanner.Explicit(0x01, path).size(), 4U);
        }
        ASSERT_EQ(scanner.Explicit(0x0E, {0x20, 0x04, 0x24, 100, 0x30, 0x03}).size(), 424U);
        ASSERT_EQ(scanner.Explicit(0x10, {0x20, 0x04, 0x24, 154, 0x30, 0x03}, Bytes(32, 1))[2], 0);
        ASSERT_EQ(scanner.Explicit(0x10, {0x20, 0x01, 0x24, 0x01, 0x30, 0x01}, {1, 0})[2], 0x0E);
        ASSERT_EQ(scanner.Explicit(0x05, {0x20, 0x01, 0x24, 0x01})[2], 0);
        EXPECT_EQ(scanner.ForwardOpen(151, 150, 100, 20, 422, 9).extended, 0x0109);
        const auto owner = OpenOwner(scanner);
        ASSERT_EQ(owner.status, 0);
        scanner.SendIo(owner.o_t_id, Bytes(32, 0));
        ASSERT_EQ(scanner.ReceiveIo(owner.t_o_id).size(), 420U);
        ASSERT_EQ(scanner.ForwardClose(1), 0);
        testing::PcapWriter pcap(capture, 40000, 44818);
        for (const auto& message : scanner.Messages()) {
            if (message.udp) {
                pcap.Datagram(message.bytes, message.from_scanner, 2222);
            } else if (message.from_scanner) {
                pcap.FromClient(message.bytes);
            } else {
                pcap.FromServer(message.bytes);
            }
        }
        ASSERT_TRUE(pcap.Good());
    }
    const std::string decoded = folder.Path() + "/decoded.txt";
    const std::string command = "tshark -r " + capture + " -V > " + decoded + " 2>&1";
    std::ifstream in;
    ASSERT_EQ(std::system(command.c_str()), 0);
    in.open(decoded);
    std::stringstream text;
    text << in.rdbuf();
    const std::string out = text.str();
    for (const char* expected :
         {"EtherNet/IP (Industrial Protocol)", "Register Session", "List Identity", "List Services",
          "Forward Open", "Forward Close", "Common Industrial Protocol", "Common Industrial Protocol, I/O",
          "Get Attributes All", "Set Attribute Single", "Reset", "Invalid connection size"}) {
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    }
    EXPECT_EQ(out.find("Malformed"), std::string::npos) << out;
    EXPECT_EQ(out.find("Expert Info (Warning"), std::string::npos) << out;
    EXPECT_EQ(out.find("Expert Info (Error"), std::string::npos) << out;
}

void RunInCore(EthernetIpControlVisitor& visitor) {
    visitor.EntranceModule(EModuleTyp_Logic);
    visitor.PreUpdate();
    ASSERT_EQ(visitor.GetNexVekModule(), EModuleTyp_Core);
    visitor.EntranceModule(EModuleTyp_Core);
    visitor.PreUpdate();
    EXPECT_EQ(visitor.GetNexVekModule(), EModuleTyp_None);
}

// The visitor starts the adapter once, keeps it on a second enable, and
// leaves the output off when the adapter's port is taken.
TEST(EthernetIpControlVisitorOnLoopback, StartsKeepsAndStopsTheAdapter) {
    outpro::testing::ProtocolSetScope protocols("EIP-JOB");
    const auto eip = protocols.Get<outpro::EthernetIpProtocol>(outpro::EProtocolType_Ethernet,
                                                               outpro::EThernetSubType_EthernetIp);
    ASSERT_TRUE(eip);
    EthernetIpControlVisitor on;
    on.enable = true;
    on.byte_order = 1;
    on.protocol_enable_copy = true;
    RunInCore(on);
    ASSERT_TRUE(g_imp);
    EXPECT_TRUE(g_imp->Running());
    EXPECT_TRUE(eip->protocol_enable);
    EXPECT_TRUE(eip->enable);
    EXPECT_EQ(eip->byte_order, 1U);
    EXPECT_TRUE(eip->image_source && eip->image_sink);
    const EthernetIpBufferMapImp* first = g_imp.get();
    RunInCore(on);
    EXPECT_EQ(g_imp.get(), first);

    EthernetIpControlVisitor off;
    off.byte_order = 1;
    RunInCore(off);
    EXPECT_FALSE(g_imp);
    EXPECT_FALSE(eip->protocol_enable);
    EXPECT_FALSE(eip->image_source || eip->image_sink);
    EXPECT_EQ(eip->byte_order, 1U);

    // Another program holds the port.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1;  // earlier tests' connections may linger on the port
    setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(44818);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    RunInCore(on);
    EXPECT_FALSE(g_imp);
    EXPECT_FALSE(eip->protocol_enable);
    EXPECT_FALSE(eip->image_source || eip->image_sink);
    close(holder);
}

// Without an EtherNet/IP protocol object the visitor has no effect: a
// running adapter goes on.
TEST(EthernetIpControlVisitorOnLoopback, WithoutItsProtocolTheVisitorChangesNothing) {
    {
        outpro::testing::ProtocolSetScope protocols("EIP-JOB");
        EthernetIpControlVisitor on;
        on.enable = true;
        RunInCore(on);
        ASSERT_TRUE(g_imp);
    }
    const EthernetIpBufferMapImp* running = g_imp.get();
    EthernetIpControlVisitor off;
    RunInCore(off);
    EXPECT_EQ(g_imp.get(), running);
    StopEthernetIpWorker();
    EXPECT_FALSE(g_imp);
}

}  // namespace
}  // namespace Quorvane
