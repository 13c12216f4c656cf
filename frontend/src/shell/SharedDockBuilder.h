#pragma once

// Builds the main window's five standard docks with their panels.

#include "common/desktop/GuiBuilder.h"

namespace Quorvane::ui {

class SharedDockBuilder : public GuiBuilder {
    Q_OBJECT

public:
    using GuiBuilder::GuiBuilder;
    void Build(QMainWindow* window) override;
};

}  // namespace Quorvane::ui
