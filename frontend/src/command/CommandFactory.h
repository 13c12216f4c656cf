#pragma once

#include "common/utility/Module.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane::command {

class VekCommand;

// Turns a command GUID into a new command object with a fresh run-time GUID.
// The registry is filled at start-up and emptied at shut-down; in between it
// is only read, from the GUI and the logic thread.
class CommandFactory : public utility::Module<CommandFactory> {
public:
    using Creator = std::function<std::shared_ptr<VekCommand>()>;

    // False for an empty creator or a GUID already registered (the first stays).
    bool RegisterCmd(const std::string& guid, Creator creator);
    // Exact, case-sensitive lookup; empty for an unknown GUID.
    std::shared_ptr<VekCommand> CreateCommandByGuid(const std::string& guid) const;

    // A creator of class T constructed with the GUID it stands under.
    template <class T>
    static Creator MakeCreator(const std::string& guid) {
        return [guid]() -> std::shared_ptr<VekCommand> { return std::make_shared<T>(guid); };
    }

    // Test seam: families registered before the built ones at every start-up,
    // so a test may stand its own creator (a recording one) under a built
    // GUID (the registry must not change once the logic thread reads it).
    // Set it while the factory is not running; an empty function removes it.
    static void SetTestFamilies(std::function<void(CommandFactory&)> families);

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<CommandFactory>;
    CommandFactory() = default;

    std::unordered_map<std::string, Creator> creators_;
};

// The command families this build registers, in registration order
// (CommandFamilies.cpp); run by the factory's start-up.
void RegisterCommandFamilies(CommandFactory& factory);

}  // namespace Quorvane::command
