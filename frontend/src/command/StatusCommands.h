#pragma once

// Published figures the program only shows: system status, pipeline
// counters, SDK clients and tool statistics; and the reset of the statistics.

#include "command/ResultReadingCommand.h"

#include <set>
#include <string>

namespace Quorvane::command {

class CommandFactory;

// A publication whose GUI step reads the message it was made for.
class StatusPublicationCmd : public VekCommand {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void RunLogic() override;

protected:
    StatusPublicationCmd(const std::string& guid, std::int32_t group, const char* name);
    // The publication parsed as an object; false when there is none.
    bool Publication(Json::Value& root) const;
};

class ScanSystemStatusCmd : public StatusPublicationCmd {
public:
    static constexpr const char* kGuid = "25CDE56B-D6E6-4E76-AB53-60A6C66D389B";
    explicit ScanSystemStatusCmd(const std::string& guid = kGuid);
    void UpdateUI() override;
};

class TrackStatisCmd : public StatusPublicationCmd {
public:
    static constexpr const char* kGuid = "CB3B806D-2B73-4ADA-B120-51A9F8B66515";
    explicit TrackStatisCmd(const std::string& guid = kGuid);
    void UpdateUI() override;
};

class SdkServerStatisCmd : public StatusPublicationCmd {
public:
    static constexpr const char* kGuid = "6B032D72-1DDD-40B1-84DB-112B83684A40";
    explicit SdkServerStatisCmd(const std::string& guid = kGuid);
    void UpdateUI() override;

private:
    std::set<std::string> control_clients_;
    std::set<std::string> data_clients_;
    std::set<std::string> notify_clients_;
};

class ParameterStatusStaticsCmd : public StatusPublicationCmd {
public:
    static constexpr const char* kGuid = "45818BBA-A308-48C6-B1C7-4DBCA213773A";
    explicit ParameterStatusStaticsCmd(const std::string& guid = kGuid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    void RunLogic() override;
    void UpdateUI() override;

private:
    std::string status_text_;
};

class ResetParameterStatusStaticsCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "801F3603-D655-4ED9-A141-3EFD71B75B0B";
    explicit ResetParameterStatusStaticsCmd(const std::string& guid = kGuid);
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
};

void RegisterStatusCommands(CommandFactory& factory);

}  // namespace Quorvane::command
