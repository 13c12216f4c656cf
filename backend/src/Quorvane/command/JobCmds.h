#pragma once

#include "Quorvane/command/Command.h"

#include <cstdint>
#include <memory>
#include <string>

// Job and project commands: which job is current, switching, deleting,
// importing and exporting jobs, saving, the job list operations, the job
// state, the run-at-start-up switch, the active tool and the project's data
// files. The executable ones work on the project store in the core module's
// hooks (JobCommandStore); the others carry values for their controls.
namespace Quorvane::command {

class CurrentJobGetCmd : public VekCommand {
public:
    explicit CurrentJobGetCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInCoreModulePost() override;

    std::string current_job_info;
};

// Shared by the commands whose answer is the project view.
class ProjectAnswerCmd : public VekCommand {
public:
    ProjectAnswerCmd(const std::string& guid, const char* name, const char* description, std::int32_t group);
    bool ConvertToJsonValue(Json::Value& value) const override;

    std::string project_info;

protected:
    // The project view's text; kept as it was when the view cannot be made.
    void ProduceProjectText();
};

class SwitchJobCmd : public ProjectAnswerCmd {
public:
    explicit SwitchJobCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void VekInCoreModulePre() override;

    std::string job_guid;
};

class DeleteJobCmd : public ProjectAnswerCmd {
public:
    explicit DeleteJobCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void VekInCoreModulePre() override;

    std::string job_guid;
};

class ImportJobCmd : public ProjectAnswerCmd {
public:
    explicit ImportJobCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void VekInCoreModulePre() override;

    std::string job_string;
};

class ProjectGetCmd : public ProjectAnswerCmd {
public:
    explicit ProjectGetCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void VekInCoreModulePost() override;

    std::int32_t language_info = 0;
};

// The control fills both texts; the command's hook does nothing.
class ProjectDataUploadCmd : public VekCommand {
public:
    explicit ProjectDataUploadCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInCoreModulePost() override {}

    std::string all_data_file_info;
    std::string scan_data_src_str;
};

// Served under group 32, which its sender sets.
class ExportJobCmd : public DataCommand {
public:
    explicit ExportJobCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;

    std::string job_string;
};

// Its answer is the envelope alone.
class SaveCurrentJobCmd : public DataCommand {
public:
    explicit SaveCurrentJobCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;

    bool is_save_job = true;
    std::uint64_t timestamp = 0;
};

class JobManageCmd : public DataCommand {
public:
    explicit JobManageCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string job_info;
    std::string import_name;
    std::int32_t job_type = 0;
    // The index a move gives the current job ("job_index"); -1 when the
    // request carries none or one that is no job index, so that the move is
    // answered as a failed operation instead of the whole request refused.
    std::int64_t job_index = -1;
    // Attached by the job-management control; an answer without one carries
    // an empty text.
    std::shared_ptr<std::string> project_info;
};

class JobStateCmd : public DataCommand {
public:
    explicit JobStateCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    // Reading replaces the text, not the object its holders share.
    std::shared_ptr<std::string> job_state_str = std::make_shared<std::string>();
};

class StartupRuningCmd : public DataCommand {
public:
    explicit StartupRuningCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    bool runing_start_up = false;
};

class NotifyJobActiveToolRunTimeGuidCmd : public DataCommand {
public:
    explicit NotifyJobActiveToolRunTimeGuidCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string active_tool_run_time_guid;
};

}  // namespace Quorvane::command
