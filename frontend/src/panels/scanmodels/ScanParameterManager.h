#pragma once

#include "command/CommandModels.h"
#include "common/utility/Module.h"
#include "panels/scanmodels/ScanParameterModel.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Json {
class Value;
}

namespace Quorvane::scan {

// The current job's scan parameter models: the job-level ones and those of
// each sensor, created by GUID from the project's "scan_setting" JSON and
// rewritten by the sensor's replies, which the scan-setting commands' GUI
// steps write in through the command::IScanParameterModels it registers
// while it runs. GUI thread only.
class ScanParameterManager : public utility::Module<ScanParameterManager> {
public:
    using ModelMap = std::unordered_map<std::string, std::shared_ptr<ScanParameterModel>>;

    struct SensorGroupInfo {
        std::string device_id;
        std::string show_name;
        ModelMap models;
    };

    // A new model of the class bound to guid; empty for a GUID without a built class.
    static std::shared_ptr<ScanParameterModel> CreateModelByGuid(const std::string& guid);

    // Replaces all models from a job's "scan_setting" object. A model that
    // fails to read ends the reading of its array (it stays, as read); an
    // entry naming no model of ours is skipped with a log line. The result is
    // that of the last model read, false when there was none.
    bool ConvertJsonToSettingParameter(const Json::Value& scanSetting);
    void UpdateAllParameterToSetting();
    // Every model, the job's and the sensors', refreshed from its parameter.
    void UpdateParameterToModel();
    // Job-level models shadow the sensor's; an empty deviceId means the active device.
    std::shared_ptr<ScanParameterModel> GetParameterModelByGuid(const std::string& guid,
                                                                std::string deviceId) const;
    // (device id, show name) per sensor, in the map's order.
    std::vector<std::pair<std::string, std::string>> GetSensorList() const;
    std::vector<std::string> GetActiveDeviceModelGuids() const;

    // The current job's GUID that the sends carry; the project image installs
    // its source (empty when none is installed).
    void SetCurrentJobGuidSource(std::function<std::string()> source);
    std::string GetCurrentJobGuid() const;

    ModelMap job_models;
    std::unordered_map<std::string, std::shared_ptr<SensorGroupInfo>> sensors;
    std::string active_device;

protected:
    // Starts the localised string tables when they do not run (the JSON of
    // a parameter writes its show names through them) and registers the
    // models with the command layer; shut-down withdraws them.
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<ScanParameterManager>;
    ScanParameterManager() = default;

    std::function<std::string()> job_guid_source_;
    bool started_string_tables_ = false;
    std::shared_ptr<command::IScanParameterModels> registered_;
};

}  // namespace Quorvane::scan
