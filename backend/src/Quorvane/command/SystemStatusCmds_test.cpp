// The status figures come from the platform's proc and sys files (a fixture
// root here); the accelerator's remote figures never hold the loop.

#include "Quorvane/command/SystemStatusCmds.h"
#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/command/CommandTestSupport.h"
#include "Quorvane/system/SystemInfoCollect.h"
#include "common/runtime/DevicePlatform.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace Quorvane;
using namespace Quorvane::command;

// The status code finds its input through process-wide platform settings, so this fixture points
// them at a temporary folder and gives them back afterwards. A test can then state exact figures
// whatever machine runs it.
class StatusFixtureRoot : public test::RegisteredCommands {
protected:
    // The old roots and interface name are saved before any of them is replaced, since TearDown
    // has only these copies to restore from. The interface name must match the eth9 folder written
    // below, or the network counters would not be found.
    void SetUp() override {
        RegisteredCommands::SetUp();
        previous_root_ = platform::DevicePlatform::GetDeviceRoot();
        previous_system_root_ = platform::DevicePlatform::GetSystemFilesRoot();
        previous_device_ = platform::DevicePlatform::GetNetworkInterfaceName();
        platform::DevicePlatform::SetDeviceRoot(root_.Path());
        platform::DevicePlatform::SetSystemFilesRoot(root_.Path());
        platform::DevicePlatform::SetNetworkInterfaceName("eth9");
        // Sampler state outlives a single test, so it is cleared here and again in TearDown;
        // readings of another root must not mix with these.
        SystemInfoCollect::ResetSamplers();
        // Used memory is the total less the free part: (1000 - 250) / 1000 = 0.75, the share the
        // status line test expects.
        Put("/proc/meminfo", "MemTotal:       1000 kB\nMemFree:         250 kB\n");
        Put("/proc/uptime", "12345.67 100.0\n");
        // Clock ticks: 40 s busy, 60 s idle at any tick rate dividing 1000.
        Put("/proc/stat", "cpu  3000 0 1000 5000 1000 0 0 0 0 0\ncpu0 1 2 3\nprocs_running 3\n");
        // The expected kernel text is the third word only, 6.1.0-test, without the builder and
        // build number that follow it.
        Put("/proc/version", "Linux version 6.1.0-test (builder@host) #1 SMP\n");
        Put("/etc/os-release", "NAME=x\nPRETTY_NAME=\"Test Linux 1\"\n");
        const std::string net = "/sys/class/net/eth9/statistics/";
        // The byte counters are whole multiples of 1048576, so 3145728 becomes exactly 3.0 MiB and
        // can be compared without a tolerance.
        Put(net + "tx_bytes", "3145728\n");
        Put(net + "rx_bytes", "1048576\n");
        Put(net + "tx_errors", "2\n");
        Put(net + "rx_dropped", "5\n");
    }
    // The remote collector is a static of the command class, so it is cleared here in case a test
    // set one. The base class is torn down last, the reverse of SetUp.
    void TearDown() override {
        platform::DevicePlatform::SetDeviceRoot(previous_root_);
        platform::DevicePlatform::SetSystemFilesRoot(previous_system_root_);
        platform::DevicePlatform::SetNetworkInterfaceName(previous_device_);
        ScanSystemStatusCmd::SetRemoteCollect(nullptr);
        SystemInfoCollect::ResetSamplers();
        RegisteredCommands::TearDown();
    }
    // Writes one fixture file, replacing an earlier one of the same name. The paths are joined as
    // text because the filesystem "/" operator drops the left side when the right side is
    // absolute, which would aim at the real /proc. The stream is a temporary, so the file is
    // closed before the next statement can read it.
    void Put(const std::string& absolutePath, const std::string& text) {
        const std::string path = root_.Path() + absolutePath;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }

    Quorvane::testing::TestFolder root_;
    std::string previous_root_;
    std::string previous_system_root_;
    std::string previous_device_;
};

TEST_F(StatusFixtureRoot, StatusLineFiguresAndUnits) {
    ScanSystemStatusCmd command("25CDE56B-D6E6-4E76-AB53-60A6C66D389B");
    command.VekInLogicMoule();
    Json::Value written;
    ASSERT_TRUE(command.ConvertToJsonValue(written));
    EXPECT_FLOAT_EQ(written["memory_usage"].asFloat(), 0.75f);
    // The fraction of 12345.67 seconds is cut off, not rounded up.
    EXPECT_EQ(written["up_time"].asUInt64(), 12345u);
    EXPECT_EQ(written["net_up_total"].asDouble(), 3.0) << "bytes written in MiB";
    EXPECT_EQ(written["net_dowm_total"].asDouble(), 1.0);
    EXPECT_EQ(written["net_up_error_total"].asUInt64(), 2u);
    EXPECT_EQ(written["net_down_drop_total"].asUInt64(), 5u);
    EXPECT_EQ(written["sensor_debug_temperature"].asUInt64(), 0u);
    EXPECT_EQ(written["main_program_version"].asString(), GetVersion());
    // No fixture file gives the storage size, so the test can only ask for a value above zero.
    EXPECT_GT(written["storage_all"].asDouble(), 0.0);
}

TEST_F(StatusFixtureRoot, AnAcceleratorWithoutItsHeadReportsZerosButItsOwnVersions) {
    {
        // The inner block releases the settings lock before the command runs, so the hook does not
        // execute while the test holds it.
        auto& settings = utility::Module<APPSettingManager>::Instance();
        const auto lock = settings.Lock();
        settings.is_accelerator_ = true;
    }
    // No remote collector is set, so there is no sensor head to ask. The fixture files still hold
    // non-zero figures, such as the up time 12345, so a zero below proves that local figures are
    // not passed off as the head's.
    ScanSystemStatusCmd command("25CDE56B-D6E6-4E76-AB53-60A6C66D389B");
    command.VekInLogicMoule();
    Json::Value written;
    ASSERT_TRUE(command.ConvertToJsonValue(written));
    for (const char* key :
         {"cpu_usage", "memory_usage", "up_time", "storage_all", "net_up_total", "net_dowm_total"}) {
        EXPECT_EQ(written[key].asDouble(), 0.0) << key;
    }
    EXPECT_EQ(written["main_program_version"].asString(), GetVersion());
    // Only the key is checked: the temperature comes from a value shared by the whole process, not
    // from this command.
    EXPECT_TRUE(written.isMember("sensor_temperature"));
}

TEST_F(StatusFixtureRoot, CpuAndMemoryWithWhatWasAskedFor) {
    // The cast gives null if the factory made no command or one of another type, so the assertion
    // after it also covers the GUID's registration.
    auto plain = std::dynamic_pointer_cast<CpuAndMemorUsageCmd>(
        Factory().CreateCommandFromJson(test::Request("6F082588-2D4E-4BDB-A327-8C1E97D7BE30", "")));
    ASSERT_NE(plain, nullptr);
    plain->VekInLogicMoule();
    Json::Value written;
    ASSERT_TRUE(plain->ConvertToJsonValue(written));
    // From the cpu line: busy 3000 + 1000 = 4000, idle 5000 + 1000 = 6000, so 4000 / 10000 = 0.4.
    EXPECT_FLOAT_EQ(written["cpu_usage"].asFloat(), 0.4f);  // 40 active of 100
    // Parts that were not requested are left out of the reply, not sent as empty values.
    EXPECT_FALSE(written.isMember("kernel"));
    EXPECT_FALSE(written.isMember("process"));

    auto full = std::dynamic_pointer_cast<CpuAndMemorUsageCmd>(Factory().CreateCommandFromJson(test::Request(
        "6F082588-2D4E-4BDB-A327-8C1E97D7BE30", R"({"with_sysytem_info":true,"with_process_info":true})")));
    ASSERT_NE(full, nullptr);
    full->VekInLogicMoule();
    Json::Value all;
    ASSERT_TRUE(full->ConvertToJsonValue(all));
    EXPECT_EQ(all["operation_system"].asString(), "Test Linux 1");
    // The count comes from procs_running in /proc/stat. The key's spelling is part of the reply
    // format, so clients must use it as it stands.
    EXPECT_EQ(all["runing_proceser"].asInt(), 3);
    EXPECT_EQ(all["kernel"].asString(), "6.1.0-test");
    EXPECT_EQ(all["up_time"].asInt64(), 12345);
    // Only the type is checked, because the fixture writes no process folders.
    EXPECT_TRUE(all["process"].isArray());

    // The version file changes after the flag is cleared, so a second reading would show up as a
    // different kernel text.
    full->logic_work_pending = false;
    Put("/proc/version", "Linux version changed\n");
    full->VekInLogicMoule();
    EXPECT_EQ(full->kernel, "6.1.0-test") << "nothing runs once the logic work is done";
}

// These commands are converted without running a hook, which shows three kinds of empty reply: no
// reply at all, a reply without the client key, and a reply with an empty array.
TEST(TrackStatis, NoRecordNoReport) {
    TrackStatisCmd command("CB3B806D-2B73-4ADA-B120-51A9F8B66515");
    Json::Value written;
    EXPECT_FALSE(command.ConvertToJsonValue(written));
    SdkServerStatisCmd clients("6B032D72-1DDD-40B1-84DB-112B83684A40");
    Json::Value none;
    ASSERT_TRUE(clients.ConvertToJsonValue(none));
    EXPECT_FALSE(none.isMember("control_clients"));
    DebugExternalSignalCmd signals("31BFFC18-1A0C-D22B-70AB-E29F3879AFD2");
    Json::Value empty;
    ASSERT_TRUE(signals.ConvertToJsonValue(empty));
    EXPECT_TRUE(empty["signals"].isArray());
    EXPECT_EQ(empty["signals"].size(), 0u);
}

// The counters are set before the hooks run, because each hook takes its share of them at the
// moment it is called.
TEST(CameraFigures, CountersAndExternalSignalsInQueueOrder) {
    Quorvane::testing::CameraModules modules("Q2105");
    modules.Statistics().profile_measure_trigger = 11;
    modules.Statistics().point_cloud_gen_trigger_drop = 4;
    TrackStatisCmd track("CB3B806D-2B73-4ADA-B120-51A9F8B66515");
    track.VekInReconstructionModulePre();
    Json::Value counters;
    ASSERT_TRUE(track.ConvertToJsonValue(counters));
    EXPECT_EQ(counters["profile_measure_trigger"].asUInt64(), 11u);
    // The drop counter is already 4 in the statistics but stays 0 in the reply until the point
    // generation hook has run.
    EXPECT_EQ(counters["point_cloud_gen_trigger_drop"].asUInt64(), 0u)
        << "a route without point-cloud generation";
    track.VekInPointGenModulePost();
    ASSERT_TRUE(track.ConvertToJsonValue(counters));
    EXPECT_EQ(counters["point_cloud_gen_trigger_drop"].asUInt64(), 4u);

    // Each pulse carries its own number as the time stamp and true for even numbers. Pulse 3 must
    // come back as time stamp 3 with level false, so both a changed order and a mixed-up pair
    // would be noticed.
    for (std::uint64_t n = 0; n < 25; ++n) {
        modules.Memory().debug_external_signal_pulse_queue_->enqueue(
            std::make_shared<FrameMemoryManager::ExternalSignalPulse>(n, n % 2 == 0));
    }
    DebugExternalSignalCmd signals("31BFFC18-1A0C-D22B-70AB-E29F3879AFD2");
    signals.VekInReconstructionModulePre();
    Json::Value written;
    ASSERT_TRUE(signals.ConvertToJsonValue(written));
    ASSERT_EQ(written["signals"].size(), 25u);
    for (Json::ArrayIndex n = 0; n < 25; ++n) {
        EXPECT_EQ(written["signals"][n]["timestamp"].asUInt64(), n);
        EXPECT_EQ(written["signals"][n]["signal"].asBool(), n % 2 == 0);
    }
}

}  // namespace
