/*
 * Builds parameter models from two static tables that pair a GUID with a creator function, and
 * files them by job and, for sensors, by device id. A job's sensor groups are fixed when it is
 * created, from the layout the core settings hold at that time; loading only fills models that
 * already exist. Initialising a job goes through MakeCurrent first and then runs one operation
 * over its models. The active sensor lives in two places, ActiveDevice_ for the running job and
 * active_device for the others, swapped when the running job changes. Saving follows the table
 * order, whereas bulk updates follow hash map order.
 */
#include "Quorvane/scan/ScanParameterManager.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/JsonMember.h"
#include "Quorvane/scan/ActiveAreaModel.h"
#include "Quorvane/scan/AdvanceMaterialModel.h"
#include "Quorvane/scan/AlignmentParameterModel.h"
#include "Quorvane/scan/ExposureParameterModel.h"
#include "Quorvane/scan/FilterParameterModel.h"
#include "Quorvane/scan/HDRParameterModel.h"
#include "Quorvane/scan/JobStateParameterModel.h"
#include "Quorvane/scan/LaserParameterModel.h"
#include "Quorvane/scan/MatrixEditParameterModel.h"
#include "Quorvane/scan/MeasurementAreaModel.h"
#include "Quorvane/scan/MotionCalibrationModel.h"
#include "Quorvane/scan/PartDetectionParameterModel.h"
#include "Quorvane/scan/PartMatchingParameterModel.h"
#include "Quorvane/scan/PointCloudGenParameterModel.h"
#include "Quorvane/scan/PointCloudMeasureAreaModel.h"
#include "Quorvane/scan/ScanIntensityParameterModel.h"
#include "Quorvane/scan/ScanModelParameterModel.h"
#include "Quorvane/scan/ScanUniformSpacingParameterModel.h"
#include "Quorvane/scan/SensorParameterModel.h"
#include "Quorvane/scan/SensorTransformationParameterModel.h"
#include "Quorvane/scan/TriggerParameterModel.h"
#include "common/scan/ScanCommonGuid.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <map>
#include <mutex>

namespace Quorvane::scan {
namespace {

using Creator = std::shared_ptr<ScanParameterModel> (*)(const std::string& guid, const std::string& deviceId);
using ModelKind = std::pair<const std::string*, Creator>;

// Job-wide models take no device id; the unnamed second parameter keeps the signature equal to
// Creator, so both kinds of model fit one table type.
template <class Model>
std::shared_ptr<ScanParameterModel> CreateJobModel(const std::string& guid, const std::string&) {
    return std::make_shared<Model>(guid);
}

template <class Model>
std::shared_ptr<ScanParameterModel> CreateSensorModel(const std::string& guid, const std::string& deviceId) {
    return std::make_shared<Model>(guid, deviceId);
}

using G = ScanCommonGuid;

// In the order a job's models are created.
const std::vector<ModelKind>& JobModelKinds() {
    // Holds the addresses of the GUID strings and not copies, so a string is read when an entry is
    // used. The sequence also sets the order of a saved job's list, through JobModelGuids.
    static const std::vector<ModelKind> kinds{
        {&G::TriggleSourceGuid_, &CreateJobModel<TriggerParameterModel>},
        {&G::JobStateModeGuid_, &CreateJobModel<JobStateParameterModel>},
        {&G::ScanModeGuid_, &CreateJobModel<ScanModelParameterModel>},
        {&G::PartMatchingSettingGuid_, &CreateJobModel<PartMatchingParameterModel>},
        {&G::FilterGapFillingXGuid_, &CreateJobModel<FilterGapFillingXParameterModel>},
        {&G::FilterGapFillingYGuid_, &CreateJobModel<FilterGapFillingYParameterModel>},
        {&G::FilterMedianXGuid_, &CreateJobModel<FilterMedianXParamsModel>},
        {&G::FilterMedianYGuid_, &CreateJobModel<FilterMedianYParamsModel>},
        {&G::FilterSmoothingXGuid_, &CreateJobModel<FilterMeanXParamsModel>},
        {&G::FilterSmoothingYGuid_, &CreateJobModel<FilterMeanYParamsModel>},
        {&G::FilterDecimationXGuid_, &CreateJobModel<FilterDecimationXParamsModel>},
        {&G::FilterDecimationYGuid_, &CreateJobModel<FilterDecimationYParamsModel>},
        {&G::SensorAlignmentGuid_, &CreateJobModel<AlignmentParameterModel>},
        {&G::ScanUniformSpacingGuid_, &CreateJobModel<ScanUniformSpacingParameterModel>},
        {&G::ScanCollectIntensity_, &CreateJobModel<ScanIntensityParameterModel>},
        {&G::MotionCalibration_, &CreateJobModel<MotionCalibrationModel>},
        {&G::MainMeasurementAreaGuid_, &CreateJobModel<MainMeasurementAreaModel>},
        {&G::MatrixEditGuid_, &CreateJobModel<MatrixEditParameterModel>},
        {&G::PointCloudGenGuid_, &CreateJobModel<PointCloudGenParameterModel>},
        {&G::PartDetectionGuid_, &CreateJobModel<PartDetectionParameterModel>},
        {&G::PointCloudMeasureRange_, &CreateJobModel<PointCloudMeasureAreaModel>},
    };
    return kinds;
}

const std::vector<ModelKind>& SensorModelKinds() {
    static const std::vector<ModelKind> kinds{
        {&G::ScanExposeSettingGuid_, &CreateSensorModel<ExposureParameterModel>},
        {&G::SensorAdvancedGuid_, &CreateSensorModel<AdvanceMaterialModel>},
        {&G::SensorPointSpacing_, &CreateSensorModel<PointSpacingParamModel>},
        {&G::SubSamplingGuid_, &CreateSensorModel<SubSamplingParamModel>},
        {&G::MeasurementAreaGuid_, &CreateSensorModel<MeasurementAreaModel>},
        {&G::SensorTransformationGuid_, &CreateSensorModel<SensorTransformationParameterModel>},
        {&G::ActiveAreaGuid_, &CreateSensorModel<ActiveAreaModel>},
        {&G::laserParamGuid_, &CreateSensorModel<LaserParameterModel>},
        {&G::HDRParameterGuid_, &CreateSensorModel<HDRParameterModel>},
    };
    return kinds;
}

std::vector<std::string> GuidsOf(const std::vector<ModelKind>& kinds) {
    std::vector<std::string> guids;
    for (const auto& [guid, create] : kinds) {
        guids.push_back(*guid);
    }
    return guids;
}

std::shared_ptr<ScanParameterManager::SensorGroupInfo> CreateSensorGroup(const std::string& deviceId) {
    auto group = std::make_shared<ScanParameterManager::SensorGroupInfo>();
    group->device_id = deviceId;
    group->show_name = deviceId;
    for (const auto& [guid, create] : SensorModelKinds()) {
        group->models[*guid] = create(*guid, deviceId);
    }
    return group;
}

// ActiveDevice_ is shared with the core settings' callbacks.
std::unique_lock<std::recursive_mutex> LockActiveDevice() {
    if (setting::CoreSettingManager::IsStartedUp()) {
        return setting::CoreSettingManager::Instance().Lock();
    }
    // Without started core settings no lock is taken: the returned object owns no mutex and its
    // destructor does nothing.
    return {};
}

// The entries of a list; none for anything else.
const Json::Value& ListOrEmpty(const Json::Value& list) {
    static const Json::Value empty(Json::arrayValue);
    return list.isArray() ? list : empty;
}

// Returns a pointer to the stored value, or null when the key is absent, and never inserts as
// operator[] would. The decltype makes it a pointer to const for a const map. The pointer stays
// valid until that entry is erased, even if an unordered map grows.
template <class Map>
auto Find(Map& map, const std::string& key) -> decltype(&map.begin()->second) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace

void ScanParameterManager::OnStartUp() {
    if (!setting::CoreSettingManager::IsStartedUp()) {
        return;
    }
    auto& settings = setting::CoreSettingManager::Instance();
    // These functions take no lock themselves, so ActiveDevice_ is guarded only if the settings
    // call them with their lock held. They capture this, which is why OnShutDown replaces them by
    // an empty access.
    settings.SetActiveDeviceAccess(
        {[this] { return ActiveDevice_; }, [this](const std::string& device) { ActiveDevice_ = device; }});
    settings.RegisterUpdateCallback(ScanCommonGuid::ScanExposeSettingGuid_,
                                    setting::CoreSettingManager::exposure_update_owner_,
                                    [&settings] { settings.UpdateExposureSequences(); });
    settings.RegisterUpdateCallback(ScanCommonGuid::MatrixEditGuid_,
                                    setting::CoreSettingManager::matrix_update_owner_,
                                    [&settings] { settings.UpdateMatrix(); });
}

void ScanParameterManager::OnShutDown() {
    // Runs ahead of the check below, so the manager lets go of its models even when the core
    // settings are not running.
    JobSettings_.clear();
    if (!setting::CoreSettingManager::IsStartedUp()) {
        return;
    }
    auto& settings = setting::CoreSettingManager::Instance();
    settings.UnRegistreUpdateCallback(ScanCommonGuid::ScanExposeSettingGuid_,
                                      setting::CoreSettingManager::exposure_update_owner_);
    settings.UnRegistreUpdateCallback(ScanCommonGuid::MatrixEditGuid_,
                                      setting::CoreSettingManager::matrix_update_owner_);
    settings.SetActiveDeviceAccess({});
}

const std::vector<std::string>& ScanParameterManager::JobModelGuids() {
    static const std::vector<std::string> guids = GuidsOf(JobModelKinds());
    return guids;
}

const std::vector<std::string>& ScanParameterManager::SensorModelGuids() {
    static const std::vector<std::string> guids = GuidsOf(SensorModelKinds());
    return guids;
}

std::shared_ptr<ScanParameterModel> ScanParameterManager::CreateParameterModel(const std::string& guid,
                                                                               const std::string& deviceId) {
    for (const auto* kinds : {&JobModelKinds(), &SensorModelKinds()}) {
        for (const auto& [kindGuid, create] : *kinds) {
            if (*kindGuid == guid) {
                return create(guid, deviceId);
            }
        }
    }
    return nullptr;
}

std::shared_ptr<MatrixEditParameterModel> ScanParameterManager::CreateMatrixEditParameterModel() {
    return std::make_shared<MatrixEditParameterModel>(ScanCommonGuid::MatrixEditGuid_);
}

std::pair<bool, std::string> ScanParameterManager::GetGuidByJson(const Json::Value& json) {
    return ScanParameterModel::GetGuidByJson(json);
}

void ScanParameterManager::NewJobSetting(const std::string& job) {
    auto& setting = JobSettings_[job];
    setting.models.clear();
    setting.sensors.clear();
    // Before a first job becomes current, every new job counts as running. With CurrentJob_ empty,
    // creating A and then B sets ActiveDevice_ twice, and B's sensor remains. CurrentJob_ itself
    // is not changed here.
    FillJobSetting(setting, job == CurrentJob_ || CurrentJob_.empty());
}

void ScanParameterManager::FillJobSetting(JobSetting& setting, bool running) {
    for (const auto& [guid, create] : JobModelKinds()) {
        setting.models[*guid] = create(*guid, std::string());
    }
    setting.active_device.clear();
    auto& settings = setting::CoreSettingManager::Instance();
    std::string mainDevice;
    bool mainPresent = false;
    std::vector<std::string> assistDevices;  // added ones, ascending
    {
        // Copies what is needed from the layout and releases the lock at the end of the block, so
        // the sensor models below are built without this lock held.
        auto lock = settings.Lock();
        mainPresent = settings.MainEntry.enabled;
        mainDevice = settings.MainEntry.device_id;
        for (const auto& [id, entry] : settings.DataSourceLayout) {
            if (entry.enabled) {
                assistDevices.push_back(id);
            }
        }
    }
    // The main sensor wins if enabled, else the first assist id, else an empty string. With main
    // disabled and assists b and c enabled, b becomes active.
    std::string active = mainPresent             ? mainDevice
                         : assistDevices.empty() ? std::string()
                                                 : assistDevices.front();
    setting.sensors.clear();
    if (mainPresent) {
        setting.sensors[mainDevice] = CreateSensorGroup(mainDevice);
    }
    for (const auto& id : assistDevices) {
        setting.sensors[id] = CreateSensorGroup(id);
    }
    setting.active_device = active;
    // For another job the live value stays untouched; the stored active_device waits until
    // MakeCurrent loads it.
    if (running) {
        auto lock = LockActiveDevice();
        ActiveDevice_ = active;
    }
}

void ScanParameterManager::DulpicateJobSetting(const std::string& sourceJob, const std::string& newJob) {
    // NewJobSetting below resets the target first, so copying a job onto itself would wipe the
    // values it is meant to copy.
    if (sourceJob == newJob) {
        spdlog::error("scan settings: job {} cannot be duplicated into itself", sourceJob);
        return;
    }
    NewJobSetting(newJob);
    const auto* source = Find(JobSettings_, sourceJob);
    // An unknown source is not reported: the new job exists by now and keeps its defaults.
    if (source == nullptr) {
        return;
    }
    auto& target = JobSettings_.at(newJob);
    for (const auto& [guid, model] : source->models) {
        if (auto* copy = Find(target.models, guid)) {
            model->CopyTo(*copy);
        }
    }
    // Groups follow the layout at the time of copying, not the source's. If the source has sensors
    // a and b and the layout now b and c, b is copied, a is skipped with a warning and c keeps its
    // defaults. Show names and the active sensor are not copied.
    for (const auto& [deviceId, group] : source->sensors) {
        auto* targetGroup = Find(target.sensors, deviceId);
        if (targetGroup == nullptr) {
            spdlog::warn("scan settings: sensor {} of job {} is not in the layout of job {}", deviceId,
                         sourceJob, newJob);
            continue;
        }
        for (const auto& [guid, model] : group->models) {
            if (auto* copy = Find((*targetGroup)->models, guid)) {
                model->CopyTo(*copy);
            }
        }
    }
}

// An unknown job is ignored. CurrentJob_ keeps its value, so a deleted running job that is created
// again under the same name counts as running at once. Models still held elsewhere through a
// shared_ptr live on.
void ScanParameterManager::DeleteJobSetting(const std::string& job) {
    JobSettings_.erase(job);
}

void ScanParameterManager::MakeCurrent(const std::string& job) {
    // A job that is already current is left alone, because ActiveDevice_ may have moved on since
    // active_device was stored and reloading would undo that.
    if (auto* setting = Find(JobSettings_, job); setting != nullptr && job != CurrentJob_) {
        auto lock = LockActiveDevice();
        // The live value must be saved before CurrentJob_ and ActiveDevice_ are overwritten. If A
        // runs with live sensor s2 and B stored s1, A keeps s2 and ActiveDevice_ becomes s1.
        if (auto* previous = Find(JobSettings_, CurrentJob_)) {
            previous->active_device = ActiveDevice_;
        }
        CurrentJob_ = job;
        ActiveDevice_ = setting->active_device;
    }
}

std::string ScanParameterManager::GetActiveDevice(const std::string& job) const {
    // The core settings can change ActiveDevice_ through their callback without touching
    // active_device, so the stored copy may be stale for the running job.
    if (job == CurrentJob_) {
        auto lock = LockActiveDevice();
        return ActiveDevice_;
    }
    const auto* setting = Find(JobSettings_, job);
    return setting != nullptr ? setting->active_device : std::string();
}

void ScanParameterManager::SetActiveDevice(const std::string& job, JobSetting& setting,
                                           const std::string& device) {
    setting.active_device = device;
    if (job == CurrentJob_) {
        auto lock = LockActiveDevice();
        ActiveDevice_ = device;
    }
}

std::shared_ptr<ScanParameterModel> ScanParameterManager::GetParameterModelByGuid(
    const std::string& job, const std::string& guid, const std::string& deviceId) const {
    const auto* setting = Find(JobSettings_, job);
    if (setting == nullptr) {
        return nullptr;
    }
    if (const auto* model = Find(setting->models, guid)) {
        return *model;
    }
    // GetActiveDevice returns the live sensor for the running job, so an empty deviceId can give a
    // different model after the active sensor changes.
    const auto* group = Find(setting->sensors, deviceId.empty() ? GetActiveDevice(job) : deviceId);
    if (group == nullptr) {
        return nullptr;
    }
    const auto* model = Find((*group)->models, guid);
    return model != nullptr ? *model : nullptr;
}

// Calls operation on the job-wide models, then on those of the sensors. Within both parts the
// order is that of hash maps and not of the kind tables, so an operation must not count on one
// model being handled before another, and it must not add or remove models of the job.
template <class Operation>
void ScanParameterManager::ForEachModel(const std::string& job, Operation operation) {
    auto* setting = Find(JobSettings_, job);
    if (setting == nullptr) {
        spdlog::warn("scan settings: no settings for job {}", job);
        return;
    }
    for (const auto& [guid, model] : setting->models) {
        operation(*model);
    }
    for (const auto& [deviceId, group] : setting->sensors) {
        for (const auto& [guid, model] : group->models) {
            operation(*model);
        }
    }
}

void ScanParameterManager::UpdateSettingToParameter(const std::string& job) {
    ForEachModel(job, [](ScanParameterModel& model) { model.UpdateSettingToParameter(); });
}

void ScanParameterManager::UpdateParameterToSetting(const std::string& job) {
    // A project opened from its file starts its job here, not through the
    // models: the job runs from now on.
    MakeCurrent(job);
    ForEachModel(job, [](ScanParameterModel& model) { model.UpdateParameterToSetting(); });
}

void ScanParameterManager::UpdateModelToSetting(const std::string& job) {
    // Comes before the models are visited, so ActiveDevice_ already names this job's sensor while
    // they write. For an unknown job it changes nothing and ForEachModel logs the warning.
    MakeCurrent(job);
    ForEachModel(job, [](ScanParameterModel& model) { model.UpdateModelToSetting(); });
}

const ScanParameterManager::ModelMap* ScanParameterManager::GetJobModels(const std::string& job) const {
    const auto* setting = Find(JobSettings_, job);
    return setting != nullptr ? &setting->models : nullptr;
}

const ScanParameterManager::SensorMap* ScanParameterManager::GetSensorGroups(const std::string& job) const {
    const auto* setting = Find(JobSettings_, job);
    return setting != nullptr ? &setting->sensors : nullptr;
}

bool ScanParameterManager::ConvertSettingParameterToJson(const std::string& job, Json::Value& json) const {
    const auto* setting = Find(JobSettings_, job);
    if (setting == nullptr) {
        spdlog::error("scan settings: no settings for job {} to write", job);
        return false;
    }
    bool result = true;
    // In the order of creation, so that a saved job reads the same each time.
    for (const auto& guid : JobModelGuids()) {
        const auto* model = Find(setting->models, guid);
        if (model == nullptr || !(*model)->NeedSaveState()) {
            continue;
        }
        Json::Value object;
        // Stops the job-wide list at the first failure, but the sensor groups below are still
        // written, so the caller can hold partial JSON along with false.
        if (!(*model)->ConvertParameterToJson(object)) {
            result = false;
            break;
        }
        // Appends to whatever json already holds, so a reused value would keep its earlier
        // entries. If no model is saved the key is absent, which the reader accepts.
        json["list"].append(object);
    }
    Json::Value& sensorGroup = json["sensor_group"];
    sensorGroup["active_device"] = GetActiveDevice(job);
    // Copied into an ordered map because the hash map's order can vary; sensors are thus written
    // by ascending device id.
    const std::map<std::string, std::shared_ptr<SensorGroupInfo>> ordered(setting->sensors.begin(),
                                                                          setting->sensors.end());
    for (const auto& [deviceId, group] : ordered) {
        Json::Value sensor;
        sensor["device_id"] = group->device_id;
        sensor["show_name"] = group->show_name;
        for (const auto& guid : SensorModelGuids()) {
            if (const auto* model = Find(group->models, guid)) {
                Json::Value object;
                (*model)->ConvertParameterToJson(object);
                sensor["models"].append(object);
            }
        }
        sensorGroup["sensors"].append(sensor);
    }
    return result;
}

bool ScanParameterManager::ConvertJsonToSettingParameter(const std::string& job, const Json::Value& json) {
    auto* setting = Find(JobSettings_, job);
    if (setting == nullptr) {
        spdlog::error("scan settings: no settings for job {} to read into", job);
        return false;
    }
    // Indexing a value that is neither object nor null by a name is an error in JsonCpp, so the
    // type is checked before the first lookup.
    if (!json.isObject()) {
        spdlog::error("scan settings of job {}: not an object", job);
        return false;
    }
    bool result = true;
    const Json::Value& list = json["list"];
    // A missing list reads as null and is accepted, leaving the job-wide models as they are; a
    // value of another type makes the result false, yet reading goes on.
    if (!list.isNull() && !list.isArray()) {
        spdlog::error("scan settings of job {}: \"list\" is not a list", job);
        result = false;
    }
    for (const Json::Value& entry : ListOrEmpty(list)) {
        const auto [hasGuid, guid] = GetGuidByJson(entry);
        auto* model = hasGuid ? Find(setting->models, guid) : nullptr;
        // result only ever turns from true to false, so one bad entry is reported at the end while
        // later ones are still read. Entries already applied are not rolled back.
        if (model == nullptr) {
            spdlog::error("scan settings of job {}: entry of model \"{}\" skipped, there is no such model",
                          job, guid);
            result = false;
            continue;
        }
        if (!(*model)->ConvertJsonToParameter(entry)) {
            result = false;
        }
    }
    ReadSensorGroups(job, *setting, json["sensor_group"], result);
    return result;
}

// result is shared with the caller and is only ever lowered to false, here for a wrongly typed
// sensor_group or sensors. An unknown sensor or model just logs a warning, since the layout may
// differ from the one the settings were saved under.
void ScanParameterManager::ReadSensorGroups(const std::string& job, JobSetting& setting,
                                            const Json::Value& sensorGroup, bool& result) {
    if (sensorGroup.isNull()) {
        return;
    }
    if (!sensorGroup.isObject()) {
        spdlog::error("scan settings of job {}: \"sensor_group\" is not an object", job);
        result = false;
        return;
    }
    // An active sensor outside the job's layout would leave the job without
    // per-sensor models to show; the job keeps the one it has.
    const auto [hasActive, active] = parameter::TextMember(sensorGroup, "active_device");
    if (hasActive && Find(setting.sensors, active) != nullptr) {
        SetActiveDevice(job, setting, active);
    } else if (hasActive) {
        spdlog::warn("scan settings of job {}: active sensor \"{}\" is not in the layout, {} stays active",
                     job, active, setting.active_device);
    }
    const Json::Value& sensors = sensorGroup["sensors"];
    if (!sensors.isNull() && !sensors.isArray()) {
        spdlog::error("scan settings of job {}: \"sensors\" is not a list", job);
        result = false;
        return;
    }
    for (const Json::Value& sensor : ListOrEmpty(sensors)) {
        const auto [hasDevice, deviceId] = parameter::TextMember(sensor, "device_id");
        auto* group = hasDevice ? Find(setting.sensors, deviceId) : nullptr;
        if (group == nullptr) {
            spdlog::warn(
                "scan settings of job {}: settings of sensor \"{}\" skipped, it is not in the layout", job,
                deviceId);
            continue;
        }
        // Three cases: a name that can be read is taken, a missing member clears the name, and a
        // member that is present but not readable leaves the current name.
        if (const auto [hasName, name] = parameter::TextMember(sensor, "show_name"); hasName) {
            (*group)->show_name = name;
        } else if (!sensor.isMember("show_name")) {
            (*group)->show_name.clear();
        }
        // A missing models member, or one that is not a list, yields no entries, so the sensor's
        // models keep their current values.
        for (const Json::Value& entry : ListOrEmpty(sensor["models"])) {
            const auto [hasGuid, guid] = GetGuidByJson(entry);
            auto* model = hasGuid ? Find((*group)->models, guid) : nullptr;
            if (model == nullptr) {
                spdlog::warn(
                    "scan settings of job {}: model \"{}\" of sensor {} skipped, there is no such model", job,
                    guid, deviceId);
                continue;
            }
            // A sensor's model that refuses its stored tree keeps its defaults; the
            // job's reading does not fail for it.
            (*model)->ConvertJsonToParameter(entry);
        }
    }
}

}  // namespace Quorvane::scan
