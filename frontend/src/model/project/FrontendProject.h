#pragma once

// The desktop program's image of the connected system's project: the
// current job with its tools, the lists of jobs, tools and devices, the
// display switches, the tools' draggable handles, the execution order and
// the SDK, network and saved-state settings. Filled from the backend's
// project reply and, for its job part, from job updates; restarted empty on
// every connection. While it runs it is the command layer's project image.
// GUI thread only, no lock.

#include "common/utility/IJsonConvertible.h"
#include "common/utility/Module.h"
#include "model/project/Job.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvane {
namespace command {
class IProjectImage;
}

class ToolList;
class JobList;
class DeviceList;
class ProfileShowControlInfo;
class ToolsInteractivePrimitives;

class FrontendProject : public utility::Module<FrontendProject>, public utility::IJsonConvertible {
public:
    // The image is never written back: false.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // Reads a whole project. Missing required members, or a wrongly typed
    // setting, give false with the image unchanged; a part that fails later
    // is dropped (the current job, the tool, job or device list) or kept as
    // it was (scan settings, handles, protocols, display switches), and the
    // result is false.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    // The current job of a project image, read into a fresh job; touches no
    // image state, so any thread may call it. Empty when it does not read.
    static std::shared_ptr<job::Job> ReadCurrentJob(const Json::Value& value);
    // The same with the job's tools read ahead (Job::ConvertWithReadTools).
    static std::shared_ptr<job::Job> ReadCurrentJob(const Json::Value& value,
                                                    const std::vector<job::Job::ReadTool>& tools);
    // ConvertFromJsonValue with the current job read ahead by ReadCurrentJob
    // from the same value (read is false when that read failed).
    bool ConvertWithReadJob(const Json::Value& value, std::shared_ptr<job::Job> job, bool read);
    // Replaces the job part from a job update; the new job becomes current
    // only when the whole document read, else the previous job, handles and
    // order stay and the result is false.
    bool UpdateJobFromJson(const Json::Value& value);
    // The job of a job update ("job_info") read into a fresh job; any
    // thread may call it. Empty when it does not read.
    static std::shared_ptr<job::Job> ReadUpdatedJob(const Json::Value& value);
    // UpdateJobFromJson with the job read ahead by ReadUpdatedJob from the
    // same document (read is false when that read failed).
    bool UpdateJobWithReadJob(const Json::Value& value, std::shared_ptr<job::Job> job, bool read);
    // The first device marked main sensor; empty when none is.
    std::string GetActiveDeviceId() const;

    // Empty when there is none; CurrentJob() is then an empty job.
    std::shared_ptr<job::Job> GetCurrentJob() const { return current_job_; }
    const job::Job& CurrentJob() const;
    std::shared_ptr<ToolList> GetToolList() const { return tool_list_; }
    std::shared_ptr<JobList> GetJobList() const { return job_list_; }
    std::shared_ptr<DeviceList> GetDeviceList() const { return device_list_; }
    std::shared_ptr<ToolsInteractivePrimitives> GetInteractivePrimitives() const {
        return interactive_primitives_;
    }
    std::shared_ptr<ProfileShowControlInfo> GetProfileShowControlInfo() const {
        return profile_show_control_;
    }

    std::string custom_info;
    std::string version;
    std::string active_device_id;
    bool is_save_job = true;
    bool runing_start_up = false;
    bool enable_sdk_server = false;
    bool enable_measure_block_data = false;
    bool enable_scan_data = false;
    std::uint32_t sdk_server_notify_port = 60003;
    std::uint32_t sdk_server_data_port = 60002;
    std::uint32_t sdk_server_ctrl_port = 60001;
    std::string gateway_address;
    std::string mask_address;
    std::string ip_address;
    std::unordered_map<std::string, std::uint32_t> tools_vek_order;
    std::vector<std::int64_t> project_record;
    std::int64_t active_pro_record_index = 0;

protected:
    // Starts the global, scan, tool-factory and protocol modules, creates the
    // empty switches and handles and registers with the command layer.
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<FrontendProject>;
    FrontendProject() = default;

    bool ReadSettings(const Json::Value& value);
    // The order of "tools_vek_order" (absent or null for none); false, order
    // unchanged, when an element does not read.
    bool ReadVekOrder(const Json::Value& value, std::unordered_map<std::string, std::uint32_t>& order) const;
    static bool ReadOutputProtocols(const Json::Value& value);

    std::shared_ptr<job::Job> current_job_;
    std::shared_ptr<ToolList> tool_list_;
    std::shared_ptr<JobList> job_list_;
    std::shared_ptr<DeviceList> device_list_;
    std::shared_ptr<ToolsInteractivePrimitives> interactive_primitives_;
    std::shared_ptr<ProfileShowControlInfo> profile_show_control_;
    std::shared_ptr<command::IProjectImage> registered_;
};

}  // namespace Quorvane
