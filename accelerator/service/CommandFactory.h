#pragma once

#include "accelerator/service/Command.h"
#include "accelerator/service/Module.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Accelerator {

// Maps the GUID of every accelerator command class to its creator. Written
// only by the module's start-up and shut-down; read without a lock between.
class CommandFactory : public utility::Module<CommandFactory> {
public:
    using Creator = std::function<std::shared_ptr<Command>()>;

    CommandFactory() = default;
    ~CommandFactory() override = default;

    // False, and nothing changes, for an empty creator or a GUID already
    // registered.
    bool RegisterCommand(const std::string& guid, Creator creator);
    // A new command with its defaults; empty for an unregistered GUID.
    std::shared_ptr<Command> CreateCommandByGuid(const std::string& guid) const;
    // The command the bytes hold; empty for no bytes, a leading nil or an
    // unregistered GUID. Malformed bytes raise the msgpack decoding errors.
    std::shared_ptr<Command> CreateCommandFromBuffer(const char* bytes, std::size_t count) const;
    // As CreateCommandFromBuffer, for the payload carried by a reply: a reply
    // found there keeps its own payload undecoded.
    std::shared_ptr<Command> CreatePayloadFromBuffer(const char* bytes, std::size_t count) const;

    // Registers the seven command classes.
    void OnStartUp() override;
    void OnShutDown() override;

private:
    std::shared_ptr<Command> Create(const char* bytes, std::size_t count, bool asPayload) const;

    std::unordered_map<std::string, Creator> registry_;
};

}  // namespace Accelerator
