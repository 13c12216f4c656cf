#include "shell/SharedDockBuilder.h"

#include "shell/QuorvaMeterApp.h"
#include "shell/StandInPanels.h"

#include <QDockWidget>

namespace Quorvane::ui {

namespace {
SharedDockBuilder::ScanPanelFactory& ScanFactory() {
    static SharedDockBuilder::ScanPanelFactory factory;
    return factory;
}
}  // namespace

void SharedDockBuilder::SetScanPanelFactory(ScanPanelFactory factory) {
    ScanFactory() = std::move(factory);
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
        {"TEMPLATE_PANEL", tr(" Template"), [app] { return new TemplatePanel(app); }, "TEMPLATE_CONTROL",
         Qt::RightDockWidgetArea},
        {"SCAN_PANEL", tr(" Scan"),
         [app]() -> QWidget* { return ScanFactory() ? ScanFactory()(app) : new ScrollAreaWidget(app); },
         "SCAN_CONTROL", Qt::RightDockWidgetArea},
        {"LOG_PANEL", tr(" Log"), [app] { return new LogPanel(app); }, "LOG_CONTROL",
         Qt::BottomDockWidgetArea},
        {"TOOL_PANEL", tr(" Measure"), [app] { return new ToolPanel(app); }, "TOOL_CONTROL",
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
