/*
 * Runs the real server on loopback ports against a fake sensor that supplies state and records the
 * requests posted to it. A libmodbus client plays the PLC where well-formed requests are enough; a
 * raw socket is used where bytes must arrive split, joined or unfinished. Since the server calls
 * its hooks before it replies, a test can check the recorded requests as soon as the client call
 * returns. The last test drives the worker through the control visitor and checks the global
 * pointer, so it depends on no other worker being installed there.
 */
#include "CommonLib/protocol/ModebusBufferMapImp.h"

#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ProtocolManager.h"

#include <gtest/gtest.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Quorvane {
namespace {

using namespace std::chrono_literals;

// The fixture listens here, and tests that start servers of their own add an offset, so those can
// run beside the fixture's server.
constexpr std::uint16_t kServerPort = 15502;

// Polls every 5 ms. The limit is generous because it costs time only when a test fails.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    // One last look, so a condition that came true during the final sleep still counts.
    return condition();
}

// The sensor side the worker sees: queued entries, the interactive state,
// the job-run counter and the requests it posts.
struct FakeSensor {
    // Guards the entries and the two lists of requests, which the server thread and the test both
    // touch; the state values are atomics and need no lock.
    std::mutex mutex;
    std::deque<std::shared_ptr<ModebusBufferMapImp::Entry>> entries;
    std::atomic<bool> playing{false};
    std::atomic<std::uint32_t> job{0};
    std::atomic<bool> in_progress{false};
    std::atomic<std::uint64_t> runs{0};
    std::vector<bool> plays;
    std::vector<std::uint32_t> switches;

    // The hooks hold a pointer to this object, so it must outlive the server that uses them. The
    // tests declare the sensor first, which destroys it last.
    ModebusBufferMapImp::Hooks Hooks() {
        ModebusBufferMapImp::Hooks hooks;
        hooks.take_entry = [this]() -> std::shared_ptr<ModebusBufferMapImp::Entry> {
            std::lock_guard<std::mutex> lock(mutex);
            if (entries.empty()) {
                // An empty result means nothing is queued, as with the backend's own hook.
                return nullptr;
            }
            auto entry = entries.front();
            entries.pop_front();
            return entry;
        };
        hooks.playing = [this] { return playing.load(); };
        hooks.job_index = [this] { return job.load(); };
        hooks.request_in_progress = [this] { return in_progress.load(); };
        hooks.job_run_count = [this] { return runs.load(); };
        hooks.request_play = [this](bool play) {
            std::lock_guard<std::mutex> lock(mutex);
            plays.push_back(play);
        };
        hooks.request_switch_job = [this](std::uint32_t index) {
            std::lock_guard<std::mutex> lock(mutex);
            switches.push_back(index);
        };
        return hooks;
    }
    // Adds an entry that is zero but for one marker, enough to tell which entry a read has
    // returned.
    void Queue(std::uint16_t marker, FrameKey key) {
        auto entry = std::make_shared<ModebusBufferMapImp::Entry>();
        std::get<0>(*entry).fill(0);
        // The array starts at input register 100, hence 300 - 100 = 200.
        std::get<0>(*entry)[200] = marker;  // register 300
        std::get<1>(*entry) = key;
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(std::move(entry));
    }
    // Returns a copy made under the lock, so the caller can compare it while the server runs on.
    std::vector<bool> Plays() {
        std::lock_guard<std::mutex> lock(mutex);
        return plays;
    }
    std::vector<std::uint32_t> Switches() {
        std::lock_guard<std::mutex> lock(mutex);
        return switches;
    }
};

// The controller's side of the connection. Creating it opens no socket, so it can exist before the
// server does.
struct Plc {
    modbus_t* context = nullptr;
    explicit Plc(std::uint16_t port) {
        context = modbus_new_tcp("127.0.0.1", port);
        // Ten seconds instead of libmodbus's half second, so a busy machine does not fail a test.
        modbus_set_response_timeout(context, 10, 0);
    }
    ~Plc() {
        modbus_close(context);
        modbus_free(context);
    }
    bool Connect() { return modbus_connect(context) == 0; }
    // An exception or a failed read gives an empty vector, which a comparison with expected values
    // or sizes then reports.
    std::vector<std::uint16_t> ReadInput(int address, int count) {
        std::vector<std::uint16_t> values(count);
        if (modbus_read_input_registers(context, address, count, values.data()) != count) {
            return {};
        }
        return values;
    }
};

// Gives each test a server with one connected client. Members are destroyed in reverse order: the
// client disconnects, the server joins its thread, and only then does the sensor go, whose hooks
// that thread calls.
class ModbusServer : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<ModebusBufferMapImp>("127.0.0.1", kServerPort, sensor_.Hooks());
        ASSERT_TRUE(WaitFor([&] { return server_->Listening(); }));
        ASSERT_TRUE(plc_.Connect());
        // The kernel completes a connect before the server has accepted it, so the flag can lag
        // behind.
        ASSERT_TRUE(WaitFor([&] { return server_->HasClient(); }));
    }

    FakeSensor sensor_;
    std::unique_ptr<ModebusBufferMapImp> server_;
    Plc plc_{kServerPort};
};

// The read at 300 finds an empty queue and leaves the registers as the mapping was created, at
// zero. The second read starts at 100 and refreshes the state first.
TEST_F(ModbusServer, BeforeAnyEntryTheResultsReadZeroAndTheStateShowsTheSensor) {
    sensor_.playing = true;
    sensor_.job = 3;
    const auto results = plc_.ReadInput(300, 100);
    ASSERT_EQ(results.size(), 100u);
    for (auto word : results) {
        EXPECT_EQ(word, 0);
    }
    const auto state = plc_.ReadInput(100, 15);
    ASSERT_EQ(state.size(), 15u);
    // Index 1 is register 101, as the read started at 100.
    EXPECT_EQ(state[1], 1) << "Play State";
    EXPECT_EQ(state[2], 3) << "JobIndex";
}

TEST_F(ModbusServer, ReadsFromThreeHundredTakeQueuedEntriesInOrderAndKeepTheLastOne) {
    // The first value has a different number in each 16-bit part, which shows the word order, and
    // the negative last value shows how the sign is carried.
    sensor_.Queue(11, FrameKey{0x0001000200030004ULL, 7, -2});
    sensor_.Queue(22, FrameKey{5, 6, 7});
    EXPECT_EQ(plc_.ReadInput(300, 1), std::vector<std::uint16_t>{11});
    // Starts at 103, the first key register, so indexes 0, 4 and 8 begin the three values. It
    // takes no entry, since it starts below 300.
    const auto key = plc_.ReadInput(103, 12);
    ASSERT_EQ(key.size(), 12u);
    // Bits 0-15 of each stored value first.
    EXPECT_EQ(key[0], 0x0004);
    EXPECT_EQ(key[3], 0x0001);
    EXPECT_EQ(key[4], 7);
    // Register 111 holds the low word of -2, and register 114 its high word.
    EXPECT_EQ(key[8], 0xFFFE);
    EXPECT_EQ(key[11], 0xFFFF);
    // This read takes the second entry; the next one finds the queue empty.
    EXPECT_EQ(plc_.ReadInput(300, 1), std::vector<std::uint16_t>{22});
    EXPECT_EQ(plc_.ReadInput(300, 1), std::vector<std::uint16_t>{22})
        << "an empty queue shows the last entry again";
}

TEST_F(ModbusServer, FinishedIsAcknowledgedByAReadAtOneHundred) {
    sensor_.runs = 5;
    // The count 5 differs from the initial 0, so the flag reads 1; the same read stores 5, and the
    // next gives 0.
    EXPECT_EQ(plc_.ReadInput(100, 1), std::vector<std::uint16_t>{1});
    EXPECT_EQ(plc_.ReadInput(100, 1), std::vector<std::uint16_t>{0});
    EXPECT_EQ(plc_.ReadInput(101, 1).size(), 1u);
    sensor_.runs = 6;
    // Refreshes the registers but leaves the stored count at 5, so the read at 100 that follows
    // still finds 6 different and returns 1.
    EXPECT_EQ(plc_.ReadInput(101, 2).size(), 2u) << "a read from 101 does not acknowledge";
    EXPECT_EQ(plc_.ReadInput(100, 1), std::vector<std::uint16_t>{1});
}

// Sends each control code over the wire and checks which requests reach the sensor. The fixture's
// server keeps running on its own port with its own sensor and takes no part.
TEST_F(ModbusServer, ControlWritesPostOnlyRequestsThatChangeSomething) {
    struct Case {
        bool playing;
        std::uint32_t job;
        bool in_progress;
        std::vector<std::uint16_t> written;  // from holding register 0; one value: function 6
        std::vector<bool> plays;
        std::vector<std::uint32_t> switches;
    };
    // {1, 9} starts playing and ignores the second value, because only code 2 uses a job index.
    // {2} alone goes out as function 6 and names no job, so nothing is posted.
    const Case cases[] = {
        {false, 0, false, {1}, {true}, {}}, {true, 0, false, {1}, {}, {}},
        {true, 0, false, {0}, {false}, {}}, {false, 0, false, {0}, {}, {}},
        {false, 0, true, {1}, {}, {}},      {false, 0, false, {2}, {}, {}},
        {false, 0, false, {2, 4}, {}, {4}}, {false, 4, false, {2, 4}, {}, {}},
        {false, 0, true, {2, 4}, {}, {}},   {false, 0, false, {1, 9}, {true}, {}},
        {false, 0, false, {7, 1}, {}, {}},
    };
    for (const Case& c : cases) {
        // A new sensor and server for each row, so no request recorded earlier can leak into the
        // next comparison.
        FakeSensor sensor;
        sensor.playing = c.playing;
        sensor.job = c.job;
        sensor.in_progress = c.in_progress;
        ModebusBufferMapImp server("127.0.0.1", kServerPort + 1, sensor.Hooks());
        ASSERT_TRUE(WaitFor([&] { return server.Listening(); }));
        Plc plc(kServerPort + 1);
        ASSERT_TRUE(plc.Connect());
        // Both functions return the number of registers written, so a single check covers them.
        const int written = c.written.size() == 1
                                ? modbus_write_register(plc.context, 0, c.written[0])
                                : modbus_write_registers(plc.context, 0, static_cast<int>(c.written.size()),
                                                         c.written.data());
        ASSERT_EQ(written, static_cast<int>(c.written.size()));
        // Reads the registers back to show that a write is stored even when it posts no request.
        std::vector<std::uint16_t> holding(c.written.size());
        ASSERT_EQ(modbus_read_registers(plc.context, 0, static_cast<int>(holding.size()), holding.data()),
                  static_cast<int>(holding.size()));
        EXPECT_EQ(holding, c.written) << "the written values stay readable";
        // No waiting is needed: the hook ran before the reply that ended the write call.
        EXPECT_EQ(sensor.Plays(), c.plays) << "code " << c.written[0];
        EXPECT_EQ(sensor.Switches(), c.switches) << "code " << c.written[0];
    }
}

// Unfinished requests must cost only their own connection. The header announces 6 + 200 = 206
// bytes, within the limit of 260, so the server waits for the rest and closes after its default
// second.
TEST_F(ModbusServer, AClientSendingGarbageIsDroppedWhileTheFirstReadsOn) {
    const int garbage = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(garbage, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kServerPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(garbage, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // A header that promises more than it sends: the request never completes.
    const std::uint8_t partial[] = {0, 1, 0, 0, 0, 200, 1, 4, 0};
    ASSERT_EQ(send(garbage, partial, sizeof(partial), 0), static_cast<ssize_t>(sizeof(partial)));
    char byte = 0;
    // Blocks until the server closes, which recv reports as 0.
    EXPECT_EQ(recv(garbage, &byte, 1, 0), 0) << "the server closes the connection";
    close(garbage);
    // The fixture's client connected earlier and must still be served on its old connection.
    sensor_.Queue(33, FrameKey{1, 2, 3});
    EXPECT_EQ(plc_.ReadInput(300, 1), std::vector<std::uint16_t>{33});
}

// A raw TCP connection to the server on loopback.
class RawConnection {
public:
    // Failures are only remembered here; Send then returns false, and the test that checks it
    // stops there.
    explicit RawConnection(std::uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawConnection() { close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    bool Send(const std::vector<std::uint8_t>& bytes) const {
        // MSG_NOSIGNAL turns a send to a closed connection into an error result, where SIGPIPE
        // would end the test program.
        return connected_ && send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                                 static_cast<ssize_t>(bytes.size());
    }
    // False once the server has closed the connection.
    bool StillOpen() const {
        // Looks by reading one byte, so a waiting reply byte would be consumed and also give
        // false. Call it only when no answer is outstanding.
        std::uint8_t byte = 0;
        const ssize_t got = recv(fd_, &byte, 1, MSG_DONTWAIT);
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    // The bytes received within the time.
    std::vector<std::uint8_t> Receive(std::size_t size, std::chrono::milliseconds within = 20s) const {
        // May return fewer bytes than asked when the time runs out or the server closes; the
        // comparison with the expected answer then fails.
        std::vector<std::uint8_t> bytes;
        const auto end = std::chrono::steady_clock::now() + within;
        while (bytes.size() < size && std::chrono::steady_clock::now() < end) {
            std::uint8_t data[300];
            // Asks for no more than is still missing, so bytes of a later answer stay in the
            // socket.
            const ssize_t got = recv(fd_, data, std::min(sizeof data, size - bytes.size()), MSG_DONTWAIT);
            if (got == 0) {
                break;
            }
            if (got > 0) {
                bytes.insert(bytes.end(), data, data + got);
            } else {
                std::this_thread::sleep_for(2ms);
            }
        }
        return bytes;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// Connections that each hold the first bytes of a request cost a new client
// nothing: it is answered while they all still wait for the rest (their
// time-out is long here, so a server that waited them out one by one would
// have answered only after every one of them was closed).
TEST(ModbusServerClients, HalfSentRequestsHoldNoOtherClientUp) {
    // The server's limit of 5 s is well above the time the test needs, so the half-sent requests
    // are still pending when the client reads.
    constexpr std::uint16_t port = kServerPort + 5;
    FakeSensor sensor;
    sensor.Queue(55, FrameKey{1, 2, 3});
    ModebusBufferMapImp server("127.0.0.1", port, sensor.Hooks(), 5s);
    ASSERT_TRUE(WaitFor([&] { return server.Listening(); }));
    std::vector<std::unique_ptr<RawConnection>> halves;
    for (int i = 0; i < 20; ++i) {
        halves.push_back(std::make_unique<RawConnection>(port));
        // Five bytes stop short of the length field's last byte, so the server cannot even tell
        // how long the request will be.
        ASSERT_TRUE(halves.back()->Send({0, 1, 0, 0, 0}));
    }
    Plc plc(port);
    ASSERT_TRUE(plc.Connect());
    EXPECT_EQ(plc.ReadInput(300, 1), std::vector<std::uint16_t>{55});
    for (const auto& half : halves) {
        // Still open means that no time-out had passed, so the answer above did not wait for one.
        EXPECT_TRUE(half->StillOpen()) << "answered only after the half requests timed out";
    }
}

// A request split over several sends is answered once whole, two in one
// send both are, and one left unfinished past the time-out closes its
// connection.
TEST(ModbusServerClients, RequestsAreJoinedSplitAndTimedOutPerConnection) {
    constexpr std::uint16_t port = kServerPort + 6;
    FakeSensor sensor;
    sensor.job = 6;
    // A limit of 300 ms leaves room for the 50 ms pause below and keeps the final time-out short.
    ModebusBufferMapImp server("127.0.0.1", port, sensor.Hooks(), 300ms);
    ASSERT_TRUE(WaitFor([&] { return server.Listening(); }));
    RawConnection client(port);
    // Read input register 102 ("JobIndex"), transaction 7.
    const std::vector<std::uint8_t> read{0, 7, 0, 0, 0, 6, 1, 4, 0, 102, 0, 1};
    ASSERT_TRUE(client.Send({read.begin(), read.begin() + 3}));
    // Gives the server time to see the first three bytes on their own.
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(client.Send({read.begin() + 3, read.end()}));
    // The length 5 counts unit, function, byte count and two data bytes; the data is 6, the
    // sensor's job index.
    const std::vector<std::uint8_t> answer{0, 7, 0, 0, 0, 5, 1, 4, 2, 0, 6};
    EXPECT_EQ(client.Receive(answer.size()), answer);
    std::vector<std::uint8_t> twice = read;
    // Both requests go out in one send, so the server has to find where the first ends and answer
    // the second without waiting for more bytes.
    twice.insert(twice.end(), read.begin(), read.end());
    ASSERT_TRUE(client.Send(twice));
    std::vector<std::uint8_t> answers = answer;
    answers.insert(answers.end(), answer.begin(), answer.end());
    EXPECT_EQ(client.Receive(answers.size()), answers);
    // The start of a request that never continues.
    ASSERT_TRUE(client.Send({0, 8, 0}));
    EXPECT_TRUE(WaitFor([&] { return !client.StillOpen(); }));
    // The flag is updated at the end of a pass, after the socket is closed, so it is waited for
    // separately.
    EXPECT_TRUE(WaitFor([&] { return !server.HasClient(); }));
}

// A switch to an index no job has reaches the hub as any other: the hub's
// job switch finds no such job and changes nothing.
TEST(ModbusServerClients, ASwitchToAnUnknownJobIsPostedAsAnyOther) {
    constexpr std::uint16_t port = kServerPort + 7;
    FakeSensor sensor;
    auto hooks = sensor.Hooks();
    ModebusBufferMapImp server("127.0.0.1", port, hooks);
    ASSERT_TRUE(WaitFor([&] { return server.Listening(); }));
    Plc plc(port);
    ASSERT_TRUE(plc.Connect());
    // The first value is code 2, switch job, and the second is the index.
    const std::uint16_t unknown[] = {2, 9};
    const std::uint16_t known[] = {2, 4};
    EXPECT_EQ(modbus_write_registers(plc.context, 0, 2, unknown), 2);
    EXPECT_EQ(modbus_write_registers(plc.context, 0, 2, unknown), 2) << "answered each time";
    EXPECT_EQ(modbus_write_registers(plc.context, 0, 2, known), 2);
    // The fake sensor records a switch without carrying it out, so its current job stays 0. The
    // repeated 9 still differs from it and is posted again, and so is the 4.
    EXPECT_EQ(sensor.Switches(), (std::vector<std::uint32_t>{9, 9, 4}));
}

// The hub not taking a request (its module gone, say) leaves the controller
// with its reply all the same, and the written values stay readable.
TEST(ModbusServerClients, AControlWriteTheHubRefusesIsStillAnswered) {
    constexpr std::uint16_t port = kServerPort + 20;
    FakeSensor sensor;
    auto hooks = sensor.Hooks();
    // Throws on the server's thread in the middle of the request. ServeReceived catches it and
    // replies, whereas an exception leaving the thread would end the program.
    hooks.request_play = [](bool) { throw std::logic_error("no hub"); };
    ModebusBufferMapImp server("127.0.0.1", port, hooks);
    ASSERT_TRUE(WaitFor([&] { return server.Listening(); }));
    Plc plc(port);
    ASSERT_TRUE(plc.Connect());
    EXPECT_EQ(modbus_write_register(plc.context, 0, 1), 1);
    // Starts at 0 so that the 1 can come only from the register read.
    std::uint16_t command = 0;
    EXPECT_EQ(modbus_read_registers(plc.context, 0, 1, &command), 1);
    EXPECT_EQ(command, 1);
}

// The function needs no server, as it looks only at the bytes given. It returns the size of the
// first request, 0 to wait for more, or the malformed marker.
TEST(ModbusServerRequests, TheHeaderLengthMarksTheEndOfEachRequest) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::size_t whole;
    };
    // Length 6 makes a request of 12 bytes, and two extra bytes after it do not change that.
    // Length 2 is the least, unit and function. Lengths 1 and 0 are refused as soon as the header
    // is there, and so are 255 and 256, which would need 261 and 262 bytes.
    const Case cases[] = {
        {{}, 0},
        {{0, 1, 0, 0, 0}, 0},
        {{0, 1, 0, 0, 0, 6, 1, 4, 0}, 0},
        {{0, 1, 0, 0, 0, 6, 1, 4, 0, 100, 0, 1}, 12},
        {{0, 1, 0, 0, 0, 6, 1, 4, 0, 100, 0, 1, 0, 2}, 12},
        {{0, 1, 0, 0, 0, 2, 1, 4}, 8},
        {{0, 1, 0, 0, 0, 1, 1}, ModebusBufferMapImp::kMalformed},
        {{0, 1, 0, 0, 0, 0}, ModebusBufferMapImp::kMalformed},
        {{0, 1, 0, 0, 0, 255, 1}, ModebusBufferMapImp::kMalformed},
        {{0, 1, 0, 0, 1, 0, 1}, ModebusBufferMapImp::kMalformed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModebusBufferMapImp::CompleteRequestBytes(c.bytes.data(), c.bytes.size()), c.whole)
            << c.bytes.size() << " bytes";
    }
    // The upper limit is included: 6 + 254 = 260.
    std::vector<std::uint8_t> longest(260, 0);
    longest[4] = 0;
    longest[5] = 254;
    EXPECT_EQ(ModebusBufferMapImp::CompleteRequestBytes(longest.data(), longest.size()), 260u);
}

// Classification looks only at the start address, so a read at 1600 takes the queued entry before
// libmodbus refuses the address. The read at 300 then finds the queue empty and shows that same
// entry.
TEST_F(ModbusServer, OutOfRangeReadsGetAnExceptionAndStillTakeTheEntry) {
    sensor_.Queue(44, FrameKey{1, 2, 3});
    std::uint16_t word = 0;
    EXPECT_EQ(modbus_read_input_registers(plc_.context, 1600, 1, &word), -1);
    EXPECT_EQ(plc_.ReadInput(300, 1), std::vector<std::uint16_t>{44});
    // Holding registers end at 99.
    EXPECT_EQ(modbus_read_registers(plc_.context, 100, 1, &word), -1);
    // The last input register: 100 + 1500 - 1 = 1599.
    EXPECT_EQ(plc_.ReadInput(1599, 1).size(), 1u);
}

TEST_F(ModbusServer, ClosingTheLastClientClearsTheClientFlag) {
    // The server learns of the close when its next read returns 0, so the flag falls a moment
    // later.
    modbus_close(plc_.context);
    EXPECT_TRUE(WaitFor([&] { return !server_->HasClient(); }));
}

TEST(ModbusServerStart, APortInUseLeavesTheWorkerNotListeningAndItStillStops) {
    FakeSensor sensor;
    ModebusBufferMapImp first("127.0.0.1", kServerPort + 2, sensor.Hooks());
    ASSERT_TRUE(WaitFor([&] { return first.Listening(); }));
    auto second = std::make_unique<ModebusBufferMapImp>("127.0.0.1", kServerPort + 2, sensor.Hooks());
    // Listening() is false both while starting and after a failure, so the second worker gets time
    // to try.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(second->Listening());
    // Joins the idle thread; the test would hang here if that thread did not watch the exit flag.
    second.reset();
}

// The visitor in the core module: switching on starts the one worker on the
// job's port; switching on again with another port stores it but the running
// server stays on its port until the output is switched off and on; switching
// off stops it and takes the callbacks away.
TEST(ModbusControlVisitorWorker, TheWorkerFollowsTheSwitchAndThePort) {
    outpro::ProtocolManager::StartUp();
    auto& protocols = outpro::ProtocolManager::Instance();
    // The key and the protocols are set up before the Modbus protocol is looked up below.
    protocols.SetCurrentKey("job");
    protocols.InitProtocols();
    auto modbus = std::dynamic_pointer_cast<outpro::ModbusProtocol>(
        protocols.GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Modbus));
    // One settings change as the core module receives it: a fresh visitor, its module, then
    // PreUpdate, after which the effects are checked at once.
    const auto apply = [](bool enable, std::int32_t port) {
        ModbusControlVisitor visitor;
        visitor.enable = enable;
        visitor.server_port = port;
        visitor.little_endian = true;
        visitor.EntranceModule(EModuleTyp_Core);
        visitor.PreUpdate();
    };
    apply(true, kServerPort + 3);
    ASSERT_TRUE(g_modbus_imp_);
    EXPECT_TRUE(modbus->protocol_enable);
    EXPECT_TRUE(modbus->little_endian);
    EXPECT_EQ(modbus->server_port, kServerPort + 3u);
    EXPECT_TRUE(modbus->image_source && modbus->image_sink);
    // Kept only to compare addresses, which tells whether the worker was replaced.
    const ModebusBufferMapImp* first = g_modbus_imp_.get();
    apply(true, kServerPort + 3);
    EXPECT_EQ(g_modbus_imp_.get(), first) << "the same port keeps the worker";
    apply(true, kServerPort + 4);
    ASSERT_TRUE(g_modbus_imp_);
    EXPECT_EQ(g_modbus_imp_.get(), first) << "a running server keeps its port";
    EXPECT_EQ(g_modbus_imp_->Port(), kServerPort + 3);
    EXPECT_EQ(modbus->server_port, kServerPort + 4u) << "the new port is stored";
    {
        // Both clients live in this block, so they are disconnected before the worker is switched
        // off.
        Plc plc(kServerPort + 3);
        ASSERT_TRUE(plc.Connect());
        EXPECT_EQ(plc.ReadInput(100, 15).size(), 15U);
        Plc elsewhere(kServerPort + 4);
        EXPECT_FALSE(elsewhere.Connect()) << "nobody listens on the new port yet";
    }
    apply(false, kServerPort + 4);
    EXPECT_FALSE(g_modbus_imp_);
    apply(true, kServerPort + 4);
    ASSERT_TRUE(g_modbus_imp_);
    EXPECT_EQ(g_modbus_imp_->Port(), kServerPort + 4);
    // A new worker exists before its thread listens, so the connect has to wait.
    EXPECT_TRUE(WaitFor([] { return g_modbus_imp_->Listening(); }));
    Plc plc(kServerPort + 4);
    EXPECT_TRUE(plc.Connect());
    apply(false, kServerPort + 4);
    EXPECT_FALSE(g_modbus_imp_);
    EXPECT_FALSE(modbus->protocol_enable);
    EXPECT_FALSE(modbus->image_source || modbus->image_sink);
    // Outside the core module nothing changes.
    ModbusControlVisitor elsewhere;
    elsewhere.enable = true;
    elsewhere.EntranceModule(EModuleTyp_ReConstruction);
    elsewhere.PreUpdate();
    EXPECT_FALSE(g_modbus_imp_);
    // Undoes the StartUp above, once no worker is left.
    outpro::ProtocolManager::ShutDown();
}

}  // namespace
}  // namespace Quorvane
