#pragma once

#include "common/utility/Module.h"

#include <QObject>

#include <cstddef>
#include <memory>

namespace Quorvane::command {
class VekCommand;
}

namespace Quorvane::ui {

// Carries commands from any thread to the GUI thread and runs their GUI step
// there; a command with logic work left goes back to the logic module.
class UICmdRouter : public QObject, public utility::Module<UICmdRouter> {
    Q_OBJECT

public:
    static constexpr std::size_t kCommandsPerCall = 20;

    UICmdRouter();
    ~UICmdRouter() override;

    // Any thread.
    void PushCommand(const std::shared_ptr<command::VekCommand>& command);
    // GUI thread only: at most kCommandsPerCall commands; how many were handled.
    std::size_t ProcessCommands();
    // The queue's approximate length.
    std::size_t GetQueueSize() const;

private:
    struct Queue;
    std::unique_ptr<Queue> queue_;
};

}  // namespace Quorvane::ui
