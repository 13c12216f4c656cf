// The upgrade client against loopback fake devices: the packets byte for
// byte, answers cut into single bytes, and the phase machine over several
// devices with their outcomes.

#include "dialogs/upgrade/FileTransferClient.h"
#include "common/desktop/testing/GuiTesting.h"
#include "dialogs/upgrade/FileTransferClientManager.h"
#include "dialogs/upgrade/UpgradeFakeDevice.h"
#include "dialogs/upgrade/UpgradeWire.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace Quorvane::upgrade_core {
namespace {

using namespace std::chrono_literals;
using testing::UpgradeFakeDevice;

constexpr const char* kSerial = "Q2205-tx48-arm_rebuild-SIM0001";

void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// What the manager reported, collected on its thread.
struct Reports {
    std::mutex mutex;
    std::vector<UpdateStatus> statuses;
    std::vector<ClientResponseInfo> progress;
    std::vector<QString> log;

    void Attach(FileTransferClientManager& manager) {
        QObject::connect(
            &manager, &FileTransferClientManager::UpdateStatusSignal, &manager,
            [this](UpdateStatus status) {
                std::lock_guard<std::mutex> lock(mutex);
                statuses.push_back(status);
            },
            Qt::DirectConnection);
        QObject::connect(
            &manager, &FileTransferClientManager::ClientsResponseInfoSignal, &manager,
            [this](const std::vector<ClientResponseInfo>& info) {
                std::lock_guard<std::mutex> lock(mutex);
                progress.insert(progress.end(), info.begin(), info.end());
            },
            Qt::DirectConnection);
        QObject::connect(
            &manager, &FileTransferClientManager::LogMsgSignal, &manager,
            [this](const std::vector<QString>& lines) {
                std::lock_guard<std::mutex> lock(mutex);
                log.insert(log.end(), lines.begin(), lines.end());
            },
            Qt::DirectConnection);
    }
    bool Ended() {
        std::lock_guard<std::mutex> lock(mutex);
        return !statuses.empty() && (statuses.back() == Succeeded || statuses.back() == Failed);
    }
    UpdateStatus Last() {
        std::lock_guard<std::mutex> lock(mutex);
        return statuses.empty() ? Idle : statuses.back();
    }
    std::string LogText() {
        std::lock_guard<std::mutex> lock(mutex);
        std::string text;
        for (const QString& line : log) {
            text += line.toStdString() + "\n";
        }
        return text;
    }
};

class UpgradeClientRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        root_ = folder_.path().toStdString();
    }
    UpgradeTarget Sensor(const std::string& address) const {
        return {QString::fromStdString(address), PackageKind::Sensor, kSerial, 8};
    }
    // Runs the manager to its end against the devices; the final status.
    UpdateStatus Run(const UpgradeTargets& targets, std::uint16_t port, Reports& reports,
                     const std::string& version = "2.6.1.0",
                     std::chrono::milliseconds silence = FileTransferClientManager::kDefaultSilenceLimit) {
        FileTransferClientManager manager;
        manager.SetPort(port);
        manager.SetSilenceLimit(silence);
        reports.Attach(manager);
        if (!manager.Prepare(targets, version, "1.0.0", "2.6.1.0", "upgrade", root_)) {
            return reports.Last();
        }
        EXPECT_TRUE(manager.Start());
        EXPECT_TRUE(Quorvane::testing::WaitFor([&] { return reports.Ended(); }, 120s)) << reports.LogText();
        manager.Stop();
        manager.ClearClients();
        return reports.Last();
    }

    QTemporaryDir folder_;
    std::string root_;
};

TEST_F(UpgradeClientRun, PacketsGoOutByteForByte) {
    const std::string big(1500, 'x');
    WriteFile(root_ + "/sensor/app/big.bin", big);
    WriteFile(root_ + "/sensor/empty.txt", "");
    UpgradeFakeDevice device("127.0.0.1", 0, {});
    ASSERT_NE(device.Port(), 0);
    Reports reports;
    EXPECT_EQ(Run({Sensor("127.0.0.1")}, device.Port(), reports), Succeeded) << reports.LogText();
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return device.Finished(); }, 30s));

    const auto packets = device.Packets();
    // start, then per file size, name and data, then the steps.
    ASSERT_EQ(packets.size(), 1u + 3u + 2u + 1u + 4u);
    const Bytes start = packets[0].bytes;
    ASSERT_EQ(start.size(), 38u);
    EXPECT_EQ(start[0], 38);
    EXPECT_EQ(start[2], 4);
    EXPECT_EQ(start[4] | (start[5] << 8), 2) << "file count";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&start[6])), "2.6.1.0");
    for (std::size_t i = 6 + 7; i < 36; ++i) {
        EXPECT_EQ(start[i], 0) << "byte " << i;
    }
    EXPECT_EQ(start[36], 1);

    // Sorted by path: "/app/big.bin" before "/empty.txt".
    const Bytes size = packets[1].bytes;
    EXPECT_EQ(size, (Bytes{12, 0, 1, 0, 0xDC, 0x05, 0, 0, 0, 0, 0, 0}));
    const Bytes name = packets[2].bytes;
    ASSERT_EQ(name.size(), 404u);
    EXPECT_EQ(name[0] | (name[1] << 8), 404);
    EXPECT_EQ(name[2], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&name[4])), "/app/big.bin");
    EXPECT_TRUE(std::all_of(name.begin() + 4 + 12, name.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(packets[3].bytes.size(), 1024u);
    EXPECT_EQ(packets[3].type, 3);
    EXPECT_EQ(packets[4].bytes.size(), 4u + 480u);
    EXPECT_EQ(packets[5].bytes, (Bytes{12, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&packets[6].bytes[4])), "/empty.txt");
    EXPECT_EQ(device.Steps(), (std::vector<int>{1, 2, 4, 5, 6}));
    EXPECT_EQ(device.Files().at("/app/big.bin"), big);
    EXPECT_EQ(device.Files().at("/empty.txt"), "");

    std::vector<int> seen;
    for (const ClientResponseInfo& info : reports.progress) {
        EXPECT_EQ(info.address, "127.0.0.1");
        seen.push_back(info.progress);
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_NE(reports.LogText().find("Send client msg StartReboot succeed!"), std::string::npos);
}

TEST(ServerMessageReader, ReassemblesMessagesFedOneBytePerReceive) {
    Bytes stream;
    for (std::uint8_t code : {1, 2, 4}) {
        Bytes message(22, 0);
        message[0] = 22;
        message[2] = 5;
        message[21] = code;
        stream.insert(stream.end(), message.begin(), message.end());
    }
    ServerMessageReader reader;
    std::vector<int> codes;
    for (std::uint8_t byte : stream) {
        reader.Feed(&byte, 1);
        std::uint8_t code = 0;
        ServerMessageReader::Result result;
        while ((result = reader.Next(code)) == ServerMessageReader::Result::Message) {
            codes.push_back(code);
        }
        ASSERT_EQ(result, ServerMessageReader::Result::NeedMore);
    }
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 4}));

    // A header that is no server message cannot be read on.
    const Bytes wrong{22, 0, 4, 0};
    ServerMessageReader bad;
    bad.Feed(wrong.data(), wrong.size());
    std::uint8_t code = 0;
    EXPECT_EQ(bad.Next(code), ServerMessageReader::Result::Malformed);
    const Bytes shortLength{10, 0};
    ServerMessageReader cut;
    cut.Feed(shortLength.data(), 1);
    EXPECT_EQ(cut.Next(code), ServerMessageReader::Result::NeedMore) << "a length is read only whole";
    cut.Feed(shortLength.data() + 1, 1);
    EXPECT_EQ(cut.Next(code), ServerMessageReader::Result::Malformed);
}

TEST_F(UpgradeClientRun, AnswersArrivingOneByteAtATimeStillCarryTheRun) {
    WriteFile(root_ + "/sensor/a.txt", "a");
    UpgradeFakeDevice::Script script;
    script.dribble = true;
    UpgradeFakeDevice device("127.0.0.1", 0, script);
    Reports reports;
    EXPECT_EQ(Run({Sensor("127.0.0.1")}, device.Port(), reports), Succeeded) << reports.LogText();
    EXPECT_EQ(device.Steps(), (std::vector<int>{1, 2, 4, 5, 6}));
}

// A device that answers slowly but never falls silent for long carries a
// run that takes many times the silence the client allows.
TEST_F(UpgradeClientRun, ASlowDeviceThatKeepsAnsweringIsWaitedFor) {
    WriteFile(root_ + "/sensor/a.txt", "a");
    UpgradeFakeDevice::Script script;
    script.dribble = true;
    script.byte_gap_ms = 150;  // each answer takes over three seconds
    UpgradeFakeDevice device("127.0.0.1", 0, script);
    Reports reports;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Run({Sensor("127.0.0.1")}, device.Port(), reports, "2.6.1.0", 2s), Succeeded)
        << reports.LogText();
    EXPECT_GT(std::chrono::steady_clock::now() - started, 4s) << "the run outlasted the allowed silence";
    // The reboot order may still be on its way to the device.
    EXPECT_TRUE(Quorvane::testing::WaitFor([&] { return device.Finished(); }, 30s));
    EXPECT_EQ(device.Steps(), (std::vector<int>{1, 2, 4, 5, 6}));
}

// A device that falls silent is given up once the silence passes the limit.
TEST_F(UpgradeClientRun, ASilentDeviceTimesOut) {
    WriteFile(root_ + "/sensor/a.txt", "a");
    UpgradeFakeDevice::Script script;
    script.post_delay_ms = 3000;
    UpgradeFakeDevice device("127.0.0.1", 0, script);
    Reports reports;
    EXPECT_EQ(Run({Sensor("127.0.0.1")}, device.Port(), reports, "2.6.1.0", 1s), Failed) << reports.LogText();
    EXPECT_NE(reports.LogText().find("TimedOut"), std::string::npos) << reports.LogText();
}

struct PhaseCase {
    const char* name;
    std::vector<UpgradeFakeDevice::Script> devices;
    UpdateStatus outcome;
    // The steps each device saw.
    std::vector<std::vector<int>> steps;
    const char* log_line;
};

class UpgradePhases : public UpgradeClientRun, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(UpgradePhases, StepAllDevicesTogether) {
    const PhaseCase& c = GetParam();
    WriteFile(root_ + "/sensor/a.txt", "alpha");
    WriteFile(root_ + "/sensor/b/c.txt", "gamma");
    std::vector<std::unique_ptr<UpgradeFakeDevice>> devices;
    UpgradeTargets targets;
    std::uint16_t port = 0;
    for (std::size_t i = 0; i < c.devices.size(); ++i) {
        const std::string address = "127.0.0." + std::to_string(i + 1);
        devices.push_back(std::make_unique<UpgradeFakeDevice>(address, port, c.devices[i]));
        port = devices.back()->Port();
        ASSERT_NE(port, 0) << address;
        targets.push_back(Sensor(address));
    }
    Reports reports;
    EXPECT_EQ(Run(targets, port, reports), c.outcome) << reports.LogText();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        EXPECT_EQ(devices[i]->Steps(), c.steps[i]) << "device " << i;
    }
    EXPECT_NE(reports.LogText().find(c.log_line), std::string::npos) << reports.LogText();
}

UpgradeFakeDevice::Script FailingPostProcess() {
    UpgradeFakeDevice::Script script;
    script.post_answer = 5;
    return script;
}
UpgradeFakeDevice::Script StaysOpenAfterReboot() {
    UpgradeFakeDevice::Script script;
    script.close_after_reboot = false;
    return script;
}
UpgradeFakeDevice::Script ClosesInsteadOfAnswering() {
    UpgradeFakeDevice::Script script;
    script.close_on_files_finished = true;
    return script;
}
UpgradeFakeDevice::Script CountMismatch() {
    UpgradeFakeDevice::Script script;
    script.files_answer = 3;
    return script;
}

const std::vector<int> kAllSteps{1, 2, 4, 5, 6};
const std::vector<int> kToPostProcess{1, 2, 4};
const std::vector<int> kTransferOnly{1, 2};

INSTANTIATE_TEST_SUITE_P(Cases, UpgradePhases,
                         ::testing::Values(PhaseCase{"AllDevicesSucceed",
                                                     {{}, {}, {}},
                                                     Succeeded,
                                                     {kAllSteps, kAllSteps, kAllSteps},
                                                     "Send client msg StartReboot succeed!"},
                                           PhaseCase{"OneDeviceFailsPostProcess",
                                                     {{}, FailingPostProcess(), {}},
                                                     Failed,
                                                     {kToPostProcess, kToPostProcess, kToPostProcess},
                                                     "Recv server msg PostProcessFailed!"},
                                           PhaseCase{"ADeviceClosesAfterTheReboot",
                                                     {StaysOpenAfterReboot(), {}},
                                                     Succeeded,
                                                     {kAllSteps, kAllSteps},
                                                     "Send client msg StartReboot succeed!"},
                                           PhaseCase{"ADeviceClosesBeforeItsAnswer",
                                                     {{}, ClosesInsteadOfAnswering()},
                                                     Failed,
                                                     {kTransferOnly, kTransferOnly},
                                                     "Recv failed, error is ServerDisconnected!"},
                                           PhaseCase{"AFileCountMismatchStopsEveryone",
                                                     {CountMismatch(), {}},
                                                     Failed,
                                                     {kTransferOnly, kTransferOnly},
                                                     "Recv server msg RecvFileFailed!"}),
                         [](const ::testing::TestParamInfo<PhaseCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(UpgradeClientRun, WhatTheFieldsCannotCarryIsRefusedBeforeAnyConnection) {
    WriteFile(root_ + "/sensor/a.txt", "a");
    UpgradeFakeDevice device("127.0.0.1", 0, {});
    {
        Reports reports;
        EXPECT_EQ(Run({Sensor("127.0.0.1")}, device.Port(), reports, std::string(28, '1')), Failed);
        EXPECT_NE(reports.LogText().find("No file found in current path!"), std::string::npos);
    }
    WriteFile(root_ + "/sensor/" + std::string(240, 'd') + "/" + std::string(160, 'f'), "long");
    {
        Reports reports;
        EXPECT_EQ(Run({Sensor("127.0.0.1")}, device.Port(), reports), Failed) << "a name of 402 bytes";
    }
    {
        Reports reports;
        EXPECT_EQ(Run({}, device.Port(), reports), Failed);
        EXPECT_NE(reports.LogText().find("Server ip list is null!"), std::string::npos);
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(device.Accepted());
}

TEST_F(UpgradeClientRun, AnEmptyPackageFolderFailsPrepare) {
    std::filesystem::create_directories(root_ + "/sensor");
    Reports reports;
    EXPECT_EQ(Run({Sensor("127.0.0.1")}, 1, reports), Failed);
    EXPECT_NE(reports.LogText().find("No file found in current path!"), std::string::npos);
}

TEST_F(UpgradeClientRun, AnUnreachableDeviceFailsTheRun) {
    WriteFile(root_ + "/sensor/a.txt", "a");
    UpgradeFakeDevice device("127.0.0.1", 0, {});
    const std::uint16_t port = device.Port();
    Reports reports;
    // Nobody listens on the second address.
    EXPECT_EQ(Run({Sensor("127.0.0.1"), Sensor("127.0.0.9")}, port, reports), Failed);
    EXPECT_NE(reports.LogText().find("Connect server failed!"), std::string::npos) << reports.LogText();
}

}  // namespace
}  // namespace Quorvane::upgrade_core
