/*
 * Holds the frontend's image of the sensor project and fills it from JSON. A full document passes
 * through ConvertWithReadJob, which checks the required members, commits the settings and then
 * replaces job, lists and switches step by step; a job document passes through
 * UpdateJobWithReadJob. Both accept a job read earlier, so the costly reading can be separated
 * from the step that changes the image. CommandFacingProject gives the commands access to all this
 * and checks that the image runs before touching it. OnStartUp must come first, since it starts
 * the managers and creates the members the readers rely on.
 */
#include "model/project/FrontendProject.h"

#include "command/CommandModels.h"
#include "command/RecordFieldReader.h"
#include "model/global/GlobalParameterManager.h"
#include "model/outpro/ProtocolManager.h"
#include "model/project/Job.h"
#include "model/project/ProfileShowControlInfo.h"
#include "model/project/ProjectLists.h"
#include "model/project/ProjectTextReader.h"
#include "model/project/ToolsInteractivePrimitives.h"
#include "model/tools/Tool.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

namespace Quorvane {

using command::RecordFieldReader;
using command::ReportRecordProblem;

namespace {

// Tested before Instance() is used, because the commands may call in before a module has started
// or after it is gone.
template <class M>
bool Runs() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

bool ImageRuns() {
    return Runs<FrontendProject>();
}

// Carries a job from a prepare call to the step that applies it. A null job inside means that
// reading was tried and failed, which differs from having no PreparedJob at all.
struct PreparedJob : command::IPreparedJob {
    std::shared_ptr<job::Job> job;
};

// The image as the commands' GUI steps see it.
class CommandFacingProject : public command::IProjectImage {
public:
    void SetSaved(bool saved) override {
        if (ImageRuns()) {
            FrontendProject::Instance().is_save_job = saved;
        }
    }
    bool HasCurrentJob() override {
        return ImageRuns() && FrontendProject::Instance().GetCurrentJob() != nullptr;
    }
    bool ApplyProfileShowControl(const Json::Value& value) override {
        const auto switches = ImageRuns() ? FrontendProject::Instance().GetProfileShowControlInfo() : nullptr;
        // Reads into the switches object already in use, whereas a full project read puts a new
        // object in its place.
        return switches && switches->ConvertFromJsonValue(value);
    }
    bool ConvertFromJsonValue(const Json::Value& value) override {
        return ImageRuns() && FrontendProject::Instance().ConvertFromJsonValue(value);
    }
    std::shared_ptr<command::IPreparedJob> PrepareCurrentJob(const Json::Value& value) override {
        // Needs no running image, because the static reader touches no member. The result is never
        // null; a failed read shows as a null job inside it.
        auto prepared = std::make_shared<PreparedJob>();
        prepared->job = FrontendProject::ReadCurrentJob(value);
        return prepared;
    }
    bool PrepareFromText(std::string_view text, Json::Value& value,
                         std::shared_ptr<command::IPreparedJob>& prepared) override {
        // Filled locally first, so the caller's pointer is set to the finished job on success and
        // to null when the text does not parse.
        auto made = std::make_shared<PreparedJob>();
        // The GUI step takes the job from here, not from the tree.
        const bool parsed = ProjectTextReader::Read(text, value, made->job, false);
        prepared = parsed ? std::move(made) : nullptr;
        return parsed;
    }
    bool ConvertWithPreparedJob(const Json::Value& value,
                                const std::shared_ptr<command::IPreparedJob>& prepared) override {
        // Three cases follow. Nothing prepared, or a foreign type, means the job is read from the
        // value now. A prepared job is used as it is. A prepared null job passes read as false, so
        // the failed read is not repeated and the image ends up without a current job.
        const auto* job = dynamic_cast<const PreparedJob*>(prepared.get());
        if (job == nullptr) {
            return ConvertFromJsonValue(value);
        }
        return ImageRuns() &&
               FrontendProject::Instance().ConvertWithReadJob(value, job->job, job->job != nullptr);
    }
    std::vector<command::CommandObjectType::ToolInfo> GetToolList() override {
        std::vector<command::CommandObjectType::ToolInfo> tools;
        // Without a running image or a tool list the result is simply empty.
        const auto list = ImageRuns() ? FrontendProject::Instance().GetToolList() : nullptr;
        if (list) {
            for (const auto& [guid, info] : list->tools) {
                tools.push_back({info->name, info->description, info->guid, std::string(), info->show_index,
                                 info->state});
            }
        }
        return tools;
    }
    std::string GetActiveDeviceId() override {
        return ImageRuns() ? FrontendProject::Instance().GetActiveDeviceId() : std::string();
    }
    void NotifyDeviceList() override {
        // The signal object is a module of its own, so it is checked separately from the image.
        if (ImageRuns() && Runs<ui::UISignalsAndSlots>()) {
            emit ui::UISignalsAndSlots::Instance().UpdateDeviceList(
                project::DeviceListObject(FrontendProject::Instance().GetDeviceList()));
        }
    }
    bool UpdateJobFromJson(const Json::Value& document) override {
        return ImageRuns() && FrontendProject::Instance().UpdateJobFromJson(document);
    }
    std::shared_ptr<command::IPreparedJob> PrepareJobUpdate(const Json::Value& document) override {
        auto prepared = std::make_shared<PreparedJob>();
        prepared->job = FrontendProject::ReadUpdatedJob(document);
        return prepared;
    }
    bool UpdateJobWithPreparedJob(const Json::Value& document,
                                  const std::shared_ptr<command::IPreparedJob>& prepared) override {
        // The same three cases as in ConvertWithPreparedJob: read now, use the prepared job, or
        // pass on the earlier failure without a second attempt.
        const auto* job = dynamic_cast<const PreparedJob*>(prepared.get());
        if (job == nullptr) {
            return UpdateJobFromJson(document);
        }
        return ImageRuns() &&
               FrontendProject::Instance().UpdateJobWithReadJob(document, job->job, job->job != nullptr);
    }
    command::ProjectServiceSettings GetServiceSettings() override {
        // A snapshot: later changes to the image do not reach it, and without a running image the
        // struct's own defaults are returned.
        command::ProjectServiceSettings settings;
        if (!ImageRuns()) {
            return settings;
        }
        const FrontendProject& image = FrontendProject::Instance();
        settings.run_at_startup = image.runing_start_up;
        settings.sdk_server_enable = image.enable_sdk_server;
        settings.scan_data_enable = image.enable_scan_data;
        settings.measure_data_enable = image.enable_measure_block_data;
        settings.control_port = image.sdk_server_ctrl_port;
        settings.data_port = image.sdk_server_data_port;
        settings.notify_port = image.sdk_server_notify_port;
        settings.gateway = image.gateway_address;
        settings.mask = image.mask_address;
        settings.ip = image.ip_address;
        return settings;
    }
};

// JsonCpp's const operator[] does not accept a string or number as its base, so those yield the
// null value here. That lets lookups be chained: with no sdk_server_state, the inner
// data_opt_setting reads as null too. The result refers into the value passed in, which must
// outlive it.
const Json::Value& Member(const Json::Value& value, const char* key) {
    return value.isObject() ? value[key] : Json::Value::nullSingleton();
}

}  // namespace

bool FrontendProject::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

const job::Job& FrontendProject::CurrentJob() const {
    // Lets callers take a reference without a null check; with no current job they see one shared
    // empty job.
    static const job::Job empty;
    return current_job_ ? *current_job_ : empty;
}

// Works in two phases: everything is read into locals, and the image is written only if no reader
// refused anything. A bad gateway_address, read last, therefore still leaves custom_info and the
// rest untouched.
bool FrontendProject::ReadSettings(const Json::Value& value) {
    FrontendProject& image = *this;
    RecordFieldReader reader(value, "project");
    // Starting from the present value keeps it when the member is absent; activeDevice starts
    // empty instead, so an old device id does not linger.
    std::string customInfo = image.custom_info;
    std::string activeDevice;
    bool saved = image.is_save_job;
    reader.String("custom_info", customInfo);
    reader.String("active_device_id", activeDevice);
    reader.Bool("is_save_job", saved);
    std::vector<std::int64_t> records = image.project_record;
    const Json::Value& recordList = value["project_record"];
    // An array replaces the list, so an empty one clears it; anything else leaves the records as
    // they are.
    if (recordList.isArray()) {
        records.clear();
        for (const Json::Value& record : recordList) {
            if (!record.isInt64()) {
                // For [1, "x", 3] the loop stops with only 1 in records. The refusal is counted,
                // and the sum below keeps this partial list out of the image.
                reader.Refuse("project_record", "holds an element that is no signed 64-bit number");
                break;
            }
            records.push_back(record.asInt64());
        }
    }
    std::int64_t activeRecord = image.active_pro_record_index;
    reader.Signed("active_pro_record_index", activeRecord);
    std::string readVersion;
    bool startUp = false;
    reader.String("version", readVersion);
    reader.Bool("runing_start_up", startUp);
    // Absent SDK members read as off and 0.
    bool sdkEnable = false;
    bool scanData = false;
    bool blockData = false;
    std::uint32_t ctrl = 0;
    std::uint32_t data = 0;
    std::uint32_t notify = 0;
    const Json::Value& sdk = Member(value, "sdk_server_state");
    RecordFieldReader sdkReader(sdk, "project sdk_server_state");
    sdkReader.Bool("enable_sdk_server", sdkEnable);
    RecordFieldReader optReader(Member(sdk, "data_opt_setting"), "project sdk data_opt_setting");
    optReader.Bool("enable_scan_data", scanData);
    optReader.Bool("enable_measure_block_data", blockData);
    optReader.Unsigned("sdk_server_ctrl_port", ctrl);
    optReader.Unsigned("sdk_server_data_port", data);
    optReader.Unsigned("sdk_server_notify_port", notify);
    std::string ip;
    std::string mask;
    std::string gateway;
    reader.String("ip_address", ip);
    reader.String("mask_address", mask);
    reader.String("gateway_address", gateway);
    // Each reader counts its own refusals, so all three have to be added up.
    if (reader.Refused() + sdkReader.Refused() + optReader.Refused() != 0) {
        ReportRecordProblem("project: a setting does not read; the image stays as it was");
        return false;
    }
    image.custom_info = std::move(customInfo);
    image.active_device_id = std::move(activeDevice);
    image.is_save_job = saved;
    image.project_record = std::move(records);
    image.active_pro_record_index = activeRecord;
    image.version = std::move(readVersion);
    image.runing_start_up = startUp;
    image.enable_sdk_server = sdkEnable;
    image.enable_scan_data = scanData;
    image.enable_measure_block_data = blockData;
    image.sdk_server_ctrl_port = ctrl;
    image.sdk_server_data_port = data;
    image.sdk_server_notify_port = notify;
    image.ip_address = std::move(ip);
    image.mask_address = std::move(mask);
    image.gateway_address = std::move(gateway);
    return true;
}

// Writes to order only on success. A missing or null list is a success that gives an empty order,
// while another type or one bad element fails the whole read.
bool FrontendProject::ReadVekOrder(const Json::Value& value,
                                   std::unordered_map<std::string, std::uint32_t>& order) const {
    const Json::Value& list = Member(value, "tools_vek_order");
    if (!list.isNull() && !list.isArray()) {
        ReportRecordProblem("project: \"tools_vek_order\" is no array; the order stays as it was");
        return false;
    }
    std::unordered_map<std::string, std::uint32_t> read;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        RecordFieldReader reader(list[i], "tools_vek_order[" + std::to_string(i) + "]");
        // An absent member reads as "" and 0.
        std::string guid;
        std::uint32_t position = 0;
        reader.String("run_time_guid", guid);
        reader.Unsigned("vek_order", position);
        if (reader.Refused() != 0) {
            return false;
        }
        // A GUID listed twice keeps its last position: 1 followed by 3 gives 3.
        read[guid] = position;
    }
    order = std::move(read);
    return true;
}

bool FrontendProject::ReadOutputProtocols(const Json::Value& value) {
    // The protocols are kept by the manager, not by the image, so without it there is nowhere to
    // put them and the read counts as failed.
    if (!Runs<outpro::ProtocolManager>()) {
        ReportRecordProblem("project: the protocol manager does not run; the protocols are not read");
        return false;
    }
    return outpro::ProtocolManager::Instance().UpdateFromJson(value);
}

std::shared_ptr<job::Job> FrontendProject::ReadCurrentJob(const Json::Value& value) {
    return ReadCurrentJob(value, {});
}

// Builds a new job and leaves the image alone, so it can run ahead of the step that installs it.
// Null covers a missing cur_job, a missing job member and a job that does not convert.
std::shared_ptr<job::Job> FrontendProject::ReadCurrentJob(const Json::Value& value,
                                                          const std::vector<job::Job::ReadTool>& tools) {
    const Json::Value& current = Member(value, "cur_job");
    if (!current.isObject() || !current.isMember("job")) {
        return nullptr;
    }
    auto job = std::make_shared<job::Job>();
    return job->ConvertWithReadTools(current["job"], tools) ? job : nullptr;
}

bool FrontendProject::ConvertFromJsonValue(const Json::Value& value) {
    // A null job with read set to true asks for the job to be read from the value.
    return ConvertWithReadJob(value, nullptr, true);
}

// Up to and including ReadSettings a failure leaves the image unchanged. After that, steps take
// effect one by one with no rollback, so false can mean a partly updated image: the settings and
// the job may be new while the later lists are still the old ones.
bool FrontendProject::ConvertWithReadJob(const Json::Value& value, std::shared_ptr<job::Job> readJob,
                                         bool read) {
    // "project_record" is not required: the sensor leaves it out while the
    // project has no saved state, and an absent list keeps the saved states.
    static const char* const kRequired[] = {"version",
                                            "jobs",
                                            "tools",
                                            "cur_job",
                                            "project_setting",
                                            "active_device_id",
                                            "is_save_job",
                                            "runing_start_up",
                                            "active_pro_record_index",
                                            "ip_address",
                                            "mask_address",
                                            "gateway_address",
                                            "profile_show_control"};
    if (!value.isObject()) {
        ReportRecordProblem("project: no object; the image stays as it was");
        return false;
    }
    // Only presence is checked here; a member holding null passes and is judged by its own reader
    // further down.
    for (const char* key : kRequired) {
        if (!value.isMember(key)) {
            ReportRecordProblem(std::string("project: no \"") + key + "\"; the image stays as it was");
            return false;
        }
    }
    const Json::Value& current = value["cur_job"];
    if (!current.isObject() || !current.isMember("job") || !current.isMember("scan_setting")) {
        ReportRecordProblem("project: \"cur_job\" lacks its job or scan settings; the image stays as it was");
        return false;
    }
    if (!ReadSettings(value)) {
        return false;
    }
    // A job read ahead is taken as it is; without one it is read here.
    auto job = read && !readJob ? ReadCurrentJob(value) : std::move(readJob);
    // The settings are already committed at this point. The old job is dropped rather than kept
    // beside them, while the lists from the previous read stay.
    if (!job) {
        current_job_.reset();
        return false;
    }
    // Installed before the scan settings are read: the GUID source set in OnStartUp goes through
    // CurrentJob(), so from here on it reports the new job.
    current_job_ = std::move(job);
    if (!Runs<scan::ScanParameterManager>() ||
        !scan::ScanParameterManager::Instance().ConvertJsonToSettingParameter(current["scan_setting"])) {
        return false;
    }
    current_job_->UpdateParameterToModel();
    // Read into the existing object. A failure here or in the protocols returns with the new job
    // still in place, unlike in UpdateJobWithReadJob.
    if (!interactive_primitives_->ConvertFromJsonValue(Member(current, "interactive_primitive"))) {
        return false;
    }
    if (!ReadOutputProtocols(Member(current, "output_protocol"))) {
        return false;
    }
    // Tools, jobs and devices follow one pattern: a new list is filled and only then published, so
    // holders of the old pointer keep an unchanged list. A failed read drops the member's old list
    // and ends the whole conversion.
    auto tools = std::make_shared<ToolList>();
    if (!tools->ConvertFromJsonValue(value["tools"])) {
        tool_list_.reset();
        return false;
    }
    tool_list_ = tools;
    auto jobs = std::make_shared<JobList>();
    if (!jobs->ConvertFromJsonValue(value["jobs"])) {
        job_list_.reset();
        return false;
    }
    job_list_ = jobs;
    auto devices = std::make_shared<DeviceList>();
    if (!devices->ConvertFromJsonValue(value["devices"])) {
        device_list_.reset();
        return false;
    }
    device_list_ = devices;
    // Optional: the outcome of the project settings does not enter the return value, and without
    // the manager they are skipped.
    if (Runs<GlobalParameterManager>()) {
        auto& global = GlobalParameterManager::Instance();
        global.ConvertJsonToSettingParameter(value["project_setting"]);
        global.UpdateParameterToModel();
    }
    std::unordered_map<std::string, std::uint32_t> order;
    // Cleared ahead of the read, so an order that does not read leaves none instead of the
    // previous project's; the conversion carries on either way.
    tools_vek_order.clear();
    if (ReadVekOrder(value, order)) {
        tools_vek_order = std::move(order);
    }
    auto switches = std::make_shared<ProfileShowControlInfo>();
    const bool switchesRead = switches->ConvertFromJsonValue(value["profile_show_control"]);
    // A record that did not read is dropped for an empty one: no switches.
    profile_show_control_ = switchesRead ? switches : std::make_shared<ProfileShowControlInfo>();
    return switchesRead;
}

std::shared_ptr<job::Job> FrontendProject::ReadUpdatedJob(const Json::Value& value) {
    if (!value.isObject()) {
        return nullptr;
    }
    auto job = std::make_shared<job::Job>();
    // The job sits directly under job_info here, not under cur_job as in the full project
    // document.
    return job->ConvertFromJsonValue(value["job_info"]) ? job : nullptr;
}

bool FrontendProject::UpdateJobFromJson(const Json::Value& value) {
    return UpdateJobWithReadJob(value, nullptr, true);
}

// Stricter than the full read: a failure in the object check, the job, the handles or the
// protocols resets the current job, so a caller never keeps a job whose companions did not read.
bool FrontendProject::UpdateJobWithReadJob(const Json::Value& value, std::shared_ptr<job::Job> readJob,
                                           bool read) {
    if (!value.isObject()) {
        current_job_.reset();
        ReportRecordProblem("job update: no object; no current job");
        return false;
    }
    // The job, then the handles, then the protocols; a failed step leaves no
    // current job, and the handles read before it stay.
    auto job = read && !readJob ? ReadUpdatedJob(value) : std::move(readJob);
    if (!job) {
        current_job_.reset();
        ReportRecordProblem("job update: the job does not read; no current job");
        return false;
    }
    current_job_ = std::move(job);
    // The order matters through the short circuit: if the handles do not read, the protocol
    // manager is not touched.
    if (!interactive_primitives_->ConvertFromJsonValue(value["interactinve_primitives"]) ||
        !ReadOutputProtocols(value["output_protocol"])) {
        current_job_.reset();
        ReportRecordProblem("job update: the document does not read whole; no current job");
        return false;
    }
    std::unordered_map<std::string, std::uint32_t> order;
    // The result is ignored on purpose of the empty start value: a list that does not read leaves
    // order empty, and the update still succeeds.
    ReadVekOrder(value, order);
    tools_vek_order = std::move(order);
    // Cleared only once the document has been applied, and before the signal, so directly
    // connected slots see the finished state with the saved flag off.
    is_save_job = false;
    if (Runs<ui::UISignalsAndSlots>()) {
        emit ui::UISignalsAndSlots::Instance().SensorParamChanged();
    }
    return true;
}

// Answers from the device list, not from the active_device_id setting: the first device marked as
// main sensor wins. No list or no such device gives an empty string.
std::string FrontendProject::GetActiveDeviceId() const {
    if (!device_list_) {
        return std::string();
    }
    for (const auto& [id, device] : device_list_->devices) {
        if (device->is_main_sensor) {
            return device->device_id;
        }
    }
    return std::string();
}

void FrontendProject::OnStartUp() {
    // The managers start first because the lines below already use the scan manager's instance and
    // later reads depend on the others.
    GlobalParameterManager::StartUp();
    scan::ScanParameterManager::StartUp();
    tools::ToolFactory::StartUp();
    outpro::ProtocolManager::StartUp();
    profile_show_control_ = std::make_shared<ProfileShowControlInfo>();
    interactive_primitives_ = std::make_shared<ToolsInteractivePrimitives>();
    // The source is asked at call time, not now, so it follows every change of job. It checks the
    // image itself, since the scan manager may ask while the image does not run.
    scan::ScanParameterManager::Instance().SetCurrentJobGuidSource(
        [] { return ImageRuns() ? FrontendProject::Instance().CurrentJob().GetGuid() : std::string(); });
    registered_ = std::make_shared<CommandFacingProject>();
    // Registered last, when the members the commands can reach have been created.
    command::CommandModels::SetProject(registered_);
}

void FrontendProject::OnShutDown() {
    // Withdrawn only if it is still the registered one, so a project that somebody else has set
    // since is left in place.
    if (command::CommandModels::Project() == registered_) {
        command::CommandModels::SetProject(nullptr);
    }
    registered_.reset();
    // The image's own objects are released while the managers are still up; those then shut down
    // in the reverse of their starting order.
    current_job_.reset();
    job_list_.reset();
    tool_list_.reset();
    device_list_.reset();
    profile_show_control_.reset();
    interactive_primitives_.reset();
    outpro::ProtocolManager::ShutDown();
    tools::ToolFactory::ShutDown();
    scan::ScanParameterManager::ShutDown();
    GlobalParameterManager::ShutDown();
}

}  // namespace Quorvane
