/*
 * Turns the state held by a group of manager singletons into one JSON object and back, so that a
 * project is written, read or refused as a whole. Saving runs from SaveProject through WriteState
 * to StoreFiles::Write; opening runs from OpenProject through ConvertFromJsonValue and
 * GuardedApplyState to ApplyState. WriteState and ApplyState share their key names, so a key
 * changed in one has to change in the other. Both reach into the managers that OnStartUp starts,
 * so the module must be running first. The last part packs the data folder into one text for
 * export, with device ids swapped for random codes.
 */
#include "Quorvane/project/AppProject.h"

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/Tools/framework/ToolFactory.h"
#include "Quorvane/Tools/framework/ToolFeatureShareManager.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/framework/ToolRuntimeDataShareManager.h"
#include "Quorvane/Tools/framework/ToolsManager.h"
#include "Quorvane/camera/MultiDataMergerManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ModificationManager.h"
#include "Quorvane/project/StatusStaticsManager.h"
#include "Quorvane/project/StoreFiles.h"
#include "Quorvane/recon/ProfilePreProcessManager.h"
#include "Quorvane/scan/PartMatchingParameterModel.h"
#include "Quorvane/scan/ScanManager.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "common/runtime/FileSystem.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <unordered_set>

namespace Quorvane::project {

namespace {

// The receiving side reads the export as one JSON text.
constexpr std::uintmax_t kMaxDataExportBytes = utility::kMaxJsonTextBytes;

// "job" is missing from this list on purpose of the format: a project without jobs is accepted and
// leaves the jobs in memory alone. Presence is enough here; the kinds of the values are checked
// separately in ConvertFromJsonValue.
const char* const kRequiredKeys[] = {"global_setting", "runing_when_start_up", "sdk_server_setting",
                                     "out_pro"};

// As the JSON library converts it: a missing key reads false; a value it
// cannot convert throws, and the file is refused.
bool ReadBool(const Json::Value& value, const char* key) {
    // The const subscript yields a null value for a missing key and adds nothing to the object.
    // Numbers convert too, so 1 and 2.5 read true, while a text such as "yes" throws.
    return value[key].asBool();
}

// A port as the JSON library converts it: a missing one reads 0; a value it
// cannot convert throws, and the file is refused.
std::uint32_t ReadPort(const Json::Value& value, const char* key) {
    // The limit is that of the unsigned type, not that of a port number: 70000 is taken as it
    // stands, while a negative number or a text throws.
    return value[key].asUInt();
}

// The default job's part-matching model, for the point-cloud pre-processing.
std::optional<scan::ProfilePreProcessManager::PartMatchingTarget> DefaultJobPartMatching() {
    // The lookup is registered before these two managers start and stays registered for a while
    // after the job manager has stopped. During both spans it answers with no target instead of
    // reaching for an instance that is not running.
    if (!job::JobManager::IsStartedUp() || !scan::ScanParameterManager::IsStartedUp()) {
        return std::nullopt;
    }
    const auto job = job::JobManager::Instance().GetDefaultJob();
    if (!job) {
        return std::nullopt;
    }
    // The cast gives null both when no model is found and when the model is of another type, so
    // one check below covers both.
    auto model = std::dynamic_pointer_cast<scan::PartMatchingParameterModel>(
        scan::ScanParameterManager::Instance().GetParameterModelByGuid(
            job->GetGuid(), scan::ScanCommonGuid::PartMatchingSettingGuid_, ""));
    if (!model) {
        return std::nullopt;
    }
    scan::ProfilePreProcessManager::PartMatchingTarget target;
    // The result is handed over as an address inside the model. The two callbacks capture the
    // shared pointer and so keep the model alive; a target that dropped them would no longer
    // protect this address.
    target.result = &model->ModelResult_;
    target.update_model_result_to_setting = [model] { model->UpdateModelResultToSetting(); };
    target.update_setting_to_parameter = [model] { model->UpdateSettingToParameter(); };
    return target;
}

// Every occurrence of id, as it stands, becomes code.
void ReplaceDeviceId(std::string& text, const std::string& id, const std::string& code) {
    // An empty id would be found at every position, and since each replacement makes the text
    // longer, the loop below would never reach the end.
    if (id.empty()) {
        return;
    }
    // The search goes on behind the inserted code, so digits of the code are not matched again.
    // With id "2222" and code "02222345", searching from the same place would find the id inside
    // its own code and never finish.
    for (std::size_t at = text.find(id); at != std::string::npos; at = text.find(id, at + code.size())) {
        text.replace(at, id.size(), code);
    }
}

// The device ids of the layout: the main sensor, every assist sensor and
// the master device when there is one.
std::vector<std::string> LayoutDeviceIds(std::string& mainSensorId) {
    auto& settings = APPSettingManager::Instance();
    // Held until the return, so the ids come from one state of the layout. The caller gets copies
    // and works on the files without the lock.
    const auto lock = settings.Lock();
    const auto& layout = settings.sensor_layout_;
    mainSensorId = layout.main_sensor_id;
    std::vector<std::string> ids{layout.main_sensor_id};
    for (const auto& entry : layout.assist_sensors) {
        ids.push_back(entry.first);
    }
    if (layout.master_existed) {
        ids.push_back(layout.master_device_id);
    }
    return ids;
}

}  // namespace

void AppProject::OnStartUp() {
    // Fixed once at the start from the working directory; the default open and save both use this
    // member, so a later change of the working directory does not move the project file.
    default_project_path = utility::filesystem::GetWorkingDirectory() + "/Data/Vek/Project.json";
    GlobalParameterManager::StartUp();
    scan::ProfilePreProcessManager::StartUp();
    // Set as soon as the pre-processing exists, although the job and scan parameter managers start
    // further down. That works because the lookup tests both of them on each call.
    scan::ProfilePreProcessManager::Instance().SetPartMatchingLookup(DefaultJobPartMatching);
    scan::MultiDataMergerManager::StartUp();
    scan::ScanParameterManager::StartUp();
    scan::ScanManager::StartUp();
    tools::ToolRuntimeDataShareManager::StartUp();
    tools::ToolFactory::StartUp();
    tools::ToolsManager::StartUp();
    job::JobFactory::StartUp();
    job::JobManager::StartUp();
    tools::ToolParameterShareManager::StartUp();
    tools::ToolFeatureShareManager::StartUp();
    staticstics::StatusStaticsManager::StartUp();
    outpro::ProtocolManager::StartUp();
    ModificationManager::StartUp();
    VersionModification::StartUp();
}

// Not the reverse of the start: the scan parameters go after the merge and
// the pre-processing, whose callbacks they do not reach, and the history
// last. The project is not saved here.
void AppProject::OnShutDown() {
    outpro::ProtocolManager::ShutDown();
    staticstics::StatusStaticsManager::ShutDown();
    tools::ToolFeatureShareManager::ShutDown();
    tools::ToolParameterShareManager::ShutDown();
    job::JobManager::ShutDown();
    job::JobFactory::ShutDown();
    tools::ToolsManager::ShutDown();
    tools::ToolFactory::ShutDown();
    tools::ToolRuntimeDataShareManager::ShutDown();
    scan::ScanManager::ShutDown();
    scan::MultiDataMergerManager::ShutDown();
    // Taken out while the pre-processing still runs, since its instance is needed for the call.
    // The job manager is already down by now, so a lookup made in between has returned no target.
    scan::ProfilePreProcessManager::Instance().SetPartMatchingLookup(nullptr);
    scan::ProfilePreProcessManager::ShutDown();
    scan::ScanParameterManager::ShutDown();
    GlobalParameterManager::ShutDown();
    ModificationManager::ShutDown();
    VersionModification::ShutDown();
}

bool AppProject::OpenProjectWithDefaultPath() {
    const bool opened = OpenProject(default_project_path);
    // A file that is there but refused is moved out of the way, so the
    // defaults that replace it in memory never overwrite it on disk.
    if (!opened && utility::filesystem::FileExists(default_project_path)) {
        // A missing file also ends in false, but there is nothing to move then, so a first start
        // leaves the folder untouched.
        StoreFiles::KeepAside(default_project_path);
    }
    return opened;
}

bool AppProject::SaveProjectWithDefaultPath() {
    // A failed save sets the flag to false as well, so the project keeps counting as unsaved until
    // a later save succeeds.
    is_save_job = SaveProject(default_project_path);
    return is_save_job;
}

// Reads, parses and then hands over to ConvertFromJsonValue, which does the checking and the roll
// back. A file that cannot be read returns before the history is initialised; text that is no JSON
// returns after it, but with settings and jobs untouched.
bool AppProject::OpenProject(const std::string& path) {
    std::string text;
    std::string error;
    if (!StoreFiles::Read(path, text, &error)) {
        spdlog::warn("project {} not opened: {}", path, error);
        return false;
    }
    ModificationManager::Instance().Init();
    Json::Value value;
    if (!utility::ParseJsonFileText(text, value, &error)) {
        spdlog::error("project {} is no JSON text: {}", path, error);
        return false;
    }
    return ConvertFromJsonValue(value);
}

// Brings the current settings of the default job and the global ones into their parameters first,
// because the conversion to JSON that follows writes the stored parameters. The version is stamped
// with that of the running program, whatever version the project was opened with.
bool AppProject::SaveProject(const std::string& path) {
    auto& jobs = job::JobManager::Instance();
    if (const auto job = jobs.GetDefaultJob()) {
        scan::ScanParameterManager::Instance().UpdateSettingToParameter(job->GetGuid());
    }
    GlobalParameterManager::Instance().UpdateSettingToParameter();
    version = GetVersion();
    Json::Value value(Json::objectValue);
    if (!ConvertToJsonValue(value)) {
        spdlog::error("project {} not saved: its content could not be written", path);
        return false;
    }
    std::string text = utility::JsonToStdString(value);
    // Measured on the very text that would be written. A text of exactly the limit is still saved;
    // one byte more is not.
    if (text.size() > MaxProjectBytes()) {
        // The next start would refuse it: the previous file is the better one.
        spdlog::error(
            "project {} not saved: {} bytes, more than the {} a start opens; the previous file is kept", path,
            text.size(), MaxProjectBytes());
        return false;
    }
    return StoreFiles::Write(path, text);
}

std::size_t AppProject::MaxProjectBytes() {
    return utility::kMaxJsonTextBytes;
}

// Adds the size of the present project, the size of the new pieces and a fixed allowance for the
// entry around them. A project of 1000 bytes with a job of 300 and settings of 200 comes to 1000 +
// 500 + 64 = 1564, which is compared with the limit; an exact match still fits.
std::string AppProject::RoomForJob(const Json::Value& job, const Json::Value& scanSettings) const {
    // The job's entry carries its index and the key of its scan settings too.
    constexpr std::size_t kEntryOverhead = 64;
    // Measured as it stands: no default job is made for the measure.
    Json::Value value(Json::objectValue);
    if (!WriteState(value, false)) {
        return "the project cannot be written";
    }
    const std::size_t now = utility::JsonToStdString(value).size();
    const std::size_t added =
        utility::JsonToStdString(job).size() + utility::JsonToStdString(scanSettings).size() + kEntryOverhead;
    if (now + added > MaxProjectBytes()) {
        return "the project would grow to about " + std::to_string(now + added) + " bytes, more than the " +
               std::to_string(MaxProjectBytes()) + " a start opens";
    }
    return {};
}

std::string ProjectRoomForJob(const job::Job& job, const Json::Value* scanSettings) {
    // An empty answer means there is room: without a running project there is no file that could
    // outgrow the limit.
    if (!AppProject::IsStartedUp() || AppProject::IsDestroyed()) {
        return {};
    }
    Json::Value stored(Json::objectValue);
    if (!job.ConvertToJsonValue(stored)) {
        return "the job cannot be written";
    }
    if (scanSettings != nullptr) {
        return AppProject::Instance().RoomForJob(stored, *scanSettings);
    }
    // A new job's settings are made only when it is added; they have the
    // current job's form, give or take the entries a new job starts with:
    // twice the current job's and a margin stand for them.
    constexpr std::size_t kNewJobSettingsMargin = 64 * 1024;
    Json::Value settings;
    // Only looked up: the room for a job that replaces the last one must not
    // make another job.
    if (const auto current = job::JobManager::Instance().FindDefaultJob();
        current && scan::ScanParameterManager::IsStartedUp()) {
        scan::ScanParameterManager::Instance().ConvertSettingParameterToJson(current->GetGuid(), settings);
    }
    const std::string text = utility::JsonToStdString(settings);
    // Spaces need no escaping, so the text grows by exactly this length plus its two quotes.
    // Settings of 10000 bytes give 2 * 10000 + 65536 = 85536 spaces. Without a current job the
    // settings stay null and the margin makes up nearly all of it.
    Json::Value placeholder(std::string(2 * text.size() + kNewJobSettingsMargin, ' '));
    return AppProject::Instance().RoomForJob(stored, placeholder);
}

// False means there is no default job; the global settings have been refreshed from their models
// by then all the same.
bool AppProject::InitProject() {
    GlobalParameterManager::Instance().UpdateModelToSetting();
    const auto job = job::JobManager::Instance().GetDefaultJob();
    if (!job) {
        return false;
    }
    outpro::ProtocolManager::Instance().SetCurrentKey(job->GetGuid());
    job->InitJob();
    return true;
}

bool AppProject::UpdateProject() {
    // Runs from parameter to setting, the opposite way to the call in SaveProject, so that values
    // just read from a file reach the settings before the job is updated.
    GlobalParameterManager::Instance().UpdateParameterToSetting();
    const auto job = job::JobManager::Instance().GetDefaultJob();
    if (!job) {
        return false;
    }
    auto& protocols = outpro::ProtocolManager::Instance();
    // The protocol calls here name no job, so the key of the default job has to be set before
    // them.
    protocols.SetCurrentKey(job->GetGuid());
    protocols.EnsureProtocols();
    job->UpdateJob(true);
    job->UpdateToolsConfluence();
    job->UpdateToolVekOrder();
    staticstics::StatusStaticsManager::Instance().UpdateStatusStatics();
    protocols.UpdateProtocl();
    setting::CoreSettingManager::Instance().UpdateSettings("");
    return true;
}

bool AppProject::ConvertToJsonValue(Json::Value& value) const {
    // Although const, this can add a job: asking the job manager for its default job makes one
    // when there is none. This object itself stays unchanged.
    return WriteState(value, true);
}

bool AppProject::WriteState(Json::Value& value, bool createDefaultJob) const {
    Project::ConvertToJsonValue(value);
    Json::Value global(Json::objectValue);
    if (!GlobalParameterManager::Instance().ConvertSettingParameterToJson(global)) {
        return false;
    }
    value["global_setting"] = std::move(global);
    auto& jobs = job::JobManager::Instance();
    // Both branches answer whether there is a job to write, but the first makes one if needed and
    // the second just looks. Snapshots and size estimates use the second, so that measuring a
    // project does not change it.
    if (createDefaultJob ? jobs.GetDefaultJob() != nullptr : !jobs.GetJobs().empty()) {
        Json::Value job(Json::objectValue);
        if (!jobs.ConvertToJsonValue(job)) {
            return false;
        }
        value["job"] = std::move(job);
    }
    value["runing_when_start_up"] = runing_when_start_up;
    Json::Value& sdk = value["sdk_server_setting"];
    sdk["enable_sdk_server"] = enable_sdk_server;
    Json::Value& data = sdk["data_opt_setting"];
    data["enable_scan_data"] = enable_scan_data;
    data["enable_measure_block_data"] = enable_measure_block_data;
    data["sdk_server_ctrl_port"] = sdk_server_ctrl_port;
    data["sdk_server_data_port"] = sdk_server_data_port;
    data["sdk_server_notify_port"] = sdk_server_notify_port;
    // An array also without protocols: a reader refuses a file without one.
    Json::Value protocols(Json::arrayValue);
    if (!outpro::ProtocolManager::Instance().ConvertToJsonValue(protocols)) {
        return false;
    }
    value["out_pro"] = std::move(protocols);
    return true;
}

// Works in three stages: the shape of the file is checked, the present state is written to a
// snapshot, and then the file is applied. If applying fails, the same path reads the snapshot
// back. The result is false after a roll back, whether or not it succeeded.
bool AppProject::ConvertFromJsonValue(const Json::Value& value) {
    // Refused before anything is taken over.
    if (!value.isObject()) {
        spdlog::error("project refused: it is no JSON object");
        return false;
    }
    for (const char* key : kRequiredKeys) {
        if (!value.isMember(key)) {
            spdlog::error("project refused: it has no \"{}\"", key);
            return false;
        }
    }
    // An absent "job" passes, a present one has to be an object. A null "out_pro" passes too and
    // is later read as an empty list.
    if (!value["global_setting"].isObject() || !value["sdk_server_setting"].isObject() ||
        (value.isMember("job") && !value["job"].isObject()) ||
        !(value["out_pro"].isArray() || value["out_pro"].isNull())) {
        spdlog::error("project refused: a member is not of its kind");
        return false;
    }
    Json::Value before(Json::objectValue);
    // A failed snapshot does not stop the opening; it matters just when the file is refused and
    // there is nothing complete to go back to.
    const bool haveBefore = WriteState(before, false);
    if (GuardedApplyState(value)) {
        return true;
    }
    // What was taken over goes back; the state before was written by this
    // program, so no tool kind counts as changed while it is read again.
    auto& history = ModificationManager::Instance();
    const std::string version = history.GetProjectVersion();
    history.SetProjectVersion(history.GetProgramVersion());
    // ApplyState keeps the jobs in memory when "job" is absent. Without this step, jobs already
    // taken from the refused file would survive the roll back.
    if (!before.isMember("job")) {
        job::JobManager::Instance().ClearAllJob();  // none were there before
    }
    if (!haveBefore || !GuardedApplyState(before)) {
        spdlog::error("project refused, and the state before it could not be restored whole");
    }
    history.SetProjectVersion(version);
    return false;
}

// The readers of the settings, jobs and tools throw on values of the wrong
// kind: such a file is refused like any other.
bool AppProject::GuardedApplyState(const Json::Value& value) {
    // An exception can leave some managers changed and others not. Turning it into false lets
    // ConvertFromJsonValue treat it like any other refusal and restore the snapshot.
    try {
        return ApplyState(value);
    } catch (const std::exception& error) {
        spdlog::error("project refused: a stored value could not be read: {}", error.what());
        return false;
    }
}

bool AppProject::ApplyState(const Json::Value& value) {
    // Comes first because it fills the version that the history is given on the next line, and
    // both are in place before settings, jobs and protocols are read.
    Project::ConvertFromJsonValue(value);
    ModificationManager::Instance().SetProjectVersion(version);
    VersionModification::Instance().MoveModificationToJson();
    if (!GlobalParameterManager::Instance().ConvertJsonToSettingParameter(value["global_setting"])) {
        return false;
    }
    auto& jobs = job::JobManager::Instance();
    if (value.isMember("job")) {
        if (!jobs.ConvertFromJsonValue(value["job"])) {
            spdlog::error("project refused: its jobs could not be read");
            return false;
        }
    } else {
        spdlog::info("project without jobs: the jobs in memory are kept");
    }
    const Json::Value& sdk = value["sdk_server_setting"];
    const Json::Value& data = sdk["data_opt_setting"];
    const Json::Value& protocols = value["out_pro"];
    if (!outpro::ProtocolManager::Instance().ConvertFromJsonValue(
            protocols.isNull() ? Json::Value(Json::arrayValue) : protocols)) {
        spdlog::error("project refused: its output protocols could not be read");
        return false;
    }
    // The plain members follow after the managers have accepted their parts. They are assigned one
    // by one, so a port that throws leaves the earlier ones set, and the caller's snapshot puts
    // those back.
    runing_when_start_up = ReadBool(value, "runing_when_start_up");
    enable_sdk_server = ReadBool(sdk, "enable_sdk_server");
    enable_scan_data = data.isObject() && ReadBool(data, "enable_scan_data");
    enable_measure_block_data = data.isObject() && ReadBool(data, "enable_measure_block_data");
    // A "data_opt_setting" that is missing or no object counts as an empty one: its flags read
    // false and its ports 0, not the default ports, and the file is still accepted.
    const Json::Value none(Json::objectValue);
    const Json::Value& ports = data.isObject() ? data : none;
    sdk_server_ctrl_port = ReadPort(ports, "sdk_server_ctrl_port");
    sdk_server_data_port = ReadPort(ports, "sdk_server_data_port");
    sdk_server_notify_port = ReadPort(ports, "sdk_server_notify_port");
    return true;
}

}  // namespace Quorvane::project

namespace Quorvane::project {

bool AppProject::TraverseDataAllFileAndContent() {
    std::mt19937 generator{std::random_device{}()};
    // Both bounds have seven digits, so with the leading zero each code has eight characters, for
    // example 1234567 becomes "01234567".
    std::uniform_int_distribution<int> draw(1111111, 9999999);
    std::string mainSensorId;
    std::unordered_map<std::string, std::string> codes;
    std::unordered_set<std::string> used;
    for (const auto& id : LayoutDeviceIds(mainSensorId)) {
        if (id.empty()) {
            continue;
        }
        // No two devices share a code, or the export could not be mapped back.
        std::string code;
        do {
            code = "0" + std::to_string(draw(generator));
        } while (!used.insert(code).second);
        // An id that occurs twice in the layout keeps a single entry holding the code drawn last,
        // so one device never appears under two codes.
        codes[id] = code;
    }

    const std::filesystem::path folder = utility::filesystem::GetWorkingDirectory() + "/Data";
    std::error_code resolved;
    const std::filesystem::path realFolder = std::filesystem::weakly_canonical(folder, resolved);
    Json::Value content(Json::objectValue);
    std::uintmax_t total = 0;
    // With an error code the walk does not throw: a missing folder or a failing step sets it and
    // ends the loop, and the check after the loop tells that from a normal end.
    std::error_code code;
    for (std::filesystem::recursive_directory_iterator entry(folder, code), end; !code && entry != end;
         entry.increment(code)) {
        std::error_code kind;
        // This follows links, so a link to a regular file gets past it; where the link leads is
        // tested further down.
        if (!entry->is_regular_file(kind)) {
            continue;
        }
        const std::string path = entry->path().string();
        const std::string relative = entry->path().lexically_relative(folder).generic_string();
        // A link that leads out of the data folder is not exported.
        const std::filesystem::path target = std::filesystem::weakly_canonical(entry->path(), kind);
        // Compares whole path components. The target lies inside when all components of the folder
        // are matched, so "/a/Data2/x" does not count as inside "/a/Data" although the characters
        // agree.
        const auto inside = std::mismatch(realFolder.begin(), realFolder.end(), target.begin(), target.end());
        if (kind || resolved || inside.first != realFolder.end()) {
            spdlog::warn("data export: {} left out: it lies outside the data folder", relative);
            continue;
        }
        const std::uintmax_t size = entry->file_size(kind);
        // Compares with what is left instead of adding up first: with a limit of 100 and 70 used,
        // a file of 30 passes and one of 31 ends the export. A size that cannot be read ends it as
        // well, while a file whose text cannot be read is just left out.
        if (kind || size > kMaxDataExportBytes - total) {
            spdlog::error("data export refused: the data folder holds more than {} bytes",
                          kMaxDataExportBytes);
            return false;
        }
        std::string text;
        std::string error;
        if (!utility::filesystem::ReadTextFile(path, text, &error)) {
            spdlog::warn("data export: {} left out: {}", relative, error);
            continue;
        }
        total += text.size();
        // The name is searched within the relative path. Device info files have just the main
        // sensor's id replaced, settings and project files those of all devices, and files under
        // other names go out unchanged; "Project_3.json" does not contain "Project.json" and is
        // one of those.
        if (relative.find("DeviceInfo.json") != std::string::npos) {
            const auto found = codes.find(mainSensorId);
            if (found != codes.end()) {
                ReplaceDeviceId(text, mainSensorId, found->second);
            }
        } else if (relative.find("Settings.json") != std::string::npos ||
                   relative.find("Project.json") != std::string::npos) {
            for (const auto& [id, replacement] : codes) {
                ReplaceDeviceId(text, id, replacement);
            }
        }
        content[relative] = text;
    }
    if (code) {
        spdlog::error("data export refused: {} could not be walked: {}", folder.string(), code.message());
        return false;
    }
    auto exported = utility::JsonToSptrStdString(content);
    // Checked a second time because the JSON text is longer than the files together: it adds the
    // paths as keys and escapes quotes and line breaks.
    if (exported->size() > kMaxDataExportBytes) {
        spdlog::error("data export refused: its text would be longer than {} bytes", kMaxDataExportBytes);
        return false;
    }
    // Text and codes change together and just after all checks have passed, so a refused export
    // leaves the former pair, which still belongs together.
    data_content_text = std::move(exported);
    device_id_codes = std::move(codes);
    return true;
}

}  // namespace Quorvane::project
