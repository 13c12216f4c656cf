#pragma once

// Fills the main window's ribbon: "Manage", one checkable button per side
// panel, the output page's button, the accelerator mark and the sensor's
// CPU and memory displays. Panels find these widgets by object name.

#include "common/desktop/GuiBuilder.h"

#include <functional>

class QWidget;

namespace Quorvane::ui {

class CoreGUIRibbonBuilder : public GuiBuilder {
    Q_OBJECT

public:
    using GuiBuilder::GuiBuilder;
    void Build(QMainWindow* window) override;

    // Makes the ribbon's right-hand panel (the program's job and record
    // strip); none is set when unset.
    using SidePanelFactory = std::function<QWidget*(QWidget* parent)>;
    static void SetSidePanelFactory(SidePanelFactory factory);
    // Makes the output page at the view stack's index 1 (the program's
    // output panel); an empty page holds the index when unset.
    using OutputPanelFactory = std::function<QWidget*()>;
    static void SetOutputPanelFactory(OutputPanelFactory factory);
    // What "Manage" opens, and how the window drops it when the language
    // changes; unset, "Manage" only tells the hub.
    struct ManageDialog {
        std::function<void()> show;
        std::function<void()> destroy;
    };
    static void SetManageDialog(ManageDialog dialog);
    static void DestroyManageDialog();
};

}  // namespace Quorvane::ui
