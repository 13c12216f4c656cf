/*
 * Builds, reads and writes the job and project commands, and carries out those that work on the
 * project store. For these, reading fills the request member, a Pre or Post hook works on the
 * store and leaves its answer as JSON text in a member, and ConvertToJsonValue puts that text
 * under its key. The store pointer is shared state behind a mutex, and hooks work on their own
 * copy of it. The hooks return nothing, so a refusal shows only in an answer text that was not
 * renewed. The commands derived from DataCommand have no hook here and just carry values.
 */
#include "Quorvane/command/JobCmds.h"

#include "Quorvane/command/CommandJsonReader.h"
#include "Quorvane/command/JobCommandStore.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <algorithm>
#include <mutex>

namespace Quorvane::command {
namespace {

std::mutex& StoreMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<JobCommandStore>& StoreSlot() {
    static std::shared_ptr<JobCommandStore> store;
    return store;
}

}  // namespace

// The reference to the replaced store is dropped while the lock is held, so a store's destructor
// must not call back into this class: the mutex is not recursive.
void JobCommandStoreAccess::Set(std::shared_ptr<JobCommandStore> store) {
    std::lock_guard<std::mutex> lock(StoreMutex());
    StoreSlot() = std::move(store);
}

void JobCommandStoreAccess::Clear() {
    Set(nullptr);
}

// Returns a shared owner, so a hook that is already running keeps its store alive even when Clear
// is called meanwhile.
std::shared_ptr<JobCommandStore> JobCommandStoreAccess::Get() {
    std::lock_guard<std::mutex> lock(StoreMutex());
    return StoreSlot();
}

CurrentJobGetCmd::CurrentJobGetCmd(const std::string& guid)
    : VekCommand(guid, "GetCurrentJob", "Get Current Job", 5, true, false, true, false, false) {}

bool CurrentJobGetCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "current_job_info", current_job_info);
}

void CurrentJobGetCmd::VekInCoreModulePost() {
    const auto store = JobCommandStoreAccess::Get();
    Json::Value job;
    if (store && store->CurrentJobToJson(job)) {
        current_job_info = utility::JsonToStdString(job);
    }
}

ProjectAnswerCmd::ProjectAnswerCmd(const std::string& guid, const char* nameText, const char* descriptionText,
                                   std::int32_t groupValue)
    : VekCommand(guid, nameText, descriptionText, groupValue, true, false, true, false, false) {}

bool ProjectAnswerCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "project_info", project_info);
}

// Fetches the store anew instead of taking the caller's. The hooks that change the store call this
// last, so that the text shows the state after the change.
void ProjectAnswerCmd::ProduceProjectText() {
    const auto store = JobCommandStoreAccess::Get();
    Json::Value project;
    if (store && store->ProjectToJson(project)) {
        project_info = utility::JsonToStdString(project);
    }
}

SwitchJobCmd::SwitchJobCmd(const std::string& guid)
    : ProjectAnswerCmd(guid, "SwitchJobCmd", "SwitchJobCmd", 5) {}

bool SwitchJobCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "job_guid", job_guid);
}

// An empty or unknown GUID ends the hook before anything is changed, and project_info stays as it
// was.
void SwitchJobCmd::VekInCoreModulePre() {
    const auto store = JobCommandStoreAccess::Get();
    if (job_guid.empty() || !store) {
        return;
    }
    const auto [found, index] = store->GetJobIndex(job_guid);
    if (!found) {
        return;
    }
    // The index has to be set first, because the refresh and the play-back step work on whichever
    // job is current by then.
    store->SetDefaultJobIndex(index);
    store->RefreshCurrentJob();
    store->PlayBackAfterSwitch();
    ProduceProjectText();
}

DeleteJobCmd::DeleteJobCmd(const std::string& guid)
    : ProjectAnswerCmd(guid, "DeleteJobCmd", "DeleteJobCmd", 5) {}

bool DeleteJobCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "job_guid", job_guid);
}

void DeleteJobCmd::VekInCoreModulePre() {
    const auto store = JobCommandStoreAccess::Get();
    if (job_guid.empty() || !store) {
        return;
    }
    // Nothing below may run for an unknown GUID, or a failed delete would still move the current
    // job.
    if (!store->RemoveJob(job_guid)) {
        return;
    }
    // The highest remaining index becomes current, whichever job went.
    const auto indexes = store->GetJobIndexes();
    // With the indexes 0, 4 and 2 left, job 4 becomes current. The empty case needs its own branch
    // because max_element would return end(), which must not be dereferenced.
    if (!indexes.empty()) {
        store->SetDefaultJobIndex(*std::max_element(indexes.begin(), indexes.end()));
    } else {
        // The last job has gone, so a default one is made to take its place as the current job.
        const auto [added, index] = store->AppendNewDefaultJob();
        if (!added) {
            return;
        }
        store->SetDefaultJobIndex(index);
    }
    store->RefreshCurrentJob();
    store->PlayBackAfterDelete();
    ProduceProjectText();
}

ImportJobCmd::ImportJobCmd(const std::string& guid)
    : ProjectAnswerCmd(guid, "ImportJobCmd", "ImportJobCmd", 5) {}

bool ImportJobCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !reader::CarriesAll(value, {"job_string"})) {
        return false;
    }
    reader::ReadScalarText(value["job_string"], "job_string", job_string);
    return true;
}

void ImportJobCmd::VekInCoreModulePre() {
    const auto store = JobCommandStoreAccess::Get();
    if (job_string.empty() || !store) {
        return;
    }
    // The parsed value is reached through a pointer, so the flag is tested before it is
    // dereferenced; isObject comes before isMember because JsonCpp allows the member test only on
    // an object or null.
    const auto [parsed, exported] = utility::StdStringToJson(job_string);
    if (!parsed || !exported->isObject() || !exported->isMember("independent_job")) {
        return;  // refused silently, as every job command refusal
    }
    // Only "independent_job" is required. A missing "independent_scan_setting" reaches the store
    // as JSON null, and the store decides whether to accept it.
    const auto [added, jobGuid] =
        store->ImportJob((*exported)["independent_job"], (*exported)["independent_scan_setting"]);
    if (!added) {
        return;
    }
    // There is no index change or refresh as after a switch, since the import leaves the current
    // job alone; only the project view has changed.
    ProduceProjectText();
}

ProjectGetCmd::ProjectGetCmd(const std::string& guid)
    : ProjectAnswerCmd(guid, "GetProjectInfo", "Get Project Info", 2) {}

bool ProjectGetCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "language_info", language_info);
}

void ProjectGetCmd::VekInCoreModulePost() {
    ProduceProjectText();
}

ProjectDataUploadCmd::ProjectDataUploadCmd(const std::string& guid)
    : VekCommand(guid, "ProjectDataUploadCmd", "Project Data Upload", 51, true, false, true, false, false) {}

bool ProjectDataUploadCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["all_data_file_info"] = all_data_file_info;
    value["scan_data_src_str"] = scan_data_src_str;
    return true;
}

ExportJobCmd::ExportJobCmd(const std::string& guid) : DataCommand(guid, "ExportJobCmd", "ExportJobCmd", 5) {}

bool ExportJobCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "job_string", job_string);
}

SaveCurrentJobCmd::SaveCurrentJobCmd(const std::string& guid)
    : DataCommand(guid, "SaveCurrentJobCmd", "SaveCurrentJobCmd", 31) {}

bool SaveCurrentJobCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !reader::CarriesAll(value, {"is_save_job_"})) {
        return false;
    }
    // The key ends in an underscore while the member does not; the text here has to match what the
    // senders write. The value is kept even if the check for "timestamp" then fails.
    reader::Read(value["is_save_job_"], "is_save_job_", is_save_job);
    if (!reader::CarriesAll(value, {"timestamp"})) {
        return false;
    }
    reader::Read(value["timestamp"], "timestamp", timestamp);
    return true;
}

JobManageCmd::JobManageCmd(const std::string& guid) : DataCommand(guid, "JobManageCmd", "JobManageCmd", 30) {}

bool JobManageCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "project_info", project_info);
}

bool JobManageCmd::ConvertFromJsonValue(const Json::Value& value) {
    // In this order; what was read before a missing key is kept.
    if (!Command::ConvertFromJsonValue(value) || !reader::CarriesAll(value, {"job_type"})) {
        return false;
    }
    const Json::Value& index = value["job_index"];
    // Any index that is no unsigned 32-bit integer becomes -1 instead of an error: 3 gives 3,
    // while -2, 2.5, "3", 4294967296 and a missing key give -1. The member is 64 bits wide, so it
    // holds the full unsigned range beside -1.
    job_index = index.isIntegral() && index.isUInt() ? static_cast<std::int64_t>(index.asUInt()) : -1;
    reader::Read(value["job_type"], "job_type", job_type);
    if (!reader::CarriesAll(value, {"job_info"})) {
        return false;
    }
    reader::Read(value["job_info"], "job_info", job_info);
    if (!reader::CarriesAll(value, {"import_name"})) {
        return false;
    }
    reader::Read(value["import_name"], "import_name", import_name);
    return true;
}

JobStateCmd::JobStateCmd(const std::string& guid) : DataCommand(guid, "JobStateCmd", "JobStateCmd", 11) {}

bool JobStateCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "job_state_str", job_state_str);
}

bool JobStateCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !reader::CarriesAll(value, {"job_state_str"})) {
        return false;
    }
    // The pointer is public and may have been set to null, and the read below writes through it.
    if (!job_state_str) {
        job_state_str = std::make_shared<std::string>();
    }
    reader::ReadScalarText(value["job_state_str"], "job_state_str", *job_state_str);
    return true;
}

StartupRuningCmd::StartupRuningCmd(const std::string& guid)
    : DataCommand(guid, "StartupRuningCmd", "StartupRuningCmd", 2) {}

bool StartupRuningCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "runing_start_up", runing_start_up);
}

// Uses the same key as the writing side, so what one end writes the other can read back.
bool StartupRuningCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "runing_start_up", runing_start_up);
}

NotifyJobActiveToolRunTimeGuidCmd::NotifyJobActiveToolRunTimeGuidCmd(const std::string& guid)
    : DataCommand(guid, "NotifyJobActiveToolRunTimeGuidCmd", "NotifyJobActiveToolRunTimeGuidCmd", 13) {}

bool NotifyJobActiveToolRunTimeGuidCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "active_tool_run_time_guid", active_tool_run_time_guid);
}

bool NotifyJobActiveToolRunTimeGuidCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "active_tool_run_time_guid", active_tool_run_time_guid);
}

}  // namespace Quorvane::command
