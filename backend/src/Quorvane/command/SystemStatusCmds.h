#pragma once

#include "Quorvane/command/Command.h"
#include "Quorvane/system/SensorSystemInfo.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// How the sensor and its software are doing: CPU and memory on request, the
// periodic status line, the pipeline counters, the connected SDK clients,
// the external-signal changes, and the SDK server switches.
namespace Quorvane::command {

// One process as the CPU-and-memory reply lists it.
struct ProcessFigures {
    std::int32_t pid = 0;
    std::string user;
    std::string command;
    std::string ram;  // kB of virtual memory / 1000, as decimal text
    std::int64_t up_time = 0;
    float cpu_utilization = 0.0f;
};

class CpuAndMemorUsageCmd : public VekCommand {
public:
    explicit CpuAndMemorUsageCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void VekInLogicMoule() override;

    bool with_sysytem_info = false;
    bool with_process_info = false;
    std::string operation_system;
    std::int32_t running_processes = 0;
    float cpu_usage = 0.0f;
    float memory_usage = 0.0f;
    std::string kernel;
    std::uint32_t up_time = 0;
    std::vector<ProcessFigures> processes;
};

class ScanSystemStatusCmd : public VekCommand {
public:
    // The sensor head's figures, asked for over the accelerator link within
    // the time-out; throws when no answer came.
    using RemoteCollect = std::function<SensorSystemInfo(std::chrono::milliseconds timeout)>;
    static constexpr std::chrono::milliseconds kRemoteTimeout{5000};

    explicit ScanSystemStatusCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInLogicMoule() override;
    void VekInReconstructionModulePre() override;

    // Set by the accelerator link while it is connected.
    static void SetRemoteCollect(RemoteCollect collect);
    // The temperature every status line reports until the next reading.
    static float BoardTemperature() { return board_temperature_.load(); }

    SensorSystemInfo figures;
    std::uint64_t sensor_debug_temperature = 0;
    std::string camera_sdk_version = "0.0.0";
    std::string main_program_version = "0.0.0";

private:
    static std::atomic<float> board_temperature_;
};

// The 25 pipeline counters, in their order.
struct TraceStatusInfo {
    std::uint64_t values[25] = {};
    static const char* const kNames[25];
};

class TrackStatisCmd : public VekCommand {
public:
    explicit TrackStatisCmd(const std::string& guid);
    // False until the reconstruction hook made a record.
    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInLogicMoule() override {}
    void VekInReconstructionModulePre() override;
    void VekInPointGenModulePost() override;

    std::shared_ptr<TraceStatusInfo> record;
};

class SdkServerStatisCmd : public VekCommand {
public:
    // The clients connected to the control, data and notify servers.
    struct Clients {
        std::set<std::string> control;
        std::set<std::string> data;
        std::set<std::string> notify;
    };
    using ClientSource = std::function<Clients()>;

    explicit SdkServerStatisCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInCoreModulePost() override;

    // Set by the SDK servers while they run; without one no client is
    // reported.
    static void SetClientSource(ClientSource source);

    std::set<std::string> control_clients;
    std::set<std::string> data_clients;
    std::set<std::string> notify_clients;
};

class DebugExternalSignalCmd : public VekCommand {
public:
    using Event = std::pair<std::uint64_t, bool>;  // microseconds, level
    explicit DebugExternalSignalCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInReconstructionModulePre() override;

    std::vector<std::shared_ptr<Event>> signals;
};

class SdkServerSettingCmd : public DataCommand {
public:
    explicit SdkServerSettingCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    // All six keys or nothing.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    bool requested_server_enable = false;
    bool requested_measure_data_enable = false;
    bool requested_scan_data_enable = false;
    bool reported_server_enable = false;
    bool reported_measure_data_enable = false;
    bool reported_scan_data_enable = false;
    std::uint32_t notify_port = 10063;
    std::uint32_t data_port = 10062;
    std::uint32_t control_port = 10061;
};

}  // namespace Quorvane::command
