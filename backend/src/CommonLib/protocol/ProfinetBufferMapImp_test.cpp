#include "CommonLib/protocol/ProfinetBufferMapImp.h"

#include "CommonLib/protocol/ProfinetControlVisitor.h"
#include "CommonLib/protocol/ProfinetProtocol.h"
#include "CommonLib/protocol/ProtocolTestSupport.h"
#include "CommonLib/protocol/testing/PnetTestController.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace Quorvane {
namespace {

using Bytes = testing::PnetTestController::Bytes;
using Controller = testing::PnetTestController;

// Offsets in the device's cyclic frame of the standard plugging: three DAP
// provider statuses, the 300 measurement bytes and theirs, the 45 stamp
// bytes and theirs, then the consumer status of the control output.
constexpr std::size_t kMeasurementAt = 16 + 3;
constexpr std::size_t kStampAt = kMeasurementAt + 301;

std::uint64_t ReadBe64(const Bytes& bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        value = value << 8 | bytes.at(at + i);
    }
    return value;
}

struct PnetFakeSensor {
    std::mutex mutex;
    std::vector<std::string> requests;
    std::vector<std::shared_ptr<ProfinetBufferMapImp::Entry>> queued;
    std::atomic<bool> playing{false};
    std::atomic<std::uint32_t> job{0};

    ProfinetBufferMapImp::Hooks Hooks() {
        ProfinetBufferMapImp::Hooks hooks;
        hooks.playing = [this] { return playing.load(); };
        hooks.job_index = [this] { return job.load(); };
        hooks.request_in_progress = [] { return false; };
        hooks.request_play = [this](bool play) { Add(play ? "play" : "stop"); };
        hooks.request_switch_job = [this](std::uint32_t index) { Add("job " + std::to_string(index)); };
        hooks.request_station_name = [this](const std::string& name) { Add("name " + name); };
        hooks.take_entry = [this]() -> std::shared_ptr<ProfinetBufferMapImp::Entry> {
            std::lock_guard<std::mutex> lock(mutex);
            if (queued.empty()) {
                return nullptr;
            }
            auto oldest = queued.front();
            queued.erase(queued.begin());
            return oldest;
        };
        return hooks;
    }
    std::size_t Count(const std::string& request) {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<std::size_t>(std::count(requests.begin(), requests.end(), request));
    }
    void Add(const std::string& request) {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
    }
    bool Has(const std::string& request) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(requests.begin(), requests.end(), request) != requests.end();
    }
    void Queue(std::uint8_t fill, std::uint64_t frame, std::uint64_t time, std::int64_t encoder) {
        auto entry = std::make_shared<ProfinetBufferMapImp::Entry>();
        std::get<0>(*entry).fill(fill);
        std::get<1>(*entry) = {frame, time, encoder};
        std::lock_guard<std::mutex> lock(mutex);
        queued.push_back(entry);
    }
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool PnetEventually(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class PnetDevice : public ::testing::Test {
protected:
    void SetUp() override {
        saved_hooks_ = ProfinetBufferMapImp::hooks_;
        saved_factory_ = ProfinetBufferMapImp::link_factory_;
        ProfinetBufferMapImp::hooks_ = sensor_.Hooks();
        ProfinetBufferMapImp::link_factory_ = [this] { return controller_; };
        ProfinetBufferMapImp::encoder_resolution_ = 2.0;
        ProfinetBufferMapImp::im_store_path_ = data_ / "ProfinetIm.bin";
    }
    void TearDown() override {
        device_.reset();
        ProfinetBufferMapImp::hooks_ = saved_hooks_;
        ProfinetBufferMapImp::link_factory_ = saved_factory_;
        ProfinetBufferMapImp::encoder_resolution_ = 1.0;
        ProfinetBufferMapImp::im_store_path_.clear();
    }
    void Start(const std::string& name = "line-4") {
        device_ = std::make_unique<ProfinetBufferMapImp>();
        ASSERT_TRUE(device_->InitProfinet({"192.168.1.2", "255.255.255.0", "192.168.1.1"}, name));
        ASSERT_TRUE(device_->Running());
    }
    // Connects the controller up to application ready.
    void ConnectAndRun() {
        const auto relation = controller_->Connect();
        ASSERT_TRUE(relation.status.Ok()) << int{relation.status.code};
        EXPECT_EQ(relation.input_frame_id, Controller::kInputFrameId);
        ASSERT_TRUE(controller_->PrmEnd().Ok());
        ASSERT_TRUE(controller_->AnswerApplicationReady());
    }
    std::uint16_t cycle_ = 0;
    void SendOutput(const std::array<std::uint8_t, 8>& control, std::uint8_t dataStatus = 0x35) {
        controller_->Send(controller_->Output(control, cycle_ += 32, dataStatus));
    }

    Quorvane::testing::TestFolder data_;  // the device's data folder
    PnetFakeSensor sensor_;
    std::shared_ptr<testing::PnetTestController> controller_ =
        std::make_shared<testing::PnetTestController>();
    std::unique_ptr<ProfinetBufferMapImp> device_;
    ProfinetBufferMapImp::Hooks saved_hooks_;
    ProfinetBufferMapImp::LinkFactory saved_factory_;
};

// The switched-on output follows the resolution the motion calibration
// publishes, from the one in use when it was switched on, until it is off.
TEST_F(PnetDevice, TheStampFollowsThePublishedResolutionWhileOn) {
    outpro::testing::ProtocolSetScope protocols("PNET-JOB");
    event::EventManager::StartUp();
    const auto visit = [](bool enable) {
        ProfinetControlVisitor visitor;
        visitor.enable = enable;
        visitor.notify_config_finished = false;
        visitor.ip_address = "192.168.1.2";
        visitor.netmask = "255.255.255.0";
        visitor.gateway = "192.168.1.1";
        visitor.EntranceModule(EModuleTyp_Core);
        visitor.PreUpdate();
    };
    auto& events = event::EventManager::Instance();
    visit(true);
    // No motion calibration runs here: the one in use reads 0.
    EXPECT_EQ(ProfinetBufferMapImp::encoder_resolution_.load(), 0.0);
    events.resolution_callbacks(4.0);
    EXPECT_EQ(ProfinetBufferMapImp::encoder_resolution_.load(), 4.0);
    visit(false);
    events.resolution_callbacks(8.0);
    EXPECT_EQ(ProfinetBufferMapImp::encoder_resolution_.load(), 4.0) << "no subscription once off";
    event::EventManager::ShutDown();
}

TEST_F(PnetDevice, AddressTextsThatAreNotFourOctetsLeaveItStopped) {
    const char* const bad[] = {"192.168.1", "192.168.1.256", "a.b.c.d", "1.2.3.4.5", "", "1..2.3"};
    for (const char* text : bad) {
        ProfinetBufferMapImp device;
        EXPECT_FALSE(device.InitProfinet({text, "255.255.255.0", "192.168.1.1"}, "x")) << text;
        EXPECT_FALSE(device.Running());
    }
    ProfinetBufferMapImp badGateway;
    EXPECT_FALSE(badGateway.InitProfinet({"10.0.0.1", "255.0.0.0", "10.0.0"}, "x"));
    ProfinetBufferMapImp::link_factory_ = [] { return std::shared_ptr<outpro::PnetFrameLink>(); };
    ProfinetBufferMapImp noLink;
    EXPECT_FALSE(noLink.InitProfinet({"10.0.0.1", "255.0.0.0", "10.0.0.254"}, "x"));
}

TEST_F(PnetDevice, TheControllerReadsResultsAndStampAndDrivesTheSensor) {
    Start();
    sensor_.Queue(0x11, 1, 1, 1);  // measured before the controller came: kept for it
    ConnectAndRun();
    sensor_.job = 3;
    sensor_.playing = true;
    Bytes frame;
    const auto newestFrame = [&] {
        while (!controller_->from_device_.empty()) {
            frame = controller_->from_device_.back();
            controller_->from_device_.clear();
        }
        return frame.size() > kStampAt + 26;
    };
    // The oldest entry first, its key big-endian with time x 20 and encoder x 4 / 2.
    ASSERT_TRUE(controller_->WaitUntil([&] { return newestFrame() && frame[kMeasurementAt] == 0x11; }));
    EXPECT_EQ(frame[kMeasurementAt + 300], 0x80);
    EXPECT_EQ(ReadBe64(frame, kStampAt + 2), 1U);
    EXPECT_TRUE(controller_->WaitUntil(
        [&] { return newestFrame() && frame[kStampAt] == 3 && frame[kStampAt + 1] == 1; }));
    // One entry per tick, in the order measured: 0x22 goes out before 0x33.
    sensor_.Queue(0x22, 10, 20, 30);
    sensor_.Queue(0x33, 11, 21, 31);
    std::vector<std::uint8_t> seen;
    ASSERT_TRUE(controller_->WaitUntil([&] {
        while (!controller_->from_device_.empty()) {
            frame = controller_->from_device_.front();
            controller_->from_device_.pop_front();
            if (frame.size() > kStampAt + 26 && (seen.empty() || seen.back() != frame[kMeasurementAt])) {
                seen.push_back(frame[kMeasurementAt]);
            }
        }
        return !seen.empty() && seen.back() == 0x33;
    }));
    ASSERT_GE(seen.size(), 2U);
    EXPECT_EQ(seen[seen.size() - 2], 0x22);
    EXPECT_EQ(frame[kMeasurementAt + 299], 0x33);
    EXPECT_EQ(ReadBe64(frame, kStampAt + 2), 11U);
    EXPECT_EQ(ReadBe64(frame, kStampAt + 10), 21U * 20U);
    EXPECT_EQ(ReadBe64(frame, kStampAt + 18), 62U);

    // The 8-byte output: stop (playing), then a job switch; a controller
    // whose data status says stop is not obeyed.
    SendOutput({0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(PnetEventually([&] { return sensor_.Has("stop"); }));
    for (int i = 0; i < 5; ++i) {
        SendOutput({2, 6, 0, 0, 0, 0, 0, 0}, 0x25);
        ASSERT_FALSE(controller_->NextFrame(Controller::kInputFrameId).empty());
    }
    EXPECT_FALSE(sensor_.Has("job 6"));
    SendOutput({2, 5, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(PnetEventually([&] { return sensor_.Has("job 5"); }));

    // Records: the measurement read back; the device's I&M0; a read of a
    // length the application does not serve succeeds with nothing filled in.
    Bytes data;
    EXPECT_TRUE(controller_->Read(2, 1, 1, 300, data).Ok());
    EXPECT_EQ(data.size(), 300U);
    EXPECT_TRUE(controller_->Read(2, 1, 1, 299, data).Ok());
    EXPECT_EQ(data, Bytes(299, 0));
    ASSERT_TRUE(controller_->Read(0, 1, 0xAFF0, 64, data, true).Ok());
    ASSERT_EQ(data.size(), 60U);
    EXPECT_EQ(Controller::Get16(data, 0), 0x0020);
    EXPECT_EQ(Controller::Get16(data, 6), 0xFEED);
    EXPECT_EQ(std::string(data.begin() + 8, data.begin() + 28), "1" + std::string(19, ' '));
    EXPECT_EQ(std::string(data.begin() + 28, data.begin() + 31), "007");
    EXPECT_EQ(Controller::Get16(data, 44), 3);       // hardware revision
    EXPECT_EQ(Controller::Get16(data, 58), 0x000E);  // I&M1 to I&M3 supported
    const auto refused = controller_->Read(0, 1, 0xAFF4, 64, data);
    EXPECT_EQ(refused.code, 0xDE);
    EXPECT_EQ(refused.code1, 0xB0);
    // Writes: the control record, one and several in one; the standard
    // records of the interface are refused.
    EXPECT_TRUE(controller_->Write(1, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8}).Ok());
    EXPECT_TRUE(controller_->WriteMultiple(1, 1, {{1, {8, 7, 6, 5, 4, 3, 2, 1}}, {2, {1}}}).Ok());
    const auto interfaceRecord = controller_->Write(0, 0x8000, 0x8071, {0, 0, 0, 0});
    EXPECT_EQ(interfaceRecord.code, 0xDF);
    EXPECT_EQ(interfaceRecord.code1, 0xB0);
    EXPECT_EQ(controller_->Write(7, 1, 1, {0}).code1, 0xB2);

    // An alarm: the transport acknowledges it, then the application.
    controller_->Send(controller_->AlarmNotification(0, 1));
    Bytes ack = controller_->NextFrame(0xFE01);
    ASSERT_GE(ack.size(), 26U);
    EXPECT_EQ(ack[20] & 0x0F, 3);  // the transport's acknowledge
    ack = controller_->NextFrame(0xFE01);
    ASSERT_GE(ack.size(), 30U);
    EXPECT_EQ(ack[20] & 0x0F, 1);
    EXPECT_EQ(Controller::Get16(ack, 28), 0x8002);  // alarm acknowledge, low priority

    // A second controller is refused while the first holds the relation.
    Controller::Relation second = controller_->Connect();
    EXPECT_EQ(second.status.code, 0xDB);
    EXPECT_EQ(second.status.code1, 0x40);
    // Released, then a new relation runs.
    EXPECT_TRUE(controller_->Release().Ok());
    EXPECT_EQ(controller_->Write(1, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0}).code1, 0xB5);
    ConnectAndRun();
    EXPECT_FALSE(controller_->NextFrame(Controller::kInputFrameId).empty());
}

// The stamp byte by byte: the job index and the playing flag, the frame
// number, the time stamp x 20 and the position (encoder x 4 / resolution,
// truncated toward zero) as 8-byte big-endian values, then 19 zero bytes.
// Before any result only the first two bytes are set.
TEST_F(PnetDevice, TheStampIsLaidOutByteByByte) {
    sensor_.job = 7;
    sensor_.playing = true;
    Start();
    ConnectAndRun();
    Bytes stamp;
    const auto stampBecomes = [&](const Bytes& expected) {
        return controller_->WaitUntil([&] {
            while (!controller_->from_device_.empty()) {
                const Bytes frame = controller_->from_device_.front();
                controller_->from_device_.pop_front();
                if (frame.size() > kStampAt + 45 &&
                    (frame[14] << 8 | frame[15]) == Controller::kInputFrameId) {
                    stamp.assign(frame.begin() + kStampAt, frame.begin() + kStampAt + 46);
                }
            }
            return stamp.size() == 46 && Bytes(stamp.begin(), stamp.begin() + 45) == expected &&
                   stamp[45] == 0x80;
        });
    };
    Bytes expected(45, 0);
    expected[0] = 7;
    expected[1] = 1;
    EXPECT_TRUE(stampBecomes(expected)) << "before any result";

    // Frame 0x0102030405060708; time 0x0102030405 x 20 = 0x14283C5064;
    // encoder -7 at resolution 2: -28 / 2 = -14.
    sensor_.Queue(0x44, 0x0102030405060708ULL, 0x0102030405ULL, -7);
    const Bytes key = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x00, 0x00, 0x00, 0x14,
                       0x28, 0x3C, 0x50, 0x64, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF2};
    std::copy(key.begin(), key.end(), expected.begin() + 2);
    EXPECT_TRUE(stampBecomes(expected)) << "with the entry's key";

    // At resolution 3: -28 / 3 = -9.33, truncated to -9 (not -10).
    ProfinetBufferMapImp::encoder_resolution_ = 3.0;
    expected[25] = 0xF7;
    EXPECT_TRUE(stampBecomes(expected)) << "truncated toward zero";

    // tshark, from the relation's own connect, finds the same 45 bytes as
    // the stamp submodule's data.
    Quorvane::testing::TestFolder folder;
    const std::string capture = folder.Path() + "/stamp.pcap";
    const std::string printed = folder.Path() + "/stamp.txt";
    ASSERT_TRUE(controller_->WriteCapture(capture));
    ASSERT_EQ(
        std::system(("tshark -r " + capture + " -Y 'pn_io.io_data_object.submodule_nr == 0x132' -T pdml > " +
                     printed + " 2>/dev/null")
                        .c_str()),
        0);
    const std::string decoded = ReadText(printed);
    std::string hex;
    for (const std::uint8_t byte : expected) {
        static const char* const kDigits = "0123456789abcdef";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    std::istringstream lines(decoded);
    bool found = false;
    for (std::string line; !found && std::getline(lines, line);) {
        found = line.find("showname=\"IO Data: 45 byte\"") != std::string::npos &&
                line.find("value=\"" + hex + "\"") != std::string::npos;
    }
    EXPECT_TRUE(found) << hex;
}

// Each step of a relation is named on standard output as the stack hands it
// to the application.
TEST_F(PnetDevice, TheApplicationNamesTheStackEventsOfARelation) {
    Start();
    ::testing::internal::CaptureStdout();
    ConnectAndRun();
    SendOutput({0, 0, 0, 0, 0, 0, 0, 0}, 0x35);
    SendOutput({0, 0, 0, 0, 0, 0, 0, 0}, 0x35);
    SendOutput({0, 0, 0, 0, 0, 0, 0, 0}, 0x25);
    controller_->Send(controller_->AlarmNotification(0, 1));
    const Bytes transportAck = controller_->NextFrame(0xFE01);
    const Bytes applicationAck = controller_->NextFrame(0xFE01);
    // The device's acknowledge went out with its first sequence number, 0.
    controller_->Send(controller_->AlarmTransportAck(0, 1));
    // Alarm frames are taken in order: once the next one is acknowledged, the one before was handled.
    controller_->Send(controller_->AlarmNotification(1, 1));
    const Bytes secondAck = controller_->NextFrame(0xFE01);
    const std::string said = ::testing::internal::GetCapturedStdout();
    ASSERT_GE(transportAck.size(), 26U);
    ASSERT_GE(applicationAck.size(), 30U);
    ASSERT_GE(secondAck.size(), 26U);
    const auto count = [&said](const std::string& line) {
        std::size_t found = 0;
        for (std::size_t at = said.find(line + "\n"); at != std::string::npos;
             at = said.find(line + "\n", at + 1)) {
            ++found;
        }
        return found;
    };
    EXPECT_EQ(count("Profinet: Enter 'app_dcontrol_ind'."), 1U) << said;
    EXPECT_EQ(count("Profinet: Enter 'app_ccontrol_cnf'."), 1U) << said;
    EXPECT_EQ(count("Profinet: Enter 'app_new_data_status_ind'."), 2U) << "the first status and its change";
    EXPECT_EQ(count("Profinet: Enter 'app_alarm_ack_cnf'."), 1U) << said;
}

TEST_F(PnetDevice, StartsWithoutAGateway) {
    device_ = std::make_unique<ProfinetBufferMapImp>();
    ASSERT_TRUE(device_->InitProfinet({"192.168.1.2", "255.255.255.0", ""}, "line-4"));
    EXPECT_TRUE(device_->Running());
    controller_->Send(controller_->IdentifyAll(0x55));
    EXPECT_FALSE(controller_->NextFrame(0xFEFF).empty());
}

TEST_F(PnetDevice, ASwitchToAJobThatDoesNotExistIsAskedOnceUntilTheBytesChange) {
    Start();
    ConnectAndRun();
    // The hub refuses job 9: the sensor stays in job 0.
    const auto sendFor = [&](std::array<std::uint8_t, 8> control, int ticks) {
        for (int i = 0; i < ticks; ++i) {
            SendOutput(control);
            ASSERT_FALSE(controller_->NextFrame(testing::PnetTestController::kInputFrameId).empty());
        }
    };
    sendFor({2, 9, 0, 0, 0, 0, 0, 0}, 12);
    EXPECT_EQ(sensor_.Count("job 9"), 1U);
    // Other bytes of the controller: asked again, once.
    sendFor({2, 9, 1, 0, 0, 0, 0, 0}, 8);
    EXPECT_EQ(sensor_.Count("job 9"), 2U);
    // Away and back: once more; and start still follows the playing flag.
    sendFor({1, 0, 0, 0, 0, 0, 0, 0}, 4);
    EXPECT_TRUE(sensor_.Has("play"));
    sendFor({2, 9, 0, 0, 0, 0, 0, 0}, 8);
    EXPECT_EQ(sensor_.Count("job 9"), 3U);
}

TEST_F(PnetDevice, ConnectionsTheDeviceCannotServeAreRefused) {
    Start();
    struct Case {
        const char* what;
        std::vector<Controller::Expected> plugging;
        std::uint16_t reduction;
        std::uint8_t block;
    };
    std::vector<Controller::Expected> sixInputs = Controller::StandardPlugging();
    sixInputs.resize(3);
    for (std::uint16_t subslot = 1; subslot <= 6; ++subslot) {
        sixInputs.push_back({1, 49, subslot, 305, 300, 0});
    }
    std::vector<Controller::Expected> unknown = Controller::StandardPlugging();
    unknown.back().submodule_id = 0x9999;
    std::vector<Controller::Expected> wrongLength = Controller::StandardPlugging();
    wrongLength.back().input_length = 44;
    const Case cases[] = {
        {"inputs that cannot fit one frame", sixInputs, 32, 0x02},
        {"a submodule the device does not have", unknown, 32, 0x03},
        {"a data length that is not the submodule's", wrongLength, 32, 0x03},
        {"a cycle shorter than the device serves", Controller::StandardPlugging(), 1, 0x02},
    };
    for (const Case& c : cases) {
        const auto relation = controller_->Connect(c.plugging, c.reduction);
        EXPECT_EQ(relation.status.code, 0xDB) << c.what;
        EXPECT_EQ(relation.status.code1, c.block) << c.what;
    }
    // The next connection plugs its own modules and runs.
    ConnectAndRun();
    EXPECT_FALSE(controller_->NextFrame(Controller::kInputFrameId).empty());
}

// An I&M1 to I&M3 record as the standard lays it out: block header (type,
// length, version 1.0), then each text blank-padded to its field's width.
Bytes ImRecord(std::uint16_t type, const std::vector<std::pair<std::string, std::size_t>>& fields) {
    Bytes record{static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type), 0, 0, 1, 0};
    for (const auto& [text, width] : fields) {
        std::string padded = text;
        padded.resize(width, ' ');
        record.insert(record.end(), padded.begin(), padded.end());
    }
    record[3] = static_cast<std::uint8_t>(record.size() - 4);
    return record;
}
const Bytes kDefaultIm1 = ImRecord(0x0021, {{"tarnel sensor", 32}, {"tarnel sensor", 22}});
const Bytes kDefaultIm2 = ImRecord(0x0022, {{"2022-03-01 10:03", 16}});
const Bytes kDefaultIm3 = ImRecord(0x0023, {{"my descriptor", 54}});

// I&M1 to I&M3: the defaults first; what a controller writes is read back,
// kept in the data folder and served again after a restart; a write that is
// not the record, or that cannot be kept, is refused and changes nothing.
TEST_F(PnetDevice, TheImRecordsAreWrittenAndKeptAcrossARestart) {
    Start();
    ConnectAndRun();
    const auto read = [&](std::uint16_t index) {
        Bytes data;
        const auto status = controller_->Read(0, 1, index, 64, data);
        return status.Ok() ? data : Bytes{};
    };
    EXPECT_EQ(read(0xAFF1), kDefaultIm1);
    EXPECT_EQ(read(0xAFF2), kDefaultIm2);
    EXPECT_EQ(read(0xAFF3), kDefaultIm3);

    const Bytes im1 = ImRecord(0x0021, {{"press line 4", 32}, {"hall b", 22}});
    const Bytes im3 = ImRecord(0x0023, {{"checks the seam", 54}});
    EXPECT_TRUE(controller_->Write(0, 1, 0xAFF1, im1).Ok());
    EXPECT_TRUE(controller_->WriteMultiple(0, 1, {{0xAFF3, im3}}).Ok());
    struct Refused {
        const char* what;
        std::uint16_t index;
        Bytes record;
        std::uint8_t code1;
    };
    const Refused refused[] = {
        {"one byte short", 0xAFF2, Bytes(kDefaultIm2.begin(), kDefaultIm2.end() - 1), 0xB1},
        {"another record's block", 0xAFF3, ImRecord(0x0021, {{"x", 32}, {"y", 22}}), 0xB8},
        {"I&M4, not served", 0xAFF4, ImRecord(0x0024, {{"", 54}}), 0xB0},
    };
    for (const Refused& r : refused) {
        const auto status = controller_->Write(0, 1, r.index, r.record);
        EXPECT_EQ(status.code, 0xDF) << r.what;
        EXPECT_EQ(status.code1, r.code1) << r.what;
    }
    EXPECT_EQ(read(0xAFF1), im1);
    EXPECT_EQ(read(0xAFF2), kDefaultIm2);
    EXPECT_EQ(read(0xAFF3), im3);

    // Kept: the three records back to back.
    Bytes kept = im1;
    kept.insert(kept.end(), kDefaultIm2.begin(), kDefaultIm2.end());
    kept.insert(kept.end(), im3.begin(), im3.end());
    EXPECT_EQ(ReadText(data_ / "ProfinetIm.bin"), std::string(kept.begin(), kept.end()));
    device_.reset();
    Start();
    ConnectAndRun();
    EXPECT_EQ(read(0xAFF1), im1);
    EXPECT_EQ(read(0xAFF3), im3);

    // Where nothing can be kept, the write is refused and the old text stays.
    std::ofstream(data_ / "plain-file") << "x";
    device_.reset();
    ProfinetBufferMapImp::im_store_path_ = data_ / "plain-file/ProfinetIm.bin";
    Start();
    ConnectAndRun();
    const auto unkept = controller_->Write(0, 1, 0xAFF2, ImRecord(0x0022, {{"2026-12-30 17:00", 16}}));
    EXPECT_EQ(unkept.code, 0xDF);
    EXPECT_EQ(unkept.code1, 0xA1);
    EXPECT_EQ(read(0xAFF2), kDefaultIm2);

    // A file that is not the three records: the defaults.
    device_.reset();
    ProfinetBufferMapImp::im_store_path_ = data_ / "ProfinetIm.bin";
    std::ofstream(data_ / "ProfinetIm.bin", std::ios::trunc) << std::string(142, 'z');
    Start();
    ConnectAndRun();
    EXPECT_EQ(read(0xAFF1), kDefaultIm1);
}

// The running device at a 128 ms cycle: each input frame's counter is one
// such cycle on from the one before, and each frame carries the next queued
// entry (none is taken between two frames and lost).
TEST_F(PnetDevice, AtALongerCycleTheCounterStepsByItAndNoEntryIsSkipped) {
    Start();
    for (std::uint8_t fill = 1; fill <= 5; ++fill) {
        sensor_.Queue(fill, fill, fill, fill);
    }
    const auto relation = controller_->ConnectWithCycle(128);
    ASSERT_TRUE(relation.status.Ok()) << int{relation.status.code};
    ASSERT_TRUE(controller_->PrmEnd().Ok());
    ASSERT_TRUE(controller_->AnswerApplicationReady());
    std::vector<std::uint16_t> counters;
    std::vector<std::uint8_t> entries;
    for (int i = 0; i < 8; ++i) {
        const Bytes frame = controller_->NextFrame(Controller::kInputFrameId);
        ASSERT_GT(frame.size(), kStampAt);
        counters.push_back(controller_->InputCycleCounter(frame));
        entries.push_back(frame[kMeasurementAt]);
    }
    for (std::size_t i = 1; i < counters.size(); ++i) {
        EXPECT_EQ(static_cast<std::uint16_t>(counters[i] - counters[i - 1]), 4096) << i;
    }
    // The first frame goes out with the parameter end, before any entry.
    EXPECT_EQ(entries, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 5, 5}));
}

TEST_F(PnetDevice, AControllerThatFallsSilentOrAbortsLosesTheRelation) {
    Start();
    ConnectAndRun();
    SendOutput({1, 0, 0, 0, 0, 0, 0, 0});
    // No more output frames: the data hold runs out and a new controller
    // gets the relation.
    EXPECT_TRUE(PnetEventually([&] { return controller_->Connect().status.Ok(); }));
    ASSERT_TRUE(controller_->PrmEnd().Ok());
    ASSERT_TRUE(controller_->AnswerApplicationReady());
    // An abort on the alarm endpoint ends it at once.
    controller_->Send(controller_->AlarmError(1));
    EXPECT_TRUE(PnetEventually([&] { return controller_->Connect().status.Ok(); }));
}

TEST_F(PnetDevice, DcpAnswersIdentifyAndTakesAValidStationName) {
    Start("line-4");
    controller_->Send(controller_->IdentifyAll(0x1234));
    const Bytes identity = controller_->NextFrame(0xFEFF);
    ASSERT_FALSE(identity.empty());
    const std::string text(identity.begin(), identity.end());
    EXPECT_NE(text.find("line-4"), std::string::npos);
    EXPECT_NE(text.find("Tarnel Technologies"), std::string::npos);

    struct NameCase {
        const char* name;
        std::uint8_t error;
    };
    const NameCase cases[] = {{"cell-2.plant", 0}, {"Upper", 3}, {"-dash", 3}, {"a..b", 3}};
    std::uint32_t xid = 100;
    for (const NameCase& c : cases) {
        controller_->Send(controller_->SetName(++xid, c.name));
        const Bytes answer = controller_->NextFrame(0xFEFD);
        ASSERT_GE(answer.size(), 33U) << c.name;
        EXPECT_EQ(answer[26], 5);  // control block
        EXPECT_EQ(answer[32], c.error) << c.name;
        EXPECT_EQ(sensor_.Has(std::string("name ") + c.name), c.error == 0) << c.name;
    }
    // The name now answers by itself.
    Bytes byName{0x02, 0x02, 0x00, 12};
    const std::string name = "cell-2.plant";
    byName.insert(byName.end(), name.begin(), name.end());
    controller_->Send(controller_->Dcp(0xFEFE, 5, 7, byName));
    EXPECT_FALSE(controller_->NextFrame(0xFEFF).empty());

    // A get naming the station name 700 times is answered with it once, in
    // one Ethernet frame.
    Bytes manyGets;
    for (int i = 0; i < 700; ++i) {
        manyGets.insert(manyGets.end(), {0x02, 0x02});
    }
    controller_->Send(controller_->Dcp(0xFEFD, 3, 8, manyGets));
    const Bytes got = controller_->NextFrame(0xFEFD);
    ASSERT_FALSE(got.empty());
    EXPECT_LE(got.size(), 1518U);
    const std::string gotText(got.begin(), got.end());
    EXPECT_EQ(gotText.find(name), gotText.rfind(name));
}

TEST_F(PnetDevice, AWholeRelationDecodesOfflineWithoutAFault) {
    Start();
    std::string name;
    ASSERT_TRUE(controller_->Identify(1, name));
    EXPECT_EQ(name, "line-4");
    controller_->Send(controller_->SetName(2, "press-1"));
    ASSERT_FALSE(controller_->NextFrame(0xFEFD).empty());
    // Refused: a cycle shorter than the device serves, then, while a
    // relation runs, a second one and a record the device does not have.
    EXPECT_FALSE(controller_->Connect(Controller::StandardPlugging(), 1).status.Ok());
    ConnectAndRun();
    EXPECT_FALSE(controller_->Connect().status.Ok());
    Bytes refused;
    EXPECT_FALSE(controller_->Read(0, 1, 0xAFF4, 64, refused).Ok());
    ASSERT_TRUE(controller_->Write(1, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0}).Ok());
    Bytes im0;
    ASSERT_TRUE(controller_->Read(0, 1, 0xAFF0, 64, im0).Ok());
    Bytes im1;
    ASSERT_TRUE(controller_->Read(0, 1, 0xAFF1, 64, im1).Ok());
    ASSERT_TRUE(controller_->Write(0, 1, 0xAFF1, im1).Ok());
    for (int i = 0; i < 3; ++i) {
        SendOutput({1, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_FALSE(controller_->NextFrame(Controller::kInputFrameId).empty());
    }
    controller_->Send(controller_->AlarmNotification(0, 1));
    ASSERT_FALSE(controller_->NextFrame(0xFE01).empty());
    ASSERT_TRUE(controller_->Release().Ok());
    device_.reset();
    Quorvane::testing::TestFolder folder;
    const std::string capture = folder.Path() + "/pnet.pcap";
    ASSERT_TRUE(controller_->WriteCapture(capture));
    if (const char* keep = std::getenv("PROFINET_KEEP_CAPTURE")) {
        controller_->WriteCapture(keep);
    }
    // What tshark prints of the capture with these options; empty when it fails.
    const auto decode = [&](const std::string& options) {
        const std::string printed = folder.Path() + "/printed.txt";
        const std::string command = "tshark -r " + capture + " " + options + " > " + printed + " 2>/dev/null";
        return std::system(command.c_str()) == 0 ? ReadText(printed) : std::string("tshark failed");
    };
    const std::string out = decode("-V");
    for (const char* expected :
         {"PROFINET DCP", "NameOfStation: press-1", "PROFINET cyclic Real-Time", "PROFINET IO", "ARBlockReq",
          "IOCRBlockRes", "IODWriteReqHeader", "I&M0", "IM_Tag_Function: tarnel sensor", "IOXBlockReq",
          "ApplicationReady", "Release", "Alarm Notification Low", "Alarm Ack Low"}) {
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out.substr(0, 20000);
    }
    EXPECT_EQ(decode("-Y '_ws.malformed || _ws.expert.severity >= error'"), "") << out;
    // Each refusal decodes as sent: ErrorCode, ErrorDecode, ErrorCode1 and
    // ErrorCode2 in this order (tshark prints the last two in decimal), and
    // none of them unknown.
    EXPECT_EQ(decode("-Y 'pn_io.error_code != 0' -T fields -E separator=, -e pn_io.error_code "
                     "-e pn_io.error_decode -e pn_io.error_code1 -e pn_io.error_code2"),
              "0xdb,0x81,2,11\n0xdb,0x81,64,4\n0xde,0x80,176,0\n")
        << out;
    EXPECT_EQ(decode("-Y 'pn_io.error_code1.expert || pn_io.error_code2.expert'"), "") << out;
}

// The status in front of a response's NDR arguments is one 32-bit value in
// the datagram's byte order; inside a block it is big-endian.
TEST(PnetRpc, AStatusIsOneValueInTheDatagramsByteOrder) {
    const outpro::pnio::Status refused{0xDB, 0x81, 0x40, 0x04};
    for (const bool little : {true, false}) {
        const Bytes body = outpro::pnio::ResponseBody(refused, {}, 0, little);
        ASSERT_GE(body.size(), 20U);
        const Bytes expected = little ? Bytes{0x04, 0x40, 0x81, 0xDB} : Bytes{0xDB, 0x81, 0x40, 0x04};
        EXPECT_EQ(Bytes(body.begin(), body.begin() + 4), expected) << little;
        outpro::pnio::Status read;
        const std::uint8_t* blocks = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(outpro::pnio::ParseResponseArgs(body.data(), body.size(), little, read, blocks, size));
        EXPECT_EQ(read.code, 0xDB);
        EXPECT_EQ(read.decode, 0x81);
        EXPECT_EQ(read.code1, 0x40);
        EXPECT_EQ(read.code2, 0x04);
    }
    outpro::pnio::RecordRequest record;
    Bytes block;
    outpro::pnio::PutWriteResponse(block, record, {0xDF, 0x80, 0xB0, 0x00});
    ASSERT_GE(block.size(), 48U);
    // Block header 6, sequence 2, AR 16, API 4, slot, subslot, padding, index 8, length 4, two values 4.
    EXPECT_EQ(Bytes(block.begin() + 44, block.begin() + 48), (Bytes{0xDF, 0x80, 0xB0, 0x00}));
}

// The stack on its own, one tick per call, against the cycle the controller
// asks for: one input frame per cycle, the counter stepping by the cycle in
// 31.25 us units.
TEST(PnetCycle, InputFramesGoOutAtTheCycleTheControllerAsksFor) {
    constexpr int kTicks = 32;  // of 32 ms each
    const struct {
        std::uint16_t milliseconds;
        int ticks_per_frame;
    } cases[] = {{32, 1}, {64, 2}, {128, 4}, {512, 16}};
    for (const auto& c : cases) {
        outpro::ProfinetUtility::pnet_cfg cfg;
        outpro::ProfinetUtility::app_pnet_cfg_init_default(cfg);
        auto controller = std::make_shared<testing::PnetTestController>();
        auto* app = outpro::ProfinetUtility::app_init(cfg, controller);
        ASSERT_NE(app, nullptr);
        outpro::ProfinetUtility::app_plug_dap(*app, 1);
        // The controller waits for each answer; this thread is the stack's.
        std::atomic<bool> done{false};
        bool running = false;
        std::thread plc([&] {
            running = controller->ConnectWithCycle(c.milliseconds).status.Ok() && controller->PrmEnd().Ok() &&
                      controller->AnswerApplicationReady();
            done = true;
        });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done && std::chrono::steady_clock::now() < limit) {
            app->net->HandlePeriodic();
            using U = outpro::ProfinetUtility;
            if (app->event_flags.Wait(U::kEventReadyForData, std::chrono::milliseconds(1)) != 0) {
                app->event_flags.Clear(U::kEventReadyForData);
                U::app_handle_send_application_ready(*app, app->arep_for_appl_ready);
            }
        }
        plc.join();
        ASSERT_TRUE(running) << c.milliseconds;
        controller->WaitUntil([&] {
            controller->from_device_.clear();
            return true;
        });
        for (int tick = 0; tick < kTicks; ++tick) {
            app->net->HandlePeriodic();
        }
        std::vector<std::uint16_t> counters;
        controller->WaitUntil([&] {
            for (const Bytes& frame : controller->from_device_) {
                if (Controller::Get16(frame, 14) == Controller::kInputFrameId) {
                    counters.push_back(controller->InputCycleCounter(frame));
                }
            }
            return true;
        });
        EXPECT_EQ(counters.size(), static_cast<std::size_t>(kTicks / c.ticks_per_frame)) << c.milliseconds;
        for (std::size_t i = 1; i < counters.size(); ++i) {
            EXPECT_EQ(static_cast<std::uint16_t>(counters[i] - counters[i - 1]), c.milliseconds * 32)
                << c.milliseconds << " ms, frame " << i;
        }
        outpro::ProfinetUtility::app_exit();
    }
}

// The application callbacks on their own.
TEST(PnetApplication, PlugsTheDapAndBoundsSlotsAndRecords) {
    outpro::ProfinetUtility::pnet_cfg cfg;
    outpro::ProfinetUtility::app_pnet_cfg_init_default(cfg);
    EXPECT_EQ(cfg.tick_us, 32000U);
    EXPECT_EQ(cfg.device_vendor, 0xFEED);
    EXPECT_EQ(cfg.min_device_interval, 1024);
    for (const std::uint16_t ports : {1, 4}) {
        auto* app = outpro::ProfinetUtility::app_init(cfg, std::make_shared<testing::PnetTestController>());
        ASSERT_NE(app, nullptr);
        outpro::ProfinetUtility::app_plug_dap(*app, ports);
        int used = 0;
        for (const auto& sub : app->slots[0].subslots) {
            used += sub.in_use ? 1 : 0;
        }
        EXPECT_EQ(used, 3);  // the table keeps three per slot, whatever the ports
        using U = outpro::ProfinetUtility;
        EXPECT_EQ(U::app_exp_module_ind(*app, 0, 5, 48), -1);
        EXPECT_EQ(U::app_exp_module_ind(*app, 0, 4, 77), 0);
        EXPECT_EQ(app->slots[4].name, "unknown");
        EXPECT_EQ(U::app_exp_submodule_ind(*app, 0, 4, 1, 77, 0x9999), -1);
        EXPECT_EQ(U::app_exp_submodule_ind(*app, 0, 9, 1, 77, 0x131), -1);
        const std::uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_EQ(U::app_write_ind(*app, 1, 1, eight, 7), 0);
        EXPECT_EQ(app->control_output[0], 0);
        EXPECT_EQ(U::app_write_ind(*app, 1, 1, eight, 8), 0);
        EXPECT_EQ(app->control_output[7], 8);
        std::uint8_t buffer[300] = {};
        std::uint16_t length = 299;
        buffer[0] = 0xA5;
        EXPECT_EQ(U::app_read_ind(*app, 2, 1, buffer, length), 0);
        EXPECT_EQ(length, 299);
        EXPECT_EQ(buffer[0], 0xA5) << "nothing is copied for a length the slot does not serve";
        outpro::ProfinetUtility::app_exit();
    }
}

// The modules a hand-over reaches: the frame memory with its PROFINET queue
// (of a series that holds four entries) and the tracking statistics.
struct PnetHandOverModules {
    PnetHandOverModules() {
        TrackStatisManager::StartUp();
        APPSettingManager::StartUp();
        APPSettingManager::Instance().device_ser_num_ = "Q2205-tx48-arm_rebuild-SIM0001";
        SeriesStrategyManager::StartUp();
        FrameMemoryManager::StartUp();
    }
    ~PnetHandOverModules() {
        FrameMemoryManager::ShutDown();
        SeriesStrategyManager::ShutDown();
        APPSettingManager::ShutDown();
        TrackStatisManager::ShutDown();
    }
    PnetHandOverModules(const PnetHandOverModules&) = delete;
    PnetHandOverModules& operator=(const PnetHandOverModules&) = delete;
};

// Switching off empties the queue; the sink's counters keep what it queued
// and dropped.
TEST(PnetHandOver, SwitchingOffEmptiesTheQueueAndKeepsTheSinksCounts) {
    outpro::testing::ProtocolSetScope protocols("PNET-JOB");
    const PnetHandOverModules modules;
    auto& track = TrackStatisManager::Instance();
    for (int i = 0; i < 6; ++i) {  // the queue holds four
        ProfinetControlVisitor::HandOver(std::make_shared<std::array<std::uint8_t, 800>>());
    }
    EXPECT_EQ(track.ethernet_protocol_output_result_input_queue.load(), 4U);
    EXPECT_EQ(track.ethernet_protocol_output_result_drop_input_queue.load(), 2U);
    ProfinetControlVisitor off;
    off.enable = false;
    off.notify_config_finished = false;
    off.EntranceModule(EModuleTyp_Core);
    off.PreUpdate();
    EXPECT_EQ(track.ethernet_protocol_output_result_input_queue.load(), 4U);
    EXPECT_EQ(track.ethernet_protocol_output_result_drop_input_queue.load(), 2U);
    std::shared_ptr<FrameMemoryManager::ProfinetRecord> entry;
    EXPECT_FALSE(FrameMemoryManager::Instance().profinet_measurement_queue_->try_dequeue(entry));
}

// Without a PROFINET protocol object the visitor changes nothing, not even
// the queued entries.
TEST(PnetHandOver, WithoutItsProtocolTheVisitorLeavesTheQueue) {
    const PnetHandOverModules modules;
    auto& track = TrackStatisManager::Instance();
    ProfinetControlVisitor::HandOver(std::make_shared<std::array<std::uint8_t, 800>>());
    ASSERT_EQ(track.ethernet_protocol_output_result_input_queue.load(), 1U);
    ProfinetControlVisitor off;
    off.enable = false;
    off.EntranceModule(EModuleTyp_Core);
    off.PreUpdate();
    EXPECT_EQ(track.ethernet_protocol_output_result_input_queue.load(), 1U);
    EXPECT_EQ(track.ethernet_protocol_output_result_drop_input_queue.load(), 0U);
    std::shared_ptr<FrameMemoryManager::ProfinetRecord> entry;
    EXPECT_TRUE(FrameMemoryManager::Instance().profinet_measurement_queue_->try_dequeue(entry));
}

TEST(PnetSetName, TheStationNameBecomesTheProtocolsName) {
    outpro::testing::ProtocolSetScope protocols("PNET-JOB");
    PnetSetNameVisitor visitor("press-7");
    visitor.EntranceModule(EModuleTyp_Core);
    visitor.PreUpdate();
    EXPECT_EQ(visitor.GetNexVekModule(), EModuleTyp_None);
    EXPECT_EQ(
        protocols
            .Get<outpro::ProfinetProtocol>(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Profinet)
            ->protocol_name,
        "press-7");
}

}  // namespace
}  // namespace Quorvane
