#pragma once

// Registers the program's compiled-in icons and translations (they live in
// a static library, so the program and its tests register them once).

namespace Quorvane::ui {

void InitFrontendResources();

}  // namespace Quorvane::ui
