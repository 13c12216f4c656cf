/*
 * Commands enter a lock-free queue through PushCommand; ProcessCommands takes them out in batches,
 * runs the GUI step and finish callback where wanted, and passes those with logic work to
 * LogicModule. A push alone starts nothing: ProcessCommands has to be called again and again.
 */
#include "shell/UICmdRouter.h"

#include "command/VekCommand.h"
#include "shell/LogicModule.h"
#include "shell/UISignalsAndSlots.h"

#include <concurrentqueue/concurrentqueue.h>

#include <exception>

namespace Quorvane::ui {

struct UICmdRouter::Queue {
    // 192 is the room reserved up front, not a limit: enqueue allocates more when needed. Order
    // holds among one thread's pushes, not between threads.
    moodycamel::ConcurrentQueue<std::shared_ptr<command::VekCommand>> commands{192};
};

UICmdRouter::UICmdRouter() : queue_(std::make_unique<Queue>()) {}

UICmdRouter::~UICmdRouter() = default;

void UICmdRouter::PushCommand(const std::shared_ptr<command::VekCommand>& command) {
    if (command) {
        queue_->commands.enqueue(command);
    }
}

std::size_t UICmdRouter::GetQueueSize() const {
    return queue_->commands.size_approx();
}

std::size_t UICmdRouter::ProcessCommands() {
    std::size_t handled = 0;
    std::shared_ptr<command::VekCommand> command;
    while (handled < kCommandsPerCall && queue_->commands.try_dequeue(command)) {
        // Counted before the step runs, so a command that throws still uses one of the 20 places.
        ++handled;
        try {
            if (command->IsNeedUpdateUI()) {
                command->UpdateUI();
                command->CallFinishCallback();
            }
        } catch (const std::exception& error) {
            // One command's GUI step must not stop the others: it ends as failed.
            if (command->EndAsFailed(std::string("GUI step threw: ") + error.what())) {
                command->CallFinishCallback();
            }
            if (UISignalsAndSlots::IsStartedUp() && !UISignalsAndSlots::IsDestroyed()) {
                emit UISignalsAndSlots::Instance().LogMsg(QString("command %1 dropped: %2")
                                                              .arg(QString::fromStdString(command->GetName()))
                                                              .arg(error.what()));
            }
        }
        // Also asked after a step that threw. With no running logic module the command goes no
        // further.
        if (command->IsNeedRunLogic() && logic::LogicModule::IsStartedUp() &&
            !logic::LogicModule::IsDestroyed()) {
            logic::LogicModule::Instance().PushCommand(command);
        }
        // Gives up the router's share before the next command is taken.
        command.reset();
    }
    return handled;
}

}  // namespace Quorvane::ui
