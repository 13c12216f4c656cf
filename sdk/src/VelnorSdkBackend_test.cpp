// The customer programs and a raw TCP client against a running backend: Vek
// with the simulated sensor head in a temporary folder, in a private network
// namespace, on the SDK's default ports.

#include "common/testing/AnnouncementTestSupport.h"
#include "common/testing/VekTestProcess.h"
#include "common/utility/MsgPackBody.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Quorvane::testing::ReadAll;
using Quorvane::testing::VekProcess;

constexpr std::uint16_t kBackendControlPort = 10061;
constexpr std::uint16_t kBackendDataPort = 10062;
constexpr std::uint16_t kBackendNotifyPort = 10063;

// A TCP connection to one of the backend's SDK ports, carrying framed packets.
class BackendChannel {
public:
    explicit BackendChannel(std::uint16_t port) {
        descriptor_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        connected_ = ::connect(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~BackendChannel() { ::close(descriptor_); }
    bool Connected() const { return connected_; }
    void Send(const std::string& bytes) { ::send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // The body of the next notify packet (without size and string length), or
    // empty after the time-out.
    std::string NextBody(std::chrono::milliseconds limit = 30000ms) {
        const std::string head = Read(8, limit);
        if (head.size() != 8) return {};
        const std::uint32_t length = (std::uint32_t(std::uint8_t(head[4])) << 24) |
                                     (std::uint32_t(std::uint8_t(head[5])) << 16) |
                                     (std::uint32_t(std::uint8_t(head[6])) << 8) | std::uint8_t(head[7]);
        return Read(length, limit);
    }

private:
    std::string Read(std::size_t count, std::chrono::milliseconds limit) {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{descriptor_, POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t got = ::recv(descriptor_, buffer, std::min(sizeof(buffer), count - bytes.size()), 0);
            if (got <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }

    int descriptor_ = -1;
    bool connected_ = false;
};

// A control request framed as the client library sends it.
std::string ControlRequest(const std::string& guid,
                           const std::function<void(Quorvane::utility::MsgPackBody&)>& arguments) {
    std::string body;
    Quorvane::utility::MsgPackBody writer(body);
    writer.PackString("2.6.0.1");
    writer.PackString(guid);
    if (arguments) arguments(writer);
    const auto u32 = [](std::uint32_t value) {
        return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    };
    return u32(static_cast<std::uint32_t>(body.size() + 4)) + u32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string ResultBody(const std::string& guid, std::uint8_t code) {
    std::string body;
    Quorvane::utility::MsgPackBody writer(body);
    writer.PackString("2.6.0.1");
    writer.PackString(guid);
    writer.Packer().pack_uint64(code);
    return body;
}

// A play-state request whose flag is the integer 1, which the backend answers
// at once as not decoded (5): a probe that shows the notify server has taken
// a client in.
const std::string kProbeGuid = "8D28F952-B56D-41D1-8940-EAFB8973E2A4";
std::string ProbeRequest() {
    return ControlRequest(kProbeGuid, [](Quorvane::utility::MsgPackBody& w) { w.Packer().pack_uint64(1); });
}

// A control and a notify connection, usable once a probe was answered; the
// results of late probes are passed over.
class BackendSession {
public:
    BackendSession() : notify_(kBackendNotifyPort), control_(kBackendControlPort) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!ready_ && notify_.Connected() && control_.Connected() && std::chrono::steady_clock::now() < deadline) {
            control_.Send(ProbeRequest());
            ready_ = !NextBody(1000ms).empty() || !NextBody(100ms).empty();
        }
    }
    bool Ready() const { return ready_; }
    void Send(const std::string& request) { control_.Send(request); }
    std::string NextBody(std::chrono::milliseconds limit = 30000ms) {
        for (;;) {
            std::string body = notify_.NextBody(limit);
            if (body.empty() || body != ResultBody(kProbeGuid, 5))
                return body;
            if (!ready_) return body;
        }
    }

private:
    BackendChannel notify_;
    BackendChannel control_;
    bool ready_ = false;
};

class SdkAgainstBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new std::string(MakeRoot());
        Quorvane::testing::PrepareMainSensorFolder(*root_);
        // The simulated head's calibration: without it no profile is reconstructed.
        const std::string exparam = *root_ + "/Data/Vek/exparam.txt";
        if (std::system((std::string(STRIPCAM_WRITE_EXPARAM) + " " + exparam + " > /dev/null").c_str()) != 0) {
            return;
        }
        vek_ = new VekProcess({"--root_dir", *root_}, *root_ + "/stdout.txt");
        // At run time: the backend announces its job synchronisation as finished.
        ready_ = Quorvane::testing::WaitForSynchronisedAnnouncement([] { return vek_->Running(); },
                                                                    std::chrono::seconds(90)) &&
                 Quorvane::testing::WaitFor(
                     *vek_,
                     [&] {
                         return BackendChannel(kBackendNotifyPort).Connected() &&
                                BackendChannel(kBackendControlPort).Connected();
                     },
                     std::chrono::seconds(90));
    }
    static void TearDownTestSuite() {
        delete vek_;
        std::error_code ignored;
        std::filesystem::remove_all(*root_, ignored);
        delete root_;
    }
    void SetUp() override {
        ASSERT_TRUE(ready_) << ReadAll(*root_ + "/stdout.txt") << ReadAll(*root_ + "/data/logs/rotating.txt");
    }
    void TearDown() override { EXPECT_TRUE(vek_->Running()) << ReadAll(*root_ + "/data/logs/rotating.txt"); }

    static std::string MakeRoot() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velnor-backend-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }
    static std::string Arguments() {
        return " 127.0.0.1 " + std::to_string(kBackendControlPort) + " " + std::to_string(kBackendDataPort) + " " +
               std::to_string(kBackendNotifyPort);
    }

    static std::string* root_;
    static VekProcess* vek_;
    static bool ready_;
};

std::string* SdkAgainstBackend::root_ = nullptr;
VekProcess* SdkAgainstBackend::vek_ = nullptr;
bool SdkAgainstBackend::ready_ = false;

TEST_F(SdkAgainstBackend, EachRawControlPacketIsAnsweredOnTheNotifyChannel) {
    BackendSession session;
    ASSERT_TRUE(session.Ready());
    using Writer = Quorvane::utility::MsgPackBody;
    // The code where it does not depend on what the modules can do today
    // (kEither: applied or refused by the modules).
    constexpr int kEither = -1;
    struct Case {
        std::string guid;
        std::function<void(Writer&)> arguments;
        int code;
    };
    const Case cases[] = {
        {"8D28F952-B56D-41D1-8940-EAFB8973E2A4", [](Writer& w) { w.Packer().pack(true); }, 0},
        {"C69C166B-82DD-41E5-A260-CED99C4394C9", {}, kEither},
        {"576C14F9-40E7-485D-9183-CFF1646F29D2", [](Writer& w) { w.Packer().pack(false); }, kEither},
        {"E9E329F1-E49A-4570-B002-5530215184FA", [](Writer& w) { w.Packer().pack(true); }, kEither},
        {"C3B80598-D401-43CD-8623-E94D8FD324DF", [](Writer& w) { w.Packer().pack_uint64(0); }, kEither},
        {"4E7853AD-DCB5-4798-A9AC-418BFFD799DD", [](Writer& w) { w.Packer().pack_uint64(500); }, 0},
        {"D027EB72-F1CB-482A-9BCE-A99F336F4BAD", [](Writer& w) { w.Packer().pack_uint64(0); }, 0},
        {"25D9BF2D-AE16-4605-8E6E-C0C569E719E7", [](Writer& w) { w.Packer().pack_uint64(1); }, 0},
        {"2D03142E-9DD8-DF11-7B86-187D8468775C", [](Writer& w) { w.PackFloat64(20.0); }, kEither},
        {"75589271-C2EA-4C55-A3C9-08789A0A1080", [](Writer& w) { w.Packer().pack_int64(1); }, kEither},
        {"3FA21F0A-594D-410A-A346-CAD53CB514FF", [](Writer& w) { w.Packer().pack(false); }, kEither},
        {"79E3B2E9-0B22-4579-B875-C64FE8EA5220", [](Writer& w) { w.PackFloat32(200.0f); }, kEither},
        {"CB1F9CDC-E24D-4953-A4FB-A0D0013BA08D", [](Writer& w) { w.Packer().pack_int64(3); }, kEither},
        {"842E7DAB-7427-413A-ABBA-885EB35D40D4",
         [](Writer& w) {
             w.Packer().pack_int64(0);
             w.Packer().pack_array(2);
             w.PackFloat64(1.0);
             w.PackFloat64(2.0);
         },
         kEither},
    };
    const std::string worked = ControlRequest(cases[0].guid, cases[0].arguments);
    ASSERT_EQ(worked.size(), 55u);
    EXPECT_EQ(worked.substr(0, 8), std::string("\x00\x00\x00\x33\x00\x00\x00\x2f", 8));
    for (const Case& c : cases) {
        session.Send(ControlRequest(c.guid, c.arguments));
        const std::string body = session.NextBody();
        ASSERT_EQ(body.size(), 47u) << c.guid;
        EXPECT_EQ(body.substr(0, 46), ResultBody(c.guid, 0).substr(0, 46)) << c.guid;
        const int code = static_cast<std::uint8_t>(body[46]);
        if (c.code == kEither) {
            EXPECT_TRUE(code == 0 || code == 1) << c.guid << " answered " << code;
        } else {
            EXPECT_EQ(code, c.code) << c.guid;
        }
    }
}

TEST_F(SdkAgainstBackend, RefusalsAndMalformedPeersLeaveTheServersServing) {
    BackendSession session;
    ASSERT_TRUE(session.Ready());
    const std::string scanMode = "75589271-C2EA-4C55-A3C9-08789A0A1080";
    const std::string ioLevel = "25D9BF2D-AE16-4605-8E6E-C0C569E719E7";
    const std::string unknown = "0A1B2C3D-0000-4000-8000-00000000000E";
    struct Case {
        std::string request;
        std::string result;
    };
    std::string otherVersion = ControlRequest(scanMode, [](auto& w) { w.Packer().pack_int64(1); });
    otherVersion[15] = '2';
    // An unknown control and another version are ignored without an answer.
    session.Send(ControlRequest(unknown, {}));
    session.Send(otherVersion);
    const Case cases[] = {
        {ControlRequest(scanMode, [](auto& w) { w.Packer().pack_int64(3); }), ResultBody(scanMode, 1)},
        {ControlRequest(ioLevel, [](auto& w) { w.Packer().pack_uint64(256); }), ResultBody(ioLevel, 5)},
    };
    for (const Case& c : cases) {
        session.Send(c.request);
        EXPECT_EQ(session.NextBody(), c.result);
    }
    {
        BackendChannel junk(kBackendControlPort);
        junk.Send(std::string("\x7f\xff\xff\xff", 4));
        BackendChannel garbage(kBackendControlPort);
        garbage.Send(std::string("\x00\x00\x00\x05\x00\x00\x00\x01\xc1", 9));
    }
    session.Send(ControlRequest(scanMode, [](auto& w) { w.Packer().pack_int64(-1); }));
    EXPECT_EQ(session.NextBody(), ResultBody(scanMode, 1));
}

// The customer programs start scanning, switch to profile mode and software
// trigger, trigger once and read the simulated head's profiles.
TEST_F(SdkAgainstBackend, CustomerProgramInCDrivesTheBackend) {
    EXPECT_EQ(std::system((std::string(VELNOR_C_EXAMPLE) + Arguments()).c_str()), 0)
        << ReadAll(*root_ + "/data/logs/rotating.txt");
}

TEST_F(SdkAgainstBackend, CustomerProgramInJavaDrivesTheBackend) {
#ifdef VELNOR_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitized library cannot be loaded into a JVM that lacks the sanitizer runtime";
#endif
    const std::string java = std::string(VELNOR_JAVA) + " -Djava.library.path=" + VELNOR_LIBRARY_DIR + " -cp " +
                             VELNOR_JAVA_CLASSES + " velnor.sdk.VelnorSdkExample";
    EXPECT_EQ(std::system((java + Arguments()).c_str()), 0) << ReadAll(*root_ + "/data/logs/rotating.txt");
}

// The shipped project with a second job, a copy of the first under its own
// GUID and index 1.
std::string ProjectWithTwoJobs(const std::string& shipped) {
    const std::string firstJob = "{\"guid\":\"833ce077-76c9-4c0f-a7dd-24b030380334\",\"index\":0,";
    const std::size_t start = shipped.find(firstJob);
    if (start == std::string::npos)
        return {};
    std::size_t end = start;
    int depth = 0;
    bool inText = false;
    for (; end < shipped.size(); ++end) {
        const char c = shipped[end];
        if (inText) {
            if (c == '\\')
                ++end;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            break;
        }
    }
    std::string second = shipped.substr(start, end + 1 - start);
    second.replace(0, firstJob.size(), "{\"guid\":\"7a1d3c55-0f3e-4f7b-9d64-2a8e5b1c9e01\",\"index\":1,");
    return shipped.substr(0, end + 1) + "," + second + shipped.substr(end + 1);
}

// Messages of the SDK data stream (port 10059), one per measured frame sent
// out: how many arrive within `limit`, counting up to `wanted`.
std::size_t StreamedFrames(const VekProcess& vek, zmq::socket_t& stream, std::size_t wanted,
                           std::chrono::seconds limit) {
    std::size_t frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (frames < wanted && std::chrono::steady_clock::now() < deadline && vek.Running()) {
        zmq::message_t message;
        if (stream.recv(message)) {
            ++frames;
        }
    }
    return frames;
}

// What the stream holds already, frames measured before the moment of the call.
void DrainStream(zmq::socket_t& stream) {
    zmq::message_t message;
    while (stream.recv(message, zmq::recv_flags::dontwait)) {
    }
}

// A client's job switch, to another job and back, to the current one and to
// one that does not exist: the capture loop goes on taking and measuring
// frames in live mode with whichever job is current.
TEST(SdkJobSwitchAgainstBackend, TheCaptureLoopKeepsMeasuringAfterEverySwitch) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velnor-switch-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string root = pattern;
    Quorvane::testing::PrepareMainSensorFolder(root);
    ASSERT_EQ(
        std::system(
            (std::string(STRIPCAM_WRITE_EXPARAM) + " " + root + "/Data/Vek/exparam.txt > /dev/null").c_str()),
        0);
    const std::string projectPath = root + "/Data/Vek/Project.json";
    const std::string project = ProjectWithTwoJobs(ReadAll(projectPath));
    ASSERT_FALSE(project.empty());
    std::ofstream(projectPath, std::ios::trunc) << project;
    const std::string log = root + "/data/logs/rotating.txt";
    {
        VekProcess vek({"--root_dir", root}, root + "/stdout.txt");
        ASSERT_TRUE(Quorvane::testing::WaitForSynchronisedAnnouncement([&] { return vek.Running(); },
                                                                       std::chrono::seconds(90)))
            << ReadAll(log);
        // The data server sends only while a client holds its link.
        BackendChannel data(kBackendDataPort);
        ASSERT_TRUE(data.Connected());
        zmq::context_t context;
        zmq::socket_t stream(context, zmq::socket_type::sub);
        stream.set(zmq::sockopt::subscribe, "");
        stream.set(zmq::sockopt::rcvtimeo, 200);
        stream.connect("tcp://127.0.0.1:10059");
        ASSERT_EQ(StreamedFrames(vek, stream, 1, std::chrono::seconds(90)), 1u) << ReadAll(log);
        BackendSession session;
        ASSERT_TRUE(session.Ready()) << ReadAll(log);
        const std::string switchJob = "C3B80598-D401-43CD-8623-E94D8FD324DF";
        struct Step {
            std::uint8_t job;
            std::uint8_t code;
        };
        const Step steps[] = {{1, 0}, {0, 0}, {0, 0}, {7, 1}};
        for (const Step& step : steps) {
            SCOPED_TRACE(::testing::Message() << "switch to job " << int(step.job));
            session.Send(ControlRequest(
                switchJob, [&](Quorvane::utility::MsgPackBody& w) { w.Packer().pack_uint64(step.job); }));
            EXPECT_EQ(session.NextBody(), ResultBody(switchJob, step.code));
            // A few frames measured before the switch may still be on their
            // way: the count must go well past them.
            DrainStream(stream);
            EXPECT_EQ(StreamedFrames(vek, stream, 100, std::chrono::seconds(60)), 100u) << ReadAll(log);
        }
        EXPECT_TRUE(vek.Running());
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

}  // namespace
