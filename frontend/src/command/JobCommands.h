/*
 * Describes requests to the sensor as small classes that share one cycle: setters fill fields,
 * WriteRequestKeys puts those fields into the request, ReadResult takes members out of the answer
 * and UpdateUI hands the outcome to the interface. The setters therefore have to run before the
 * request is written. Delete, switch and import differ just in the arguments they give to
 * ProjectAnswerJobCmd, while JobManageCmd selects its work by a job type at run time.
 * PlayStateParameterRealTimeCmd also has a RunLogic step, and LogMsgCmd stands outside the cycle
 * because it declares no request or answer members.
 */
#pragma once

// Commands on the jobs of the sensor's project: create, switch, rename,
// move, delete, import, export and save, the published play state, and the
// log-text carrier. A job change applies the project text the sensor answers
// with to the project image and rebuilds the tool list from it.

#include "command/ResultReadingCommand.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::command {

class CommandFactory;

class CurrentJobGetCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "F97B35F2-A95E-43EC-A880-3D0B210EDE1C";
    explicit CurrentJobGetCmd(const std::string& guid = kGuid);
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
};

// Delete, switch and import: the answer's project text replaces the project image.
class ProjectAnswerJobCmd : public ResultReadingCommand {
public:
    void SetJobInfo(std::string text) { job_info_ = std::move(text); }
    const std::string& GetProjectInfo() const { return project_info_; }
    void UpdateUI() override;

protected:
    ProjectAnswerJobCmd(const std::string& guid, const char* name, const char* requestKey,
                        bool keepToolState);
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

    // Holds a job guid for delete and switch but a whole job text for import; request_key_ decides
    // the key it is sent under, job_guid or job_string.
    std::string job_info_;
    std::string project_info_;

private:
    // Not owned and not copied, so the constructor must be given text that outlives the command,
    // such as a string literal.
    const char* request_key_;
    // When false, the rebuilt tool list goes out with the tool states at 0; a tool with state 2
    // stays at 2 after a switch and reads 0 after a delete or import.
    bool keep_tool_state_;
};

class DeleteJobCmd : public ProjectAnswerJobCmd {
public:
    static constexpr const char* kGuid = "FB943FFE-484E-44D3-9300-0B94B06072C6";
    explicit DeleteJobCmd(const std::string& guid = kGuid);
};

class SwitchJobCmd : public ProjectAnswerJobCmd {
public:
    static constexpr const char* kGuid = "A0FC8AAA-75DE-4528-8045-457FA1888288";
    explicit SwitchJobCmd(const std::string& guid = kGuid);
};

class ImportJobCmd : public ProjectAnswerJobCmd {
public:
    static constexpr const char* kGuid = "9E7B61F9-8BDE-4E87-8C4B-29EB1FDD126A";
    explicit ImportJobCmd(const std::string& guid = kGuid);
    // Writes the same field as SetJobInfo, so the later of the two calls wins.
    void SetJobString(std::string text) { job_info_ = std::move(text); }
};

class ExportJobCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "D7EAB4C6-5448-4F5B-991A-43A4362BE01A";
    explicit ExportJobCmd(const std::string& guid = kGuid);
    const std::string& GetJobString() const { return job_string_; }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

private:
    std::string job_string_;
};

class JobManageCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "3CF8395E-4AB1-4F94-9BE0-751A82AE61E1";
    // The values are spelled out because 3 has no enumerator, and counting on from kDelete would
    // give kImport the wrong number.
    enum JobType : std::uint32_t {
        kCreate = 0,
        kSwitch = 1,
        kDelete = 2,
        kImport = 4,
        kRename = 5,
        kMove = 6,
    };
    explicit JobManageCmd(const std::string& guid = kGuid);
    void SetJobInfo(std::string text) { job_info_ = std::move(text); }
    void SetJobType(std::uint32_t type) { job_type_ = type; }
    void SetImportName(std::string name) { import_name_ = std::move(name); }
    void SetJobIndex(std::int32_t index) { job_index_ = index; }
    // Once a project was applied, this marks it unsaved before emitting signals, except for
    // kSwitch, which leaves the flag alone.
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::string job_info_;
    // Without SetJobType the command acts as a switch.
    std::uint32_t job_type_ = kSwitch;
    std::string import_name_;
    std::int32_t job_index_ = 0;
};

class SaveCurrentJobCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "F91F58DA-563B-4F90-B44D-D00A5D941EE6";
    explicit SaveCurrentJobCmd(const std::string& guid = kGuid);
    void SetSaveFlag(bool save) { save_flag_ = save; }
    void SetTimestamp(std::uint64_t timestamp) { timestamp_ = timestamp; }
    const std::vector<std::uint64_t>& GetProjectRecords() const { return project_records_; }
    std::uint64_t GetActiveRecordIndex() const { return active_record_index_; }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

private:
    bool save_flag_ = false;
    std::uint64_t timestamp_ = 0;
    std::vector<std::uint64_t> project_records_;
    // Position in project_records_, counted from 0; it stays 0 when the answer names none.
    std::uint64_t active_record_index_ = 0;
};

// The play state the sensor publishes, written into the global play-state model.
class PlayStateParameterRealTimeCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "799808FA-1A7E-4EB6-875B-6EC5B02E7580";
    explicit PlayStateParameterRealTimeCmd(const std::string& guid = kGuid);
    void RunLogic() override;
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::string batch_text_;
};

// A log line or a subscription record text on its way to the hub; made by
// the logic module, never by the factory.
class LogMsgCmd : public QObject, public VekCommand {
    Q_OBJECT

public:
    static constexpr const char* kGuid = "567CB5DE-951B-4928-90F2-393F9AFF7E8D";
    enum Kind : std::uint8_t { kLogText = 0, kSubscriptionRecord = 1 };
    explicit LogMsgCmd(std::uint8_t kind);
    void SetText(std::shared_ptr<QString> text) { text_ = std::move(text); }
    // Does nothing while no text is set or when the kind is neither of the two enumerators.
    void UpdateUI() override;

private:
    std::shared_ptr<QString> text_;
    std::uint8_t kind_;
};

void RegisterJobCommands(CommandFactory& factory);

}  // namespace Quorvane::command
