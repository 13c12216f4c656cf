/*
 * Runs the logic module's life cycle, its periodic tick and its start from the settings. OnStartUp
 * creates the settings manager, InitSetting loads the files, and InitSettingDependents then starts
 * what needs their values, the camera setup included. FixedUpdate is the tick: it follows the
 * accelerator link, announces the device, sends handshakes and watches heartbeats, and asks for a
 * reboot when a link or peer is lost. Settings are copied out under their lock, which is released
 * before other managers are called.
 */
#include "Quorvane/modules/LogicModule.h"

#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"
#include "Quorvane/accelerator/LogicRpcHandle.h"
#include "Quorvane/accelerator/RpcHandleManager.h"
#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/core/NotificationCenter.h"
#include "Quorvane/modules/AcceleratorLinkWiring.h"
#include "Quorvane/modules/LogicEndpoint.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "Quorvane/recon/InteractiveStateManager.h"
#include "Quorvane/sdk_server/RealtimeHightSpeedTransport.h"
#include "Quorvane/system/SystemInfoCollectServerHandle.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"
#include "common/runtime/Logger.h"

#include <algorithm>

namespace Quorvane {

LogicModule::LogicModule() : PersistentRunModule(EModuleTyp_Logic) { utility::LogInfo("LogicModule::LogicModule"); }

LogicModule::~LogicModule() { utility::LogInfo("LogicModule::~LogicModule"); }

// The settings manager is only started here; its files are read later by InitSetting, so code
// running in between sees the defaults.
void LogicModule::OnStartUp() {
    SetFPSLimit(300);
    utility::Module<APPSettingManager>::StartUp();
    utility::Module<TrackStatisManager>::StartUp();
    utility::Module<InteractiveStateManager>::StartUp();
    utility::LogInfo("LogicModule::OnStartUp");
}

void LogicModule::OnShutDown() {
    // The endpoint's handlers and the channels reach the settings and the
    // frame memory; close them first.
    endpoint_.reset();
    frame_channel_.reset();
    statistics_channel_.reset();
    utility::Module<InteractiveStateManager>::ShutDown();
    utility::Module<TrackStatisManager>::ShutDown();
    // The frame memory exists only once the settings were loaded.
    if (utility::Module<FrameMemoryManager>::IsStartedUp()) {
        utility::Module<FrameMemoryManager>::ShutDown();
    }
    // Goes last, in the reverse of the start order, since the parts closed above may still reach
    // the settings.
    utility::Module<APPSettingManager>::ShutDown();
    utility::LogInfo("LogicModule::OnShutDown");
}

void LogicModule::BeginMainLoop() {
    utility::Module<CamearManager>::StartUp();
    // The notification centre lives until the process ends.
    utility::Module<utility::NotificationCenter>::StartUp();
    // The factory has to run before any command is registered, as the registration below takes its
    // instance.
    utility::Module<command::CommandFactory>::StartUp();
    utility::Module<command::CommandManager>::StartUp();
    command::CmdUtility::RegisterAllCmd();
    // The project store's own commands: tool edits and status statistics.
    job::RegisterProjectCmds(command::CommandFactory::Instance());
    utility::LogInfo("LogicModule::BeginMainLoop");
}

void LogicModule::EndMainLoop() {
    utility::Module<CamearManager>::ShutDown();
    utility::Module<command::CommandFactory>::ShutDown();
    utility::Module<command::CommandManager>::ShutDown();
    utility::LogInfo("LogicModule::EndMainLoop");
}

// Whole milliseconds, rounded down. The start time must not lie in the future: a negative
// difference would turn into a huge unsigned count.
std::uint64_t LogicModule::ElapsedMs(Clock::time_point since) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// True for a sensor that has an accelerator joined; the accelerator itself gets false even though
// its layout may carry the same flag.
bool LogicModule::IsJoinedSensorHead() const {
    auto& settings = utility::Module<APPSettingManager>::Instance();
    auto lock = settings.Lock();
    return settings.sensor_layout_.accelerator_joined && !settings.is_accelerator_;
}

void LogicModule::RestartDevice(const std::string& reason) {
    platform::DevicePlatform::RunSystemCommand("reboot", reason);
}

void LogicModule::FixedUpdate() {
    PersistentRunModule::FixedUpdate();

    // The link manager starts only in InitSettingDependents; until then the link counts as down.
    const bool linkUp = utility::Module<RpcHandleManager>::IsStartedUp() &&
                        utility::Module<RpcHandleManager>::Instance().GetAccConnStatus();
    bool announce = true;
    if (IsJoinedSensorHead()) {
        // Only a link that was up before can be lost, so a head still waiting for its first
        // connection does not reboot. Clearing the flag first keeps the next tick from asking for
        // the reboot again.
        if (accelerator_link_up_ && !linkUp) {
            accelerator_link_up_ = false;
            RestartDevice("the accelerator link was lost");
            announce = is_main_sensor_ || !job_sync_finished_;
        } else {
            accelerator_link_up_ = linkUp;
            // A joined main sensor announces itself only while its link is down; an assist sensor
            // does so until its job is synchronised.
            announce = is_main_sensor_ ? !linkUp : !job_sync_finished_;
        }
    } else {
        accelerator_link_up_ = linkUp;
        announce = is_main_sensor_ || !job_sync_finished_;
    }

    // With the default of 3 s this passes once more than 3000 ms have gone by. The connection
    // check shares the interval and runs even when the broadcast is switched off.
    if (announce && ElapsedMs(last_board_time_) > board_interval_s_ * 1000) {
        last_board_time_ = Clock::now();
        CheckConnectState();
        if (board_enabled_ && board_socket_) {
            BroadCastMessage();
        }
    }
    if (hand_shake_sending_) {
        HandShakeMsgCommunication();
    }
    if (!heartbeat_enabled_) {
        return;
    }
    bool nobodyToWatch = false;
    {
        std::lock_guard<std::mutex> lock(heartbeat_mutex_);
        // A main sensor watches the peers in its handshake table; an assist sensor watches its
        // main sensor, and only once that handshake has finished.
        nobodyToWatch = is_main_sensor_ ? peer_hand_shake_.empty() : !main_hand_shake_finished_;
        if (nobodyToWatch) {
            // Restart the watch so that a peer gets a full time-out after its handshake.
            last_heartbeat_time_ = Clock::now();
            master_heartbeat_time_ = Clock::now();
            master_heartbeat_alive_ = true;
        }
    }
    // The order matters: the state is consulted only when the communication step returned true,
    // and neither runs while there is nobody to watch.
    if (!nobodyToWatch && HeartbeatCommunication() && !GetHeartbeatState()) {
        RestartDevice("a peer's heartbeat was lost for more than " + std::to_string(heartbeat_timeout_ms_) + " ms");
    }
}

bool LogicModule::InitSetting() {
    if (!utility::Module<APPSettingManager>::Instance().LoadAppSetting()) {
        return false;
    }
    return InitSettingDependents();
}

// What the files gave is kept (the device's identity above all); the rest
// keeps its defaults.
bool LogicModule::InitDefaultSetting() { return InitSettingDependents(); }

// Shared by the loaded and the default start. A false result means only that the camera failed:
// the managers are running and the handshake identity is set by then.
bool LogicModule::InitSettingDependents() {
    auto& settings = utility::Module<APPSettingManager>::Instance();
    const SensorLayoutInfoType layout = MakeSensorLayout();
    // Rebuilt from the layout, so sensors no longer configured disappear and each configured one
    // starts as not connected.
    assist_connect_state_.clear();
    for (const auto& entry : std::get<3>(layout)) {
        assist_connect_state_[entry.first] = false;
    }
    // Element 0 is the main-sensor flag and element 3 the assist table. A main sensor without
    // assists needs no heartbeat, with one or more it does, and an assist sensor always does.
    heartbeat_enabled_ = std::get<0>(layout) ? !std::get<3>(layout).empty() : true;

    command::HandShakeIdentity identity;
    {
        auto lock = settings.Lock();
        identity.main_sensor = std::get<0>(layout);
        identity.device_id = settings.device_id_;
        for (const auto& entry : settings.sensor_layout_.assist_sensors) {
            identity.assist_ids.push_back(entry.first);
        }
        identity.master_id = settings.sensor_layout_.main_sensor_master_id;
    }
    identity.version = GetVersion();

    std::string serial;
    bool isAccelerator = false;
    bool acceleratorJoined = false;
    {
        // Copied out so that the lock is not held while the managers below start.
        auto lock = settings.Lock();
        serial = settings.device_ser_num_;
        isAccelerator = settings.is_accelerator_;
        acceleratorJoined = settings.sensor_layout_.accelerator_joined;
    }
    tools::ToolDefaultValueManager::InitDeviceSerNumAndFilePath(
        serial, utility::filesystem::GetWorkingDirectory() + "/Data/Vek/ToolsDefaultValue.json");

    // The series strategy stays for the life of the process; the frame memory
    // sizes its queues from it.
    utility::Module<SeriesStrategyManager>::StartUp();
    utility::Module<FrameMemoryManager>::StartUp();
    CameraUtility::InitCameraUtilityImpl();

    // The accelerator link's manager lives for the rest of the process.
    WireAcceleratorLink();
    utility::Module<RpcHandleManager>::StartUp(std::uint16_t{18990}, std::uint32_t{10000});
    // An accelerator starts the link manager too, but registers neither of these handles.
    if (!isAccelerator) {
        auto& rpc = utility::Module<RpcHandleManager>::Instance();
        rpc.AddRpcServerHandle(std::make_shared<SystemInfoCollectServerHandle>());
        rpc.AddRpcServerHandle(std::make_shared<LogicRpcHandle>(acceleratorJoined));
    }

    const bool cameraRunning =
        utility::Module<CamearManager>::IsStartedUp() && !utility::Module<CamearManager>::IsDestroyed();
    // A camera manager that is not running counts as ready, so a device without one can still
    // start. The SDK version is read only after this attempt.
    const bool cameraReady = !cameraRunning || InitCameraSdkSetting();
    identity.camera_sdk_version = CameraUtility::GetCameraSDKVersion();
    command::HandShakeIdentity::Set(std::move(identity));
    return cameraReady;
}

bool LogicModule::InitCameraSdkSetting() {
    if (!utility::Module<CamearManager>::IsStartedUp() || utility::Module<CamearManager>::IsDestroyed()) {
        return true;
    }
    auto& camera = utility::Module<CamearManager>::Instance();
    if (!camera.InitCamearManager()) {
        return false;
    }
    const SensorLayoutInfoType layout = MakeSensorLayout();
    std::string serial;
    float laserPower = 0.0f;
    {
        auto& settings = utility::Module<APPSettingManager>::Instance();
        auto lock = settings.Lock();
        serial = settings.device_ser_num_;
        // A negative configured power is raised to zero: -5 becomes 0.0.
        laserPower = static_cast<float>(std::max<std::int32_t>(0, settings.laser_power_));
    }
    // Same rule as for the heartbeat: only a main sensor without assists works alone.
    const bool multiSensor = std::get<0>(layout) ? !std::get<3>(layout).empty() : true;
    const int masterId = static_cast<int>(std::get<3>(std::get<2>(layout)));
    if (!camera.InitGeneralSetting(serial.c_str(), laserPower, multiSensor, masterId)) {
        return false;
    }
    CameraUtility::InitCameraSpecialParameter(static_cast<std::int32_t>(camera.TransferMaxFrameValue()));
    return true;
}

bool LogicModule::SaveSetting() { return utility::Module<APPSettingManager>::Instance().SaveAppSetting(); }

SensorLayoutInfoType LogicModule::MakeSensorLayout() const {
    auto& settings = utility::Module<APPSettingManager>::Instance();
    // Held until the returned record is built, so all its fields come from the same state of the
    // settings.
    auto lock = settings.Lock();
    const auto& layout = settings.sensor_layout_;
    std::map<std::string, AssistSensorEntry> assists;
    for (const auto& [id, assist] : layout.assist_sensors) {
        assists[id] = AssistSensorEntry{assist.enable, assist.row_index, assist.column_index, assist.master_id};
    }
    return SensorLayoutInfoType{layout.main_sensor,
                                settings.device_id_,
                                MainSensorEntry{layout.main_sensor_id, layout.main_sensor_row_index,
                                                layout.main_sensor_column_index, layout.main_sensor_master_id},
                                std::move(assists),
                                {settings.is_accelerator_, layout.accelerator_joined}};
}

}  // namespace Quorvane
