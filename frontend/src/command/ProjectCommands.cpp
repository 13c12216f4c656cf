/*
 * Builds the requests of four commands and carries their answers into the models and the GUI
 * signals. WriteRequestKeys fills the request, and UpdateUI applies the reply and closes the
 * command on every path. The project command splits its work: ReadResult parses the image
 * beforehand and leaves the tree and job in members, which UpdateUI then only converts and
 * announces. The device and upload commands read their reply inside UpdateUI instead.
 * RegisterProjectCommands ties each GUID to its creator.
 */
#include "command/ProjectCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/CommandModels.h"
#include "command/CommandSteps.h"
#include "command/NetWorkObject.h"
#include "command/ReplyReader.h"
#include "common/desktop/TextUtility.h"
#include "common/utility/JsonText.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <QVector>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::command {

using namespace CommandObjectType;

namespace {

// The one GUID let past the busy handler. It has to equal the GUID under which the region command
// asks for the channel, or that command would be held back as well.
constexpr const char* kScanRoiGuid = "B183769F-7D8F-49C4-A6AC-CC234713A50F";

// A name the export may write below its folder: relative, without a ".." part.
bool SafeExportName(const std::string& name) {
    // The empty test comes first because front() needs a character. The colon test refuses drive
    // names such as "C:\Windows\x", which do not start with a separator.
    if (name.empty() || name.front() == '/' || name.front() == '\\' || (name.size() > 1 && name[1] == ':')) {
        return false;
    }
    std::size_t start = 0;
    // Walks the parts between separators of either kind. "c/../../up" gives "c", then "..", and is
    // refused; "d..e" is one part of four characters and passes. The bound includes size() so that
    // a name ending in a separator closes with an empty part, where compare() is still valid.
    while (start <= name.size()) {
        const std::size_t end = name.find_first_of("/\\", start);
        const std::size_t stop = end == std::string::npos ? name.size() : end;
        if (name.compare(start, stop - start, "..") == 0 && stop - start == 2) {
            return false;
        }
        start = stop + 1;
    }
    return true;
}

}  // namespace

ProjectGetCmd::ProjectGetCmd(const std::string& guid)
    : ResultReadingCommand(guid, 2, "GetProjectInfo", "Get Project Info") {
    // The only command here that sets its net type; the others keep what the base class gives
    // them.
    SetNetType(NET_READ);
}

void ProjectGetCmd::WriteRequestKeys(Json::Value& value) const {
    value["language_info"] = language_info_;
}

// Returns false only when project_info cannot be taken as text. A missing or empty text, or one
// that does not parse, still counts as read; UpdateUI tells these apart by project_text_ and
// project_.
bool ProjectGetCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    if (!reader.OptString("project_info", project_text_)) {
        reader.LogProblem();
        return false;
    }
    // Drops the tree and job of an earlier reply, so a text that fails to parse cannot be shown
    // with old data.
    project_.reset();
    job_.reset();
    if (!project_text_.empty()) {
        auto parsed = std::make_shared<Json::Value>();
        if (const auto project = CommandModels::Project()) {
            // The tree moves to project_ only after success, so a null project_ means an
            // unreadable image. Without a project model the text is still parsed, but no job is
            // prepared.
            if (project->PrepareFromText(project_text_, *parsed, job_)) {
                project_ = std::move(parsed);
            }
        } else if (utility::ParseJsonText(project_text_, *parsed)) {
            project_ = std::move(parsed);
        }
    }
    return true;
}

void ProjectGetCmd::UpdateUI() {
    const auto mapping = CommandModels::Mapping();
    const auto project = CommandModels::Project();
    auto* hub = Hub();
    if (!project_text_.empty() && mapping && project && hub) {
        // An unreadable image, such as "{broken", skips the whole block and leaves
        // SensorParamChanged as the only signal. An empty text sends not even that.
        if (project_) {
            // Has to run before the signals below: the tool list, device id and service settings
            // are all read back from the project model, not from the reply.
            project->ConvertWithPreparedJob(*project_, job_);
            NoteCurrentJob();
            const std::vector<ToolInfo> tools = SortedToolList(*project, true);
            emit hub->UpdateAllToolList(QVector<ToolInfo>(tools.begin(), tools.end()));
            if (project->HasCurrentJob()) {
                mapping->RefreshFromCurrentJob();
            }
            project->NotifyDeviceList();
            emit hub->SwitchDeviceByID(QString::fromStdString(project->GetActiveDeviceId()));
            emit hub->UpdateProfileShowControlInfo();
            const auto scanModels = CommandModels::ScanModels();
            // Type 1 marks a region edit that was interrupted; the handler then closes it before
            // another command may use the channel.
            if (scanModels && scanModels->GetRoiOperationType() == 1) {
                InstallActiveAreaBusyHandler();
            }
            const ProjectServiceSettings settings = project->GetServiceSettings();
            emit hub->UpdataStartupRuningState(settings.run_at_startup);
            emit hub->SdkServerEnableStateNotify(
                {settings.sdk_server_enable, {settings.scan_data_enable, settings.measure_data_enable}},
                {settings.control_port, settings.data_port, settings.notify_port});
            emit hub->UpdateNetWorkSetting(
                NetWork::NetWorkObject(settings.gateway, settings.mask, settings.ip));
        }
        emit hub->SensorParamChanged();
    }
    FinishUI();
}

void InstallActiveAreaBusyHandler() {
    // Instance() is asked for only while the manager exists; before startup or after destruction
    // the call does nothing.
    if (!CommandManager::IsStartedUp() || CommandManager::IsDestroyed()) {
        return;
    }
    // The handler captures nothing and looks the scan models up when it runs, so it depends
    // neither on the command that installed it nor on models that have gone since.
    CommandManager::Instance().SetBusyHandler(
        [] {
            if (const auto scanModels = CommandModels::ScanModels()) {
                scanModels->SetRoiOperationType(3);
                scanModels->SendActiveAreaModel();
            }
        },
        {kScanRoiGuid});
}

SwitchActiveDeviceCmd::SwitchActiveDeviceCmd(const std::string& guid)
    : ResultReadingCommand(guid, 15, "SwitchActiveDeviceCmd", "SwitchActiveDeviceCmd") {}

void SwitchActiveDeviceCmd::WriteRequestKeys(Json::Value& value) const {
    value["device_id"] = device_id_;
}

void SwitchActiveDeviceCmd::UpdateUI() {
    Json::Value reply;
    const auto scanModels = CommandModels::ScanModels();
    // BeginResult stands first, so the reply is taken even when there are no scan models to apply
    // it to.
    if (BeginResult(reply) && scanModels) {
        ReplyReader reader(reply, GetName());
        std::string deviceId;
        std::string parameters;
        // Without a device id the reply changes nothing; a model list that is
        // no text leaves only the walk out.
        if (reader.Has("device_id") && reader.String("device_id", deviceId)) {
            if (!reader.OptString("ret_param_serialize_string", parameters)) {
                // The problem is logged and the text cleared, which sends the code below down its
                // empty branch: the switch stays in force and the walk is skipped.
                reader.LogProblem();
                parameters.clear();
            }
            device_id_ = deviceId;
            // The model takes the new device before any signal goes out and before its model GUIDs
            // are asked for, so listeners that read it back find the new id.
            scanModels->SetActiveDeviceId(deviceId);
            auto* hub = Hub();
            if (hub) {
                emit hub->SwitchDeviceByID(QString::fromStdString(deviceId));
                for (const std::string& guid : scanModels->GetActiveDeviceModelGuids()) {
                    emit hub->UpdateScanSetting(QString::fromStdString(guid));
                }
            }
            // Both branches need the same pair type, hence the typed null pointer. The binding
            // also keeps the parsed tree alive, because models and show below point into it.
            const auto [ok, parsed] = parameters.empty()
                                          ? std::make_pair(false, std::shared_ptr<Json::Value>())
                                          : utility::StdStringToJson(parameters);
            const Json::Value* models = ok ? FindMember(*parsed, "models") : nullptr;
            // Without a models array the profile control is not applied and no parameter change is
            // marked either, even if profile_show_control is present.
            if (models != nullptr && models->isArray()) {
                WalkScanModels(GetName(), *models);
                if (const Json::Value* show = FindMember(*parsed, "profile_show_control")) {
                    ApplyProfileShowControl(*show);
                }
                MarkSensorParamChanged();
            }
        } else if (reader.Has("device_id")) {
            reader.LogProblem();
        }
    }
    FinishUpdateUI();
}

NotifyJobActiveToolRunTimeGuidCmd::NotifyJobActiveToolRunTimeGuidCmd(const std::string& guid)
    : ResultReadingCommand(guid, 13, "NotifyJobActiveToolRunTimeGuidCmd",
                           "NotifyJobActiveToolRunTimeGuidCmd") {}

void NotifyJobActiveToolRunTimeGuidCmd::WriteRequestKeys(Json::Value& value) const {
    value["active_tool_run_time_guid"] = active_tool_;
}

void NotifyJobActiveToolRunTimeGuidCmd::UpdateUI() {
    // Nothing from the reply is taken over; the step only closes the command.
    FinishUI();
}

ProjectDataUploadCmd::ProjectDataUploadCmd(const std::string& guid)
    : ResultReadingCommand(guid, 51, "ProjectDataUpload", "Project Data Upload") {}

void ProjectDataUploadCmd::WriteRequestKeys(Json::Value& /*value*/) const {}

// Each step that can fail writes its reason into failure, and the end of the method turns a
// non-empty reason into one signal. Files are exported only while failure is still empty.
void ProjectDataUploadCmd::UpdateUI() {
    Json::Value reply;
    auto* hub = Hub();
    // Whatever ends the upload without files ends the export page too.
    std::string failure;
    const bool read = BeginResult(reply);
    if (IsFailed()) {
        failure = "the sensor answered: " + GetFailureText();
    } else if (!read) {
        // Asked only after reading has failed, to tell an answer over the limit from a broken one.
        // The text may be missing, so the pointer is tested before its size. The shift by 20 turns
        // bytes into whole MiB.
        const auto text = GetReplyText();
        if (text && text->size() > MaxAnswerBytes()) {
            failure =
                "the sensor's data (" + std::to_string(text->size() >> 20) + " MiB) pass the " +
                std::to_string(MaxAnswerBytes() >> 20) +
                " MiB the desktop program reads in one answer; clear the recorded frames or record fewer, "
                "delete the jobs and files the scene does not need from the sensor and export again";
        } else {
            failure = "the sensor's answer cannot be read";
        }
    } else {
        ReplyReader reader(reply, GetName());
        std::string fileList;
        std::string scanData;
        Json::Value files;
        if (!reader.String("all_data_file_info", fileList) || !reader.String("scan_data_src_str", scanData)) {
            reader.LogProblem();
            // Both keys must be text; a reply with files but without scan data exports nothing.
            failure = "the sensor's answer holds no data files";
        } else if (!ParseTextMember(GetName(), reply, "all_data_file_info", files, true, MaxAnswerBytes())) {
            failure = "the sensor's data file list cannot be read";
        } else {
            std::vector<std::string> names = files.getMemberNames();
            std::sort(names.begin(), names.end());
            // Collected first and emitted later, so an entry that is no text, found after good
            // ones, cannot leave half an export behind.
            std::vector<std::pair<std::string, std::string>> exports;
            for (const std::string& name : names) {
                const Json::Value& content = files[name];
                if (!content.isString()) {
                    LogCommandProblem(GetName(),
                                      "the content of \"" + name + "\" is no text; nothing exported");
                    failure = "the content of \"" + name + "\" is no text";
                    break;
                }
                // The export writes these names to disk below its folder.
                if (!SafeExportName(name)) {
                    LogCommandProblem(GetName(),
                                      "file name \"" + name + "\" leaves the export folder; dropped");
                    continue;
                }
                exports.emplace_back(name, content.asString());
            }
            if (failure.empty() && hub) {
                file_list_text_ = std::move(fileList);
                scan_data_text_ = std::move(scanData);
                for (const auto& [name, content] : exports) {
                    // The lengths are passed along so that a zero byte inside a name or content
                    // does not cut the text short.
                    emit hub->ExportBackendFile(
                        QString::fromUtf8(name.data(), static_cast<int>(name.size())),
                        QString::fromUtf8(content.data(), static_cast<int>(content.size())));
                }
                emit hub->ExportScanDataInfo(QString::fromStdString(scan_data_text_));
                // Sent last, once the signals for the files and the scan data have gone out.
                emit hub->CompressExportedFile();
            }
        }
    }
    if (!failure.empty() && hub) {
        emit hub->ExportUploadFailed(QString::fromStdString(failure));
    }
    FinishUpdateUI();
}

// Each creator is given the GUID it is registered under, so a command made by the factory carries
// the same GUID as its key.
void RegisterProjectCommands(CommandFactory& factory) {
    factory.RegisterCmd(ProjectGetCmd::kGuid,
                        CommandFactory::MakeCreator<ProjectGetCmd>(ProjectGetCmd::kGuid));
    factory.RegisterCmd(SwitchActiveDeviceCmd::kGuid,
                        CommandFactory::MakeCreator<SwitchActiveDeviceCmd>(SwitchActiveDeviceCmd::kGuid));
    factory.RegisterCmd(NotifyJobActiveToolRunTimeGuidCmd::kGuid,
                        CommandFactory::MakeCreator<NotifyJobActiveToolRunTimeGuidCmd>(
                            NotifyJobActiveToolRunTimeGuidCmd::kGuid));
    factory.RegisterCmd(ProjectDataUploadCmd::kGuid,
                        CommandFactory::MakeCreator<ProjectDataUploadCmd>(ProjectDataUploadCmd::kGuid));
}

}  // namespace Quorvane::command
