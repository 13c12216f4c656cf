#pragma once

// Commands that move the project as a whole and select what the program
// looks at: the project image, the active sensor, the active tool, and the
// sensor's data files for an emulator scene.

#include "command/ResultReadingCommand.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::command {

class CommandFactory;
class IPreparedJob;

class ProjectGetCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "08AC8F2C-C128-4DB7-B152-A86993B4CCC5";
    explicit ProjectGetCmd(const std::string& guid = kGuid);
    void SetLanguageInfo(std::uint32_t language) { language_info_ = language; }
    const std::string& GetProjectText() const { return project_text_; }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

private:
    std::string project_text_;
    // The project text parsed on the logic thread, so the GUI step only reads
    // it; empty when the text is empty or does not parse.
    std::shared_ptr<Json::Value> project_;
    // Its current job, read on the logic thread too: the larger share of
    // the image's read stays out of the GUI thread's tick.
    std::shared_ptr<IPreparedJob> job_;
    // The main window asks in this language.
    std::uint32_t language_info_ = 38;
};

class SwitchActiveDeviceCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "8D4CE154-E047-4535-975B-75C737A003E7";
    explicit SwitchActiveDeviceCmd(const std::string& guid = kGuid);
    void SetDeviceId(std::string id) { device_id_ = std::move(id); }
    const std::string& GetDeviceId() const { return device_id_; }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::string device_id_;
};

class NotifyJobActiveToolRunTimeGuidCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "7F52E98D-9CDF-4998-BF8A-2205D744BFC9";
    explicit NotifyJobActiveToolRunTimeGuidCmd(const std::string& guid = kGuid);
    void SetActiveToolRunTimeGuid(std::string guid) { active_tool_ = std::move(guid); }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::string active_tool_;
};

class ProjectDataUploadCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "353DE6C4-CB4E-4CDB-A3A9-F83265BAAD49";
    // The answer carries the sensor's recorded frames, 40 MiB by default and
    // a third more as Base64, beside its data files (at most 16 MiB, escaped
    // twice): the one answer allowed past the common limit.
    static constexpr std::size_t kMaxUploadAnswerBytes = std::size_t{128} << 20;
    explicit ProjectDataUploadCmd(const std::string& guid = kGuid);
    void UpdateUI() override;
    std::size_t MaxAnswerBytes() const override { return kMaxUploadAnswerBytes; }

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::string file_list_text_;
    std::string scan_data_text_;
};

// The busy handler of an interrupted region edit: the active-area model goes
// out with operation type 3 before any other change; only a ScanROICmd passes.
void InstallActiveAreaBusyHandler();

void RegisterProjectCommands(CommandFactory& factory);

}  // namespace Quorvane::command
