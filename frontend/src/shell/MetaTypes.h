#pragma once

namespace Quorvane::ui {

// Registers the value types the hub's signals carry between threads (and in
// QVariant), the fully qualified name first and the short name the signal
// declarations use as its alias. Run once by main before any window.
void RegisterHubMetaTypes();

}  // namespace Quorvane::ui
