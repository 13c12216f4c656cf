#pragma once

// Publications that carry several publications: a JSON batch and a
// message-pack bundle. Their sub-commands run their logic steps inside the
// batch's logic step and their GUI steps inside its GUI step, never passing
// through the command manager.

#include "command/VekCommand.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::command {

class CommandFactory;

class PublicationBatchCmd : public VekCommand {
public:
    // The most sub-commands one batch carries; a larger batch is dropped whole.
    static constexpr std::size_t kMaxSubCommands = 64;

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void UpdateUI() override;

    const std::vector<std::shared_ptr<VekCommand>>& GetSubCommands() const { return sub_commands_; }

protected:
    PublicationBatchCmd(const std::string& guid, const char* name);
    // Creates the command of the GUID, hands it the publication with the
    // step, runs its logic step and keeps it; false for an unknown GUID.
    bool RunSubCommand(const std::string& guid, std::string publication,
                       CommandObjectType::CommandState step);

    std::vector<std::shared_ptr<VekCommand>> sub_commands_;
};

class BatchJsonCmd : public PublicationBatchCmd {
public:
    static constexpr const char* kGuid = "87D80DA7-170C-4C45-A385-2DF1608430A1";
    explicit BatchJsonCmd(const std::string& guid = kGuid);
    void RunLogic() override;
};

class BatchPackCmd : public PublicationBatchCmd {
public:
    static constexpr const char* kGuid = "3FA1A283-430F-49F3-BB97-49D50010C451";
    explicit BatchPackCmd(const std::string& guid = kGuid);
    void RunLogic() override;

private:
    void RunPack(const std::string& pack);
};

void RegisterBatchCommands(CommandFactory& factory);

}  // namespace Quorvane::command
