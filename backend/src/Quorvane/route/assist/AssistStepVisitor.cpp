/*
 * Runs a derived class's step once in the reconstruction module and turns its outcome into one
 * finish notice. Returned text, a thrown exception and a dropped visitor all end in the same
 * report, which a flag limits to one.
 */
#include "Quorvane/route/assist/AssistStepVisitor.h"

#include "Quorvane/route/control/AssistControlBase.h"
#include "Quorvane/route/control/RouteMessages.h"

#include <exception>
#include <memory>
#include <utility>

namespace Quorvane {

AssistStepVisitor::AssistStepVisitor(const std::string& notifyName, std::string controlId,
                                     std::string droppedFailure)
    : IModuleVisitor(EModuleTyp_ReConstruction),
      notify_name_(notifyName),
      control_id_(std::move(controlId)),
      dropped_failure_(std::move(droppedFailure)) {}

void AssistStepVisitor::PreUpdate() {
    // Checked before Answer(), so a second pass does not repeat the step itself, not merely its
    // report.
    if (reported_ || cur_module_ != EModuleTyp_ReConstruction) {
        return;
    }
    std::string failure;
    std::string extension;
    try {
        extension = Answer();
    } catch (const std::exception& error) {
        // The extension stays empty here, because the assignment from Answer() did not complete.
        failure = error.what();
    }
    Report(std::move(failure), std::move(extension));
}

void AssistStepVisitor::OnDropped() {
    Report(dropped_failure_, {});
}

void AssistStepVisitor::Report(std::string failure, std::string extension) {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<AssistStepNotify>(notify_name_, control_id_, std::move(failure),
                                                        std::move(extension)));
}

}  // namespace Quorvane
