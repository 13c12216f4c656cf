#pragma once

#include "Quorvane/project/Project.h"
#include "common/utility/Module.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane::job {
class Job;
}

namespace Quorvane::project {

// The sensor's project in memory and in "/Data/Vek/Project.json": global
// settings, jobs with their scan settings, the start-up flag, the SDK
// server settings and every job's output protocols. Starting it starts the
// managers that hold those pieces. Used on the core actor's thread only;
// the controls that change its flags and ports run there too.
class AppProject : public utility::Module<AppProject>, public Project {
public:
    static constexpr std::uint32_t kDefaultSdkCtrlPort = 10061;
    static constexpr std::uint32_t kDefaultSdkDataPort = 10062;
    static constexpr std::uint32_t kDefaultSdkNotifyPort = 10063;

    bool OpenProjectWithDefaultPath();
    // The result is also kept in is_save_job.
    bool SaveProjectWithDefaultPath();

    // The whole read is checked before anything is taken over, and a read
    // that fails half-way gives the state back as it was: the project is
    // opened whole or not at all.
    bool OpenProject(const std::string& path) override;
    // The whole text is built before the file is touched; a failed save
    // leaves the previous file as it was.
    bool SaveProject(const std::string& path) override;
    // Empty when the project with one more job of this stored form and scan
    // settings still fits what OpenProject reads at the next start, else why
    // not. Asked before a job is added: a project that has outgrown that
    // would be saved and then refused at the next start.
    std::string RoomForJob(const Json::Value& job, const Json::Value& scanSettings) const;
    // The most a project file may hold: what a start opens.
    static std::size_t MaxProjectBytes();

    bool InitProject() override;
    bool UpdateProject() override;
    bool UnInitProject() override { return false; }

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    // Every file below the data folder as one JSON text, device ids replaced
    // by fresh codes (data_content_text, device_id_codes). False, with the
    // last export kept, when the folder holds more than an export may carry.
    bool TraverseDataAllFileAndContent();

    // The file matches memory; cleared by every change of the project.
    bool is_save_job = true;
    bool runing_when_start_up = false;
    bool enable_sdk_server = false;
    bool enable_measure_block_data = false;
    bool enable_scan_data = false;
    std::string default_project_path;
    std::shared_ptr<std::string> data_content_text;
    std::unordered_map<std::string, std::string> device_id_codes;
    std::uint32_t sdk_server_notify_port = kDefaultSdkNotifyPort;
    std::uint32_t sdk_server_data_port = kDefaultSdkDataPort;
    std::uint32_t sdk_server_ctrl_port = kDefaultSdkCtrlPort;

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    // The project's state as the file holds it; with createDefaultJob false
    // no default job is made for the picture ("job" is left out).
    bool WriteState(Json::Value& value, bool createDefaultJob) const;
    bool ApplyState(const Json::Value& value);
    bool GuardedApplyState(const Json::Value& value);
};

// AppProject::RoomForJob of the running project for this job, with these
// scan settings or, without them, settings as large as the current job's.
// Empty when no project runs.
std::string ProjectRoomForJob(const job::Job& job, const Json::Value* scanSettings = nullptr);

}  // namespace Quorvane::project
