/*
 * Carries out the job commands by passing them to the running job, settings, statistics and
 * play-back modules. Adding a job, new or imported, follows one path: build it in the factory, ask
 * whether the project has room, and only then append it. The refresh and play-back methods bring
 * the other modules in line with the current job, and they skip a recording or play-back manager
 * that is not started. The store keeps no state of its own.
 */
#include "Quorvane/project/ProjectJobCommandStore.h"

#include "Quorvane/camera/DataRecordManager.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/StatusStaticsManager.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "common/runtime/UUID.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

namespace Quorvane::command {
namespace {

// Play events of the record and play-back machine.
constexpr std::uint8_t kStopPlayBackEvent = 4;
constexpr std::uint8_t kJobSwitchedEvent = 6;

// Shared by AppendNewDefaultJob and ImportJob, so new and imported jobs are appended with the same
// options.
job::JobInitOptions AddOptions() {
    job::JobInitOptions options;
    options.matrix_edit_init = true;
    return options;
}

}  // namespace

std::pair<bool, std::uint32_t> ProjectJobCommandStore::GetJobIndex(const std::string& guid) {
    return job::JobManager::Instance().GetJobIndex(guid);
}

std::uint32_t ProjectJobCommandStore::GetDefaultJobIndex() { return job::JobManager::Instance().GetDefaultJobIndex(); }

std::string ProjectJobCommandStore::GetDefaultJobGuid() {
    const auto current = job::JobManager::Instance().GetDefaultJob();
    return current ? current->GetGuid() : std::string();
}

void ProjectJobCommandStore::SetDefaultJobIndex(std::uint32_t index) {
    job::JobManager::Instance().SetDefaultJobIndex(index);
}

// Each entry maps a GUID to a pair of index and job. The indexes come out in the order GetJobs
// lists the entries, so a caller must not take them as sorted.
std::vector<std::uint32_t> ProjectJobCommandStore::GetJobIndexes() {
    std::vector<std::uint32_t> indexes;
    for (const auto& entry : job::JobManager::Instance().GetJobs()) {
        indexes.push_back(entry.second.first);
    }
    return indexes;
}

bool ProjectJobCommandStore::RemoveJob(const std::string& guid) { return job::JobManager::Instance().RemoveJob(guid); }

std::pair<bool, std::uint32_t> ProjectJobCommandStore::AppendNewDefaultJob() {
    auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
    if (!job) {
        return {false, 0};
    }
    job->SetName("New job");
    job->SetShowNameIdentify("New job");
    // ProjectRoomForJob answers with the reason for a refusal, and an empty text means there is
    // room. Asking before AppendJob means a refusal leaves the job manager untouched.
    if (const std::string room = project::ProjectRoomForJob(*job); !room.empty()) {
        spdlog::warn("new job refused: {}", room);
        return {false, 0};
    }
    return job::JobManager::Instance().AppendJob(job, AddOptions());
}

std::pair<bool, std::string> ProjectJobCommandStore::ImportJob(const Json::Value& stored,
                                                                const Json::Value& scanSettings) {
    if (!stored.isObject()) {
        return {false, {}};
    }
    // A fresh GUID, so an import never collides with the job it came from.
    Json::Value renamed = stored;
    const std::string guid = utility::UUID::GenerateUUID();
    renamed["guid"] = guid;
    auto job = job::JobFactory::Instance().CreateJobFromJson(renamed);
    // The scan settings are stored under this GUID and the caller gets it back, so a job that did
    // not take it over is of no use here.
    if (!job || job->GetGuid() != guid) {
        return {false, {}};
    }
    // The scan settings are weighed together with the job, since both are about to be added.
    if (const std::string room = project::ProjectRoomForJob(*job, &scanSettings); !room.empty()) {
        spdlog::warn("job import refused: {}", room);
        return {false, {}};
    }
    auto& jobs = job::JobManager::Instance();
    if (!jobs.AppendJob(job, AddOptions()).first) {
        return {false, {}};
    }
    if (!scan::ScanParameterManager::Instance().ConvertJsonToSettingParameter(guid, scanSettings)) {
        // No half-imported job stays behind.
        jobs.RemoveJob(guid);
        return {false, {}};
    }
    return {true, guid};
}

bool ProjectJobCommandStore::CurrentJobToJson(Json::Value& value) {
    const auto job = job::JobManager::Instance().GetDefaultJob();
    return job && job->ConvertToJsonValue(value);
}

// Without a current job only the job steps are left out; the settings and statistics are refreshed
// either way. The statistics are cleared before they are updated.
void ProjectJobCommandStore::RefreshCurrentJob() {
    if (const auto job = job::JobManager::Instance().GetDefaultJob()) {
        job->UpdateJob(true);
        job->UpdateToolsConfluence();
        job->UpdateToolVekOrder();
    }
    setting::CoreSettingManager::Instance().UpdateSettings("");
    auto& statistics = staticstics::StatusStaticsManager::Instance();
    statistics.ClearStatusStatics();
    statistics.UpdateStatusStatics();
}

void ProjectJobCommandStore::PlayBackAfterSwitch() {
    if (DataRecordManager::IsStartedUp()) {
        DataRecordManager::Instance().SynacDataToCurrentJob();
    }
    if (!RecordPlayBackStateManager::IsStartedUp()) {
        return;
    }
    auto& playBack = RecordPlayBackStateManager::Instance();
    playBack.reset_frame_request_ = true;
    // The play command is copied under the settings lock, and the block releases that lock before
    // the play-back machine handles an event.
    bool commandClear = false;
    {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        commandClear = settings.PlayState.play_command == 0;
    }
    // With play command 0 the stop event goes in ahead of the switch event; with another value
    // only the switch event is sent.
    if (commandClear) {
        playBack.SetAndProcessEvent({kStopPlayBackEvent});
    }
    playBack.SetAndProcessEvent({kJobSwitchedEvent});
}

// The two managers are checked separately, so either may be absent without holding back the other.
void ProjectJobCommandStore::PlayBackAfterDelete() {
    if (RecordPlayBackStateManager::IsStartedUp()) {
        RecordPlayBackStateManager::Instance().ResetToInitState();
    }
    if (DataRecordManager::IsStartedUp()) {
        DataRecordManager::Instance().SynacDataToCurrentJob();
    }
}

bool ProjectJobCommandStore::ProjectToJson(Json::Value& value) {
    if (!utility::Module<FrontendProject>::IsStartedUp() || utility::Module<FrontendProject>::IsDestroyed()) {
        spdlog::warn("project text not written: the project image is not running");
        return false;
    }
    auto& frontend = FrontendProject::Instance();
    // Flushing comes first so that the text is written from a refreshed image; if the flush fails,
    // the value is not filled.
    return frontend.FlushProject() && frontend.ConvertToJsonValue(value);
}

}  // namespace Quorvane::command
