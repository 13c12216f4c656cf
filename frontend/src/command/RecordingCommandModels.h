#pragma once

// Test support: recording stand-ins for the models the command families'
// GUI steps reach, and one ordered record of what the steps did to them and
// which hub signals they emitted. Used by the command tests and the
// command-reply fuzz target.

#include "command/CommandModels.h"
#include "command/JobCommands.h"
#include "command/OutputProtocolCommands.h"
#include "command/PlayJobCommands.h"
#include "command/ProjectCommands.h"
#include "command/ScanSettingCommands.h"
#include "command/StatusCommands.h"
#include "command/SystemLayoutCommands.h"
#include "command/SystemSettingCommands.h"
#include "command/ToolEditCommands.h"
#include "command/VekCommand.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quorvane::testing {

class RecordingModels {
public:
    // One ordered trace of model calls and hub signals.
    struct Trace {
        void Add(std::string event) {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(std::move(event));
        }
        std::vector<std::string> Events() const {
            std::lock_guard<std::mutex> lock(mutex);
            return events;
        }
        void Clear() {
            std::lock_guard<std::mutex> lock(mutex);
            events.clear();
        }
        mutable std::mutex mutex;
        std::vector<std::string> events;
    };

    class Model : public command::ICommandParameterModel {
    public:
        Model(std::string guid, std::shared_ptr<Trace> trace)
            : guid_(std::move(guid)), trace_(std::move(trace)) {}
        bool ConvertFromJsonValue(const Json::Value& value) override {
            trace_->Add("convert " + guid_);
            if (!accept) {
                return false;
            }
            last = value;
            if (on_apply) {
                on_apply(value);
            }
            return true;
        }
        void UpdateParameterToModel() override { trace_->Add("update " + guid_); }

        bool accept = true;
        Json::Value last;
        // Reads what the model took (a scan mode, a job state) into the recording.
        std::function<void(const Json::Value&)> on_apply;

    private:
        std::string guid_;
        std::shared_ptr<Trace> trace_;
    };

    class ScanModels : public command::IScanParameterModels {
    public:
        explicit ScanModels(RecordingModels& owner) : owner_(owner) {}
        std::shared_ptr<command::ICommandParameterModel> GetParameterModelByGuid(
            const std::string& guid, const std::string&) override {
            return owner_.Find(owner_.scan_models, guid);
        }
        std::int32_t GetJobState() override { return owner_.job_state; }
        std::int32_t GetScanMode() override { return owner_.scan_mode; }
        std::int32_t GetRoiOperationType() override { return owner_.roi_operation_type; }
        std::string GetActiveDeviceId() override { return owner_.scan_active_device_id; }
        void SetActiveDeviceId(const std::string& deviceId) override {
            owner_.trace->Add("active device " + deviceId);
            owner_.scan_active_device_id = deviceId;
        }
        std::vector<std::string> GetActiveDeviceModelGuids() override { return owner_.active_device_models; }
        void SetRoiOperationType(std::int32_t type) override {
            owner_.trace->Add("roi operation type " + std::to_string(type));
            owner_.roi_operation_type = type;
        }
        void SendActiveAreaModel() override { owner_.trace->Add("send active area"); }

    private:
        RecordingModels& owner_;
    };

    class GlobalModels : public command::IGlobalParameterModels {
    public:
        explicit GlobalModels(RecordingModels& owner) : owner_(owner) {}
        std::shared_ptr<command::ICommandParameterModel> GetParameterModelByGuid(
            const std::string& guid) override {
            return owner_.Find(owner_.global_models, guid);
        }

    private:
        RecordingModels& owner_;
    };

    class Project : public command::IProjectImage {
    public:
        explicit Project(RecordingModels& owner) : owner_(owner) {}
        void SetSaved(bool saved) override {
            owner_.saved = saved;
            owner_.trace->Add(saved ? "saved" : "unsaved");
        }
        bool HasCurrentJob() override { return owner_.has_current_job; }
        bool ApplyProfileShowControl(const Json::Value& value) override {
            owner_.trace->Add("profile show control");
            owner_.profile_show_control = value;
            return owner_.accept_profile_show_control;
        }
        bool ConvertFromJsonValue(const Json::Value& value) override {
            owner_.trace->Add("project image");
            owner_.project_image = value;
            return true;
        }
        std::vector<command::CommandObjectType::ToolInfo> GetToolList() override { return owner_.tools; }
        std::string GetActiveDeviceId() override { return owner_.active_device_id; }
        void NotifyDeviceList() override { owner_.trace->Add("UpdateDeviceList"); }
        command::ProjectServiceSettings GetServiceSettings() override { return owner_.service_settings; }
        bool UpdateJobFromJson(const Json::Value& document) override {
            owner_.trace->Add("job document");
            owner_.job_document = document;
            return owner_.accept_job_document;
        }

    private:
        RecordingModels& owner_;
    };

    class Mapping : public command::IMappingModule {
    public:
        explicit Mapping(RecordingModels& owner) : owner_(owner) {}
        void RefreshFromCurrentJob() override { owner_.trace->Add("RefreshFromJob"); }
        // As the mapping module does: the output info goes out on the hub.
        void RefreshToolOutputFromCurrentJob() override {
            owner_.trace->Add("RefreshToolOutputFromJob");
            if (ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed()) {
                emit ui::UISignalsAndSlots::Instance().UpdateToolOutputInfo();
            }
        }

    private:
        RecordingModels& owner_;
    };

    class Protocols : public command::IProtocolModels {
    public:
        explicit Protocols(RecordingModels& owner) : owner_(owner) {}
        bool UpdateFromJson(const Json::Value& value) override {
            owner_.trace->Add("protocol list");
            owner_.protocol_list = value;
            return value.isArray() && owner_.accept_protocols;
        }
        bool UpdateDigitalOutput(std::uint8_t channel, const Json::Value& protocol) override {
            owner_.trace->Add("digital output " + std::to_string(channel));
            owner_.output_protocol = protocol;
            return true;
        }
        bool UpdateAnalogOutput(const Json::Value& protocol) override {
            owner_.trace->Add("analog output");
            owner_.output_protocol = protocol;
            return true;
        }

    private:
        RecordingModels& owner_;
    };

    // Models of these GUIDs exist; others are unknown.
    void AddScanModel(const std::string& guid) { scan_models[guid] = std::make_shared<Model>(guid, trace); }
    void AddGlobalModel(const std::string& guid) {
        global_models[guid] = std::make_shared<Model>(guid, trace);
    }

    std::shared_ptr<command::ICommandParameterModel> Find(
        std::map<std::string, std::shared_ptr<Model> >& models, const std::string& guid) {
        const auto found = models.find(guid);
        if (found == models.end() && create_unknown) {
            return models[guid] = std::make_shared<Model>(guid, trace);
        }
        if (found == models.end()) {
            trace->Add("unknown " + guid);
            return nullptr;
        }
        return found->second;
    }

    std::shared_ptr<Trace> trace = std::make_shared<Trace>();
    std::map<std::string, std::shared_ptr<Model> > scan_models;
    std::map<std::string, std::shared_ptr<Model> > global_models;
    // Every GUID names a model (made on first use), as in a running program.
    bool create_unknown = false;
    std::int32_t job_state = 1;
    std::int32_t scan_mode = 1;
    std::int32_t roi_operation_type = 0;
    bool saved = true;
    bool has_current_job = true;
    bool accept_profile_show_control = true;
    bool accept_protocols = true;
    Json::Value profile_show_control;
    Json::Value project_image;
    Json::Value protocol_list;
    Json::Value output_protocol;
    std::vector<command::CommandObjectType::ToolInfo> tools;
    std::string active_device_id;
    bool accept_job_document = true;
    Json::Value job_document;
    command::ProjectServiceSettings service_settings;
    std::vector<std::string> active_device_models;
    // The scan parameter manager's active device.
    std::string scan_active_device_id;
};

// Registers the recording models for one scope (those asked for) and
// withdraws them at its end.
class RecordingModelsScope {
public:
    struct Parts {
        bool scan;
        bool global;
        bool project;
        bool mapping;
        bool protocols;
    };
    static constexpr Parts kAll{true, true, true, true, true};
    explicit RecordingModelsScope(RecordingModels& models, Parts parts = kAll) {
        using command::CommandModels;
        if (parts.scan) {
            CommandModels::SetScanModels(std::make_shared<RecordingModels::ScanModels>(models));
        }
        if (parts.global) {
            CommandModels::SetGlobalModels(std::make_shared<RecordingModels::GlobalModels>(models));
        }
        if (parts.project) {
            CommandModels::SetProject(std::make_shared<RecordingModels::Project>(models));
        }
        if (parts.mapping) {
            CommandModels::SetMapping(std::make_shared<RecordingModels::Mapping>(models));
        }
        if (parts.protocols) {
            CommandModels::SetProtocols(std::make_shared<RecordingModels::Protocols>(models));
        }
    }
    ~RecordingModelsScope() {
        using command::CommandModels;
        CommandModels::SetScanModels(nullptr);
        CommandModels::SetGlobalModels(nullptr);
        CommandModels::SetProject(nullptr);
        CommandModels::SetMapping(nullptr);
        CommandModels::SetProtocols(nullptr);
    }
    RecordingModelsScope(const RecordingModelsScope&) = delete;
    RecordingModelsScope& operator=(const RecordingModelsScope&) = delete;
};

// Records the hub signals the command families emit into a trace (direct
// connections: on the emitting thread).
class CommandSignalRecorder {
public:
    explicit CommandSignalRecorder(std::shared_ptr<RecordingModels::Trace> trace) : trace_(std::move(trace)) {
        auto& hub = ui::UISignalsAndSlots::Instance();
        using Hub = ui::UISignalsAndSlots;
        const auto text = [this](const char* name) {
            return [this, name](const QString& value) {
                trace_->Add(std::string(name) + " " + value.toStdString());
            };
        };
        const auto flag = [this](const char* name) {
            return
                [this, name](bool value) { trace_->Add(std::string(name) + (value ? " true" : " false")); };
        };
        const auto plain = [this](const char* name) { return [this, name]() { trace_->Add(name); }; };
        Keep(QObject::connect(&hub, &Hub::UpdateScanSetting, &hub, text("UpdateScanSetting"),
                              Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::UpdataFilterDataSetting, &hub, text("UpdataFilterDataSetting"),
                              Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::UpdateProjectSetting, &hub, text("UpdateProjectSetting"),
                              Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::SensorParamChanged, &hub, plain("SensorParamChanged"),
                              Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::UpdateProfileShowControlInfo, &hub,
                              plain("UpdateProfileShowControlInfo"), Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::ShowToolPrimitives, &hub, flag("ShowToolPrimitives"),
                              Qt::DirectConnection));
        Keep(QObject::connect(
            &hub, &Hub::MovingAlignmentProgress, &hub,
            [this](int total, int current) {
                trace_->Add("MovingAlignmentProgress " + std::to_string(total) + " " +
                            std::to_string(current));
            },
            Qt::DirectConnection));
        Keep(QObject::connect(
            &hub, &Hub::ShowLogMessage, &hub,
            [this](const error::ErrorObject& record) {
                trace_->Add("ShowLogMessage " + std::to_string(record.GetLevel()) + " " +
                            record.GetText().toStdString());
            },
            Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::LogMsg, &hub, text("LogMsg"), Qt::DirectConnection));
        Keep(QObject::connect(
            &hub, &Hub::NotifyActiveToolRuntimeGuid, &hub,
            [this](const QString& guid, bool send) {
                trace_->Add("NotifyActiveToolRuntimeGuid '" + guid.toStdString() +
                            (send ? "' true" : "' false"));
            },
            Qt::DirectConnection));
        Keep(QObject::connect(
            &hub, &Hub::MotionPulseCount, &hub,
            [this](uint64_t count) { trace_->Add("MotionPulseCount " + std::to_string(count)); },
            Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::ClearProfileData, &hub, plain("ClearProfileData"),
                              Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::ClearImageData, &hub, plain("ClearImageData"),
                              Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::ClearToolPrimitives, &hub, plain("ClearToolPrimitives"),
                              Qt::DirectConnection));
        const std::pair<void (Hub::*)(), const char*> plainSignals[] = {
            {&Hub::ReRenderScene, "ReRenderScene"},
            {&Hub::RemoveToolFinished, "RemoveToolFinished"},
            {&Hub::UnSelectCurrentTool, "UnSelectCurrentTool"},
            {&Hub::CurrentJobChanged, "CurrentJobChanged"},
            {&Hub::ClearPointCloudData, "ClearPointCloudData"}};
        for (const auto& [signal, name] : plainSignals) {
            Keep(QObject::connect(&hub, signal, &hub, plain(name), Qt::DirectConnection));
        }
        Keep(QObject::connect(&hub, &Hub::ExportJob, &hub, text("ExportJob"), Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::ExportScanDataInfo, &hub, text("ExportScanDataInfo"),
                              Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::CompressExportedFile, &hub, plain("CompressExportedFile"),
                              Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::ExportUploadFailed, &hub, text("ExportUploadFailed"),
                              Qt::DirectConnection));
        Keep(QObject::connect(
            &hub, &Hub::ExportBackendFile, &hub,
            [this](const QString& dir, const QString& content) {
                trace_->Add("ExportBackendFile " + dir.toStdString() + " " + content.toStdString());
            },
            Qt::DirectConnection));
        Keep(QObject::connect(
            &hub, &Hub::UpdateNetWorkSetting, &hub,
            [this](const NetWork::NetWorkObject& network) {
                trace_->Add("UpdateNetWorkSetting " + network.gateway + " " + network.mask + " " +
                            network.ip);
            },
            Qt::DirectConnection));
        Keep(
            QObject::connect(&hub, &Hub::FlushSubRecMsg, &hub, text("FlushSubRecMsg"), Qt::DirectConnection));
        Keep(QObject::connect(
            &hub, &Hub::UpdateProjectListAndCurrentProject, &hub,
            [this](std::vector<uint64_t> records, uint64_t current) {
                std::string text = "UpdateProjectListAndCurrentProject";
                for (uint64_t record : records) {
                    text += " " + std::to_string(record);
                }
                trace_->Add(text + " @" + std::to_string(current));
            },
            Qt::DirectConnection));
        Keep(QObject::connect(
            &hub, &Hub::UpdateAllToolList, &hub,
            [this](const QVector<command::CommandObjectType::ToolInfo>& tools) {
                std::string names;
                for (const auto& tool : tools) {
                    names += " " + tool.name;
                }
                trace_->Add("UpdateAllToolList" + names);
            },
            Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::UpdateToolOutputInfo, &hub, plain("UpdateToolOutputInfo"),
                              Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::SwitchDeviceByID, &hub, text("SwitchDeviceByID"),
                              Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::JobNotRemoved, &hub, plain("JobNotRemoved"), Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::UpdataStartupRuningState, &hub, flag("UpdataStartupRuningState"),
                              Qt::DirectConnection));
        Keep(QObject::connect(
            &hub, &Hub::SdkServerEnableStateNotify, &hub,
            [this](std::pair<bool, std::tuple<bool, bool> > state,
                   std::tuple<uint32_t, uint32_t, uint32_t> port) {
                trace_->Add("SdkServerEnableStateNotify " + std::to_string(state.first) + " " +
                            std::to_string(std::get<0>(state.second)) + " " +
                            std::to_string(std::get<1>(state.second)) + " " +
                            std::to_string(std::get<0>(port)) + " " + std::to_string(std::get<1>(port)) +
                            " " + std::to_string(std::get<2>(port)));
            },
            Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::SystemLayoutChangeNotify, &hub, text("SystemLayoutChangeNotify"),
                              Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::ApplyLayoutRequestNotify, &hub, flag("ApplyLayoutRequestNotify"),
                              Qt::DirectConnection));
        Keep(QObject::connect(
            &hub, &Hub::RequestMainSensorChangeToAssist, &hub,
            [this](std::string group,
                   std::vector<std::tuple<std::string, bool, std::tuple<size_t, size_t, size_t> > > entries,
                   size_t index) {
                std::string ids;
                for (const auto& entry : entries) {
                    ids += " " + std::get<0>(entry) + (std::get<1>(entry) ? "(m)" : "");
                }
                trace_->Add("RequestMainSensorChangeToAssist " + group + ids + " @" + std::to_string(index));
            },
            Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::MasterIpModifyNotify, &hub, text("MasterIpModifyNotify"),
                              Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::MasterIpModifyRequestNotify, &hub,
                              flag("MasterIpModifyRequestNotify"), Qt::DirectConnection));
        Keep(QObject::connect(
            &hub, &Hub::UpgradeRequestNotify, &hub,
            [this](const command::UpgradeRequestResponse& response) {
                trace_->Add("UpgradeRequestNotify " + std::to_string(response.vek_result) + " " +
                            std::to_string(response.action_type));
            },
            Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::UpdateModbusOutputProtocol, &hub,
                              plain("UpdateModbusOutputProtocol"), Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::UpdateEthernetProfinetOutputProtocol, &hub,
                              plain("UpdateEthernetProfinetOutputProtocol"), Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::UpdateEthernetEthernetIpOutputProtocol, &hub,
                              plain("UpdateEthernetEthernetIpOutputProtocol"), Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::UpdateSerialAsciiOutputProtocol, &hub,
                              plain("UpdateSerialAsciiOutputProtocol"), Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::UpdateEthernetAsciiOutputProtocol, &hub,
                              plain("UpdateEthernetAsciiOutputProtocol"), Qt::DirectConnection));
        Keep(QObject::connect(
            &hub, &Hub::UpdateDigitalOutputProtocol, &hub,
            [this](uint8_t channel) {
                trace_->Add("UpdateDigitalOutputProtocol " + std::to_string(channel));
            },
            Qt::DirectConnection));
        Keep(QObject::connect(&hub, &Hub::UpdateAnalogOutputProtocol, &hub,
                              plain("UpdateAnalogOutputProtocol"), Qt::DirectConnection));
    }
    ~CommandSignalRecorder() {
        for (const auto& connection : connections_) {
            QObject::disconnect(connection);
        }
    }
    CommandSignalRecorder(const CommandSignalRecorder&) = delete;
    CommandSignalRecorder& operator=(const CommandSignalRecorder&) = delete;

private:
    void Keep(QMetaObject::Connection connection) { connections_.push_back(std::move(connection)); }

    std::shared_ptr<RecordingModels::Trace> trace_;
    std::vector<QMetaObject::Connection> connections_;
};

// The GUIDs of every class of the command families, in registration order.
inline const std::vector<const char*>& FamilyCommandGuids() {
    using namespace command;
    static const std::vector<const char*> guids{ModifyScanSettingCmd::kGuid,
                                                FilterDataCmd::kGuid,
                                                ScanUniformCmd::kGuid,
                                                ScanCollectIntensityCmd::kGuid,
                                                ScanExposureCmd::kGuid,
                                                ScanPartMatchingCmd::kGuid,
                                                ScanAdvanceCmd::kGuid,
                                                ScanSolutionCmd::kGuid,
                                                SubSamplingCmd::kGuid,
                                                ScanTriggerSourceCmd::kGuid,
                                                ScanAlignmentCmd::kGuid,
                                                ScanTransformCmd::kGuid,
                                                ScanROICmd::kGuid,
                                                MulitExposureActiveIndexCmd::kGuid,
                                                ScanPointCloudGenCmd::kGuid,
                                                ScanPartDetectionCmd::kGuid,
                                                ScanHDRCmd::kGuid,
                                                PlayStateCmd::kGuid,
                                                RemovePlayRecordDataCmd::kGuid,
                                                JobStateCmd::kGuid,
                                                ScanModelCmd::kGuid,
                                                MotionCalibrationCmd::kGuid,
                                                MatrixEditCmd::kGuid,
                                                StartupRuningCmd::kGuid,
                                                SdkServerSettingCmd::kGuid,
                                                ShowProfileCmd::kGuid,
                                                StatisticsParamsPinCmd::kGuid,
                                                ResetCommandStateCmd::kGuid,
                                                SystemLayoutCmd::kGuid,
                                                MainSensorToAssistCmd::kGuid,
                                                SystemLayoutForAssistCmd::kGuid,
                                                ExceptionAcceleratedSensorRecoverCmd::kGuid,
                                                ModifyNetWorkAddress::kGuid,
                                                UpgradeCmd::kGuid,
                                                LaserSetupCmd::kGuid,
                                                ModbusControlCmd::kGuid,
                                                ProfinetControlCmd::kGuid,
                                                EthernetIpControlCmd::kGuid,
                                                SerialPortAsciiControlCmd::kGuid,
                                                EthernetAsciiControlCmd::kGuid,
                                                DigitalControlCmd::kGuid,
                                                AnalogControlCmd::kGuid,
                                                ProjectGetCmd::kGuid,
                                                SwitchActiveDeviceCmd::kGuid,
                                                NotifyJobActiveToolRunTimeGuidCmd::kGuid,
                                                ProjectDataUploadCmd::kGuid,
                                                CurrentJobGetCmd::kGuid,
                                                ImportJobCmd::kGuid,
                                                ExportJobCmd::kGuid,
                                                JobManageCmd::kGuid,
                                                SaveCurrentJobCmd::kGuid,
                                                AddToolCmd::kGuid,
                                                DuplicationToolCmd::kGuid,
                                                RemoveToolCmd::kGuid,
                                                RenameToolCmd::kGuid,
                                                UpOrDownToolOrderCmd::kGuid,
                                                UpdateToolParameter::kGuid,
                                                UpdateToolOutputFeature::kGuid,
                                                UpdateToolOutputBlockData::kGuid,
                                                ToolListCmd::kGuid,
                                                ResetParameterStatusStaticsCmd::kGuid};
    return guids;
}

// Runs a request command's two steps as the threads would: the request,
// the status answer and the result (reply text), the logic step, then the
// GUI step when the logic step asks for it.
inline void AnswerCommand(command::VekCommand& command, const std::string& reply) {
    using namespace command::CommandObjectType;
    command.RunLogic();
    command.AppendStep(NET_REQUEST);
    command.AppendStep(NET_STATUS_REPLY);
    command.AppendStep(NET_RESULT_REPLY);
    command.SetReplyText(std::make_shared<std::string>(reply));
    command.RunLogic();
    if (command.IsNeedUpdateUI()) {
        command.UpdateUI();
    }
}

}  // namespace Quorvane::testing

namespace Quorvane::testing {

// What a command family's test needs: the hub running, the recording models
// registered (those asked for) and every signal of the families recorded
// into the models' trace. Modules this scope started stop at its end.
class CommandFamilyScope {
public:
    explicit CommandFamilyScope(RecordingModelsScope::Parts parts = RecordingModelsScope::kAll)
        : started_hub_(!ui::UISignalsAndSlots::IsStartedUp() || ui::UISignalsAndSlots::IsDestroyed()) {
        if (started_hub_) {
            ui::UISignalsAndSlots::StartUp();
        }
        registered_ = std::make_unique<RecordingModelsScope>(models, parts);
        recorder_ = std::make_unique<CommandSignalRecorder>(models.trace);
    }
    ~CommandFamilyScope() {
        recorder_.reset();
        registered_.reset();
        if (started_hub_) {
            ui::UISignalsAndSlots::ShutDown();
        }
    }
    CommandFamilyScope(const CommandFamilyScope&) = delete;
    CommandFamilyScope& operator=(const CommandFamilyScope&) = delete;

    std::vector<std::string> Events() const { return models.trace->Events(); }

    RecordingModels models;

private:
    bool started_hub_;
    std::unique_ptr<RecordingModelsScope> registered_;
    std::unique_ptr<CommandSignalRecorder> recorder_;
};

}  // namespace Quorvane::testing
