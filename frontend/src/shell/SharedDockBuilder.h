#pragma once

// Builds the main window's five standard docks with their panels.

#include "common/desktop/GuiBuilder.h"

#include <QString>

#include <functional>

namespace Quorvane::ui {

class SharedDockBuilder : public GuiBuilder {
    Q_OBJECT

public:
    using GuiBuilder::GuiBuilder;
    void Build(QMainWindow* window) override;

    // Panels that live above the shell are handed in by the program; a dock
    // without one gets an empty widget.
    using PanelFactory = std::function<QWidget*(QWidget* parent)>;
    static void SetPanelFactory(const QString& dock, PanelFactory factory);
};

}  // namespace Quorvane::ui
