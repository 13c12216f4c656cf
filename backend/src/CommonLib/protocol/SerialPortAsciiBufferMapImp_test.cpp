/*
 * Tests the port table, SerialPort, the serial ASCII worker and its control visitor against a
 * pseudo terminal. The test plays the device on the master side, while the code under test opens
 * the slave through a link below a temporary device root. Worker tests go through the real thread,
 * so they wait for bytes with a deadline instead of expecting them at once. PostedRequests stands
 * in for the backend hooks and records what the commands asked for.
 */
#include "CommonLib/protocol/SerialPortAsciiBufferMapImp.h"

#include "CommonLib/protocol/ProtocolManager.h"
#include "CommonLib/protocol/RS232.h"
#include "CommonLib/protocol/SerialPort.h"
#include "CommonLib/protocol/SerialPortAsciiControlVisitor.h"
#include "CommonLib/protocol/SerialPortAsciiProtocol.h"
#include "common/runtime/DevicePlatform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane {
namespace {

using namespace std::chrono_literals;

// A pseudo terminal whose slave stands as "/dev/ttyPS1" (and "/dev/ttyPS0")
// below a temporary device root.
class PseudoLine : public ::testing::Test {
protected:
    void SetUp() override {
        previous_root_ = platform::DevicePlatform::GetDeviceRoot();
        // Process id and counter together keep the roots of parallel runs and of successive tests
        // apart.
        root_ = std::filesystem::temp_directory_path() /
                ("serial-line-" + std::to_string(::getpid()) + "-" + std::to_string(++serial_count_));
        std::filesystem::create_directories(root_ / "dev");
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        slave_path_ = ::ptsname(master_);
        std::filesystem::create_symlink(slave_path_, root_ / "dev" / "ttyPS1");
        // The second name leads to the same slave, which lets a test meet the lock through another
        // index.
        std::filesystem::create_symlink(slave_path_, root_ / "dev" / "ttyPS0");
        platform::DevicePlatform::SetDeviceRoot(root_.string());
    }
    void TearDown() override {
        platform::DevicePlatform::SetDeviceRoot(previous_root_);
        // TearDown also runs when an assertion in SetUp failed, so the master may never have been
        // opened.
        if (master_ >= 0) {
            ::close(master_);
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Collects up to size bytes and returns what came within 20 seconds. A short result then fails
    // the caller's comparison instead of hanging the test.
    std::string ReadMaster(std::size_t size) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (text.size() < size && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{master_, POLLIN, 0};
            // A timeout of 50 ms only leads back to the deadline check.
            if (::poll(&ready, 1, 50) <= 0) {
                continue;
            }
            char data[256];
            // No more than the missing bytes are read, so anything beyond them stays for the next
            // call and shows up there as unexpected text.
            const ssize_t got = ::read(master_, data, std::min(sizeof data, size - text.size()));
            if (got > 0) {
                text.append(data, static_cast<std::size_t>(got));
            }
        }
        return text;
    }
    void WriteMaster(const std::string& text) {
        ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    static inline int serial_count_ = 0;
    std::string previous_root_;
    std::filesystem::path root_;
    std::string slave_path_;
    int master_ = -1;
};

// The requests a worker posts from its thread, in order: "play", "stop",
// "job <n>", against a protocol of the defaults.
class PostedRequests {
public:
    // The request hooks keep a pointer to this object, so it must outlive the worker. The tests
    // declare it first, which destroys it last.
    outpro::AsciiCommandHooks Hooks() {
        outpro::AsciiCommandHooks hooks;
        hooks.protocol = [protocol = protocol_] { return protocol; };
        hooks.request_in_progress = [] { return false; };
        hooks.request_play = [this](bool play) { Post(play ? "play" : "stop"); };
        hooks.request_switch_job = [this](std::uint32_t job) { Post("job " + std::to_string(job)); };
        return hooks;
    }
    std::vector<std::string> Posted() {
        std::lock_guard<std::mutex> lock(mutex_);
        return posted_;
    }

private:
    void Post(std::string request) {
        // Post runs on the worker's thread while the test reads through Posted, so both take the
        // mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(std::move(request));
    }

    std::shared_ptr<outpro::SerialPortAsciiProtocol> protocol_ =
        std::make_shared<outpro::SerialPortAsciiProtocol>();
    std::mutex mutex_;
    std::vector<std::string> posted_;
};

TEST(SerialPortTable, RefusedOpensAndPortNames) {
    // Each row has one bad argument: an index on either side of the table, an unlisted rate, a
    // mode too short or too long, or a bad character in one of its three places.
    const struct {
        int port;
        int baud;
        const char* mode;
    } refused[] = {{38, 115200, "8N1"}, {-1, 115200, "8N1"}, {1, 128000, "8N1"}, {1, 115200, "8N"},
                   {1, 115200, "8N11"}, {1, 115200, "9N1"},  {1, 115200, "8X1"}, {1, 115200, "8N3"}};
    for (const auto& r : refused) {
        EXPECT_EQ(rawc::com::RS232_OpenComport(r.port, r.baud, r.mode), 1)
            << r.port << " " << r.baud << " " << r.mode;
    }
    EXPECT_EQ(rawc::com::RS232_GetPortnr("ttyPS1"), 1);
    EXPECT_EQ(rawc::com::RS232_GetPortnr("ttyS1"), -1);
    // This name holds the last index, 37, of the 38 in the table.
    EXPECT_EQ(rawc::com::RS232_GetPortnr("cuaU3"), 37);
    rawc::com::SerialPort port;
    EXPECT_FALSE(port.open(-3, 115200, "8N1"));
    // The refused open left the port closed, so sending fails without reaching the table.
    EXPECT_FALSE(port.send_data("x", 1));
}

TEST_F(PseudoLine, OpensRawLockedAndNonBlocking) {
    rawc::com::SerialPort port;
    // The lower-case parity letter is accepted like the upper-case one.
    ASSERT_TRUE(port.open(rawc::com::ttyPS1, 115200, "8n1"));
    // The slave is opened a second time by its own path to read the settings the port applied;
    // O_NOCTTY keeps it from becoming the controlling terminal.
    const int slave = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios settings{};
    ASSERT_EQ(tcgetattr(slave, &settings), 0);
    ::close(slave);
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B115200));
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB), 0U);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0U);

    char data[16];
    EXPECT_EQ(port.receive_data(data, sizeof data), 0);
    WriteMaster("ab");
    int got = 0;
    // A non-blocking read may come before the bytes do, so it is repeated about every millisecond,
    // up to 2000 times, while it returns 0.
    for (int k = 0; k < 2000 && got == 0; ++k) {
        got = port.receive_data(data, sizeof data);
        std::this_thread::sleep_for(1ms);
    }
    // A negative error code is raised to 0 first, as it would turn into a huge length when cast.
    EXPECT_EQ(std::string(data, static_cast<std::size_t>(std::max(got, 0))), "ab");
    ASSERT_TRUE(port.send_data("line\r\n", 6));
    EXPECT_EQ(ReadMaster(6), "line\r\n");

    // The same device under another index is locked by the first open.
    rawc::com::SerialPort other;
    EXPECT_FALSE(other.open(rawc::com::ttyPS0, 115200, "8N1"));
    // Opening again closes first.
    EXPECT_TRUE(port.open(rawc::com::ttyPS1, 9600, "7E2"));
    // Only now is the lock released, so the open that failed above succeeds.
    port.close();
    EXPECT_TRUE(other.open(rawc::com::ttyPS0, 115200, "8N1"));
}

TEST_F(PseudoLine, WorkerWritesLinesAndAnswersCommands) {
    PostedRequests requests;
    SerialPortAsciiBufferMapImp worker(115200, requests.Hooks());
    ASSERT_TRUE(worker.WaitOpened());
    EXPECT_TRUE(worker.Queue(std::make_shared<std::string>("M1,V1000,D1\r\n")));
    EXPECT_TRUE(worker.Queue(std::make_shared<std::string>("M1,V2000,D1\r\n")));
    // Each line has 13 bytes, so 26 cover both and also show that they left in the order queued.
    EXPECT_EQ(ReadMaster(26), "M1,V1000,D1\r\nM1,V2000,D1\r\n");

    WriteMaster("stop\r\nstart\r\n");
    EXPECT_EQ(ReadMaster(19), "Stop OK\r\nStart OK\r\n");
    // The command is split over two writes without a line end after the first, so the worker must
    // keep the beginning until the rest arrives.
    WriteMaster("switch");
    WriteMaster("job,2\r\n");
    EXPECT_EQ(ReadMaster(17), "switchjob,2 OK \r\n");
    // A job no job has: answered and asked for as any switch.
    WriteMaster("switchjob,9\r\n");
    EXPECT_EQ(ReadMaster(17), "switchjob,9 OK \r\n");
    // Replies are sent after Receive has returned, so once the last reply is read its request is
    // already recorded.
    EXPECT_EQ(requests.Posted(), (std::vector<std::string>{"stop", "play", "job 2", "job 9"}));
}

// A device that echoes every byte sends our answers back: they are neither
// answered nor taken as new requests.
TEST_F(PseudoLine, AnEchoingDeviceGetsNoAnswerToItsEcho) {
    PostedRequests requests;
    SerialPortAsciiBufferMapImp worker(115200, requests.Hooks());
    ASSERT_TRUE(worker.WaitOpened());
    WriteMaster("switchjob,3\r\n");
    const std::string answer = ReadMaster(17);
    ASSERT_EQ(answer, "switchjob,3 OK \r\n");
    // The echoed answer begins with the text of a valid command; taking it for one would post job
    // 3 twice.
    WriteMaster(answer);
    WriteMaster("stop\r\n");
    // The next bytes out answer the stop: the echo got nothing.
    EXPECT_EQ(ReadMaster(9), "Stop OK\r\n");
    EXPECT_EQ(requests.Posted(), (std::vector<std::string>{"job 3", "stop"}));
}

TEST_F(PseudoLine, LockedPortLeavesTheWorkerClosed) {
    rawc::com::SerialPort holder;
    ASSERT_TRUE(holder.open(rawc::com::ttyPS0, 115200, "8N1"));
    // Empty hooks are enough, since the worker's thread ends at the failed open and never reads a
    // command.
    SerialPortAsciiBufferMapImp worker(115200, outpro::AsciiCommandHooks{});
    EXPECT_FALSE(worker.WaitOpened());
}

// The visitor opens the line at the job's rate and installs the callbacks;
// the worker writes what the protocol hands over; a new rate while the worker
// runs is stored but the line keeps its rate until the output is switched off
// and on; a line another process holds leaves the output off without
// callbacks.
TEST_F(PseudoLine, VisitorFollowsTheSwitchAndALockedLineLeavesTheOutputOff) {
    outpro::ProtocolManager::StartUp();
    auto& protocols = outpro::ProtocolManager::Instance();
    protocols.SetCurrentKey("job");
    protocols.InitProtocols();
    auto serial = std::dynamic_pointer_cast<outpro::SerialPortAsciiProtocol>(
        protocols.GetProtocol(outpro::EProtocolType_SerialPort, outpro::EThernetSubType_SerialPortAscii));
    // Sends one control through a fresh visitor. PreUpdate does nothing outside the core module,
    // so the visitor enters that module first.
    const auto apply = [](bool enable, std::uint32_t baud) {
        SerialPortAsciiControlVisitor visitor;
        visitor.enable = enable;
        visitor.settings.operate_or_rate = baud;
        visitor.EntranceModule(EModuleTyp_Core);
        visitor.PreUpdate();
    };
    apply(true, 115200);
    ASSERT_TRUE(g_serial_ascii_imp_);
    EXPECT_TRUE(serial->protocol_enable);
    ASSERT_TRUE(serial->send_callback && serial->frame_key_source);
    // The string takes the whole way: callback, HandOver, queue, worker thread and line.
    serial->send_callback(std::make_shared<std::string>("T1\r\n"));
    EXPECT_EQ(ReadMaster(4), "T1\r\n");
    // Asks the slave for its present speed. A failed read gives B0, which matches none of the
    // expected rates.
    const auto lineSpeed = [this] {
        const int slave = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
        termios settings{};
        const bool read = slave >= 0 && tcgetattr(slave, &settings) == 0;
        if (slave >= 0) {
            ::close(slave);
        }
        return read ? cfgetospeed(&settings) : static_cast<speed_t>(B0);
    };
    EXPECT_EQ(lineSpeed(), static_cast<speed_t>(B115200));
    // Comparing the address shows that the second apply kept the worker and did not build a new
    // one.
    const SerialPortAsciiBufferMapImp* running = g_serial_ascii_imp_.get();
    apply(true, 9600);
    EXPECT_EQ(g_serial_ascii_imp_.get(), running) << "a running worker keeps its line";
    EXPECT_EQ(serial->GetSettings().operate_or_rate, 9600U) << "the new rate is stored";
    EXPECT_EQ(lineSpeed(), static_cast<speed_t>(B115200));
    serial->send_callback(std::make_shared<std::string>("T2\r\n"));
    EXPECT_EQ(ReadMaster(4), "T2\r\n");
    apply(false, 9600);
    EXPECT_FALSE(g_serial_ascii_imp_);
    EXPECT_FALSE(serial->protocol_enable);
    // Off and on again builds a new worker, which opens the line at the stored 9600.
    apply(true, 9600);
    ASSERT_TRUE(g_serial_ascii_imp_);
    EXPECT_EQ(lineSpeed(), static_cast<speed_t>(B9600));
    apply(false, 9600);
    EXPECT_FALSE(g_serial_ascii_imp_);

    rawc::com::SerialPort holder;
    // The holder takes the device through index 0, so the worker's own open of port 1 meets the
    // lock.
    ASSERT_TRUE(holder.open(rawc::com::ttyPS0, 115200, "8N1"));
    apply(true, 9600);
    EXPECT_FALSE(g_serial_ascii_imp_);
    EXPECT_FALSE(serial->protocol_enable);
    // With the line refused, neither callback may remain, or the protocol would go on handing over
    // results that no worker writes.
    EXPECT_FALSE(serial->send_callback || serial->frame_key_source);
    outpro::ProtocolManager::ShutDown();
}

}  // namespace
}  // namespace Quorvane
