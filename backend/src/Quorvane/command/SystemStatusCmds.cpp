#include "Quorvane/command/SystemStatusCmds.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/command/CommandJsonReader.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/system/System.h"
#include "common/runtime/TaskFlowManager.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <future>
#include <mutex>

namespace Quorvane::command {
namespace {

constexpr double kKiB = 1024.0;
constexpr double kMiB = 1048576.0;
constexpr std::size_t kSignalBulk = 10;

// The sensor head's figures are fetched off the logic module's loop: each
// status line reports the last answer and starts the next fetch when none
// is under way, so a silent head never holds the loop for the time-out.
struct RemoteFigures {
    std::mutex mutex;  // guards everything below
    ScanSystemStatusCmd::RemoteCollect collect;
    std::future<SensorSystemInfo> pending;
    SensorSystemInfo last;
};

RemoteFigures& Remote() {
    static RemoteFigures remote;
    return remote;
}

// The SDK servers' client lists, handed in while they run.
struct ClientSourceSlotData {
    std::mutex mutex;  // guards source
    SdkServerStatisCmd::ClientSource source;
};

ClientSourceSlotData& ClientSourceSlot() {
    static ClientSourceSlotData slot;
    return slot;
}

// A port is a whole number; a flag or a fraction names no port. Its range is
// checked where the servers are made.
void ReadPort(const Json::Value& value, const char* key, std::uint32_t& port) {
    if (!value.isNumeric() || !value.isIntegral()) {
        reader::Refuse(key, "is not a whole number");
    }
    reader::Read(value, key, port);
}

SensorSystemInfo FetchRemote(const ScanSystemStatusCmd::RemoteCollect& collect) {
    try {
        return collect(ScanSystemStatusCmd::kRemoteTimeout);
    } catch (const std::exception& error) {
        spdlog::error("{} [{}]", error.what(), "GetSensorSystemInfo");
    } catch (...) {
        spdlog::error("Rethrowing unknown exception in remotesdk");
    }
    return {};
}

SensorSystemInfo RemoteSystemInfo() {
    auto& remote = Remote();
    std::lock_guard<std::mutex> lock(remote.mutex);
    if (remote.pending.valid() && remote.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        remote.last = remote.pending.get();
    }
    if (!remote.pending.valid() && remote.collect && TaskFlowManager::IsStartedUp()) {
        auto collect = remote.collect;
        remote.pending =
            TaskFlowManager::Instance().GetExecutor().Async([collect] { return FetchRemote(collect); });
    } else if (!remote.collect) {
        remote.last = SensorSystemInfo();  // no link: the head's figures are unknown
    }
    return remote.last;
}

// The camera manager once a camera is bound to it; its counters reach the
// camera and must not be asked before.
CamearManager* BoundCamera() {
    if (!CamearManager::IsStartedUp() || !CamearManager::Instance().GetCameraSDK()) {
        return nullptr;
    }
    return &CamearManager::Instance();
}

Json::Value ClientList(const std::set<std::string>& clients) {
    Json::Value list(Json::arrayValue);
    for (const auto& client : clients) {
        Json::Value entry;
        entry["ip_port"] = client;
        list.append(std::move(entry));
    }
    return list;
}

}  // namespace

CpuAndMemorUsageCmd::CpuAndMemorUsageCmd(const std::string& guid)
    : VekCommand(guid, "GetCmdAndMemoryUsage", "Get cpu and memory usage!", 1, false, true, true, false, false) {}

bool CpuAndMemorUsageCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    reader::ReadIfCarried(value, "with_sysytem_info", with_sysytem_info);
    reader::ReadIfCarried(value, "with_process_info", with_process_info);
    return true;
}

bool CpuAndMemorUsageCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["cpu_usage"] = cpu_usage;
    value["memory_usage"] = memory_usage;
    if (with_sysytem_info) {
        value["operation_system"] = operation_system;
        value["runing_proceser"] = running_processes;
        value["kernel"] = kernel;
        value["up_time"] = static_cast<Json::Int64>(up_time);
    }
    if (with_process_info) {
        value["process"] = Json::Value(Json::arrayValue);
        for (const auto& process : processes) {
            Json::Value entry;
            entry["pid"] = process.pid;
            entry["user"] = process.user;
            entry["command"] = process.command;
            entry["ram"] = process.ram;
            entry["cpu_utilization"] = process.cpu_utilization;
            entry["up_time"] = static_cast<Json::Int64>(process.up_time);
            value["process"].append(std::move(entry));
        }
    }
    return true;
}

void CpuAndMemorUsageCmd::VekInLogicMoule() {
    if (!logic_work_pending) {
        return;
    }
    System system;
    cpu_usage = system.Cpu().Utilization();
    memory_usage = system.MemoryUtilization();
    if (with_sysytem_info) {
        operation_system = system.OperatingSystem();
        running_processes = system.RunningProcesses();
        kernel = system.Kernel();
        const long seconds = system.UpTime();
        up_time = seconds < 0 ? 0 : seconds > 0xffffffffL ? 0xffffffffu : static_cast<std::uint32_t>(seconds);
    }
    if (with_process_info) {
        processes.clear();
        for (const Process& process : system.Processes()) {
            ProcessFigures entry;
            entry.pid = process.Pid();
            entry.user = process.User();
            entry.command = process.Command();
            entry.ram = process.Ram();
            entry.up_time = process.UpTime();
            entry.cpu_utilization = process.CpuUtilization();
            processes.push_back(std::move(entry));
        }
    }
}

std::atomic<float> ScanSystemStatusCmd::board_temperature_{0.0f};

ScanSystemStatusCmd::ScanSystemStatusCmd(const std::string& guid)
    : VekCommand(guid, "ScanSystemStatusCmd", "ScanSystemStatusCmd", 28, false, true, true, false, true) {}

void ScanSystemStatusCmd::SetRemoteCollect(RemoteCollect collect) {
    auto& remote = Remote();
    std::lock_guard<std::mutex> lock(remote.mutex);
    remote.collect = std::move(collect);
}

void ScanSystemStatusCmd::VekInLogicMoule() {
    bool accelerator = false;
    {
        auto& settings = utility::Module<APPSettingManager>::Instance();
        const auto lock = settings.Lock();
        accelerator = settings.is_accelerator_;
    }
    figures = accelerator ? RemoteSystemInfo() : LocalSystemInfoCollect().GetSensorSystemInfo();
    main_program_version = GetVersion();
}

void ScanSystemStatusCmd::VekInReconstructionModulePre() {
    auto* camera = BoundCamera();
    if (!camera) {
        return;
    }
    board_temperature_.store(camera->GetCpuTemperature());
    camera_sdk_version = CameraUtility::GetCameraSDKVersion();
}

bool ScanSystemStatusCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["sensor_temperature"] = board_temperature_.load();
    value["cpu_usage"] = figures.cpuUsage;
    value["memory_usage"] = figures.memoryUtilization;
    value["up_time"] = static_cast<Json::UInt64>(figures.upTime);
    value["sensor_debug_temperature"] = static_cast<Json::UInt64>(sensor_debug_temperature);
    value["camera_sdk_version"] = camera_sdk_version;
    value["main_program_version"] = main_program_version;
    value["storage_used"] = figures.storageUsed;
    value["storage_all"] = figures.storageTotal;
    value["net_up_current"] = figures.dataOutPerSecond / kKiB;
    value["net_up_avg"] = figures.dataOutAverage / kKiB;
    value["net_up_max_speed"] = figures.dataOutMax / kKiB;
    value["net_up_total"] = figures.dataOutTotal / kMiB;
    value["net_up_error_total"] = static_cast<Json::UInt64>(figures.errorsOutTotal);
    value["net_up_drop_total"] = static_cast<Json::UInt64>(figures.dropsOutTotal);
    value["net_dowm_current"] = figures.dataInPerSecond / kKiB;
    value["net_dowm_avg"] = figures.dataInAverage / kKiB;
    value["net_dowm_max_speed"] = figures.dataInMax / kKiB;
    value["net_dowm_total"] = figures.dataInTotal / kMiB;
    value["net_down_error_total"] = static_cast<Json::UInt64>(figures.errorsInTotal);
    value["net_down_drop_total"] = static_cast<Json::UInt64>(figures.dropsInTotal);
    return true;
}

const char* const TraceStatusInfo::kNames[25] = {
    "profile_call_back_trigger", "camera_strip_drop", "camera_trigger_drop", "profile_call_back_drop",
    "camera_profile_transport_drop", "profile_reconstruction_trigger_drop", "profile_reconstruction_trigger",
    "profile_measure_drop_trigger", "profile_measure_trigger", "point_cloud_enq_job_trigger",
    "point_cloud_enq_job_drop_trigger", "profile_syn_success_trigger", "point_cloud_gen_trigger_drop",
    "ethernet_protocol_output_result_input_queue", "ethernet_protocol_output_result_drop_input_queue",
    "digital1_output_result_input_queue", "digital1_output_result_drop_input_queue",
    "digital2_output_result_input_queue", "digital2_output_result_drop_input_queue",
    "serialport_output_result_input_queue", "serialport_output_result_drop_input_queue",
    "analog_output_result_input_queue", "analog_output_result_drop_input_queue", "sdk_real_time_send_success_count",
    "sdk_real_time_send_dropp_count"};

TrackStatisCmd::TrackStatisCmd(const std::string& guid)
    : VekCommand(guid, "TrackStatisCmd", "TrackStatisCmd", 28, false, false, true, false, false) {}

void TrackStatisCmd::VekInReconstructionModulePre() {
    if (!TrackStatisManager::IsStartedUp()) {
        return;
    }
    auto& statistics = TrackStatisManager::Instance();
    if (auto* camera = BoundCamera()) {
        statistics.camera_trigger_drop.store(camera->GetTriggerDrop());
        statistics.profile_call_back_drop.store(camera->GetProfileCallbackDrop());
        statistics.camera_strip_drop.store(camera->GetStripReleaseNum());
    }
    record = std::make_shared<TraceStatusInfo>();
    const TrackStatisManager::Counter* counters[25] = {&statistics.profile_call_back_trigger,
                                                       &statistics.camera_strip_drop,
                                                       &statistics.camera_trigger_drop,
                                                       &statistics.profile_call_back_drop,
                                                       &statistics.camera_profile_transport_drop,
                                                       &statistics.profile_reconstruction_trigger_drop,
                                                       &statistics.profile_reconstruction_trigger,
                                                       &statistics.profile_measure_drop_trigger,
                                                       &statistics.profile_measure_trigger,
                                                       &statistics.point_cloud_enq_job_trigger,
                                                       &statistics.point_cloud_enq_job_drop_trigger,
                                                       &statistics.profile_syn_success_trigger,
                                                       nullptr,  // taken in point-cloud generation
                                                       &statistics.ethernet_protocol_output_result_input_queue,
                                                       &statistics.ethernet_protocol_output_result_drop_input_queue,
                                                       &statistics.digital1_output_result_input_queue,
                                                       &statistics.digital1_output_result_drop_input_queue,
                                                       &statistics.digital2_output_result_input_queue,
                                                       &statistics.digital2_output_result_drop_input_queue,
                                                       &statistics.serialport_output_result_input_queue,
                                                       &statistics.serialport_output_result_drop_input_queue,
                                                       &statistics.analog_output_result_input_queue,
                                                       &statistics.analog_output_result_drop_input_queue,
                                                       &statistics.sdk_real_time_send_success_count,
                                                       &statistics.sdk_real_time_send_dropp_count};
    for (int n = 0; n < 25; ++n) {
        record->values[n] = counters[n] ? counters[n]->load() : 0;
    }
}

void TrackStatisCmd::VekInPointGenModulePost() {
    if (record && TrackStatisManager::IsStartedUp()) {
        record->values[12] = TrackStatisManager::Instance().point_cloud_gen_trigger_drop.load();
    }
}

bool TrackStatisCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!record || !Command::ConvertToJsonValue(value)) {
        return false;
    }
    for (int n = 0; n < 25; ++n) {
        value[TraceStatusInfo::kNames[n]] = static_cast<Json::UInt64>(record->values[n]);
    }
    return true;
}

SdkServerStatisCmd::SdkServerStatisCmd(const std::string& guid)
    : VekCommand(guid, "SdkServerStatisCmd", "SdkServerStatisCmd", 45, true, false, true, false, false) {}

void SdkServerStatisCmd::SetClientSource(ClientSource source) {
    auto& slot = ClientSourceSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.source = std::move(source);
}

void SdkServerStatisCmd::VekInCoreModulePost() {
    ClientSource source;
    {
        auto& slot = ClientSourceSlot();
        std::lock_guard<std::mutex> lock(slot.mutex);
        source = slot.source;
    }
    if (!source) {
        return;
    }
    Clients connected = source();
    control_clients = std::move(connected.control);
    data_clients = std::move(connected.data);
    notify_clients = std::move(connected.notify);
}

bool SdkServerStatisCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    if (!control_clients.empty()) {
        value["control_clients"] = ClientList(control_clients);
    }
    if (!data_clients.empty()) {
        value["data_clients"] = ClientList(data_clients);
    }
    if (!notify_clients.empty()) {
        value["notify_clients"] = ClientList(notify_clients);
    }
    return true;
}

DebugExternalSignalCmd::DebugExternalSignalCmd(const std::string& guid)
    : VekCommand(guid, "DebugExternalSignalCmd", "DebugExternalSignalCmd!", 6, false, false, true, false, false) {}

void DebugExternalSignalCmd::VekInReconstructionModulePre() {
    if (!FrameMemoryManager::IsStartedUp()) {
        return;
    }
    auto& queue = FrameMemoryManager::Instance().debug_external_signal_pulse_queue_;
    if (!queue) {
        return;
    }
    std::shared_ptr<FrameMemoryManager::ExternalSignalPulse> bulk[kSignalBulk];
    std::size_t taken = 0;
    do {
        taken = queue->try_dequeue_bulk(bulk, kSignalBulk);
        for (std::size_t n = 0; n < taken; ++n) {
            if (bulk[n]) {
                signals.push_back(std::make_shared<Event>(std::get<0>(*bulk[n]), std::get<1>(*bulk[n])));
            }
        }
    } while (taken == kSignalBulk);
}

bool DebugExternalSignalCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["signals"] = Json::Value(Json::arrayValue);
    for (const auto& signal : signals) {
        Json::Value entry;
        entry["timestamp"] = static_cast<Json::UInt64>(signal->first);
        entry["signal"] = signal->second;
        value["signals"].append(std::move(entry));
    }
    return true;
}

SdkServerSettingCmd::SdkServerSettingCmd(const std::string& guid)
    : DataCommand(guid, "SdkServerSettingCmd", "SdkServerSettingCmd", 2) {}

bool SdkServerSettingCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["sdk_server_enable"] = reported_server_enable;
    value["sdk_scan_data_enable"] = reported_scan_data_enable;
    value["sdk_measure_data_enable"] = reported_measure_data_enable;
    value["sdk_server_ctrl_port"] = static_cast<Json::UInt>(control_port);
    value["sdk_server_data_port"] = static_cast<Json::UInt>(data_port);
    value["sdk_server_notify_port"] = static_cast<Json::UInt>(notify_port);
    return true;
}

bool SdkServerSettingCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) ||
        !reader::CarriesAll(value, {"sdk_server_enable", "sdk_scan_data_enable", "sdk_measure_data_enable",
                                    "sdk_server_ctrl_port", "sdk_server_data_port", "sdk_server_notify_port"})) {
        return false;
    }
    // Read whole into locals first: a refused value changes nothing.
    bool server = false;
    bool scan = false;
    bool measure = false;
    std::uint32_t ports[3] = {};
    reader::Read(value["sdk_server_enable"], "sdk_server_enable", server);
    reader::Read(value["sdk_scan_data_enable"], "sdk_scan_data_enable", scan);
    reader::Read(value["sdk_measure_data_enable"], "sdk_measure_data_enable", measure);
    ReadPort(value["sdk_server_ctrl_port"], "sdk_server_ctrl_port", ports[0]);
    ReadPort(value["sdk_server_data_port"], "sdk_server_data_port", ports[1]);
    ReadPort(value["sdk_server_notify_port"], "sdk_server_notify_port", ports[2]);
    requested_server_enable = server;
    requested_scan_data_enable = scan;
    requested_measure_data_enable = measure;
    control_port = ports[0];
    data_port = ports[1];
    notify_port = ports[2];
    return true;
}

}  // namespace Quorvane::command
