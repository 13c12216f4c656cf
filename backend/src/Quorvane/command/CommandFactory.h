#pragma once

#include "Quorvane/command/Command.h"
#include "common/utility/Module.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Json {
class Value;
}

namespace Quorvane::command {

// Why a request became no command (error code of the refusal reply).
enum class ECommandRefusal : std::int32_t {
    None = 0,
    NotAnObject = 1,
    UnknownGuid = 2,
    ReadingError = 3,  // a value of the wrong kind or outside its range
    MissingKey = 4,    // the class's reader reported a required key missing
};

// A request read into a command, or the reason it was refused.
struct CommandReading {
    std::shared_ptr<Command> command;
    ECommandRefusal refusal = ECommandRefusal::None;
    std::string reason;
};

// Creates commands by their GUID. Filled once when the logic module's main
// loop begins, then only read (from several threads, without a lock).
class CommandFactory : public utility::Module<CommandFactory> {
public:
    using Creator = std::function<std::shared_ptr<Command>()>;

    bool RegisterCmd(const std::string& guid, Creator creator);
    std::shared_ptr<Command> CreateCommandByGuid(const std::string& guid) const;
    // A command only when it was read whole: empty for input that is not an
    // object, an unknown GUID, a reading error, a required key missing, and a
    // "group" other than the class's, so a half-read command never runs and
    // the control chosen by the group always fits the command's class.
    std::shared_ptr<Command> CreateCommandFromJson(const Json::Value& value) const;
    // The same, with the reason of a refusal for the requester's error reply.
    CommandReading ReadCommandFromJson(const Json::Value& value) const;
    std::string GetCommandGuidByJson(const Json::Value& value) const;
    // Every registered GUID, sorted.
    std::vector<std::string> GetRegisteredGuids() const;

protected:
    void OnShutDown() override { registry_.clear(); }

private:
    std::unordered_map<std::string, Creator> registry_;
};

namespace CmdUtility {
// Registers every command class of this build with the started factory.
void RegisterAllCmd();
// ("guid", "run_time_guid") of a request text; both empty unless the text is
// a JSON object holding both.
std::pair<std::string, std::string> GetCmdGuid(const std::string& request);
}  // namespace CmdUtility

}  // namespace Quorvane::command
