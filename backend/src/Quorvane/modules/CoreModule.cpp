/*
 * Runs the capture loop of the core thread: an update applies setting changes left by other
 * threads, works out whether a live, recorded or re-run frame is due, merges and pre-processes it,
 * lets the default job measure it and hands the result to the output protocols and the SDK
 * servers. The steps pass their work on through run_time_mat_, and scan_model_ (0 image, 1
 * profile, 2 point cloud) picks the queue, the processing and the data type sent. BeginMainLoop
 * brings up the managers the loop reads and EndMainLoop takes them down, so updates belong between
 * the two. An update not held by interaction_flag ends by publishing a snapshot of the frame for
 * readers outside the module.
 */
#include "Quorvane/modules/CoreModule.h"
#include "CommonLib/protocol/AnalogControlVisitor.h"
#include "CommonLib/protocol/DigitalControlVisitor.h"
#include "CommonLib/protocol/EthernetAsciiControlVisitor.h"
#include "CommonLib/protocol/EthernetIpControlVisitor.h"
#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ProfinetControlVisitor.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "CommonLib/protocol/SerialPortAsciiControlVisitor.h"

#include "Quorvane/project/ProjectJobCommandStore.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"
#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/DataRecordManager.h"
#include "Quorvane/camera/MultiDataMergerManager.h"
#include "Quorvane/camera/SeriesStrategy24.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/core/Timer.h"
#include "Quorvane/modules/ScanDataFileReader.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/Parameter.h"
#include "Quorvane/parameter/StringTable.h"
#include "Quorvane/parameter/StringTableManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/AssistantProject.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectRecord.h"
#include "Quorvane/project/StatusStaticsManager.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "Quorvane/recon/InteractiveStateManager.h"
#include "Quorvane/recon/ProfilePreProcessManager.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"
#include "Quorvane/sdk_server/ImageAndStripeMsgPack.h"
#include "Quorvane/sdk_server/PointCloudMsgPack.h"
#include "Quorvane/sdk_server/SDKServerManager.h"
#include "common/runtime/FileSystem.h"
#include "common/runtime/Logger.h"
#include "common/runtime/UUID.h"
#include "common/scan/ScanCommonGuid.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>

namespace Quorvane {
namespace {

using setting::CoreSettingManager;

// Asked before Instance() for modules that may not be up, so the loop also works in a process that
// runs without servers, protocols or statistics; callers skip their step when it is false.
template <class M>
bool Running() {
    return utility::Module<M>::IsStartedUp() && !utility::Module<M>::IsDestroyed();
}

// A model outside 0 to 2 turns the data off. That includes a negative number given to
// SetScanModel, which becomes a very large unsigned value there.
DataServer::ServerDataType DataTypeOfScanModel(std::uint32_t model) {
    switch (model) {
        case 0:
            return DataServer::Image;
        case 1:
            return DataServer::Profile;
        case 2:
            return DataServer::PointCloud;
        default:
            return DataServer::None;
    }
}

// Ties a setting's identifier to the key its callback is registered under. The identifier is held
// by address and read only at registration, so the table does not depend on the order in which
// static strings are initialised.
struct SettingCallback {
    const std::string* setting;
    const char* key;
};

// The order must match the list of kinds in RegisterSettingCallbacks, which pairs the two by
// index. The keys serve for removal as well, so a changed key applies to both ends at once.
const std::array<SettingCallback, 8> kSettingCallbacks{{
    {&scan::ScanCommonGuid::ScanModeGuid_, "0AC1B3C6-468E-4FE1-8241-EA8077EBD8BB"},
    {&scan::ScanCommonGuid::ToolsParameterChangGuid_, "9B1DF6D7-E15C-4B0E-9455-35FF26D5333A"},
    {&scan::ScanCommonGuid::JobStateModeGuid_, "64E1AF67-3246-4B7D-8CB0-CAEFDE2A7D07"},
    {&scan::ScanCommonGuid::ActiveToolGuid_, "35443C9E-D316-4045-A236-EF6BB6C7EABA"},
    {&scan::ScanCommonGuid::PartDetectionGuid_, "70B149B6-E044-48D0-8294-6A348E991243"},
    {&scan::ScanCommonGuid::ScanUniformSpacingGuid_, "2F61B2B1-D82A-4CB7-857D-8A08B050E955"},
    {&scan::ScanCommonGuid::HDRParameterGuid_, "113C25C9-2E70-43DC-AD79-28C413CBD1A6"},
    {&scan::ScanCommonGuid::laserParamGuid_, "FC811CB2-7DC6-4422-916A-D16B1B18F529"},
}};

// Codes to millimetres once per profile: a code beyond the code limit is no
// point. Nothing is decoded without a resolution, so a profile that arrived
// decoded keeps its values.
void DecodeProfile(scan::ProfileData& p) {
    const std::size_t count = p.profile_data_z.size();
    // Heights in millimetres of the same count mark the profile as decoded. A re-run passes the
    // same raw frame through here again and must not work it out twice.
    if (count == 0 || p.profile_data_z32.size() == count) {
        return;
    }
    // Widened to 32 bits first, so the code -32768 has an absolute value, 32768, to compare with
    // the limit.
    const auto valid = [](std::int16_t code) {
        return std::abs(static_cast<std::int32_t>(code)) <= scan::CodeLimit16;
    };
    if (p.uniform_sampling) {
        if (p.resolution_z == 0.0) {
            return;
        }
        // Filled with the invalid value first, so a refused code leaves a gap at its own index and
        // the later points keep their places. With uniform sampling the x values are not decoded.
        p.profile_data_z32.assign(count, scan::InvalidValue);
        for (std::size_t i = 0; i < count; ++i) {
            const std::int16_t z = p.profile_data_z[i];
            if (valid(z)) {
                // Example: a shift of 5.0, a resolution of 0.01 and the code 1000 give 5.0 + 10.0
                // = 15.0 mm. The sum is taken in double and narrowed to float last.
                p.profile_data_z32[i] = static_cast<float>(p.alignment_shift_z + z * p.resolution_z);
            }
        }
        return;
    }
    // Fewer x codes than heights would read past the x codes' end.
    if (p.resolution_x == 0.0 || p.resolution_z == 0.0 || p.profile_data_x.size() < count) {
        return;
    }
    p.profile_data_x32.assign(count, scan::InvalidValue);
    p.profile_data_z32.assign(count, scan::InvalidValue);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int16_t x = p.profile_data_x[i];
        const std::int16_t z = p.profile_data_z[i];
        // A point needs both codes: when one of them is invalid, x and z both stay invalid, so the
        // two arrays agree on which points exist.
        if (valid(x) && valid(z)) {
            p.profile_data_x32[i] = static_cast<float>(p.alignment_shift_x + x * p.resolution_x);
            p.profile_data_z32[i] = static_cast<float>(p.alignment_shift_z + z * p.resolution_z);
        }
    }
}

// Empties both sides in place, the flag down and the contents gone, so no profile of an earlier
// frame stays reachable through the run-time record.
void ClearGroups(scan::ProfileGroups& groups) {
    for (scan::ProfileGroup* group : {&std::get<0>(groups), &std::get<1>(groups)}) {
        std::get<0>(*group) = false;
        std::get<1>(*group).clear();
    }
}

SdkProfileGroup ToSdkGroup(const scan::ProfileGroup& group) {
    return {std::get<0>(group), std::get<1>(group)};
}

// A drop with nobody connected raises both counters, and CountFrameRoad takes the second from the
// first: 10 drops, 4 of them without a client, are reported as 6.
void CountSdkDrop(const SDKServerManager& servers) {
    if (!Running<TrackStatisManager>()) {
        return;
    }
    TrackStatisManager& statistics = TrackStatisManager::Instance();
    statistics.sdk_real_time_send_dropp_count.fetch_add(1);
    // Nobody to send to is no loss of the road's (counted after the total,
    // which a reader takes second).
    const DataServer* data = servers.GetDataServer();
    if (data == nullptr || !data->IsServiceAvailable()) {
        statistics.sdk_send_without_client.fetch_add(1);
    }
}

// Whether frames lost on the way left rows of the cloud empty.
bool LostRows(const std::map<std::string, FrameMemoryManager::MeshEntry>& meshes) {
    // An entry without a mesh counts as no loss. One sensor with lost rows is enough to make the
    // answer true for the whole cloud.
    return std::any_of(meshes.begin(), meshes.end(), [](const auto& entry) {
        const auto& mesh = std::get<2>(entry.second);
        return mesh && mesh->rows_lost_ > 0;
    });
}

// What the tools measured on a cloud with rows missing may miss what those
// rows held (a part cut in two, an edge not seen): their outputs are shown
// invalid rather than wrong.
void InvalidateOutputs(const job::Job& job) {
    for (const auto& [runTimeGuid, entry] : job.GetTools()) {
        const auto& tool = std::get<1>(entry);
        if (!tool) {
            continue;
        }
        for (const auto& [index, output] : tool->GetOutputParameters()) {
            // Outputs for which no value parameter is found have no validity to set and are passed
            // over.
            if (const auto value = tools::ParameterUtility::GetOutputValueParameter(output)) {
                value->SetValid(1);
            }
        }
    }
}

// Other threads move these counters between the two reads, so the part can briefly exceed the
// total. The difference of 3 and 5 is then 0 and not the wrapped value 18446744073709551614.
std::uint64_t SaturatingDifference(std::uint64_t total, std::uint64_t part) {
    return total > part ? total - part : 0;
}

// Process-wide hook that serialises one mesh for the point-cloud tools;
// it reads the core module's post-processed frame.
void PointCloudToSerStr(const scan::ScanPointCloudMesh* mesh, std::shared_ptr<std::string>& result) {
    // Without a mesh or a running core module the result is left as the caller passed it.
    if (mesh == nullptr || !Running<CoreModule>()) {
        return;
    }
    CoreModule& core = CoreModule::Instance();
    // A key with a new identifier stands in until a cloud has been processed; after that the
    // packed mesh carries the key of the current post-processed cloud.
    PointCloudSequenceKey key{{utility::UUID::GenerateUUID(), FrameMemoryManager::kSequenceSingle, 1}, 1};
    if (const auto& post = core.GetRunTimeMat().post_processed_cloud) {
        key = std::get<0>(*post);
    }
    // While the shown cloud is one a tool reads from its reference, packing a mesh also renews the
    // show id, so a reader of the published state can tell that the shown cloud changed.
    if (core.GetReferenceCloudFlag()) {
        core.UpdateActivePointCloudShowGuid();
    }
    result = PointCloudMsgPackUtility::PackPointCloudData(key, *mesh);
}

// The reconstruction worker starts the event manager; its worker may begin
// after this one, so give it a while before starting it here.
void WaitForEventManager() {
    // Polls in steps of 10 ms, up to 1000 of them, and stops as soon as the manager runs. The core
    // thread is blocked meanwhile, so nothing after this call in BeginMainLoop happens before the
    // manager is up.
    constexpr int kWaitMilliseconds = 10000;
    for (int waited = 0; waited < kWaitMilliseconds && !Running<event::EventManager>(); waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!Running<event::EventManager>()) {
        spdlog::warn("the event manager was not started by the reconstruction; the core module starts it");
        event::EventManager::StartUp();
    }
}

}  // namespace

// Keeps the layout and starts nothing; the managers come up in BeginMainLoop, on the thread that
// will run the loop.
CoreModule::CoreModule(SensorLayoutInfoType layout)
    : PersistentRunModule(EModuleTyp_Core), sensor_layout_(std::move(layout)) {
    utility::LogInfo("CoreModule::CoreModule");
}

CoreModule::~CoreModule() {
    utility::LogInfo("CoreModule::~CoreModule");
}

void CoreModule::OnStartUp() {
    utility::LogInfo("CoreModule::OnStartUp");
}

void CoreModule::OnShutDown() {
    utility::LogInfo("CoreModule::OnShutDown");
}

// The order of the starts matters: the settings come before their callbacks, the project is opened
// before its ports and switches are read, and the record manager is up before the emulator's
// frames are loaded into it. APPSettingManager must be running before this call, since the ports
// are written to it without a check.
void CoreModule::BeginMainLoop() {
    PersistentRunModule::BeginMainLoop();
    utility::LogInfo("CoreModule::BeginMainLoop");
    SetFPSLimit(kFpsLimit);
    // OnSettingChanged compares with this thread to decide between applying a change at once and
    // leaving it for the next update, so it is set before the callbacks are registered.
    core_thread_ = std::this_thread::get_id();

    FrontendProject::StartUp();
    FrontendProject::Instance().SetSensorLayout(sensor_layout_);
    CoreSettingManager::StartUp();
    CopyLayoutIntoCoreSettings();
    localization::StringTableManager::StartUp();
    localization::StringTableManager::Instance().SetActiveLanguage(
        localization::StringTable::DEFAULT_LANGUAGE);
    tools::ToolDefaultValueManager::StartUp();

    WaitForEventManager();
    auto& events = event::EventManager::Instance();
    // The strategy is looked up at each query, so one that is set later is used without
    // registering again. A missing strategy is reported as an out_of_range with the text of
    // libstdc++'s failed map lookup, so callers see it as a missing key.
    events.func_screen_query = [](const event::EventManager::FuncScreenIndex& index) {
        const auto strategy = SeriesStrategyManager::Instance().GetSeriesStrategy();
        if (!strategy) {
            throw std::out_of_range("_Map_base::at");
        }
        return strategy->IsFuncScreened(index);
    };
    // Here a missing strategy is no error: the answer is a resolution and a default position of 0.
    events.potentiometer_query = []() -> std::pair<std::uint32_t, std::uint32_t> {
        const auto strategy = SeriesStrategyManager::Instance().GetSeriesStrategy();
        if (!strategy) {
            return {0, 0};
        }
        return {strategy->GetDigitalPOTResolution(), strategy->GetDigitalPOTPosiDefault()};
    };

    ProjectRecord::StartUp();
    project::AppProject::StartUp();
    // It lives as long as the process: the end of the loop leaves it up.
    AssistantProject::StartUp();
    // Registered before the project is opened, so a setting updated during the opening already
    // reaches this module. It runs at once then, since the opening happens on the core thread.
    RegisterSettingCallbacks();
    // Tool edits call these hooks. Each one asks whether its module runs, because a job can be
    // edited with no protocols or SDK servers up.
    job::ToolEditHooks hooks;
    hooks.update_protocols = [] {
        if (Running<outpro::ProtocolManager>()) {
            outpro::ProtocolManager::Instance().UpdateProtocl();
        }
    };
    hooks.update_block_data_collect = [] {
        if (Running<SDKServerManager>()) {
            SDKServerManager::Instance().UpdateBlockDataCollect();
        }
    };
    job::ToolEditHooks::Set(std::move(hooks));

    auto& project = project::AppProject::Instance();
    // The result is kept for the end of this method, where the hub is told of an opened or a new
    // project. InitProject fills in only when nothing could be opened, and UpdateProject runs in
    // both cases.
    const bool opened = project.OpenProjectWithDefaultPath();
    if (!opened) {
        project.InitProject();
    }
    project.UpdateProject();

    run_time_mat_.image_frame = std::make_shared<ImageFrame>();
    run_time_mat_.point_cloud_frame.reset();
    run_time_mat_.processed_cloud_count = 0;

    RecordPlayBackStateManager::StartUp();
    DataRecordManager::StartUp();
    // The job commands work on the project while its loop runs.
    command::JobCommandStoreAccess::Set(std::make_shared<command::ProjectJobCommandStore>());
    // The handle is kept because EndMainLoop needs it to take the serialiser out of the list
    // again.
    mesh_serializer_handle_ = events.mesh_serializer_callbacks.append(PointCloudToSerStr);

    {
        // The project's ports have to stand in the app settings before the servers are switched on
        // below. The lock ends with this block, so it is not held while they start.
        auto& app = APPSettingManager::Instance();
        const auto lock = app.Lock();
        app.sdk_notify_server_port_ = project.sdk_server_notify_port;
        app.sdk_data_server_port_ = project.sdk_server_data_port;
        app.sdk_control_server_port_ = project.sdk_server_ctrl_port;
    }
    SetSDKServerState(project.enable_sdk_server, project.enable_scan_data, project.enable_measure_block_data);
    {
        auto& settings = CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        scan_model_ = static_cast<std::uint32_t>(settings.ScanModel);
    }
    // The servers were switched on with scan_model_ as it stood before; now that the project's
    // scan mode has been read, their data type is set again to match it.
    UpdateSdkServerDataSourceType();
    LoadEmulatorSceneFrames();

    // Sent last, so whoever reacts to the notice finds the settings, the record and the servers in
    // place.
    NotifyHub(0, opened ? CommonNotifyName::project_open_finished_notify_
                        : CommonNotifyName::project_new_finished_notify_);
}

// The main entry and the data sources, and the layout's sensor ids and
// master groups, which the trigger limits and the master trigger read.
void CoreModule::CopyLayoutIntoCoreSettings() {
    auto& settings = CoreSettingManager::Instance();
    // One lock covers the whole copy, so no other holder of the lock sees tables from two layouts
    // mixed.
    const auto lock = settings.Lock();
    const auto& [isMain, deviceId, main, assists, accelerator] = sensor_layout_;
    (void)accelerator;
    settings.MainEntry.device_id = std::get<0>(main);
    settings.MainEntry.row_index = static_cast<std::int32_t>(std::get<1>(main));
    settings.MainEntry.column_index = static_cast<std::int32_t>(std::get<2>(main));
    settings.MainEntry.master_id = static_cast<std::int32_t>(std::get<3>(main));
    settings.MainSensorId = std::get<0>(main);
    // Cleared before filling, so a sensor that is no longer in the layout leaves no row behind.
    settings.DataSourceLayout.clear();
    settings.SensorUpdateTable.clear();
    // An empty id means the layout names no main sensor; it gets no row in the update table and no
    // master group further down.
    if (!std::get<0>(main).empty()) {
        settings.SensorUpdateTable[std::get<0>(main)] = 0;
    }
    for (const auto& [id, entry] : assists) {
        settings.DataSourceLayout[id] = {std::get<0>(entry), static_cast<std::int32_t>(std::get<1>(entry)),
                                         static_cast<std::int32_t>(std::get<2>(entry)),
                                         static_cast<std::int32_t>(std::get<3>(entry))};
        settings.SensorUpdateTable[id] = 0;
    }
    settings.OwnSensorId = deviceId;
    settings.MasterGroupIds.clear();
    // The own group stays 0 unless the device is found in the layout. Example: with main sensor A
    // in group 0, assistant B in group 1 and B as the own device, the own group becomes 1 and the
    // table holds only A with 0.
    settings.OwnMasterGroupId = 0;
    if (std::get<0>(main) == deviceId) {
        settings.OwnMasterGroupId = std::get<3>(main);
    } else if (!std::get<0>(main).empty()) {
        settings.MasterGroupIds[std::get<0>(main)] = std::get<3>(main);
    }
    for (const auto& [id, entry] : assists) {
        if (id == deviceId) {
            settings.OwnMasterGroupId = std::get<3>(entry);
        } else {
            settings.MasterGroupIds[id] = std::get<3>(entry);
        }
    }
    // The main sensor of a multi-sensor layout triggers every master group.
    settings.MultiSensorMaster = isMain && !assists.empty();
    // Every device of the layout has a y offset, which the job
    // synchronisation and the geometry controls keep current.
    settings.YOffsetTable.try_emplace(deviceId, 0.0);
    // An offset that is already in the table is kept; only a device without one starts at 0.
    for (const auto& [id, entry] : assists) {
        settings.YOffsetTable.try_emplace(id, 0.0);
    }
}

// Before the loop runs the layout is just stored, and BeginMainLoop passes it on to the frontend
// project; while that project is up it gets the new layout at once.
void CoreModule::UpdateSensorLayout(SensorLayoutInfoType layout) {
    sensor_layout_ = std::move(layout);
    if (Running<FrontendProject>()) {
        FrontendProject::Instance().SetSensorLayout(sensor_layout_);
    }
}

void CoreModule::EndMainLoop() {
    // The workers go before the modules they read.
    StopModbusWorker();
    StopEthernetAsciiWorker();
    StopEthernetIpWorker();
    StopProfinetWorker();
    StopSerialPortAsciiWorker();
    StopDigitalOutputs();
    StopAnalogOutput();
    job::ToolEditHooks::Clear();
    command::JobCommandStoreAccess::Clear();
    // The callbacks hold a pointer to this module, so they leave the settings while the settings
    // manager still stands, well before its shutdown below.
    UnregisterSettingCallbacks();
    // A handle of 0 means that no serialiser was registered. The removal has to come before the
    // event manager is shut down.
    if (mesh_serializer_handle_ != 0 && Running<event::EventManager>()) {
        event::EventManager::Instance().mesh_serializer_callbacks.remove(mesh_serializer_handle_);
    }
    mesh_serializer_handle_ = 0;
    event::EventManager::ShutDown();
    ProjectRecord::ShutDown();
    project::AppProject::ShutDown();
    FrontendProject::ShutDown();
    tools::ToolDefaultValueManager::ShutDown();
    localization::StringTableManager::ShutDown();
    // The record manager takes its callback back from the core settings, so
    // it goes before them.
    RecordPlayBackStateManager::ShutDown();
    DataRecordManager::ShutDown();
    CoreSettingManager::ShutDown();
    ResetCurrentFrame();
    if (Running<SDKServerManager>()) {
        SDKServerManager::ShutDown();
    }
    // Readers of the published state get nothing from here on, instead of the last frame of a loop
    // that has ended.
    command::CoreFrameAccess::PublishCoreFrame(nullptr);
    {
        std::lock_guard<std::mutex> lock(pending_settings_mutex_);
        // Changes still waiting belong to the loop that ends; kept, they would be applied in the
        // first update of the next one.
        pending_settings_ = 0;
    }
    utility::LogInfo("CoreModule::EndMainLoop");
}

// A sink set on the module takes the notice instead of the actors. With neither a sink nor an
// actor manager the notice is dropped without an error, and a mask of 0 routes it without naming
// receivers.
void CoreModule::NotifyHub(std::uint32_t mask, const std::string& name) {
    auto notify = std::make_shared<IStateNotify>(name);
    if (hub_sink_) {
        hub_sink_(mask, std::move(notify));
        return;
    }
    if (!Running<ActorManagerModule>()) {
        return;
    }
    if (mask == 0) {
        ActorManagerModule::Instance().RouteMsg(StateNotifySharePtr(std::move(notify)));
    } else {
        ActorManagerModule::Instance().RouteMsg(mask, StateNotifySharePtr(std::move(notify)));
    }
}

// ---- settings ----

void CoreModule::RegisterSettingCallbacks() {
    auto& settings = CoreSettingManager::Instance();
    // Matched by index to kSettingCallbacks. Three settings lead to the active-tool check, because
    // its answer depends on the tool's parameters, the job state and the choice of the active tool
    // alike.
    const std::array<PendingSetting, 8> kinds{kScanMode,      kActiveTool,     kActiveTool, kActiveTool,
                                              kPartDetection, kUniformSpacing, kHdr,        kLaser};
    for (std::size_t i = 0; i < kSettingCallbacks.size(); ++i) {
        const PendingSetting kind = kinds[i];
        settings.RegisterUpdateCallback(*kSettingCallbacks[i].setting, kSettingCallbacks[i].key,
                                        [this, kind] { OnSettingChanged(kind); });
    }
    callbacks_registered_ = true;
}

void CoreModule::UnregisterSettingCallbacks() {
    // Does nothing when nothing was registered or when the settings manager has already gone
    // together with its callback lists.
    if (!callbacks_registered_ || !Running<CoreSettingManager>()) {
        return;
    }
    auto& settings = CoreSettingManager::Instance();
    for (const SettingCallback& callback : kSettingCallbacks) {
        settings.UnRegistreUpdateCallback(*callback.setting, callback.key);
    }
    callbacks_registered_ = false;
}

void CoreModule::OnSettingChanged(PendingSetting setting) {
    if (std::this_thread::get_id() == core_thread_) {
        ApplySetting(setting);
        return;
    }
    // Another thread: the module's members belong to the core thread.
    std::lock_guard<std::mutex> lock(pending_settings_mutex_);
    // One bit per kind: several changes of a kind between two updates become a single application.
    // Nothing is lost by that, since applying reads the current values from the settings and not
    // those at the time of the call.
    pending_settings_ |= setting;
}

// Takes the waiting bits and clears them under the mutex, then applies them with the mutex
// released, so another thread can note a change meanwhile; that one waits for the next update.
void CoreModule::ApplyPendingSettings() {
    std::uint32_t pending = 0;
    {
        std::lock_guard<std::mutex> lock(pending_settings_mutex_);
        pending = pending_settings_;
        pending_settings_ = 0;
    }
    // A fixed order, whatever order the changes came in. The scan mode goes first, because the
    // uniform-spacing step branches on scan_model_.
    for (PendingSetting setting : {kScanMode, kActiveTool, kPartDetection, kUniformSpacing, kHdr, kLaser}) {
        if ((pending & setting) != 0) {
            ApplySetting(setting);
        }
    }
}

void CoreModule::ApplySetting(PendingSetting setting) {
    switch (setting) {
        case kScanMode:
            ApplyScanModeChange();
            break;
        case kActiveTool:
            ApplyActiveToolChange();
            break;
        case kPartDetection:
            ApplyPartDetectionChange();
            break;
        case kUniformSpacing:
            ApplyUniformSpacingChange();
            break;
        case kHdr:
            ApplyHdrChange();
            break;
        case kLaser:
            ApplyLaserChange();
            break;
    }
}

void CoreModule::ApplyScanModeChange() {
    // The old mode's frame goes first, so the new mode neither processes nor publishes data of
    // another kind.
    ResetCurrentFrame();
    {
        auto& settings = CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        scan_model_ = static_cast<std::uint32_t>(settings.ScanModel);
    }
    UpdateSdkServerDataSourceType();
    // The reset emptied the show ids, so whether the shown cloud comes from a tool is worked out
    // again.
    ApplyActiveToolChange();
    // Asked because the callbacks are registered before BeginMainLoop starts the record manager,
    // so a scan-mode change during the opening of the project can arrive without one.
    if (Running<DataRecordManager>()) {
        // The record manager follows the scan mode on its own.
        DataRecordManager::Instance().ApplyScanMode();
    }
    if (scan_model_ == 2) {
        ReducePointCloudDisplaySelection();
    }
}

// Leaves one display choice at most: the first that is on, in the order of top with bottom,
// bottom, top and then the sensors. With bottom, top and one sensor on, only bottom stays on. If
// nothing was on, nothing is switched on.
void CoreModule::ReducePointCloudDisplaySelection() {
    auto& settings = CoreSettingManager::Instance();
    const auto lock = settings.Lock();
    auto& display = settings.ProfileDisplay;
    bool found = false;
    for (bool* flag : {&display.top_and_bottom_show, &display.bottom_show, &display.top_show}) {
        if (found) {
            *flag = false;
        }
        found = found || *flag;
    }
    // The mark found carries over from the side flags, so a chosen side switches off the sensors'
    // own displays as well.
    for (auto& sensor : display.sensors) {
        bool& shown = std::get<3>(sensor);
        if (found) {
            shown = false;
        }
        found = found || shown;
    }
}

// Works out afresh whether the shown cloud is one the active tool reads from its reference, then
// moves the show id to match. Losing such a tool goes back to the processed cloud's id, gaining
// one draws a new id, and staying on either side leaves the id alone.
void CoreModule::ApplyActiveToolChange() {
    const bool was = reference_cloud_flag_;
    reference_cloud_flag_ = false;
    reference_cloud_tool_guid_.clear();
    bool checked = false;
    std::int32_t jobState = 0;
    // The two values are copied under the lock and used after it is released, so the job is
    // searched without holding the settings.
    std::string active;
    {
        auto& settings = CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        jobState = settings.JobState;
        active = settings.ActiveTool;
    }
    if (jobState == 1 && !active.empty() && Running<job::JobManager>()) {
        checked = true;
        if (const auto job = job::JobManager::Instance().GetDefaultJob()) {
            const auto tool = job->GetToolByRunTimeGuid(active);
            if (tool && tool->GetToolClassify() == tools::Tool::ClassifyPointCloud) {
                reference_cloud_flag_ = tool->IsReferenceDataSource();
                if (reference_cloud_flag_) {
                    reference_cloud_tool_guid_ = active;
                }
            }
        }
    }
    if (was && (!reference_cloud_flag_ || !checked)) {
        SetPostProcessPointCloudAsActiveShowGuid();
    } else if (!was && reference_cloud_flag_) {
        UpdateActivePointCloudShowGuid();
    }
}

// The processed cloud was made with the old detection and is emptied. Its maps are copies, so the
// frame as it was taken keeps its meshes and a re-run can build the cloud again.
void CoreModule::ApplyPartDetectionChange() {
    run_time_mat_.post_process_guid.clear();
    if (const auto& post = run_time_mat_.post_processed_cloud) {
        std::get<1>(*post).clear();
        std::get<2>(*post).clear();
        std::get<5>(*post) = {};
        std::get<3>(*post).reset();
    }
    auto& settings = CoreSettingManager::Instance();
    const auto lock = settings.Lock();
    // Part matching does not stay on without detection: it is switched off when detection is
    // disabled or when its second field is 0.
    if (!std::get<0>(settings.PartDetection) || std::get<1>(settings.PartDetection) == 0) {
        settings.PartMatching.enabled = false;
    }
}

void CoreModule::ApplyUniformSpacingChange() {
    {
        auto& settings = CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        // With sample method 0 part detection is switched off too. The lock ends before the
        // display selection is reduced, which takes the lock itself.
        if (settings.SampleMethod == 0) {
            std::get<0>(settings.PartDetection) = false;
        }
    }
    if (scan_model_ == 2) {
        ReducePointCloudDisplaySelection();
    }
}

// Fits the active device's limits for a single exposure to the HDR knee and moves the current
// exposure into them. The whole change is made under the settings lock.
void CoreModule::ApplyHdrChange() {
    auto& settings = CoreSettingManager::Instance();
    const auto lock = settings.Lock();
    std::string device;
    try {
        // Without an active device there is no record to change; the failure is logged and the
        // settings stay as they were.
        device = settings.ActiveDevice();
    } catch (const std::exception& error) {
        spdlog::warn("HDR change not applied: {}", error.what());
        return;
    }
    const setting::HdrSettingRecord hdr = settings.HdrSettingTable[device];
    // A reference, and the three names bound below refer into it, so writing to them changes the
    // table's record itself. Looking up a device that has no record yet creates one.
    setting::ExposureSettingRecord& exposure = settings.ExposureSettingTable[device];
    auto& [value, lower, upper] = exposure.single;
    const auto strategy =
        Running<SeriesStrategyManager>() ? SeriesStrategyManager::Instance().GetSeriesStrategy() : nullptr;
    // With this strategy HDR only forces exposure mode 0; the exposure limits are not touched,
    // whether HDR goes on or off.
    if (std::dynamic_pointer_cast<SeriesStrategy24>(strategy)) {
        if (hdr.enable) {
            exposure.mode = 0;
        }
        return;
    }
    // Without HDR the limits return to the full range of 5 to 300000. The current exposure is left
    // as it is.
    if (!hdr.enable) {
        lower = 5;
        upper = 300000;
        return;
    }
    exposure.mode = 0;
    const double power = hdr.kneePosition == 2 ? 2.0 : 1.0;
    // Example: knee value 100 with a power of 1 gives a lower bound of ceil(1.7) = 2, held to 5,
    // and an upper one of floor(111410.214) = 111410. Knee value 50 with knee position 2 is
    // squared to 2500, which gives 43 and an upper bound held to 300000.
    const double v = std::pow(static_cast<double>(hdr.kneeValue), power);
    // Bounds are taken in double and held to the exposure's range before any
    // conversion, so an odd base cannot overflow them.
    const double minimum = std::ceil(v * 0.017);
    const double maximum = std::floor(v * 1114.095 + 0.7140000000000001);
    spdlog::info("Texp_min:{} Texp_max:{}", minimum, maximum);
    lower = static_cast<std::int32_t>(std::clamp(minimum, 5.0, 300000.0));
    // The upper bound is held to the lower one at least, so the range cannot turn over: a knee
    // value of 0 gives 5 to 5.
    upper = static_cast<std::int32_t>(std::clamp(maximum, static_cast<double>(lower), 300000.0));
    // The current exposure follows the bounds it must keep.
    if (value > upper) {
        value = upper;
    } else if (value < lower) {
        value = lower;
    }
}

void CoreModule::ApplyLaserChange() {
    auto& settings = CoreSettingManager::Instance();
    const auto lock = settings.Lock();
    // Without assistant sensors there is nothing to bring into line; otherwise the whole table is
    // marked, the main sensor's row included.
    if (settings.DataSourceLayout.empty()) {
        return;
    }
    for (auto& [sensor, update] : settings.SensorUpdateTable) {
        update = 1;
    }
}

// ---- SDK servers ----

void CoreModule::SetScanModel(int model) {
    // Changes this module's mode and the servers' data type and nothing more: the core settings
    // are not written and the current frame is not reset, as ApplyScanModeChange does.
    scan_model_ = static_cast<std::uint32_t>(model);
    UpdateSdkServerDataSourceType();
}

void CoreModule::UpdateSdkServerDataSourceType() {
    // Nothing is lost when the servers are down, because SetSDKServerState passes the data type of
    // the current mode when it switches them on.
    if (!Running<SDKServerManager>()) {
        return;
    }
    SDKServerManager::Instance().SetDataType(DataTypeOfScanModel(scan_model_));
    SDKServerManager::Instance().UpdateBlockDataCollect();
}

void CoreModule::SetSDKServerState(bool enable, bool scanDataEnable, bool measureDataEnable) {
    SDKServerManager::SetServerState(enable, scanDataEnable, measureDataEnable,
                                     DataTypeOfScanModel(scan_model_));
}

// ---- run-time record ----

void CoreModule::ResetCurrentFrame() {
    std::get<0>(run_time_mat_.merged_frame) = FrameKey{};
    ClearGroups(run_time_mat_.merged_frame.second);
    std::get<0>(run_time_mat_.processed_frame) = FrameKey{};
    ClearGroups(run_time_mat_.processed_frame.second);
    // The image record is emptied but kept, while the other frames are let go; later code tests
    // the image inside the record.
    if (run_time_mat_.image_frame) {
        std::get<0>(*run_time_mat_.image_frame) = 0;
        std::get<1>(*run_time_mat_.image_frame).reset();
        std::get<2>(*run_time_mat_.image_frame).reset();
    }
    run_time_mat_.packed_image.reset();
    run_time_mat_.raw_profile_frame.reset();
    run_time_mat_.point_cloud_frame.reset();
    run_time_mat_.post_processed_cloud.reset();
    run_time_mat_.post_process_guid.clear();
    run_time_mat_.active_show_guid.clear();
}

void CoreModule::ResetRuntimeMat() {
    if (run_time_mat_.image_frame) {
        std::get<0>(*run_time_mat_.image_frame) = 0;
    }
    // A new record takes the old one's place before the reset, so whoever still holds the old one
    // keeps its image and points and sees only its number go to 0.
    run_time_mat_.image_frame = std::make_shared<ImageFrame>();
    ResetCurrentFrame();
}

void CoreModule::SetPostProcessPointCloudAsActiveShowGuid() {
    run_time_mat_.active_show_guid = run_time_mat_.post_process_guid;
}

void CoreModule::UpdateActivePointCloudShowGuid() {
    // A new id makes the shown cloud count as new for readers, even when the data behind it did
    // not change.
    run_time_mat_.active_show_guid = utility::UUID::GenerateUUID();
}

std::uint32_t CoreModule::LoadScanDataFile(const std::string& path) {
    auto& records = DataRecordManager::Instance();
    // Frames go into the record one by one as they are read. Malformed frames are added to a
    // running total over the files loaded, and the return value is the number of frames read.
    const ScanDataFileReader::Result result = ScanDataFileReader::ReadFile(
        path, [&records](MatchedProfileTypePtr frame) { records.RecordProfile(std::move(frame)); },
        [&records](std::shared_ptr<PointCloudFrame> frame) { records.RecordPointCloud(std::move(frame)); });
    malformed_replay_frames_ += result.malformed_frames;
    return result.frames_read;
}

// An emulator plays its scene's recorded frames: they stand in the record as
// if this backend had recorded them, ready for the desktop program's play-back.
void CoreModule::LoadEmulatorSceneFrames() {
    if (!Running<APPSettingManager>()) {
        return;
    }
    {
        auto& app = APPSettingManager::Instance();
        const auto lock = app.Lock();
        // Any other device type returns here. The lock ends with the block, so reading the file
        // does not hold the app settings.
        if (app.device_type_ != APPSettingManager::kEmulator) {
            return;
        }
    }
    const std::string path = utility::filesystem::GetWorkingDirectory() + scan_data_path_;
    const std::uint32_t frames = LoadScanDataFile(path);
    utility::LogInfo("emulator scene: {} recorded frames read from {}", frames, path);
    if (!Running<RecordPlayBackStateManager>()) {
        return;
    }
    PlayData& play = RecordPlayBackStateManager::Instance().GetPlayData();
    // Count and position are both set to the number of frames, which leaves the position on the
    // last one; an empty record leaves both at 0 and sends no event.
    play.record_count = play.frame_index = DataRecordManager::Instance().GetCurrentRecordDataSize();
    if (play.record_count > 0) {
        // The desktop program cannot switch an emulator's play-back: it starts in it.
        RecordPlayBackStateManager::Instance().SetAndProcessEvent(RecordPlayBackStateManager::Event{3});
    }
}

// ---- per frame ----

void CoreModule::PreUpdate() {
    PersistentRunModule::PreUpdate();
}

void CoreModule::PostUpdate() {
    PersistentRunModule::PostUpdate();
    // A re-run request lasts for one update. While an interaction holds the loop the flag is kept,
    // so the re-run takes place once the interaction is over.
    if (!interaction_flag) {
        if (Running<RecordPlayBackStateManager>()) {
            RecordPlayBackStateManager::Instance().PostUpdateProcess();
        }
        re_run_flag = false;
    }
}

void CoreModule::FixedUpdate() {
    PersistentRunModule::FixedUpdate();
    // Done before the interaction check, so setting changes take effect even while frames are
    // held.
    ApplyPendingSettings();
    if (interaction_flag) {
        return;
    }
    // A re-run works on the frame already in run_time_mat_, so neither the play state nor the
    // queues are consulted.
    if (re_run_flag) {
        VekCaptureLogic();
    } else {
        ProcessCheckPlayState();
        // Profiles can arrive faster than the updates run, so several waiting ones are taken in
        // one update, with an upper bound that keeps the other steps from starving. Play-back
        // moves one frame per update.
        if (scan_model_ == 1 && !std::get<1>(frame_state_).first) {
            auto& queue = *FrameMemoryManager::Instance().sync_frame_queue_;
            for (int i = 0; i < kMaxDrainedProfileFrames; ++i) {
                // Looked at before each frame, so an interaction that begins takes hold between
                // two frames and not after the whole batch.
                if (interaction_flag || queue.size_approx() == 0) {
                    break;
                }
                VekCaptureLogic();
            }
        } else {
            VekCaptureLogic();
        }
    }
    PublishFrameState();
    FollowStatisticsReset();
}

void CoreModule::PublishJobIndices(InteractiveStateManager& interactive) {
    // The list is a member and is only cleared, so filling it at each check does not have to
    // allocate anew.
    job_indices_.clear();
    for (const auto& [guid, entry] : job::JobManager::Instance().GetJobs()) {
        job_indices_.push_back(entry.first);
    }
    interactive.PublishJobIndices(job_indices_);
}

// Copies the play-back manager's state into frame_state_ and sets play_control_flag for this
// update. VekCaptureLogic decides from these copies and not from the manager.
void CoreModule::ProcessCheckPlayState() {
    auto& playback = RecordPlayBackStateManager::Instance();
    const FrameVekState state = playback.GetFrameVekState();
    run_once_flag = playback.single_frame_request_;
    const bool live = std::get<0>(state).first;
    const bool playing = std::get<1>(state).first;
    if (Running<InteractiveStateManager>()) {
        auto& interactive = InteractiveStateManager::Instance();
        interactive.live_acquisition.store(live ? 1 : 0);
        const std::uint32_t jobIndex =
            Running<job::JobManager>() ? job::JobManager::Instance().GetDefaultJobIndex() : 0;
        // Only the low 8 bits of the index are published: job 300 appears as 44.
        interactive.default_job_index.store(static_cast<std::uint8_t>(jobIndex & 0xFF));
        if (Running<job::JobManager>()) {
            PublishJobIndices(interactive);
        }
    }
    frame_state_ = state;
    // Idle: control goes off, and updates pass without taking a frame. A reset request is used up
    // once and leaves an empty frame state with control on, for which TakeRecordedFrame finds
    // nothing to play.
    if (!live && !playing && !run_once_flag) {
        play_control_flag = false;
        const bool reset = playback.reset_frame_request_;
        playback.reset_frame_request_ = false;
        if (reset) {
            frame_state_ = FrameVekState{};
            play_control_flag = true;
        }
        return;
    }
    play_control_flag = true;
}

void CoreModule::VekCaptureLogic() {
    // The cases exclude one another in this order: a re-run uses the frame at hand, an idle loop
    // does nothing, play-back takes from the record, and live or single-frame requests take from a
    // queue.
    if (re_run_flag) {
        ProcessFrame();
        return;
    }
    const bool live = std::get<0>(frame_state_).first;
    if (!play_control_flag) {
        if (!run_once_flag) {
            return;
        }
    } else if (!live && !run_once_flag) {
        if (scan_model_ <= 2) {
            if (TakeRecordedFrame()) {
                ProcessFrame();
            }
        } else if (output_pending_flag) {
            OutputToSdk();
        }
        return;
    }
    if (!TakeLiveFrame()) {
        return;
    }
    ++frames_taken_;
    // Each frame gets its own identity; frames are never held back by it.
    FreshFrameGuid(run_time_mat_.frame_guid);
    last_frame_guid_ = run_time_mat_.frame_guid;
    if (!live && !run_once_flag) {
        if (TakeRecordedFrame()) {
            ProcessFrame();
        }
        return;
    }
    // Recorded before it is processed, so a frame that the merge or the job refuses is in the
    // record as well.
    if (std::get<0>(frame_state_).second) {
        RecordCurrentFrame();
    }
    // The single-frame request is used up only here, after a frame has really arrived; until then
    // the following updates keep trying. It is cleared before processing, so it brings exactly one
    // frame.
    if (run_once_flag) {
        NotifyHub(std::uint32_t{EModuleTyp_BatchCmd}, CommonNotifyName::play_run_once_notify_);
        RecordPlayBackStateManager::Instance().single_frame_request_ = false;
        run_once_flag = false;
    }
    ProcessFrame();
}

void CoreModule::FreshFrameGuid(std::string& guid) {
    frame_guids_.Next(guid);
    const bool repeated = guid == last_generated_guid_;
    // The identifier is remembered without its suffix, so a longer run of repeats is still
    // noticed: X, X, X become X, X-1 and X-2.
    last_generated_guid_ = guid;
    if (repeated) {
        // Should the identifiers ever repeat, the frame still gets an
        // identity of its own.
        guid += "-" + std::to_string(++frame_guid_counter_);
    }
}

// Takes one frame from the queue of the current mode. With an empty queue or an empty pointer in
// it the answer is false, and the previous frame stays in place for a re-run.
bool CoreModule::TakeLiveFrame() {
    auto& memory = FrameMemoryManager::Instance();
    switch (scan_model_) {
        case 0: {
            std::shared_ptr<ImageFrame> image;
            if (!memory.image_queue_->try_dequeue(image) || !image) {
                return false;
            }
            run_time_mat_.image_frame = std::move(image);
            return true;
        }
        case 1: {
            MatchedProfileTypePtr frame;
            if (!memory.sync_frame_queue_->try_dequeue(frame) || !frame) {
                return false;
            }
            run_time_mat_.raw_profile_frame = std::move(frame);
            return true;
        }
        case 2: {
            std::shared_ptr<PointCloudFrame> frame;
            if (!memory.sampled_point_cloud_queue_->try_dequeue(frame) || !frame) {
                return false;
            }
            run_time_mat_.point_cloud_frame = std::move(frame);
            return true;
        }
        default:
            return false;
    }
}

void CoreModule::RecordCurrentFrame() {
    auto& records = DataRecordManager::Instance();
    // The record's own kind decides what is stored, not scan_model_. A frame of that kind that is
    // not there is left out without an error.
    switch (records.GetRecordKind()) {
        case DataRecordManager::kProfiles:
            if (run_time_mat_.raw_profile_frame)
                records.RecordProfile(run_time_mat_.raw_profile_frame);
            break;
        case DataRecordManager::kImages:
            if (run_time_mat_.image_frame && std::get<1>(*run_time_mat_.image_frame)) {
                const auto& [number, image, points] = *run_time_mat_.image_frame;
                records.RecordImage(number, image, points);
            }
            break;
        case DataRecordManager::kPointClouds:
            if (run_time_mat_.point_cloud_frame)
                records.RecordPointCloud(run_time_mat_.point_cloud_frame);
            break;
        default:
            break;
    }
    PlayData& play = RecordPlayBackStateManager::Instance().GetPlayData();
    // The play position follows the end of the record while recording, so it rests on the newest
    // frame.
    play.record_count = play.frame_index = records.GetCurrentRecordDataSize();
}

// Plays the frame at the current position, counted from 1, and moves the position on for the next
// update. Example with three frames: updates play 1, 2 and 3; at 3 the position cannot move on, so
// that frame is still played and the end event follows.
bool CoreModule::TakeRecordedFrame() {
    // References into frame_state_: the changes below go into it and are then written back to the
    // play-back manager, which supplies the state again at the next update.
    auto& [playing, playIndex] = std::get<1>(frame_state_);
    auto& records = DataRecordManager::Instance();
    const std::uint32_t size = records.GetCurrentRecordDataSize();
    if (!playing || playIndex < 1 || playIndex > size) {
        return false;
    }
    auto& playback = RecordPlayBackStateManager::Instance();
    PlayData& play = playback.GetPlayData();
    // The position is kept before it moves, because the frame to show is the one it pointed to on
    // entry; the record itself counts from 0.
    const std::uint32_t kept = playIndex;
    bool end = false;
    const bool advancing = play.play_state == 1;
    if (advancing) {
        if (play.frame_index >= size) {
            play.frame_index = size;
            end = true;
        } else {
            ++play.frame_index;
        }
        playIndex = play.frame_index;
    }
    if (!advancing) {
        playing = false;  // this frame is the last one played
    }
    playback.SetFrameVekState(frame_state_);
    switch (records.GetRecordKind()) {
        case DataRecordManager::kProfiles:
            run_time_mat_.raw_profile_frame = records.GetProfile(kept - 1);
            break;
        case DataRecordManager::kImages: {
            const ImageFrame image = records.GetImage(kept - 1);
            if (!run_time_mat_.image_frame) {
                run_time_mat_.image_frame = std::make_shared<ImageFrame>();
            }
            *run_time_mat_.image_frame = image;
            break;
        }
        case DataRecordManager::kPointClouds:
            run_time_mat_.point_cloud_frame = records.GetPointCloud(kept - 1);
            if (run_time_mat_.point_cloud_frame) {
                // A cloud played again gets a new identity, so the pre-processing, which is given
                // this id, does not see it under the id of its earlier pass.
                FreshFrameGuid(run_time_mat_.frame_guid);
            }
            break;
        default:
            break;
    }
    // Sent after the frame has been fetched and the state written back, so the event has the last
    // word on the play state.
    if (end) {
        playback.SetAndProcessEvent(RecordPlayBackStateManager::Event{6});
    }
    ++frames_taken_;
    return true;
}

void CoreModule::ProcessFrame() {
    bool reached = false;
    switch (scan_model_) {
        case 1:
            reached = ProcessProfiles();
            break;
        case 2:
            reached = ProcessPointCloud();
            break;
        case 0:
            ProcessImage();
            return;
        default:
            if (output_pending_flag)
                OutputToSdk();
            return;
    }
    // Results are collected only for a frame that went through the whole chain. Images take no
    // part in this; they are sent to the SDK by ProcessImage itself.
    if (reached) {
        CollectResults();
    }
}

// Decodes, merges and pre-processes the raw profiles, then has the job measure them. False means
// the frame stopped on the way and gives no results; a refusal by the merge or the pre-processing
// is counted in capture_refused_.
bool CoreModule::ProcessProfiles() {
    const MatchedProfileTypePtr raw = run_time_mat_.raw_profile_frame;
    if (!raw) {
        return false;
    }
    for (auto& [sensor, entry] : raw->second) {
        if (const auto& profile = std::get<2>(entry)) {
            DecodeProfile(*profile);
        }
    }
    auto& merged = run_time_mat_.merged_frame;
    if (!scan::MultiDataMergerManager::Instance().Vek(raw->second, merged.second)) {
        ++capture_refused_;
        return false;
    }
    // The frame's key travels along with the data, from raw to merged to processed, because the
    // protocols and the SDK read it from the processed frame.
    merged.first = raw->first;
    auto& processed = run_time_mat_.processed_frame;
    if (!scan::ProfilePreProcessManager::Instance().Vek(merged.second, processed.second)) {
        ++capture_refused_;
        return false;
    }
    output_pending_flag = true;
    processed.first = merged.first;
    // Without a default job the frame still counts as measured and is sent on; a job that returns
    // non-zero ends it here.
    if (const auto job = job::JobManager::Instance().GetDefaultJob()) {
        if (job->Vek(std::get<0>(processed.second), std::get<1>(processed.second))) {
            return false;
        }
    }
    CountMeasured();
    return true;
}

bool CoreModule::ProcessPointCloud() {
    const std::shared_ptr<PointCloudFrame> frame = run_time_mat_.point_cloud_frame;
    if (!frame) {
        return false;
    }
    // By their use here the fields are: 0 the sequence key, 1 the meshes by sensor, 2 the raw
    // clouds by sensor, 3 the packed form, 4 the frame key, 5 the merged pair of meshes and 6 the
    // merged pair of raw clouds.
    auto& meshes = std::get<1>(*frame);
    auto& clouds = std::get<2>(*frame);
    for (auto& [sensor, entry] : meshes) {
        if (const auto& mesh = std::get<2>(entry))
            mesh->TransToPoints32();
    }
    // The merge and the packers read a raw cloud's double points only.
    for (auto& [sensor, entry] : clouds) {
        if (const auto& cloud = std::get<2>(entry))
            cloud->TransToPoints64();
    }
    auto& merger = scan::MultiDataMergerManager::Instance();
    // Meshes take precedence; the raw clouds are merged only when the frame has no mesh entries.
    if (!meshes.empty()) {
        scan::MeshPair merged{std::get<5>(*frame).first, std::get<5>(*frame).second};
        if (!merger.Vek(meshes, merged)) {
            ++capture_refused_;
            return false;
        }
        std::get<5>(*frame) = {std::get<0>(merged), std::get<1>(merged)};
    } else {
        scan::ProCloudPair merged{std::get<6>(*frame).first, std::get<6>(*frame).second};
        if (!merger.Vek(clouds, merged)) {
            ++capture_refused_;
            return false;
        }
        std::get<6>(*frame) = {std::get<0>(merged), std::get<1>(merged)};
    }
    // The result is built in a new frame and the taken one keeps its maps, so a re-run starts
    // again from the same input. The maps are copied, but their entries still share the meshes.
    auto post = std::make_shared<PointCloudFrame>();
    std::get<0>(*post) = std::get<0>(*frame);
    std::get<4>(*post) = std::get<4>(*frame);
    std::get<1>(*post) = meshes;
    std::get<2>(*post) = clouds;
    run_time_mat_.post_processed_cloud = post;
    bool changed = false;
    if (!meshes.empty()) {
        const auto [success, meshChanged] = scan::ProfilePreProcessManager::Instance().Vek(
            run_time_mat_.frame_guid, std::get<5>(*frame), run_time_mat_.post_process_guid,
            std::get<5>(*post));
        if (!success) {
            ++capture_refused_;
            return false;
        }
        changed = meshChanged;
        // A pre-processed mesh that changed has new points, so its 32-bit points are made again
        // before packing and measuring.
        if (changed) {
            for (const auto& mesh : {std::get<5>(*post).first, std::get<5>(*post).second}) {
                if (mesh)
                    mesh->TransToPoints32();
            }
        }
    } else if (!clouds.empty()) {
        // Raw clouds are not pre-processed: the merged pair passes on as it is, under the identity
        // of the taken frame.
        run_time_mat_.post_process_guid = run_time_mat_.frame_guid;
        std::get<6>(*post) = std::get<6>(*frame);
        // The packed form is kept on the taken frame, so a later pass over the same frame hands it
        // on.
        if (std::get<3>(*frame)) {
            std::get<3>(*post) = std::get<3>(*frame);
        } else {
            PointCloudMsgPackUtility::PackPointCloudInfo(post);
            std::get<3>(*frame) = std::get<3>(*post);
        }
    }
    // When the shown cloud comes from a tool, its show id is renewed by that tool's packing and
    // must not be overwritten here.
    if (!reference_cloud_flag_) {
        run_time_mat_.active_show_guid = run_time_mat_.post_process_guid;
    }
    // A re-run sends to the SDK again only if pre-processing changed the cloud, so clients do not
    // get the same cloud twice. For raw clouds changed stays false and a re-run sends nothing.
    output_pending_flag = re_run_flag ? changed : true;
    PointCloudMsgPackUtility::PackPointCloudInfo(post);
    const auto job = job::JobManager::Instance().GetDefaultJob();
    if (job && !job->GetTools().empty()) {
        if (!std::get<1>(*post).empty()) {
            // A side without a mesh is passed as absent, with its flag false and an empty list, so
            // the tools never receive an empty pointer in the list.
            const auto side = [](const std::shared_ptr<scan::ScanPointCloudMesh>& mesh) {
                return mesh ? tools::Tool::MeshGroup{true, {mesh}} : tools::Tool::MeshGroup{false, {}};
            };
            if (job->Vek(side(std::get<5>(*post).first), side(std::get<5>(*post).second))) {
                return false;
            }
            // After the job has run, since the outputs to mark are those the tools have just set
            // for this cloud.
            if (LostRows(std::get<1>(*post))) {
                InvalidateOutputs(*job);
            }
        } else if (!std::get<2>(*post).empty()) {
            const auto& source = std::get<2>(*post);
            if (job->Vek(tools::Tool::RawCloudMap(source.begin(), source.end()))) {
                return false;
            }
        }
        ++run_time_mat_.processed_cloud_count;
    } else {
        std::int32_t jobState = 0;
        {
            auto& settings = CoreSettingManager::Instance();
            const auto lock = settings.Lock();
            jobState = settings.JobState;
        }
        // With no tools to measure, the cloud counts as processed in job state 4 alone;
        // CountMeasured counts it in either case.
        if (jobState == 4) {
            ++run_time_mat_.processed_cloud_count;
        }
    }
    CountMeasured();
    return true;
}

bool CoreModule::ProcessImage() {
    const auto& image = run_time_mat_.image_frame;
    // Packing needs both the image and its points; without one of them the earlier packed image
    // stays and no new output is asked for.
    if (image && std::get<1>(*image) && std::get<2>(*image)) {
        run_time_mat_.packed_image =
            ImageAndStripeMsgPackUtility::PackImageAndStripeData(std::get<1>(*image), std::get<2>(*image));
        output_pending_flag = true;
    }
    if (output_pending_flag) {
        // There is no job to wait for in this mode, so the image goes out at once. The result is
        // always false, since images leave no measurements to collect.
        OutputToSdk();
    }
    return false;
}

// Runs after the job has finished: the statistics take in the new outputs first, then the
// protocols collect them, and the SDK gets its data last.
void CoreModule::CollectResults() {
    staticstics::StatusStaticsManager::Instance().VekStatusStatics();
    CollectProtocolResults();
    if (output_pending_flag) {
        OutputToSdk();
    }
}

void CoreModule::CollectProtocolResults() {
    if (!Running<outpro::ProtocolManager>()) {
        return;
    }
    // Stays all zeros when there is no frame to take a key from. It is set before the protocols
    // collect, so what they gather can be tied to the frame it was measured on.
    FrameKey key{0, 0, 0};
    if (scan_model_ == 1) {
        key = run_time_mat_.processed_frame.first;
    } else if (scan_model_ == 2 && run_time_mat_.point_cloud_frame) {
        key = std::get<4>(*run_time_mat_.point_cloud_frame);
    }
    ProtocolFrameKey::Set(key);
    try {
        outpro::ProtocolManager::Instance().CollectResult();
    } catch (const std::exception& error) {
        // A job without its protocol set collects nothing; said once per job.
        const std::string job = outpro::ProtocolManager::Instance().GetCurrentKey();
        if (job != uncollected_job_) {
            uncollected_job_ = job;
            spdlog::error("output protocols collect nothing for job {}: {}", job, error.what());
        }
    }
}

void CoreModule::OutputToSdk() {
    // Lowered before anything is sent, so a frame is offered once, even when no server runs or the
    // server refuses it.
    output_pending_flag = false;
    if (!Running<SDKServerManager>()) {
        return;
    }
    SDKServerManager& servers = SDKServerManager::Instance();
    const ServerOptions& options = servers.GetOptions();
    if (options.scan_data_enable) {
        bool handed = false;
        switch (scan_model_) {
            case 0:
                // A missing packed image is treated like a refusal by the server: nothing was
                // handed over, and it counts as a drop.
                handed = run_time_mat_.packed_image && servers.EnqueData(run_time_mat_.packed_image);
                break;
            case 1: {
                const auto& processed = run_time_mat_.processed_frame;
                handed = servers.EnqueData(KeyedProfileFrame{
                    processed.first,
                    {ToSdkGroup(std::get<0>(processed.second)), ToSdkGroup(std::get<1>(processed.second))}});
                break;
            }
            case 2: {
                const auto& post = run_time_mat_.post_processed_cloud;
                handed = post && std::get<3>(*post) && servers.EnqueData(std::get<3>(*post));
                break;
            }
            default:
                break;
        }
        if (handed) {
            if (Running<TrackStatisManager>()) {
                TrackStatisManager::Instance().sdk_real_time_send_success_count.fetch_add(1);
            }
        } else {
            CountSdkDrop(servers);
        }
    }
    // Block data goes out independently of the scan data, so one frame can count as two drops when
    // both fail. Images have no measurements and send none.
    if (options.measure_data_enable && scan_model_ != 0) {
        std::uint64_t key = 0;
        if (scan_model_ == 1) {
            key = std::get<0>(run_time_mat_.processed_frame.first);
        } else if (scan_model_ == 2 && run_time_mat_.post_processed_cloud) {
            // For a cloud the key is the number at the end of its sequence key; for profiles it is
            // the first part of the frame key.
            key = std::get<0>(*run_time_mat_.post_processed_cloud).second;
        }
        if (!servers.PackAndSendBlockData(key)) {
            CountSdkDrop(servers);
        }
    }
}

void CoreModule::PublishFrameState() {
    // A new object for each update: a reader that took the previous one keeps a consistent picture
    // while this thread goes on.
    auto state = std::make_shared<command::CoreFrameState>();
    if (run_time_mat_.image_frame) {
        state->image = *run_time_mat_.image_frame;
    }
    state->frame = run_time_mat_.raw_profile_frame;
    state->top = std::get<0>(run_time_mat_.processed_frame.second);
    state->bottom = std::get<1>(run_time_mat_.processed_frame.second);
    if (const auto& post = run_time_mat_.post_processed_cloud) {
        // The view carries only the packed bytes and whether a cloud is there, so readers do not
        // touch the meshes the core thread works on.
        auto view = std::make_shared<command::PointCloudPackageView>();
        view->has_cloud = !std::get<1>(*post).empty() || !std::get<2>(*post).empty();
        view->packed = std::get<3>(*post);
        state->point_cloud = std::move(view);
    }
    state->active_point_cloud_show_id = run_time_mat_.active_show_guid;
    state->data_source_is_point_cloud_tool = reference_cloud_flag_;
    state->data_source_tool_run_time_guid = reference_cloud_tool_guid_;
    command::CoreFrameAccess::PublishCoreFrame(std::move(state));
}

// Gives the counts since the last reset of the statistics by taking away the totals noted at that
// time: 500 frames measured, 480 of them at the reset, are reported as 20. Without the statistics
// manager the pipeline's counts keep their default values.
FrameRoadCounts CoreModule::CountFrameRoad() const {
    FrameRoadCounts counts;
    counts.frames_measured = GetFramesMeasured() - counted_since_reset_.frames_measured;
    counts.frames_taken = frames_taken_ - counted_since_reset_.frames_taken;
    counts.capture_refused = capture_refused_ - counted_since_reset_.capture_refused;
    if (Running<TrackStatisManager>()) {
        const auto& s = TrackStatisManager::Instance();
        counts.frames_in = s.profile_call_back_trigger.load();
        counts.profiles_out = s.profile_reconstruction_trigger.load();
        counts.camera_dropped = s.profile_call_back_drop.load() + s.camera_strip_drop.load() +
                                s.camera_trigger_drop.load() + s.camera_buffer_malformed_drop.load();
        // Each stage's own count is read before the total that holds it.
        counts.parse_handoff_dropped = s.parse_handoff_drop.load();
        // The total includes the hand-off drops, which are reported apart: a total of 7 with 2 at
        // the hand-off leaves 5 for the reconstruction.
        counts.reconstruction_dropped =
            SaturatingDifference(s.profile_reconstruction_trigger_drop.load(), counts.parse_handoff_dropped);
        counts.capture_queue_dropped = s.profile_measure_drop_trigger.load();
        // Read before the total, the reverse of the order in which CountSdkDrop raises them, so a
        // drop counted in between does not make the part larger than the total.
        const std::uint64_t withoutClient = s.sdk_send_without_client.load();
        counts.sdk_dropped = SaturatingDifference(s.sdk_real_time_send_dropp_count.load(), withoutClient);
    }
    return counts;
}

void CoreModule::RefreshCameraCounts() {
    if (!Running<TrackStatisManager>() || !Running<CamearManager>() ||
        !CamearManager::Instance().GetCameraSDK()) {
        return;
    }
    CamearManager& camera = CamearManager::Instance();
    TrackStatisManager& statistics = TrackStatisManager::Instance();
    // The camera keeps running totals, so they replace the stored values and are not added.
    // CountFrameRoad reads these stores, so its camera drops are as fresh as the last call here.
    statistics.camera_trigger_drop.store(camera.GetTriggerDrop());
    statistics.profile_call_back_drop.store(camera.GetProfileCallbackDrop());
    statistics.camera_strip_drop.store(camera.GetStripReleaseNum());
}

void CoreModule::FollowStatisticsReset() {
    if (!Running<TrackStatisManager>()) {
        return;
    }
    const std::uint64_t resets = TrackStatisManager::Instance().resets.load();
    // A reset is noticed by its number, so one that happens between two updates is not missed;
    // several in a row have the same effect as one.
    if (resets == statistics_resets_seen_) {
        return;
    }
    // The pipeline's counters restarted: the capture loop's totals restart with them.
    statistics_resets_seen_ = resets;
    // The totals themselves go on counting and only the base moves, so GetFramesMeasured still
    // returns the number since the start to its other callers.
    counted_since_reset_.frames_measured = GetFramesMeasured();
    counted_since_reset_.frames_taken = frames_taken_;
    counted_since_reset_.capture_refused = capture_refused_;
}

}  // namespace Quorvane
