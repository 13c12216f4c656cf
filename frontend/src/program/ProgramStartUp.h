#pragma once

// What the desktop program is built from: every factory, source and
// meta-type its windows need, installed in one place. main calls it before
// the start page; every test that builds a window calls the same function,
// so a test sees the program's own wiring. A test that needs a double
// replaces one entry afterwards, through the same setter, and calls this
// again to put the program's entry back.

namespace Quorvane::ui {

class ProgramStartUp {
public:
    // The hub's value types and those of the dialogs and panels, so their
    // signals travel through queued connections. Safe to call again.
    static void RegisterMetaTypes();
    // The window's pages, docks, bars, dialogs and the start page, and the
    // main window's scan-mode and "custom_info" sources. Safe to call again:
    // it puts back whatever a test replaced.
    static void InstallProgramParts();
};

}  // namespace Quorvane::ui
