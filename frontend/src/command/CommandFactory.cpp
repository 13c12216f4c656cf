#include "command/CommandFactory.h"

#include "command/VekCommand.h"
#include "common/desktop/TextUtility.h"

namespace Quorvane::command {

namespace {

std::function<void(CommandFactory&)>& TestFamilies() {
    static std::function<void(CommandFactory&)> families;
    return families;
}

}  // namespace

void CommandFactory::SetTestFamilies(std::function<void(CommandFactory&)> families) {
    TestFamilies() = std::move(families);
}

void CommandFactory::OnStartUp() {
    if (TestFamilies()) {
        TestFamilies()(*this);
    }
    RegisterCommandFamilies(*this);
}

void CommandFactory::OnShutDown() {
    creators_.clear();
}

bool CommandFactory::RegisterCmd(const std::string& guid, Creator creator) {
    if (!creator) {
        return false;
    }
    return creators_.emplace(guid, std::move(creator)).second;
}

std::shared_ptr<VekCommand> CommandFactory::CreateCommandByGuid(const std::string& guid) const {
    const auto found = creators_.find(guid);
    if (found == creators_.end()) {
        return nullptr;
    }
    std::shared_ptr<VekCommand> command = found->second();
    if (command) {
        command->SetRunTimeGuid(utility::CreateGuidString());
    }
    return command;
}

}  // namespace Quorvane::command
