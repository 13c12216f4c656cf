/*
 * Turns GUIDs and received bytes into command objects. Start-up fills a registry with one creator
 * per class; the buffer methods read the leading GUID, look its creator up and let the new command
 * unpack itself. Payloads take the same path with one flag changed, which keeps a reply inside a
 * reply from being followed further.
 */
#include "accelerator/service/CommandFactory.h"

#include "accelerator/service/AcceleratorCommands.h"
#include "accelerator/service/MsgpackCodec.h"

namespace Accelerator {

namespace {

template <class C>
CommandFactory::Creator CreatorOf() {
    return [] {
        auto command = std::make_shared<C>();
        // Pack writes this member, so a command must carry it before it is sent.
        command->guid = C::kGuid;
        return command;
    };
}

}  // namespace

void CommandFactory::OnStartUp() {
    RegisterCommand(AddAcceleratorCommand::kGuid, CreatorOf<AddAcceleratorCommand>());
    RegisterCommand(RemoveAcceleratorCommand::kGuid, CreatorOf<RemoveAcceleratorCommand>());
    RegisterCommand(AcceleratorFrontendCommand::kGuid, CreatorOf<AcceleratorFrontendCommand>());
    RegisterCommand(GetVersionCommand::kGuid, CreatorOf<GetVersionCommand>());
    RegisterCommand(VersionInfoCommand::kGuid, CreatorOf<VersionInfoCommand>());
    RegisterCommand(RepCommand::kGuid, CreatorOf<RepCommand>());
    RegisterCommand(HeartbeatCommand::kGuid, CreatorOf<HeartbeatCommand>());
}

void CommandFactory::OnShutDown() {
    registry_.clear();
}

bool CommandFactory::RegisterCommand(const std::string& guid, Creator creator) {
    // An empty std::function would throw when called, so it is refused at registration.
    if (!creator || registry_.count(guid) != 0) {
        return false;
    }
    registry_.emplace(guid, std::move(creator));
    return true;
}

std::shared_ptr<Command> CommandFactory::CreateCommandByGuid(const std::string& guid) const {
    const auto found = registry_.find(guid);
    return found == registry_.end() ? nullptr : found->second();
}

std::shared_ptr<Command> CommandFactory::CreateCommandFromBuffer(const char* bytes, std::size_t count) const {
    return Create(bytes, count, false);
}

std::shared_ptr<Command> CommandFactory::CreatePayloadFromBuffer(const char* bytes, std::size_t count) const {
    return Create(bytes, count, true);
}

std::shared_ptr<Command> CommandFactory::Create(const char* bytes, std::size_t count, bool asPayload) const {
    if (count == 0) {
        return nullptr;
    }
    std::size_t offset = 0;
    std::string guid;
    // This pass over the GUID picks the class; Unpack starts again from the first byte and stores
    // it.
    if (!codec::ReadText(bytes, count, offset, guid)) {
        return nullptr;
    }
    std::shared_ptr<Command> command = CreateCommandByGuid(guid);
    if (!command) {
        return nullptr;
    }
    if (asPayload) {
        // Has to happen before Unpack, which is where a reply would go on to its payload.
        if (auto* reply = dynamic_cast<RepCommand*>(command.get())) {
            reply->read_payload = false;
        }
    }
    // A body that ends early leaves the remaining fields at their defaults.
    command->Unpack(bytes, count);
    return command;
}

}  // namespace Accelerator
