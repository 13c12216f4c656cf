#pragma once

// Test support for the acquisition-setting controls: a current job on a
// layout of this sensor and its assist sensors, the requests that carry a
// model's text, a camera library that records the settings it is given, and
// the camera and reconstruction modules of the simulated head around it.

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/NonCameraSDK.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quorvane::testing {

// The fake modules the setting walks pass: core and reconstruction, with
// point-cloud generation, and before those the logic module that asks the
// sensor's series.
constexpr std::uint32_t kCoreAndReconstruction = EModuleTyp_Core | EModuleTyp_ReConstruction;
constexpr std::uint32_t kSettingWalkModules = kCoreAndReconstruction | EModuleTyp_PointCloudGen;
constexpr std::uint32_t kSeriesAndSettingWalkModules = EModuleTyp_Logic | kSettingWalkModules;

class RecordingHeadCamera : public NonCameraSDK {
public:
    void SetSensingMode(ESensingMode mode) override { sensing_mode = static_cast<int>(mode); }
    void SetHDRParam(EKPosition position, std::uint16_t value) override {
        knee_position = static_cast<int>(position);
        knee_value = value;
    }
    void SetHDRParam24(double r1, double r2, double r3) override { ratios = {r1, r2, r3}; }
    void SetLaserMode(std::uint32_t mode) override { laser_mode = static_cast<int>(mode); }
    void SetLaserPower(float power) override { laser_power = power; }
    void SetTriggerSpace(std::uint64_t space) override {
        trigger_space = space;
        ++trigger_space_calls;
    }
    void SetExposureTime(std::uint32_t index, std::uint32_t time) override { exposure[index] = time; }
    bool SetDriveMode(EImageMode mode) override {
        drive_mode = mode;
        return true;
    }
    EImageMode GetDriveMode() override { return drive_mode; }
    // The output lines are also driven from the digital outputs' threads.
    void SetOutEvent(std::uint32_t channel, std::uint32_t value) override {
        std::lock_guard<std::mutex> lock(io_mutex_);
        outputs[channel].event = static_cast<int>(value);
    }
    void SetOutMode(std::uint32_t channel, std::uint32_t value) override {
        std::lock_guard<std::mutex> lock(io_mutex_);
        outputs[channel].mode = static_cast<int>(value);
    }
    void WRFifo(std::uint32_t channel) override {
        std::lock_guard<std::mutex> lock(io_mutex_);
        ++outputs[channel].fifo_writes;
    }
    void SetOutputSWTrigger(std::uint32_t channel) override {
        std::lock_guard<std::mutex> lock(io_mutex_);
        ++outputs[channel].pulses;
    }
    void SetOutWidth(std::uint32_t channel, std::uint32_t value) override {
        std::lock_guard<std::mutex> lock(io_mutex_);
        outputs[channel].width = static_cast<int>(value);
    }
    void SetOutDelayEn(std::uint32_t channel, std::uint32_t value) override {
        std::lock_guard<std::mutex> lock(io_mutex_);
        outputs[channel].delay_enabled = static_cast<int>(value);
    }
    void SetOutDelay(std::uint32_t channel, std::uint64_t delay) override {
        std::lock_guard<std::mutex> lock(io_mutex_);
        outputs[channel].delays.push_back(delay);
    }
    void SetOutPolarity(std::uint32_t channel, std::uint32_t value) override {
        std::lock_guard<std::mutex> lock(io_mutex_);
        outputs[channel].polarity = static_cast<int>(value);
    }
    void SetExtTriDelayStandard(std::uint32_t channel, std::uint32_t value) override {
        std::lock_guard<std::mutex> lock(io_mutex_);
        outputs[channel].delay_standard = static_cast<int>(value);
    }
    void SetDigitalOutputEnState(std::uint32_t channel, std::uint32_t value) override {
        std::lock_guard<std::mutex> lock(io_mutex_);
        outputs[channel].enabled = static_cast<int>(value);
    }
    void SetDADelayEnState(std::uint32_t state) override {
        std::lock_guard<std::mutex> lock(io_mutex_);
        da.delay_enabled = static_cast<int>(state);
    }
    void SetDAOutputDelay(std::uint32_t delay) override {
        std::lock_guard<std::mutex> lock(io_mutex_);
        da.delays.push_back(delay);
    }
    void DAWrite(std::int32_t value) override {
        std::lock_guard<std::mutex> lock(io_mutex_);
        da.codes.push_back(value);
    }
    std::uint64_t GetSensorTimeStamp() override { return time_stamp.load(); }
    std::uint64_t GetSensorEncoderStamp() override { return encoder_stamp.load(); }

    // What reached one digital output line; -1 where nothing was set.
    struct DigitalOutputState {
        int event = -1;
        int mode = -1;
        int fifo_writes = 0;
        int pulses = 0;
        int width = -1;
        int delay_enabled = -1;
        std::vector<std::uint64_t> delays;
        int polarity = -1;
        int delay_standard = -1;
        int enabled = -1;
    };
    // What reached the DA output.
    struct AnalogOutputState {
        int delay_enabled = -1;
        std::vector<std::uint32_t> delays;
        std::vector<std::int32_t> codes;
    };
    std::map<std::uint32_t, DigitalOutputState> Outputs() const {
        std::lock_guard<std::mutex> lock(io_mutex_);
        return outputs;
    }
    AnalogOutputState Analog() const {
        std::lock_guard<std::mutex> lock(io_mutex_);
        return da;
    }

    // What the start-up of the modules set is forgotten.
    void Forget() {
        sensing_mode = knee_position = knee_value = laser_mode = -1;
        ratios.clear();
        laser_power = -1.0f;
        trigger_space = 0;
        trigger_space_calls = 0;
        exposure.clear();
        std::lock_guard<std::mutex> lock(io_mutex_);
        outputs.clear();
        da = AnalogOutputState{};
    }

    int sensing_mode = -1;
    int knee_position = -1;
    int knee_value = -1;
    std::vector<double> ratios;
    int laser_mode = -1;
    float laser_power = -1.0f;
    std::uint64_t trigger_space = 0;
    int trigger_space_calls = 0;
    std::map<std::uint32_t, std::uint32_t> exposure;
    EImageMode drive_mode = FullResolution;
    std::map<std::uint32_t, DigitalOutputState> outputs;
    AnalogOutputState da;
    // The sensor's time stamp and encoder count as the head reports them.
    std::atomic<std::uint64_t> time_stamp{0};
    std::atomic<std::uint64_t> encoder_stamp{0};

private:
    mutable std::mutex io_mutex_;
};

// The camera and reconstruction modules of the simulated head with the
// recording camera library; only modules not already running are started,
// and only those are shut down again. Without its calibration file the head
// runs its camera but builds no reconstruction.
class SimulatedHead {
public:
    explicit SimulatedHead(const SensorLayoutInfoType& layout,
                           const std::string& serial = "Q2205-tx48-arm_rebuild", bool calibrated = true)
        : folder_(DefaultHeadGeometry().ExparamText(), calibrated) {
        {
            auto& application = APPSettingManager::Instance();
            auto lock = application.Lock();
            application.device_ser_num_ = serial;
        }
        Start<TrackStatisManager>();
        Start<SeriesStrategyManager>();
        Start<FrameMemoryManager>();
        previous_utility_ = CameraUtility::GetCameraUtilityImpl();
        CameraUtility::InitCameraUtilityImpl();
        Start<CamearManager>();
        Start<event::EventManager>();
        camera_ = std::make_shared<RecordingHeadCamera>();
        CamearManager::Instance().UseCamera(camera_);
        ReConstructionLightLineModule::StartUp(layout);
        ReConstructionLightLineModule::Instance().BeginMainLoop();
        camera_->Forget();
    }
    ~SimulatedHead() {
        ReConstructionLightLineModule::Instance().EndMainLoop();
        ReConstructionLightLineModule::ShutDown();
        for (auto stop = stops_.rbegin(); stop != stops_.rend(); ++stop) {
            if (*stop) {
                (*stop)();
            }
        }
        CameraUtility::SetCameraUtilityImpl(previous_utility_);
    }
    SimulatedHead(const SimulatedHead&) = delete;
    SimulatedHead& operator=(const SimulatedHead&) = delete;

    RecordingHeadCamera& Camera() { return *camera_; }
    ReConstructionLightLineModule& Reconstruction() { return ReConstructionLightLineModule::Instance(); }

private:
    template <class M>
    void Start() {
        if (M::IsStartedUp() && !M::IsDestroyed()) {
            stops_.emplace_back();
            return;
        }
        M::StartUp();
        stops_.emplace_back([] {
            if (M::IsStartedUp()) {
                M::ShutDown();
            }
        });
    }

    ExparamFolder folder_;
    std::shared_ptr<CameraUtilityImpl> previous_utility_;
    std::vector<std::function<void()>> stops_;
    std::shared_ptr<RecordingHeadCamera> camera_;
};

// What a setting control's test runs on: the camera and application
// settings of sensor ownId (whose layout has a master or not), the command
// factory, a current job and the run-time controls. layoutSettings fills in
// the core settings of the layout before the job takes them.
class SettingControlModules {
public:
    SettingControlModules(const std::string& ownId, bool master,
                          const std::function<void(setting::CoreSettingManager&)>& layoutSettings = {}) {
        {
            auto& camera = setting::CoreSettingManager::Instance();
            auto lock = camera.Lock();
            camera.OwnSensorId = ownId;
        }
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.CurrentImageSizeTable[ownId] = {2048, 1024};
            if (layoutSettings) {
                layoutSettings(settings);
            }
        }
        APPSettingManager::StartUp();
        {
            auto& settings = APPSettingManager::Instance();
            auto lock = settings.Lock();
            settings.device_id_ = ownId;
            settings.sensor_layout_.master_existed = master;
        }
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
        job::JobManager::Instance().AppendJob(job);
        job::JobManager::Instance().SetDefaultJobIndex(1);
        job_guid_ = job->GetGuid();
        scan::ScanParameterManager::Instance().UpdateModelToSetting(job_guid_);
        route::RegisterRunTimeControls();
    }
    ~SettingControlModules() {
        route::UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        APPSettingManager::ShutDown();
    }
    SettingControlModules(const SettingControlModules&) = delete;
    SettingControlModules& operator=(const SettingControlModules&) = delete;

    const std::string& JobGuid() const { return job_guid_; }

private:
    job::testing::JobModulesScope jobs_;
    std::string job_guid_;
};

// A main sensor (own id ownId) with the assist sensors, a master where asked,
// the command factory and the run-time controls, and a current job whose
// sensor groups are this sensor and the assists; the job's edited device is
// this sensor.
class SettingControlScope {
public:
    SettingControlScope(const std::string& ownId, std::initializer_list<const char*> assists,
                        bool master = true)
        : modules_(ownId, master,
                   [&](setting::CoreSettingManager& settings) {
                       settings.MainEntry.device_id = ownId;
                       settings.MainEntry.enabled = true;
                       for (const char* id : assists) {
                           settings.DataSourceLayout[id].enabled = true;
                           settings.CurrentImageSizeTable[id] = {2048, 1024};
                       }
                   }),
          layout_(SensorLayout(true, ownId, assists)),
          master_(master) {
        for (const char* id : assists) {
            peers_.AddAssist(id);
        }
        peers_.SetMaster(master);
    }
    SettingControlScope(const SettingControlScope&) = delete;
    SettingControlScope& operator=(const SettingControlScope&) = delete;

    // The device the desktop program edits.
    static void SetEditedDevice(const std::string& device) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        scan::ScanParameterManager::Instance().ActiveDevice_ = device;
    }
    // The text of the default job's model of guid as it stands after edit
    // ran on the settings; the settings are put back afterwards.
    std::string ModelText(const std::string& guid,
                          const std::function<void(setting::CoreSettingManager&)>& edit) {
        auto model = scan::ScanParameterManager::Instance().GetParameterModelByGuid(JobGuid(), guid, "");
        auto& settings = setting::CoreSettingManager::Instance();
        std::shared_ptr<scan::ScanParameterModel> kept =
            scan::ScanParameterManager::CreateParameterModel(guid, settings.ActiveDevice());
        kept->UpdateSettingToParameter();
        edit(settings);
        model->UpdateSettingToParameter();
        Json::Value modelJson;
        model->ConvertParameterToJson(modelJson);
        kept->UpdateParameterToSetting();
        model->UpdateSettingToParameter();
        return utility::JsonToStdString(modelJson);
    }
    // The text of the default job's model of guid while the settings' member
    // field holds what edit makes of it; the field is put back afterwards.
    template <class Field, class Edit>
    std::string ModelTextWith(const std::string& guid, Field setting::CoreSettingManager::*field,
                              const Edit& edit) const {
        auto model = scan::ScanParameterManager::Instance().GetParameterModelByGuid(JobGuid(), guid, "");
        auto& settings = setting::CoreSettingManager::Instance();
        Field kept{};
        {
            auto lock = settings.Lock();
            kept = settings.*field;
            edit(settings.*field);
        }
        model->UpdateSettingToParameter();
        Json::Value modelJson;
        model->ConvertParameterToJson(modelJson);
        {
            auto lock = settings.Lock();
            settings.*field = kept;
        }
        model->UpdateSettingToParameter();
        return utility::JsonToStdString(modelJson);
    }
    // A desktop request carrying text under key.
    static std::string Request(const std::string& commandGuid, std::int32_t group, const std::string& name,
                               const std::string& key, const std::string& text,
                               const std::string& runTimeGuid = "REQ-1") {
        Json::Value request = DesktopRequest(commandGuid, group, name, runTimeGuid);
        request[key] = text;
        return utility::JsonToStdString(request);
    }
    // The guids of the models in a reply's result text.
    static std::vector<std::string> ReplyModels(const Json::Value& reply) {
        Json::Value result;
        std::vector<std::string> guids;
        if (utility::ParseJsonText(reply["ret_param_serialize_string"].asString(), result)) {
            for (const Json::Value& model : result["models"]) {
                guids.push_back(model["guid"].asString());
            }
        }
        return guids;
    }

    const SensorLayoutInfoType& Layout() const { return layout_; }
    FakePeers& Peers() { return peers_; }
    // Peers like Peers() that nothing has been sent to yet.
    FakePeers FreshPeers() const {
        FakePeers peers;
        for (const auto& [id, entry] : std::get<3>(layout_)) {
            peers.AddAssist(id);
        }
        peers.SetMaster(master_);
        return peers;
    }
    const std::string& JobGuid() const { return modules_.JobGuid(); }

private:
    SettingControlModules modules_;
    SensorLayoutInfoType layout_;
    bool master_;
    FakePeers peers_;
};

// Edits the core settings under their lock.
inline void EditSettings(const std::function<void(setting::CoreSettingManager&)>& edit) {
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    edit(settings);
}

// The series of the head, Q2410 unless named, with its strategy running;
// surface mode takes its trigger limits from it.
class SeriesScope {
public:
    explicit SeriesScope(const char* serial = "Q2410") {
        {
            auto& application = APPSettingManager::Instance();
            auto lock = application.Lock();
            application.device_ser_num_ = serial;
        }
        SeriesStrategyManager::StartUp();
    }
    ~SeriesScope() { SeriesStrategyManager::ShutDown(); }
    SeriesScope(const SeriesScope&) = delete;
    SeriesScope& operator=(const SeriesScope&) = delete;
};

// A trigger mode as the trigger-setting tests set it: the edit of the
// trigger record and the names of the master's commands that follow.
struct TriggerModeCase {
    const char* what;
    std::function<void(setting::TriggerSourceSetting&)> edit;
    std::vector<std::string> master;
};

// Time, encoder with reverse travel and tracking only, external input (whose
// master commands the caller names, as they differ by setting) and software.
inline std::vector<TriggerModeCase> TriggerModeCases(std::vector<std::string> externalInputMaster) {
    return {
        {"time",
         [](auto& r) { r.source.triggerSource = 0; },
         {"MasterSetTrigModeCmd", "MasterSetDoorControlCmd", "MasterSetTriggerDistanceCmd"}},
        {"encoder with reverse travel",
         [](auto& r) {
             r.source.triggerSource = 1;
             r.encoder.traceMode = 2;
         },
         {"MasterSetTrigModeCmd", "MasterSetDoorControlCmd", "MasterSetTriggerDistanceCmd",
          "MasterSetReverseModeCmd", "MasterSetReverseDistanceCmd"}},
        {"encoder tracking only",
         [](auto& r) {
             r.source.triggerSource = 1;
             r.encoder.traceMode = 1;
         },
         {"MasterSetTrigModeCmd", "MasterSetDoorControlCmd", "MasterSetTriggerDistanceCmd",
          "MasterSetReverseModeCmd"}},
        {"external input", [](auto& r) { r.source.triggerSource = 2; }, std::move(externalInputMaster)},
        {"software", [](auto& r) { r.source.triggerSource = 3; }, {"MasterSetTrigModeCmd"}},
    };
}

// The steps a control published to the other backends, in order: "M" for a
// master software trigger, the "action" of each command of forAssistGuid.
inline std::vector<std::string> PublishedSteps(const FakePeers& peers, const std::string& forAssistGuid) {
    std::vector<std::string> steps;
    for (const Json::Value& command : peers.Published()) {
        if (command["name"].asString() == "MasterSoftWareTriggerCmd") {
            steps.push_back("M");
        } else if (command["guid"].asString() == forAssistGuid) {
            steps.push_back(std::to_string(command["action"].asInt()));
        }
    }
    return steps;
}

}  // namespace Quorvane::testing
