#pragma once

#include "Quorvane/command/Command.h"
#include "common/utility/Module.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Json {
class Value;
}

namespace Quorvane::command {

// Creates commands by their GUID. Filled once when the logic module's main
// loop begins, then only read (from several threads, without a lock).
class CommandFactory : public utility::Module<CommandFactory> {
public:
    using Creator = std::function<std::shared_ptr<Command>()>;

    bool RegisterCmd(const std::string& guid, Creator creator);
    std::shared_ptr<Command> CreateCommandByGuid(const std::string& guid) const;
    // Empty for an unknown GUID, for input that is not an object, and for a
    // command whose reader raised a reading error.
    std::shared_ptr<Command> CreateCommandFromJson(const Json::Value& value) const;
    std::string GetCommandGuidByJson(const Json::Value& value) const;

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
