#pragma once

// Builds the main window's five standard docks with their panels.

#include "common/desktop/GuiBuilder.h"

#include <functional>

namespace Quorvane::ui {

class SharedDockBuilder : public GuiBuilder {
    Q_OBJECT

public:
    using GuiBuilder::GuiBuilder;
    void Build(QMainWindow* window) override;

    // Makes the Scan dock's panel (the program installs the scan settings
    // panel); without one the dock holds an empty scroll area.
    using ScanPanelFactory = std::function<QWidget*(QMainWindow* window)>;
    static void SetScanPanelFactory(ScanPanelFactory factory);
};

}  // namespace Quorvane::ui
