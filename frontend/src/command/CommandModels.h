#pragma once

// What the commands' GUI steps need of the desktop program's models, the
// project image, the mapping module and the protocol models. The model
// libraries implement these interfaces and register their instances here
// while their modules run; an interface that is not registered counts as a
// module that is not alive, and the step leaves it alone.

#include "command/CommandObjectType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Json {
class Value;
}

namespace Quorvane::command {

// A scan or global parameter model as the GUI steps write a reply into it.
class ICommandParameterModel {
public:
    virtual ~ICommandParameterModel() = default;
    // False when the model rejects the serialised model.
    virtual bool ConvertFromJsonValue(const Json::Value& value) = 0;
    virtual void UpdateParameterToModel() = 0;
};

// The scan parameter manager.
class IScanParameterModels {
public:
    virtual ~IScanParameterModels() = default;
    // Empty for an unknown GUID; the commands pass an empty device id.
    virtual std::shared_ptr<ICommandParameterModel> GetParameterModelByGuid(const std::string& guid,
                                                                            const std::string& deviceId) = 0;
    // The job-state model's value, the scan-mode model's value and the
    // active-area model's ROI operation type.
    virtual std::int32_t GetJobState() = 0;
    virtual std::int32_t GetScanMode() = 0;
    virtual std::int32_t GetRoiOperationType() = 0;
    // The active device: the sensor whose settings the panels edit and whose
    // camera images are shown (empty until a device is chosen).
    virtual std::string GetActiveDeviceId() = 0;
    virtual void SetActiveDeviceId(const std::string& deviceId) = 0;
    // The model GUIDs of the active device (empty when it has none).
    virtual std::vector<std::string> GetActiveDeviceModelGuids() = 0;
    // The active-area model: its ROI operation type set; its send, when the
    // exclusive channel lets it (a ScanROICmd without a result callback).
    virtual void SetRoiOperationType(std::int32_t type) = 0;
    virtual void SendActiveAreaModel() = 0;
};

// The project's start-up, SDK service and network settings as the panels show them.
struct ProjectServiceSettings {
    bool run_at_startup = false;
    bool sdk_server_enable = false;
    bool scan_data_enable = false;
    bool measure_data_enable = false;
    std::uint32_t control_port = 0;
    std::uint32_t data_port = 0;
    std::uint32_t notify_port = 0;
    std::string gateway;
    std::string mask;
    std::string ip;
};

// The global parameter manager.
class IGlobalParameterModels {
public:
    virtual ~IGlobalParameterModels() = default;
    virtual std::shared_ptr<ICommandParameterModel> GetParameterModelByGuid(const std::string& guid) = 0;
};

// The frontend project image.
// A project image's current job read ahead of the GUI step; opaque to the
// commands, which only carry it from the logic step to the GUI step.
class IPreparedJob {
public:
    virtual ~IPreparedJob() = default;
};

class IProjectImage {
public:
    virtual ~IProjectImage() = default;
    virtual void SetSaved(bool saved) = 0;
    virtual bool HasCurrentJob() = 0;
    // The per-sensor profile-display switches.
    virtual bool ApplyProfileShowControl(const Json::Value& value) = 0;
    // The whole project image; false leaves it unchanged.
    virtual bool ConvertFromJsonValue(const Json::Value& value) = 0;
    // Reads the current job of a project image where the caller runs (the
    // logic thread), touching nothing of the image; empty when the image
    // does not read it here.
    virtual std::shared_ptr<IPreparedJob> PrepareCurrentJob(const Json::Value& /*value*/) { return nullptr; }
    // A project image's text parsed into value (false when it does not
    // parse) with its current job prepared as PrepareCurrentJob prepares it
    // from value; by default one after the other. What the prepared job
    // holds may be left out of value: it is only for ConvertWithPreparedJob
    // with the same prepared.
    virtual bool PrepareFromText(std::string_view text, Json::Value& value,
                                 std::shared_ptr<IPreparedJob>& prepared);
    // ConvertFromJsonValue taking the current job from prepared (made by
    // PrepareCurrentJob from the same value); empty reads it here.
    virtual bool ConvertWithPreparedJob(const Json::Value& value,
                                        const std::shared_ptr<IPreparedJob>& /*prepared*/) {
        return ConvertFromJsonValue(value);
    }
    // One entry per tool of the project's tool list, in any order.
    virtual std::vector<CommandObjectType::ToolInfo> GetToolList() = 0;
    virtual std::string GetActiveDeviceId() = 0;
    // Emits the hub's UpdateDeviceList with the project's device list.
    virtual void NotifyDeviceList() = 0;
    // Replaces the current job with the one of a job document ("job_info",
    // then its primitives and output protocols); true only when the whole
    // document applied.
    virtual bool UpdateJobFromJson(const Json::Value& /*document*/) { return false; }
    // The job of a job document read where the caller runs (the logic
    // thread), touching nothing of the image; empty when not read here.
    virtual std::shared_ptr<IPreparedJob> PrepareJobUpdate(const Json::Value& /*document*/) {
        return nullptr;
    }
    // UpdateJobFromJson taking the job from prepared (made by
    // PrepareJobUpdate from the same document); empty reads it here.
    virtual bool UpdateJobWithPreparedJob(const Json::Value& document,
                                          const std::shared_ptr<IPreparedJob>& /*prepared*/) {
        return UpdateJobFromJson(document);
    }
    virtual ProjectServiceSettings GetServiceSettings() { return {}; }
};

// The mapping module.
class IMappingModule {
public:
    virtual ~IMappingModule() = default;
    // RefreshFromJob with the project's current job.
    virtual void RefreshFromCurrentJob() = 0;
    // RefreshToolOutputFromJob with the project's current job: emits
    // UpdateToolOutputInfo, re-creates the tools' primitives and emits
    // FlushCurrentToolList.
    virtual void RefreshToolOutputFromCurrentJob() {}
};

// The frontend's output-protocol models.
class IProtocolModels {
public:
    virtual ~IProtocolModels() = default;
    // The protocol list: an array of {"protocol_type", "list": [{"protocol_sub_type", "protocol"}]}.
    virtual bool UpdateFromJson(const Json::Value& value) = 0;
    // One output's protocol object as the sensor now holds it.
    virtual bool UpdateDigitalOutput(std::uint8_t channel, const Json::Value& protocol) = 0;
    virtual bool UpdateAnalogOutput(const Json::Value& protocol) = 0;
};

// The feature mapping module: the current values of the active tool's features.
class IFeatureMapping {
public:
    virtual ~IFeatureMapping() = default;
    // UpdateRealFeatureValues with a published feature batch (JSON array text).
    virtual void UpdateRealFeatureValues(const std::string& batch) = 0;
};

// The editors of the tools' real-time output parameters (category 0).
class IRealTimeParameterEditors {
public:
    virtual ~IRealTimeParameterEditors() = default;
    // The editor model of that parameter run-time GUID reads the serialised
    // parameter; when it took it, model and editor are refreshed. False when
    // there is no such editor or it refused the value.
    virtual bool ApplyRealTimeParameter(const std::string& runTimeGuid, const Json::Value& parameter) = 0;
};

// The registered instances (GUI thread: the steps read them there, the
// modules register them from their start-up and shut-down there).
class CommandModels {
public:
    static std::shared_ptr<IScanParameterModels> ScanModels();
    static std::shared_ptr<IGlobalParameterModels> GlobalModels();
    static std::shared_ptr<IProjectImage> Project();
    static std::shared_ptr<IMappingModule> Mapping();
    static std::shared_ptr<IProtocolModels> Protocols();
    static std::shared_ptr<IFeatureMapping> FeatureMapping();
    static std::shared_ptr<IRealTimeParameterEditors> ParameterEditors();

    // An empty pointer withdraws the instance.
    static void SetScanModels(std::shared_ptr<IScanParameterModels> models);
    static void SetGlobalModels(std::shared_ptr<IGlobalParameterModels> models);
    static void SetProject(std::shared_ptr<IProjectImage> project);
    static void SetMapping(std::shared_ptr<IMappingModule> mapping);
    static void SetProtocols(std::shared_ptr<IProtocolModels> protocols);
    static void SetFeatureMapping(std::shared_ptr<IFeatureMapping> mapping);
    static void SetParameterEditors(std::shared_ptr<IRealTimeParameterEditors> editors);

    // Whether a project with a current job is loaded: set on the GUI thread
    // whenever the project image changes, read by the logic thread (the
    // batches), which must not touch the project itself.
    static void SetCurrentJobLoaded(bool loaded);
    static bool CurrentJobLoaded();
};

}  // namespace Quorvane::command
