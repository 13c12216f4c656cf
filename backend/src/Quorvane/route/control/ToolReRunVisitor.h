#pragma once

#include "Quorvane/core/IModuleVisitor.h"

#include <memory>

namespace Quorvane {

namespace command {
class VekCommand;
}

// Makes the core module run the current frame's tools once more in its next
// frame and marks the project as changed. With a command it first answers the desktop program with that
// command's result, from the core module, once the command's own core step
// has run there (a tool edit replaced by a newer request before it ended).
class ToolReRunVisitor : public IModuleVisitor {
public:
    explicit ToolReRunVisitor(std::shared_ptr<command::VekCommand> owedReply = nullptr);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;

private:
    std::shared_ptr<command::VekCommand> owed_reply_;
};

namespace route {

// The command's own JSON as the reply to the desktop program, unless the
// command says not to send.
void ReplyWithCommand(const command::VekCommand& edit);

}  // namespace route
}  // namespace Quorvane
