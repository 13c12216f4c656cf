/*
 * Builds a job's parameter models from its settings JSON, files them in maps by GUID and looks
 * them up again. A load takes each entry through creation, storing and reading, in that order.
 * Bringing the trees into the models' fields is a separate step, UpdateAllParameterToSetting, that
 * the caller runs after a load. Commands reach the same maps through a stateless adapter
 * registered at start-up, which asks for the running manager on each call and answers with null, 0
 * or an empty value when there is none.
 */
#include "panels/scanmodels/ScanParameterManager.h"

#include "Quorvane/parameter/StringTableManager.h"
#include "common/scan/ScanCommonGuid.h"
#include "panels/scanmodels/ActiveAreaModel.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanModelTable.h"

#include <json/value.h>

#include <cstdint>
#include <exception>
#include <tuple>

namespace Quorvane::scan {
namespace {

// The model of one "list" or "models" entry, or empty (after a log line
// naming the entry) when the entry names no model of ours.
std::shared_ptr<ScanParameterModel> CreateEntryModel(const Json::Value& entry, const std::string& where,
                                                     std::string& guid) {
    // Tested before the GUID is looked for, so the log can tell an entry of the wrong JSON kind
    // from an object that lacks its GUID.
    if (!entry.isObject()) {
        ReportScanModelProblem("scan settings: an entry of " + where + " is no object; skipped");
        return nullptr;
    }
    bool hasGuid = false;
    // The GUID goes straight into the caller's out-parameter, which serves as map key and log text
    // there. It is meaningful to the caller only when a model comes back.
    std::tie(hasGuid, guid) = ScanParameterModel::GetGuidByJson(entry);
    if (!hasGuid) {
        ReportScanModelProblem("scan settings: an entry of " + where + " has no text \"guid\"; skipped");
        return nullptr;
    }
    auto model = ScanParameterManager::CreateModelByGuid(guid);
    if (!model) {
        ReportScanModelProblem("scan settings: model " + guid + " of " + where +
                               " has no class here; skipped");
    }
    return model;
}

// Whether the model read its entry (a read that fails says nothing); a read
// that throws counts as failed, with a line naming the model.
bool ReadEntry(ScanParameterModel& model, const Json::Value& entry, const std::string& guid,
               const std::string& where) {
    try {
        // An exception becomes the same false as a refused read, so both loops of the load have a
        // single way to stop.
        return model.ConvertJsonToParameter(entry);
    } catch (const std::exception& error) {
        ReportScanModelProblem("scan settings: model " + guid + " of " + where + " failed: " + error.what() +
                               "; the rest of " + where + " is not read");
    }
    return false;
}

// Gives callers something they can always loop over: the member itself, or a shared empty array
// when it is absent or of another kind. The first case refers into object, so object must outlive
// the loop. isObject has to come first because JsonCpp's isMember does not accept numbers, texts
// or arrays.
const Json::Value& ArrayMember(const Json::Value& object, const char* key) {
    static const Json::Value empty(Json::arrayValue);
    if (!object.isObject() || !object.isMember(key) || !object[key].isArray()) {
        return empty;
    }
    return object[key];
}

// A number is not converted: a "device_id" of 12 gives an empty string, although JsonCpp's
// asString would turn it into "12".
std::string StringMember(const Json::Value& object, const char* key) {
    if (!object.isObject() || !object.isMember(key) || !object[key].isString()) {
        return {};
    }
    return object[key].asString();
}

// Asked before every Instance() call of the adapter, since a command may still hold the adapter
// after the manager has shut down.
bool ManagerAlive() {
    return ScanParameterManager::IsStartedUp() && !ScanParameterManager::IsDestroyed();
}

// The manager as the commands' GUI steps see it; without a job-state model
// the job state is 0.
class CommandFacingModels : public command::IScanParameterModels {
public:
    std::shared_ptr<command::ICommandParameterModel> GetParameterModelByGuid(
        const std::string& guid, const std::string& deviceId) override {
        if (!ManagerAlive()) {
            return nullptr;
        }
        auto model = ScanParameterManager::Instance().GetParameterModelByGuid(guid, deviceId);
        if (!model) {
            ReportScanModelProblem("scan settings reply: no model " + guid + " here; dropped");
        }
        return model;
    }
    std::int32_t GetJobState() override {
        return FieldOf<JobStateParameterModel>(ScanCommonGuid::JobStateModeGuid_,
                                               &JobStateParameterModel::job_state);
    }
    std::int32_t GetScanMode() override {
        return FieldOf<ScanModelParameterModel>(ScanCommonGuid::ScanModeGuid_,
                                                &ScanModelParameterModel::scan_mode);
    }
    std::int32_t GetRoiOperationType() override {
        return FieldOf<ActiveAreaModel>(ScanCommonGuid::ActiveAreaGuid_,
                                        &ActiveAreaModel::roi_operation_type);
    }
    std::string GetActiveDeviceId() override {
        return ManagerAlive() ? ScanParameterManager::Instance().active_device : std::string();
    }
    void SetActiveDeviceId(const std::string& deviceId) override {
        if (ManagerAlive()) {
            ScanParameterManager::Instance().active_device = deviceId;
        }
    }
    std::vector<std::string> GetActiveDeviceModelGuids() override {
        return ManagerAlive() ? ScanParameterManager::Instance().GetActiveDeviceModelGuids()
                              : std::vector<std::string>();
    }
    void SetRoiOperationType(std::int32_t type) override {
        // Changes the field alone; nothing goes out until SendActiveAreaModel is called.
        if (const auto model = ActiveArea()) {
            model->roi_operation_type = type;
        }
    }
    // Sent only while the exclusive channel lets it, without a result callback.
    void SendActiveAreaModel() override {
        if (const auto model = ActiveArea(); model && model->CanSendToBackend()) {
            model->SendModelToBackend(nullptr);
        }
    }

private:
    static std::shared_ptr<ActiveAreaModel> ActiveArea() {
        if (!ManagerAlive()) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<ActiveAreaModel>(
            ScanParameterManager::Instance().GetParameterModelByGuid(ScanCommonGuid::ActiveAreaGuid_, ""));
    }
    // A field of the active device's model of class M under guid; 0 without one.
    template <class M>
    static std::int32_t FieldOf(const std::string& guid, std::int32_t M::*field) {
        if (!ManagerAlive()) {
            return 0;
        }
        // The cast gives null both for a missing model and for one of another class, so either
        // case ends in 0 and the caller cannot tell it from a stored 0.
        const auto model =
            std::dynamic_pointer_cast<M>(ScanParameterManager::Instance().GetParameterModelByGuid(guid, ""));
        return model ? (*model).*field : 0;
    }
};

}  // namespace

std::shared_ptr<ScanParameterModel> ScanParameterManager::CreateModelByGuid(const std::string& guid) {
    // Built once, on the first call. emplace keeps the first row should a GUID occur twice in the
    // table.
    static const std::unordered_map<std::string, ModelCreator> table = [] {
        std::unordered_map<std::string, ModelCreator> built;
        for (const auto& [rowGuid, creator] : ScanModelTable()) {
            built.emplace(rowGuid, creator);
        }
        return built;
    }();
    const auto found = table.find(guid);
    // A row may carry an empty creator, for a GUID that is known but has no class; calling it
    // would throw, so it counts as not found.
    if (found == table.end() || !found->second) {
        return nullptr;
    }
    return found->second(guid);
}

bool ScanParameterManager::ConvertJsonToSettingParameter(const Json::Value& scanSetting) {
    // The previous job's models go whatever this JSON holds.
    job_models.clear();
    bool result = false;
    for (const Json::Value& entry : ArrayMember(scanSetting, "list")) {
        std::string guid;
        auto model = CreateEntryModel(entry, "the job's list", guid);
        if (!model) {
            continue;
        }
        // Stored before it is read, which is why a model that fails stays in the map. A second
        // entry with the same GUID replaces the first.
        job_models[guid] = model;
        // Overwritten by each read, not accumulated: a list that ends in a failure followed by a
        // sensor whose models all read gives true. Skipped entries leave it alone.
        result = ReadEntry(*model, entry, guid, "the job's list");
        if (!result) {
            break;
        }
    }
    sensors.clear();
    // A named local, so that the reference below binds to either object without copying and stays
    // valid for the whole loop.
    const Json::Value emptyGroup(Json::objectValue);
    const Json::Value& group = scanSetting.isObject() && scanSetting.isMember("sensor_group") &&
                                       scanSetting["sensor_group"].isObject()
                                   ? scanSetting["sensor_group"]
                                   : emptyGroup;
    active_device = StringMember(group, "active_device");
    for (const Json::Value& sensor : ArrayMember(group, "sensors")) {
        auto info = std::make_shared<SensorGroupInfo>();
        info->device_id = StringMember(sensor, "device_id");
        info->show_name = StringMember(sensor, "show_name");
        // Filed before its models are read, so a sensor without models is still listed. A repeated
        // device id replaces the earlier record.
        sensors[info->device_id] = info;
        const std::string where = "sensor \"" + info->device_id + "\"";
        for (const Json::Value& entry : ArrayMember(sensor, "models")) {
            std::string guid;
            auto model = CreateEntryModel(entry, where, guid);
            if (!model) {
                continue;
            }
            info->models[guid] = model;
            result = ReadEntry(*model, entry, guid, where);
            if (!result) {
                // Leaves this sensor's models only; the outer loop goes on with the next sensor.
                break;
            }
        }
    }
    return result;
}

// Runs over unordered maps, so no model may rely on another having been updated before it.
void ScanParameterManager::UpdateAllParameterToSetting() {
    for (const auto& [guid, model] : job_models) {
        model->UpdateParameterToSetting();
    }
    for (const auto& [device, info] : sensors) {
        for (const auto& [guid, model] : info->models) {
            model->UpdateParameterToSetting();
        }
    }
}

void ScanParameterManager::UpdateParameterToModel() {
    for (const auto& [guid, model] : job_models) {
        model->UpdateParameterToModel();
    }
    for (const auto& [device, info] : sensors) {
        for (const auto& [guid, model] : info->models) {
            model->UpdateParameterToModel();
        }
    }
}

std::shared_ptr<ScanParameterModel> ScanParameterManager::GetParameterModelByGuid(
    const std::string& guid, std::string deviceId) const {
    if (const auto found = job_models.find(guid); found != job_models.end()) {
        return found->second;
    }
    const std::string& device = deviceId.empty() ? active_device : deviceId;
    const auto sensor = sensors.find(device);
    if (sensor == sensors.end()) {
        return nullptr;
    }
    // find inserts nothing, so asking for an unknown GUID or device leaves the maps as they are.
    const auto found = sensor->second->models.find(guid);
    return found == sensor->second->models.end() ? nullptr : found->second;
}

std::vector<std::pair<std::string, std::string>> ScanParameterManager::GetSensorList() const {
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto& [device, info] : sensors) {
        list.emplace_back(info->device_id, info->show_name);
    }
    return list;
}

// Holds the sensor's own models only, not the job-level ones, in no particular order; empty when
// the active device has no record.
std::vector<std::string> ScanParameterManager::GetActiveDeviceModelGuids() const {
    std::vector<std::string> guids;
    const auto sensor = sensors.find(active_device);
    if (sensor != sensors.end()) {
        for (const auto& [guid, model] : sensor->second->models) {
            guids.push_back(guid);
        }
    }
    return guids;
}

void ScanParameterManager::SetCurrentJobGuidSource(std::function<std::string()> source) {
    job_guid_source_ = std::move(source);
}

std::string ScanParameterManager::GetCurrentJobGuid() const {
    // Calling an empty std::function would throw std::bad_function_call, hence the test.
    return job_guid_source_ ? job_guid_source_() : std::string();
}

void ScanParameterManager::OnStartUp() {
    if (!localization::StringTableManager::IsStartedUp() || localization::StringTableManager::IsDestroyed()) {
        localization::StringTableManager::StartUp();
        // Remembers who started the tables, so that shut-down leaves alone those that were already
        // running.
        started_string_tables_ = true;
    }
    registered_ = std::make_shared<CommandFacingModels>();
    command::CommandModels::SetScanModels(registered_);
}

void ScanParameterManager::OnShutDown() {
    // Withdrawn only while it is still this manager's.
    if (command::CommandModels::ScanModels() == registered_) {
        command::CommandModels::SetScanModels(nullptr);
    }
    registered_.reset();
    // Drops the manager's references only; a model that someone else still holds lives on.
    job_models.clear();
    sensors.clear();
    if (started_string_tables_ && localization::StringTableManager::IsStartedUp() &&
        !localization::StringTableManager::IsDestroyed()) {
        localization::StringTableManager::ShutDown();
    }
}

}  // namespace Quorvane::scan
