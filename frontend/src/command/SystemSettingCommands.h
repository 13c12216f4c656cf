#pragma once

// Small request commands of the sensor's own settings: run at start-up, the
// SDK servers' switches and ports, the profiles the views show, a tool
// parameter pinned to the statistics, and the reset of the backend's command
// state. What the GUI step reports is what the sensor answered.

#include "command/ResultReadingCommand.h"

#include <cstdint>
#include <string>

namespace Quorvane::command {

class CommandFactory;

class StartupRuningCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "6CE5F38D-8A94-409E-8502-0AEF54FEDB9A";
    explicit StartupRuningCmd(const std::string& guid = kGuid);
    void SetRuningStartUp(bool on) { runing_start_up_ = on; }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

private:
    bool runing_start_up_ = false;
};

class SdkServerSettingCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "48BD4DD7-A7A2-4466-9F58-E8947E5DF96F";
    explicit SdkServerSettingCmd(const std::string& guid = kGuid);
    struct Settings {
        bool server_enable = false;
        bool measure_data_enable = false;
        bool scan_data_enable = false;
        std::uint32_t control_port = 60001;
        std::uint32_t data_port = 60002;
        std::uint32_t notify_port = 60003;
    };
    void SetSettings(const Settings& settings) { settings_ = settings; }
    const Settings& GetSettings() const { return settings_; }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

private:
    Settings settings_;
};

class ShowProfileCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "F9D4DF9B-022B-4F7A-BA06-EE660972A84B";
    explicit ShowProfileCmd(const std::string& guid = kGuid);
    void SetProfile(std::uint32_t type, std::string name, bool show);
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

private:
    std::uint32_t profile_type_ = 0;
    std::string profile_name_;
    bool profile_show_ = false;
    std::string project_info_;
};

class StatisticsParamsPinCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "58688EA0-A877-419E-9F76-464099BCF439";
    explicit StatisticsParamsPinCmd(const std::string& guid = kGuid);
    void SetPin(std::string toolRunTimeGuid, std::string paramRunTimeGuid, bool pin);
    // Its own request form: false without either GUID or "tool_param_pin"
    // (members read before the missing one stay set).
    bool ConvertFromJsonValue(const Json::Value& value) override;
    const std::string& GetToolRunTimeGuid() const { return tool_runtime_guid_; }
    const std::string& GetParamRunTimeGuid() const { return param_runtime_guid_; }
    bool GetPin() const { return pin_; }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

private:
    std::string tool_runtime_guid_;
    std::string param_runtime_guid_;
    bool pin_ = false;
    bool pin_result_ = false;
};

class ResetCommandStateCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "D46E584C-B3BF-4A40-808F-D5F326D4BCE3";
    explicit ResetCommandStateCmd(const std::string& guid = kGuid);
    void SetCommandState(std::string text) { cmd_state_ = std::move(text); }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::string cmd_state_;
};

void RegisterSystemSettingCommands(CommandFactory& factory);

}  // namespace Quorvane::command
