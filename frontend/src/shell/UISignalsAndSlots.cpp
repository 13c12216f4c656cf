/*
 * Holds the hub's destructor; moc generates the bodies of the signals.
 */
#include "shell/UISignalsAndSlots.h"

namespace Quorvane::ui {

UISignalsAndSlots::~UISignalsAndSlots() = default;

}  // namespace Quorvane::ui
