#include "shell/SharedDockBuilder.h"

#include "common/desktop/ScrollAreaWidget.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/StandInPanels.h"

#include <QDockWidget>

#include <map>

namespace Quorvane::ui {

namespace {

std::map<QString, SharedDockBuilder::PanelFactory>& Factories() {
    static std::map<QString, SharedDockBuilder::PanelFactory> factories;
    return factories;
}

// The installed panel, or the empty widget the dock holds without one.
template <class Empty = QWidget>
QWidget* MadePanel(const QString& dock, QWidget* parent) {
    const auto found = Factories().find(dock);
    if (found != Factories().end() && found->second) {
        if (QWidget* panel = found->second(parent)) {
            return panel;
        }
    }
    return new Empty(parent);
}

}  // namespace

void SharedDockBuilder::SetPanelFactory(const QString& dock, PanelFactory factory) {
    Factories()[dock] = std::move(factory);
}

void SharedDockBuilder::Build(QMainWindow* window) {
    auto* app = static_cast<QuorvaMeterApp*>(window);
    struct Row {
        const char* dock;
        QString title;
        std::function<QWidget*()> panel;
        const char* panel_name;
        Qt::DockWidgetArea area;
    };
    const std::vector<Row> rows{
        {"TEMPLATE_PANEL", tr(" Template"), [app] { return MadePanel("TEMPLATE_PANEL", app); },
         "TEMPLATE_CONTROL", Qt::RightDockWidgetArea},
        {"SCAN_PANEL", tr(" Scan"), [app] { return MadePanel<ScrollAreaWidget>("SCAN_PANEL", app); },
         "SCAN_CONTROL", Qt::RightDockWidgetArea},
        {"LOG_PANEL", tr(" Log"), [app] { return new LogPanel(app); }, "LOG_CONTROL",
         Qt::BottomDockWidgetArea},
        {"TOOL_PANEL", tr(" Measure"), [app] { return MadePanel("TOOL_PANEL", app); }, "TOOL_CONTROL",
         Qt::RightDockWidgetArea},
        {"TOOL_STAT_PANEL", tr(" Statistics"), [app] { return new InstrumentPanel(app); },
         "INSTRUMENT_CONTROL", Qt::RightDockWidgetArea},
    };
    for (const Row& row : rows) {
        QDockWidget* dock = app->CreateDock(row.dock, row.title, QString());
        QWidget* panel = row.panel();
        dock->setWidget(panel);
        app->GetInnerWindow()->addDockWidget(row.area, dock);
        panel->setObjectName(row.panel_name);
        dock->hide();
    }
}

}  // namespace Quorvane::ui
