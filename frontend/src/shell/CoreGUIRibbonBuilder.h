#pragma once

// Fills the main window's ribbon: "Manage", one checkable button per side
// panel, the output page's button, the accelerator mark and the sensor's
// CPU and memory displays. Panels find these widgets by object name.

#include "common/desktop/GuiBuilder.h"

namespace Quorvane::ui {

class CoreGUIRibbonBuilder : public GuiBuilder {
    Q_OBJECT

public:
    using GuiBuilder::GuiBuilder;
    void Build(QMainWindow* window) override;
};

}  // namespace Quorvane::ui
