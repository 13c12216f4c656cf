#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/core/IStateNotify.h"

#include <memory>
#include <string>

namespace Quorvane {

namespace command {
class VekCommand;
}

// The command has run; finish_tag names the waiter that sent it (empty when
// it set none), so that a later waiter never ends on an earlier command.
class VekCmdFinishedNotify : public IStateNotify {
public:
    explicit VekCmdFinishedNotify(std::string finishTag);
    std::string finish_tag;
};

// Carries one command between the logic and the core module until it has
// no core step left, then tells the hub it is done. The request handler that
// sent it waits for that notification; the visitor posts it exactly once,
// also when it is dropped on its way or a step of the command fails (the
// command then carries the error).
class VekCmdLogicAndCoreVisitor : public IModuleVisitor {
public:
    explicit VekCmdLogicAndCoreVisitor(std::shared_ptr<command::VekCommand> command);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override;
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    const std::shared_ptr<command::VekCommand>& Command() const { return command_; }
    bool Finished() const { return finished_; }
    // Set before the visitor is posted.
    void SetFinishTag(std::string tag) { finish_tag_ = std::move(tag); }
    const std::string& FinishTag() const { return finish_tag_; }

private:
    template <class Step>
    void RunStep(const char* stage, Step step);
    void Finish();

    std::shared_ptr<command::VekCommand> command_;
    bool failed_ = false;
    bool finished_ = false;
    std::string finish_tag_;
};

}  // namespace Quorvane
