/*
 * Runs a client's switch through JobOperations::SwitchIndex and turns its empty failure text into
 * true.
 */
#include "Quorvane/route/control/JobIndexSwitchVisitor.h"

#include "Quorvane/route/control/JobOperations.h"

namespace Quorvane::route {

bool JobIndexSwitchVisitor::SwitchTo(std::uint32_t jobIndex) {
    return JobOperations(ImportingSensor{}).SwitchIndex(jobIndex).empty();
}

}  // namespace Quorvane::route
