// The PROFINET output of the whole backend on the simulated head, with our
// test controller on the other end of a veth pair: the backend's end is
// "eth0" in the test's private namespace, the controller's end sits in a
// second private namespace of its own. The controller finds the device by
// DCP, sets up the relation over RPC, exchanges cyclic data while it
// starts, stops and switches jobs through the 8-byte output, and releases;
// tshark then decodes every frame of the exchange without a fault.

#include "CommonLib/protocol/ProfinetProtocol.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "CommonLib/protocol/testing/PnetTestController.h"
#include "Vek/ProtocolProjectTestSupport.h"
#include "common/testing/TestFolder.h"
#include "common/testing/UnshareNetwork.h"
#include "common/testing/VekTestProcess.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace Quorvane;
using namespace Quorvane::testing;
using namespace std::chrono_literals;
using Bytes = PnetTestController::Bytes;

constexpr std::uint32_t kDeviceIp = 0xC0A80102;  // 192.168.1.2, the sensor's default
// Offsets in the device's input frame of the standard plugging.
constexpr std::size_t kMeasurementAt = 16 + 3;
constexpr std::size_t kStampAt = kMeasurementAt + 301;

void WriteProfinetProject(const std::string& root) {
    WriteProtocolProject(root, [](outpro::ProtocolManager& protocols, bool) {
        protocols.GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Profinet)
            ->protocol_enable = true;
    });
}

bool Shell(const std::string& command) {
    return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

class VekProfinet : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend's end of the cable, in this namespace.
        ASSERT_TRUE(Shell("ip link add eth0 type veth peer name plc0"));
        ASSERT_TRUE(Shell("ip addr add 192.168.1.2/24 dev eth0 && ip link set eth0 up"));
        // The controller's end, in a namespace of the controller's thread.
        std::promise<long> thread;
        std::promise<void> moved;
        std::promise<bool> opened;
        auto movedDone = moved.get_future();
        auto threadId = thread.get_future();
        auto openedDone = opened.get_future();
        std::string unshared;
        controller_thread_ = std::thread([&, movedDone = std::move(movedDone)]() mutable {
            unshared = UnshareNetwork();
            if (!unshared.empty()) {
                thread.set_value(-1);
                return;
            }
            thread.set_value(syscall(SYS_gettid));
            movedDone.wait();
            opened.set_value(
                Shell("ip link set lo up && ip addr add 192.168.1.10/24 dev plc0 && ip link set plc0 up") &&
                controller_.OpenSockets("plc0", kDeviceIp));
        });
        const long tid = threadId.get();
        ASSERT_GT(tid, 0) << unshared;
        const bool movedOk = Shell("ip link set plc0 netns " + std::to_string(tid));
        moved.set_value();
        const bool openedOk = openedDone.get();
        ASSERT_TRUE(movedOk);
        ASSERT_TRUE(openedOk);
        vek_ = StartOnPlate(root_, WriteProfinetProject);
    }
    void TearDown() override {
        if (controller_thread_.joinable()) {
            controller_thread_.join();
        }
        vek_.reset();
        controller_.CloseSockets();
    }
    std::string Log() { return ReadAll(root_ / "stdout.txt") + ReadAll(root_ / "data/logs/rotating.txt"); }

    // Sends the control bytes every cycle, as a controller does, until the
    // device's newest input frame satisfies `reached`.
    bool Exchange(const std::array<std::uint8_t, 8>& control,
                  const std::function<bool(const Bytes&)>& reached, std::chrono::seconds limit = 90s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            controller_.Send(controller_.Output(control, cycle_ += 32));
            controller_.WaitUntil(
                [&] {
                    bool got = false;
                    while (!controller_.from_device_.empty()) {
                        Bytes frame = std::move(controller_.from_device_.front());
                        controller_.from_device_.pop_front();
                        if (frame.size() > kStampAt + 26 &&
                            PnetTestController::Get16(frame, 14) == PnetTestController::kInputFrameId) {
                            input_ = std::move(frame);
                            got = true;
                        }
                    }
                    return got;
                },
                1s);
            if (!input_.empty() && reached(input_)) {
                return true;
            }
        }
        return false;
    }
    std::uint64_t FrameNumber() const { return PnetTestController::Get64(input_, kStampAt + 2); }
    std::uint64_t TimeValue() const { return PnetTestController::Get64(input_, kStampAt + 10); }

    TestFolder root_;
    PnetTestController controller_;
    std::thread controller_thread_;
    std::unique_ptr<VekProcess> vek_;
    std::uint16_t cycle_ = 0;
    Bytes input_;
};

TEST_F(VekProfinet, AControllerRunsAWholeRelationAndSteersTheSensor) {
    std::string name;
    std::uint32_t xid = 0;
    ASSERT_TRUE(WaitFor(
        *vek_, [&] { return controller_.Identify(++xid, name); }, 120s))
        << Log();
    EXPECT_EQ(name, "sensor-3d");
    const auto relation = controller_.Connect();
    ASSERT_TRUE(relation.status.Ok())
        << int{relation.status.code} << " " << int{relation.status.code1} << Log();
    ASSERT_EQ(relation.input_frame_id, PnetTestController::kInputFrameId);
    ASSERT_TRUE(controller_.Write(1, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0}).Ok());
    Bytes im0;
    ASSERT_TRUE(controller_.Read(0, 1, 0xAFF0, 64, im0).Ok());
    EXPECT_EQ(PnetTestController::Get16(im0, 6), 0xFEED);
    ASSERT_TRUE(controller_.PrmEnd().Ok());
    ASSERT_TRUE(controller_.AnswerApplicationReady()) << Log();

    // Measuring from start-up in the first job: 1.2345 most significant byte first.
    ASSERT_TRUE(Exchange({1, 0, 0, 0, 0, 0, 0, 0}, [](const Bytes& in) {
        return in[kStampAt] == 0 && in[kStampAt + 1] == 1 && in[kMeasurementAt] == 0 &&
               in[kMeasurementAt + 1] == 0 && in[kMeasurementAt + 2] == 0x04 &&
               in[kMeasurementAt + 3] == 0xD2;
    })) << Log();
    EXPECT_EQ(input_[kMeasurementAt + 300], 0x80) << "the measurement's provider status";
    EXPECT_LE(input_[kMeasurementAt + 4], 1) << "a valid output's decision";
    // The results and the stamp follow the frames the head measures.
    const std::uint64_t firstFrame = FrameNumber();
    const std::uint64_t firstTime = TimeValue();
    ASSERT_TRUE(Exchange({1, 0, 0, 0, 0, 0, 0, 0}, [&](const Bytes&) {
        return FrameNumber() > firstFrame + 20;
    })) << Log();
    EXPECT_GT(TimeValue(), firstTime);
    EXPECT_EQ(input_[kMeasurementAt + 3], 0xD2);

    struct Step {
        const char* what;
        std::array<std::uint8_t, 8> control;
        std::function<bool(const Bytes&)> reached;
    };
    const Step steps[] = {
        {"stop", {0}, [](const Bytes& in) { return in[kStampAt + 1] == 0; }},
        {"start", {1}, [](const Bytes& in) { return in[kStampAt + 1] == 1; }},
        {"switch to the second job", {2, 1}, [](const Bytes& in) { return in[kStampAt] == 1; }},
        {"start in it", {1}, [](const Bytes& in) { return in[kStampAt] == 1 && in[kStampAt + 1] == 1; }},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(Exchange(step.control, step.reached)) << step.what << "\n" << Log();
    }
    // A job that does not exist: asked once, and measuring goes on.
    ASSERT_TRUE(Exchange(
                    {2, 9}, [](const Bytes&) { return false; }, 3s) == false);
    ASSERT_TRUE(Exchange({1}, [](const Bytes& in) { return in[kStampAt + 1] == 1; })) << Log();
    const std::uint64_t afterRefusal = FrameNumber();
    ASSERT_TRUE(Exchange({2, 9}, [&](const Bytes& in) {
        return in[kStampAt] == 1 && in[kStampAt + 1] == 1 && FrameNumber() > afterRefusal + 20;
    })) << Log();
    ASSERT_TRUE(Exchange({2, 0}, [](const Bytes& in) { return in[kStampAt] == 0; })) << Log();

    EXPECT_TRUE(controller_.Release().Ok());
    controller_.CloseSockets();
    const std::string capture = root_ / "profinet.pcap";
    ASSERT_TRUE(controller_.WriteCapture(capture));
    const std::string decoded = root_ / "decoded.txt";
    ASSERT_EQ(std::system(("tshark -r " + capture + " > " + decoded + " 2>/dev/null").c_str()), 0);
    if (const char* keep = std::getenv("PROFINET_KEEP_CAPTURE")) {
        controller_.WriteCapture(keep);
    }
    const std::string summary = ReadAll(decoded);
    for (const char* expected :
         {"Ident Ok", "Connect response, OK", "Write response, OK", "Read response, OK",
          "Control response, OK", "Application Ready", "RTC1", "Release response, OK"}) {
        EXPECT_NE(summary.find(expected), std::string::npos) << expected << "\n" << summary.substr(0, 5000);
    }
    const std::string faults = root_ / "faults.txt";
    ASSERT_EQ(std::system(("tshark -r " + capture + " -Y '_ws.malformed || _ws.expert.severity >= error' > " +
                           faults + " 2>/dev/null")
                              .c_str()),
              0);
    EXPECT_EQ(ReadAll(faults), "");
}

}  // namespace
