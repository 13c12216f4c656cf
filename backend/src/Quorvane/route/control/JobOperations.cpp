/*
 * Carries out changes to the job store and keeps the protocol sets, settings, statistics and
 * play-back state in step with it. An operation checks its input, changes the store, makes a job
 * current through MakeCurrent and then runs SwitchSteps, which works on whatever job the store
 * holds as default, so that order matters. ReplaceCurrent has its own sequence of the same kind,
 * and Rename touches nothing but the show name. Failures travel back as texts, an empty one
 * meaning success.
 */
#include "Quorvane/route/control/JobOperations.h"

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/camera/DataRecordManager.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/StatusStaticsManager.h"
#include "Quorvane/route/control/JobControlUtility.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/MatrixEditParameterModel.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/sdk_server/SDKServerManager.h"
#include "common/runtime/UUID.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace Quorvane::route {
namespace {

const char* const kNewJobName = "New job";

job::JobManager& Jobs() {
    return utility::Module<job::JobManager>::Instance();
}
outpro::ProtocolManager& Protocols() {
    return utility::Module<outpro::ProtocolManager>::Instance();
}

// The sensor-wide matrix-edit settings, kept to be put back.
struct MatrixEditSnapshot {
    // Table and size are read under one lock, so the pair kept belongs together.
    explicit MatrixEditSnapshot(setting::CoreSettingManager& settings) : settings_(settings) {
        const auto lock = settings_.Lock();
        table_ = settings_.MatrixEditTable;
        size_ = settings_.MatrixEditSize;
    }
    // Both values go back under the lock, which the inner scope gives up before UpdateSettings
    // runs for the matrix-edit guid alone.
    void Restore() {
        {
            const auto lock = settings_.Lock();
            settings_.MatrixEditTable = table_;
            settings_.MatrixEditSize = size_;
        }
        settings_.UpdateSettings(scan::ScanCommonGuid::MatrixEditGuid_);
    }

private:
    // Held by reference, so the settings must outlive the snapshot.
    setting::CoreSettingManager& settings_;
    // Takes its type from the settings member and so follows any change of it.
    decltype(setting::CoreSettingManager::MatrixEditTable) table_;
    setting::MatrixSize size_;
};

// Does nothing unless both modules run. Callers use it after clearing or resetting the play-back
// manager, so that the settings receive the state from after that step.
void CopyPlayStateFromPlayBack() {
    auto* playBack = RunningModule<RecordPlayBackStateManager>();
    auto* settings = RunningModule<setting::CoreSettingManager>();
    if (playBack == nullptr || settings == nullptr) {
        return;
    }
    const PlayData& data = playBack->GetPlayData();
    const auto lock = settings->Lock();
    setting::PlayStateSetting& play = settings->PlayState;
    // The values are matched by position, so their order here must follow PlayStateSetting. The
    // casts are explicit because braces refuse an implicit narrowing.
    play = setting::PlayStateSetting{data.record_count_enable, static_cast<std::int32_t>(data.record_count),
                                     data.slider_enable,       static_cast<std::int32_t>(data.frame_index),
                                     data.play_enable,         data.play_state,
                                     data.next_enable,         data.next_state,
                                     data.back_enable,         data.back_state,
                                     data.playback_enable,     data.playback_state,
                                     data.play_command};
}

}  // namespace

const char* const JobOperations::kJobOperationFailure = "Job operation failure!";

// Looks up the default job at the time of the call, so it has to run before MakeCurrent moves the
// default to another job. Without a default job it does nothing.
void JobOperations::ReleaseCurrentTools() {
    if (const auto current = Jobs().GetDefaultJob()) {
        current->ClearToolsRealTimeResource();
    }
}

// The index and guid must belong to the same job, which is not checked here. The key is set before
// EnsureProtocols, which takes no key of its own and so depends on the one just set.
void JobOperations::MakeCurrent(std::uint32_t index, const std::string& guid) {
    Jobs().SetDefaultJobIndex(index);
    Protocols().SetCurrentKey(guid);
    Protocols().EnsureProtocols();
}

// The names are set before the job enters the store. InitJob comes last, when the job is already
// current and its protocol key is in place. A failure before that returns without moving the
// current job.
std::string JobOperations::AppendNewJob(const std::string* name, const std::string& showName) {
    auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
    if (!job) {
        return kJobOperationFailure;
    }
    if (name != nullptr) {
        job->SetName(*name);
    }
    job->SetShowNameIdentify(showName);
    job::JobInitOptions options;
    // Asked for here but not by Import, which applies the matrix edits of its file itself.
    options.matrix_edit_init = true;
    const auto [added, index] = Jobs().AppendJob(job, options);
    if (!added) {
        return kJobOperationFailure;
    }
    MakeCurrent(index, job->GetGuid());
    job->InitJob();
    return {};
}

// The room check comes before AppendNewJob, so a refusal leaves the store as it was. Its text is
// returned unchanged to tell the caller the reason, where the other failures give the general
// text.
std::string JobOperations::Create(const std::string& showName) {
    if (showName.empty()) {
        return kJobOperationFailure;
    }
    if (const std::string room = RoomForNewJob(showName); !room.empty()) {
        spdlog::warn("job creation refused: {}", room);
        return room;
    }
    const std::string failure = AppendNewJob(nullptr, showName);
    if (failure.empty()) {
        SwitchSteps(Steps::NewJob);
    }
    return failure;
}

// Measures with a throwaway job that never enters the store. It carries the show name because a
// long name alone can take the project past its limit.
std::string JobOperations::RoomForNewJob(const std::string& showName) {
    auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
    if (!job) {
        return kJobOperationFailure;
    }
    job->SetShowNameIdentify(showName);
    return project::ProjectRoomForJob(*job);
}

std::string JobOperations::Switch(const std::string& guid) {
    // An empty guid is turned down without asking the store; the pair made here has the shape that
    // GetJobIndex returns.
    const auto [found, index] = guid.empty() ? std::make_pair(false, 0U) : Jobs().GetJobIndex(guid);
    if (!found) {
        return kJobOperationFailure;
    }
    MakeCurrent(index, guid);
    SwitchSteps(Steps::Job);
    SaveAgainIfSaved();
    return {};
}

std::string JobOperations::SwitchIndex(std::uint32_t index) {
    std::string key;
    // The store is keyed by guid, with the index and the job as the value, so an index has to be
    // searched for. An entry without a job does not count. With indices 0, 1 and 2 in the store,
    // 99 leaves key empty and the method returns before any tool is released.
    for (const auto& [guid, entry] : Jobs().GetJobs()) {
        if (entry.first == index && entry.second) {
            key = guid;
            break;
        }
    }
    if (key.empty()) {
        return kJobOperationFailure;
    }
    // Must precede MakeCurrent; afterwards it would release the tools of the job just switched to.
    ReleaseCurrentTools();
    MakeCurrent(index, key);
    SwitchSteps(Steps::ClientSwitch);
    SaveAgainIfSaved();
    return {};
}

void JobOperations::SaveAgainIfSaved() {
    // A saved project keeps being saved: it now holds the new current job.
    if (auto* project = RunningModule<project::AppProject>(); project != nullptr && project->is_save_job) {
        project->SaveProjectWithDefaultPath();
    }
}

std::string JobOperations::Remove(const std::string& guid) {
    if (guid.empty() || !Jobs().GetJobIndex(guid).first) {
        return kJobOperationFailure;
    }
    if (!Jobs().RemoveJob(guid)) {
        return kJobOperationFailure;
    }
    // The removed job's own protocol set goes; the current one's stays with
    // its job when another job is removed.
    Protocols().RemoveProtocols(guid);
    // The highest index wins whichever job was removed: with jobs at 0, 1 and 2 and 1 current,
    // removing 0 makes the job at 2 current.
    const auto& remaining = Jobs().GetJobs();
    if (!remaining.empty()) {
        const auto highest =
            std::max_element(remaining.begin(), remaining.end(),
                             [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
        MakeCurrent(highest->second.first, highest->first);
        SwitchSteps(Steps::Job);
        return {};
    }
    // The store is empty at this point, so a fresh job takes over, with the same text as name and
    // show name. AppendNewJob wants a pointer to a string, hence the local copy.
    const std::string newJobName = kNewJobName;
    const std::string failure = AppendNewJob(&newJobName, newJobName);
    if (failure.empty()) {
        SwitchSteps(Steps::NewJob);
    }
    return failure;
}

std::string JobOperations::Rename(const std::string& showName) {
    if (showName.empty()) {
        return kJobOperationFailure;
    }
    const auto current = Jobs().GetDefaultJob();
    if (!current) {
        return kJobOperationFailure;
    }
    // The job's name and guid stay, so neither the protocol key nor the switch steps are involved.
    current->SetShowNameIdentify(showName);
    return {};
}

std::string JobOperations::ReplaceCurrent() {
    const auto current = Jobs().GetDefaultJob();
    const auto [found, index] = current ? Jobs().GetJobIndex(current->GetGuid()) : std::make_pair(false, 0U);
    if (!found) {
        return kJobOperationFailure;
    }
    // Both names are read before the job leaves the store, to be handed to its successor.
    const std::string name = current->GetName();
    const std::string showName = current->GetShowNameIdentify();
    Jobs().RemoveJob(current->GetGuid());
    Protocols().UnitProtocols();
    auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
    if (!job) {
        return kJobOperationFailure;
    }
    job->SetName(name);
    job->SetShowNameIdentify(showName);
    // AddJob is given the old index, while AppendJob would let the store choose one.
    if (!Jobs().AddJob(job, index, job::JobInitOptions())) {
        return kJobOperationFailure;
    }
    // The new job has a new guid, so the protocol key moves to it before EnsureProtocols. The job
    // is then updated through its own pointer, and the default index is set further down.
    Protocols().SetCurrentKey(job->GetGuid());
    Protocols().EnsureProtocols();
    job->InitJob();
    job->UpdateJob(true);
    job->UpdateToolsConfluence();
    job->UpdateToolVekOrder();
    setting::CoreSettingManager::Instance().UpdateSettings("");
    Jobs().SetDefaultJobIndex(index);
    auto& statistics = utility::Module<staticstics::StatusStaticsManager>::Instance();
    statistics.ClearStatusStatics();
    statistics.UpdateStatusStatics();
    Protocols().UpdateProtocl();
    if (auto* records = RunningModule<DataRecordManager>()) {
        records->ClearRecordData();
    }
    if (auto* manager = RunningModule<RecordPlayBackStateManager>()) {
        manager->ClearRecordPlayData();
        manager->ResetToInitState();
        CopyPlayStateFromPlayBack();
    }
    JobControlUtility::PostProcessAfterNewJobInCoreModule();
    return {};
}

std::string JobOperations::ProjectText(const char* replyName) {
    Json::Value project;
    try {
        auto* frontend = RunningModule<FrontendProject>();
        // The conversion runs only after a successful flush. A failed one may have filled the
        // value in part, so it is set back to null, as it is after an exception.
        if (frontend == nullptr || !frontend->FlushProject() || !frontend->ConvertToJsonValue(project)) {
            project = Json::Value();
        }
    } catch (const std::exception& error) {
        spdlog::error("{}: the project cannot be written: {}", replyName, error.what());
        project = Json::Value();
    }
    return utility::JsonToStdString(project);
}

std::string JobOperations::Import(const std::string& fileText, const std::string& importName) {
    Json::Value file;
    if (fileText.empty() || !utility::ParseJsonText(fileText, file)) {
        return kJobOperationFailure;
    }
    // The steps below index straight into the file's members and rely on this check. The detail
    // goes to the log, the caller gets the general text.
    if (const std::string shape = JobFileImport::CheckShape(file); !shape.empty()) {
        spdlog::warn("job import refused: {}", shape);
        return kJobOperationFailure;
    }
    if (!JobFileImport::CrossDeviceImportManager(file, sensor_)) {
        return kJobOperationFailure;
    }
    // Unlike the shape, a mismatch of identity is returned in its own words, for example that the
    // version is incompatible.
    if (const std::string identity = JobFileImport::CheckIdentity(file, sensor_); !identity.empty()) {
        return identity;
    }
    // Everything the import will take is read before anything changes.
    std::vector<std::shared_ptr<scan::MatrixEditParameterModel>> matrixEdits;
    // Matrix-edit entries are picked out because they change sensor-wide settings, not just this
    // job's. The models are only filled here and applied further down, in file order, so the last
    // entry prevails.
    for (const auto& entry : file["independent_scan_setting"]["list"]) {
        if (entry.isObject() && entry["guid"].isString() &&
            entry["guid"].asString() == scan::ScanCommonGuid::MatrixEditGuid_) {
            auto model = scan::ScanParameterManager::CreateMatrixEditParameterModel();
            if (!model || !model->ConvertJsonToParameter(entry)) {
                return kJobOperationFailure;
            }
            matrixEdits.push_back(std::move(model));
        }
    }
    // A new guid lets a job be imported next to the one it was exported from. It goes into a copy,
    // leaving the parsed file alone.
    const std::string guid = utility::UUID::GenerateUUID();
    Json::Value stored = file["independent_job"];
    stored["guid"] = guid;
    auto job = job::JobFactory::Instance().CreateJobFromJson(stored);
    // Later steps and the undo find the job by this guid, so the factory must have kept it.
    if (!job || job->GetGuid() != guid) {
        return kJobOperationFailure;
    }
    job->SetShowNameIdentify(importName);
    // The file's scan settings are counted too, since they are stored with the job.
    if (const std::string room = project::ProjectRoomForJob(*job, &file["independent_scan_setting"]);
        !room.empty()) {
        spdlog::warn("job import refused: {}", room);
        return room;
    }

    auto& settings = setting::CoreSettingManager::Instance();
    // Has to be taken before the models write to the settings, or undo would restore the imported
    // values.
    MatrixEditSnapshot matrixBefore(settings);
    for (const auto& model : matrixEdits) {
        model->UpdateParameterToSetting();
    }
    if (!matrixEdits.empty()) {
        settings.UpdateSettings(scan::ScanCommonGuid::MatrixEditGuid_);
    }
    // Takes back what has been done so far. jobAdded tells whether the store holds the job; its
    // protocols are removed as well, since their import may have stopped halfway. The matrix is
    // restored only when the file had changed it.
    const auto undo = [&](bool jobAdded) {
        if (jobAdded) {
            Jobs().RemoveJob(guid);
            Protocols().RemoveProtocols(guid);
        }
        if (!matrixEdits.empty()) {
            matrixBefore.Restore();
        }
        return std::string(kJobOperationFailure);
    };
    const auto [added, index] = Jobs().AppendJob(job, job::JobInitOptions());
    if (!added) {
        return undo(false);
    }
    // The protocols are not attempted once the scan settings fail; either failure undoes the whole
    // import.
    if (!scan::ScanParameterManager::Instance().ConvertJsonToSettingParameter(
            guid, file["independent_scan_setting"]) ||
        !Protocols().ImportProtoclos(guid, file["out_protocol"])) {
        return undo(true);
    }
    // The job becomes current only when all its parts are in, so undo never has to bring back a
    // former current job.
    MakeCurrent(index, guid);
    SwitchSteps(Steps::Job);
    return {};
}

// Expects MakeCurrent to have run, since it takes the default job from the store. The kinds differ
// in three places: post-processing for a new job, and no frame, block data or play-back reset for
// a client.
void JobOperations::SwitchSteps(Steps steps) {
    const bool client = steps == Steps::ClientSwitch;
    if (const auto current = Jobs().GetDefaultJob()) {
        current->UpdateJob(true);
        current->UpdateToolsConfluence();
        current->UpdateToolVekOrder();
    }
    auto& settings = setting::CoreSettingManager::Instance();
    {
        const auto lock = settings.Lock();
        // Emptied before the update below, so that no tool of the former job is still active when
        // the settings are renewed.
        settings.ActiveTool.clear();
    }
    settings.UpdateSettings("");
    if (steps == Steps::NewJob) {
        JobControlUtility::PostProcessAfterNewJobInCoreModule();
    }
    // A client's switch leaves the frame and the SDK's block data to the job
    // synchronisation that follows it.
    if (auto* core = RunningModule<CoreModule>(); core != nullptr && !client) {
        core->ResetCurrentFrame();
    }
    auto& statistics = utility::Module<staticstics::StatusStaticsManager>::Instance();
    statistics.ClearStatusStatics();
    statistics.UpdateStatusStatics();
    if (auto* sdk = RunningModule<SDKServerManager>(); sdk != nullptr && !client) {
        sdk->UpdateBlockDataCollect();
    }
    Protocols().UpdateProtocl();
    if (auto* records = RunningModule<DataRecordManager>()) {
        records->ClearRecordData();
    }
    if (auto* manager = RunningModule<RecordPlayBackStateManager>()) {
        // The copy comes last, or the settings would keep the play state from before the clear and
        // the reset. A client's switch skips the reset, so a machine in LiveRunning stays there.
        manager->ClearRecordPlayData();
        if (!client) {
            manager->ResetToInitState();
        }
        CopyPlayStateFromPlayBack();
    }
}

}  // namespace Quorvane::route
