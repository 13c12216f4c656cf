#include "Quorvane/project/FrontendProject.h"

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/Tools/framework/ToolList.h"
#include "Quorvane/Tools/framework/ToolsInteractivePrimitives.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/JobList.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProfileShowControlInfo.h"
#include "Quorvane/project/ProjectRecord.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "common/utility/JsonText.h"

#include <utility>

namespace Quorvane {

namespace {

void WriteVekOrder(const std::unordered_map<std::string, std::uint32_t>& order, Json::Value& value) {
    for (const auto& [guid, position] : order) {
        Json::Value entry(Json::objectValue);
        entry["run_time_guid"] = guid;
        entry["vek_order"] = position;
        value["tools_vek_order"].append(std::move(entry));
    }
}

}  // namespace

bool DeviceInfo::ConvertToJsonValue(Json::Value& value) const {
    value["device_id"] = device_id;
    value["is_main_sensor"] = is_main_sensor;
    return true;
}

bool DeviceList::FlushDeviceList(const SensorLayoutInfoType& layout) {
    devices_.clear();
    auto own = std::make_shared<DeviceInfo>();
    own->device_id = std::get<1>(layout);
    own->is_main_sensor = true;
    devices_[own->device_id] = own;
    for (const auto& entry : std::get<3>(layout)) {
        auto assist = std::make_shared<DeviceInfo>();
        assist->device_id = entry.first;
        devices_.emplace(entry.first, std::move(assist));
    }
    return true;
}

bool DeviceList::ConvertToJsonValue(Json::Value& value) const {
    value["device_list"] = Json::Value();
    for (const auto& entry : devices_) {
        Json::Value device(Json::objectValue);
        if (!entry.second->ConvertToJsonValue(device)) {
            return false;
        }
        value["device_list"].append(std::move(device));
    }
    return true;
}

void FrontendProject::SetSensorLayout(SensorLayoutInfoType layout) {
    layout_ = std::move(layout);
}

void FrontendProject::OnStartUp() {
    tool_list_ = std::make_shared<ToolList>();
    job_list_ = std::make_shared<JobList>();
    device_list_ = std::make_shared<DeviceList>();
    interactive_primitives_ = std::make_shared<ToolsInteractivePrimitives>();
    profile_show_control_info_ = std::make_shared<ProfileShowControlInfo>();
}

void FrontendProject::OnShutDown() {
    tool_list_.reset();
    job_list_.reset();
    device_list_.reset();
    interactive_primitives_.reset();
    profile_show_control_info_.reset();
}

bool FrontendProject::FlushProfileShowControlInfo() {
    return profile_show_control_info_->FlushProfileShowControlInfo();
}

bool FrontendProject::FlushProject() {
    current_job_ = job::JobManager::Instance().GetDefaultJob();
    if (!job_list_->FlushJobList() || !tool_list_->FlushToolList() ||
        !device_list_->FlushDeviceList(layout_) ||
        !interactive_primitives_->FlushToolInteractivePrimitives() || !FlushProfileShowControlInfo()) {
        return false;
    }
    project::GlobalParameterManager::Instance().UpdateSettingToParameter();
    const auto& project = project::AppProject::Instance();
    runing_start_up_ = project.runing_when_start_up;
    enable_sdk_server_ = project.enable_sdk_server;
    enable_measure_block_data_ = project.enable_measure_block_data;
    enable_scan_data_ = project.enable_scan_data;
    sdk_server_ctrl_port_ = project.sdk_server_ctrl_port;
    sdk_server_data_port_ = project.sdk_server_data_port;
    sdk_server_notify_port_ = project.sdk_server_notify_port;
    UpdateJobToolsVekOrder();
    return true;
}

bool FrontendProject::ConvertToJsonValue(Json::Value& value) const {
    value["version"] = version_;
    value["active_device_id"] = setting::CoreSettingManager::Instance().ActiveDevice();
    value["is_save_job"] = project::AppProject::Instance().is_save_job;
    const auto job = current_job_.lock();
    if (!job) {
        return false;
    }
    const std::string& guid = job->GetGuid();
    value["runing_start_up"] = runing_start_up_;
    Json::Value& sdk = value["sdk_server_state"];
    sdk["enable_sdk_server"] = enable_sdk_server_;
    Json::Value& data = sdk["data_opt_setting"];
    data["enable_scan_data"] = enable_scan_data_;
    data["enable_measure_block_data"] = enable_measure_block_data_;
    data["sdk_server_ctrl_port"] = sdk_server_ctrl_port_;
    data["sdk_server_data_port"] = sdk_server_data_port_;
    data["sdk_server_notify_port"] = sdk_server_notify_port_;
    {
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        value["ip_address"] = settings.interface_address_;
        value["mask_address"] = settings.interface_mask_;
        value["gateway_address"] = settings.interface_gateway_;
    }
    auto& scans = scan::ScanParameterManager::Instance();
    scans.UpdateSettingToParameter(guid);
    Json::Value& current = value["cur_job"];
    if (!job->ConvertToJsonValue(current["job"]) ||
        !scans.ConvertSettingParameterToJson(guid, current["scan_setting"]) ||
        !interactive_primitives_->ConvertToJsonValue(current["interactive_primitive"]) ||
        !outpro::ProtocolManager::Instance().ExportProtoclos(guid, current["output_protocol"])) {
        return false;
    }
    if (!tool_list_->ConvertToJsonValue(value["tools"]) || !job_list_->ConvertToJsonValue(value["jobs"]) ||
        !device_list_->ConvertToJsonValue(value["devices"])) {
        return false;
    }
    Json::Value& show = value["profile_show_control"];
    show = Json::Value(Json::objectValue);
    if (!profile_show_control_info_->ConvertToJsonValue(show)) {
        return false;
    }
    auto& global = project::GlobalParameterManager::Instance();
    global.UpdateSettingToParameter();
    if (!global.ConvertSettingParameterToJson(value["project_setting"])) {
        return false;
    }
    WriteVekOrder(tools_vek_order_, value);
    return ProjectRecord::Instance().ConvertToJsonValue(value);
}

std::shared_ptr<std::string> FrontendProject::MakeJobUpdateInfo() {
    const auto job = job::JobManager::Instance().GetDefaultJob();
    current_job_ = job;
    if (!job) {
        return nullptr;
    }
    scan::ScanParameterManager::Instance().UpdateSettingToParameter(job->GetGuid());
    Json::Value value(Json::objectValue);
    if (!job->ConvertToJsonValue(value["job_info"]) ||
        !interactive_primitives_->FlushToolInteractivePrimitives() ||
        !interactive_primitives_->ConvertToJsonValue(value["interactinve_primitives"]) ||
        !outpro::ProtocolManager::Instance().ExportProtoclos(job->GetGuid(), value["output_protocol"])) {
        return nullptr;
    }
    UpdateJobToolsVekOrder();
    WriteVekOrder(tools_vek_order_, value);
    return utility::JsonToSptrStdString(value);
}

void FrontendProject::UpdateJobToolsVekOrder() {
    tools_vek_order_.clear();
    const auto job = current_job_.lock();
    if (!job) {
        return;
    }
    const auto& sequence = job->GetRunSequence();
    for (std::uint32_t position = 0; position < sequence.size(); ++position) {
        if (sequence[position]) {
            tools_vek_order_[sequence[position]->GetRunTimeGuid()] = position;
        }
    }
}

}  // namespace Quorvane
