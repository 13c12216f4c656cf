#pragma once

#include "common/utility/Module.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Json {
class Value;
}

namespace Quorvane::scan {

class ScanParameterModel;
class MatrixEditParameterModel;

// Holds the scan parameter models of every job: the job-wide models and,
// per sensor of the layout the job was created under, a sensor group with
// the per-sensor models. Saves and loads them as a job's "scan_setting".
//
// Callers (job store, project, controls, result senders) run as work items
// of the backend's modules and must not call it at the same time; the only
// member shared with another module is ActiveDevice_ (below).
//
// Start it after the core settings: it hands them the access to
// ActiveDevice_ and registers their exposure and matrix updates under its
// models' GUIDs, and takes both back when it shuts down.
class ScanParameterManager : public utility::Module<ScanParameterManager> {
public:
    using ModelMap = std::unordered_map<std::string, std::shared_ptr<ScanParameterModel>>;

    struct SensorGroupInfo {
        std::string device_id;
        std::string show_name;
        ModelMap models;
    };
    using SensorMap = std::unordered_map<std::string, std::shared_ptr<SensorGroupInfo>>;

    // The active sensor of the running job (the job last initialised with
    // UpdateModelToSetting or UpdateParameterToSetting). The core settings' callbacks read and write it;
    // guarded by the core settings' lock: other modules read it through
    // CoreSettingManager::ActiveDevice().
    std::string ActiveDevice_;

    // Replaces the job's models by new defaults for the current layout.
    // Needs the core settings and the event manager's queries.
    void NewJobSetting(const std::string& job);
    // A new job with the defaults overwritten by the source job's values.
    void DulpicateJobSetting(const std::string& sourceJob, const std::string& newJob);
    void DeleteJobSetting(const std::string& job);

    // The job-wide model of guid, or else the per-sensor model of guid of
    // the sensor deviceId (the job's active sensor when empty); empty when
    // there is none. Never creates anything.
    std::shared_ptr<ScanParameterModel> GetParameterModelByGuid(const std::string& job,
                                                                const std::string& guid,
                                                                const std::string& deviceId) const;
    // The job's active sensor: the live one for the running job.
    std::string GetActiveDevice(const std::string& job) const;

    // Every model of the job, job-wide first; an unknown job does nothing.
    void UpdateSettingToParameter(const std::string& job);
    // Both also make the job the running one: its active sensor becomes
    // ActiveDevice_, and the previous job keeps the one it had.
    void UpdateParameterToSetting(const std::string& job);
    void UpdateModelToSetting(const std::string& job);

    // {"list": [model objects to save], "sensor_group": {"active_device",
    // "sensors": [{"device_id", "show_name", "models": [...]}]}}; false for
    // an unknown job or a model that cannot write itself.
    bool ConvertSettingParameterToJson(const std::string& job, Json::Value& json) const;
    // Reads that JSON into the job's existing models. An entry that cannot be
    // read (unknown model, a model refusing its JSON) is logged and skipped,
    // the rest is read, and the result is false. Settings of sensors the job
    // has no group for are skipped; nothing is created.
    bool ConvertJsonToSettingParameter(const std::string& job, const Json::Value& json);

    // A matrix-edit model that belongs to no job, for importing job files.
    static std::shared_ptr<MatrixEditParameterModel> CreateMatrixEditParameterModel();
    static std::pair<bool, std::string> GetGuidByJson(const Json::Value& json);

    // A new model of guid (deviceId is used by the per-sensor models), or
    // empty for a GUID that names no model.
    static std::shared_ptr<ScanParameterModel> CreateParameterModel(const std::string& guid,
                                                                    const std::string& deviceId);
    // The models of a job and of a sensor group, in the order of creation.
    static const std::vector<std::string>& JobModelGuids();
    static const std::vector<std::string>& SensorModelGuids();

    // The job's models and sensor groups, for the controls and tests.
    const ModelMap* GetJobModels(const std::string& job) const;
    const SensorMap* GetSensorGroups(const std::string& job) const;

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<ScanParameterManager>;
    ScanParameterManager() = default;

    struct JobSetting {
        ModelMap models;
        SensorMap sensors;
        std::string active_device;
    };

    void FillJobSetting(JobSetting& setting, bool running);
    void SetActiveDevice(const std::string& job, JobSetting& setting, const std::string& device);
    // Makes `job` the running one: its active sensor becomes the live one.
    void MakeCurrent(const std::string& job);
    void ReadSensorGroups(const std::string& job, JobSetting& setting, const Json::Value& sensorGroup,
                          bool& result);
    template <class Operation>
    void ForEachModel(const std::string& job, Operation operation);

    std::unordered_map<std::string, JobSetting> JobSettings_;
    // The job last made the running one; empty before the first.
    std::string CurrentJob_;
};

}  // namespace Quorvane::scan
