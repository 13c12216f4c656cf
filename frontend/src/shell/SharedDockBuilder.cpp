#include "shell/SharedDockBuilder.h"

#include "common/desktop/LogPanel.h"
#include "common/desktop/ScrollAreaWidget.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <QDockWidget>

#include <iostream>
#include <map>

namespace Quorvane::ui {

namespace {

// Information and above: the command traffic (level 1) of one run would bury
// everything else on the console.
constexpr error::ErrorObject::ErrorLevel kProblemLevel = 2;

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

// The log dock, fed by the hub. Problems also reach standard output, so a
// run without a screen (tests, CI) still shows them.
QWidget* MadeLogPanel(QWidget* app) {
    const bool hubRuns = UISignalsAndSlots::IsStartedUp() && !UISignalsAndSlots::IsDestroyed();
    auto* panel = new LogPanel(app, hubRuns ? &UISignalsAndSlots::Instance() : nullptr);
    if (hubRuns) {
        QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::ShowLogMessage, panel,
                         [](const error::ErrorObject& record) {
                             if (record.GetLevel() >= kProblemLevel) {
                                 std::cout << record.GetText().toStdString() << std::endl;
                             }
                         });
    }
    return panel;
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
        {"LOG_PANEL", tr(" Log"), [app] { return MadeLogPanel(app); }, "LOG_CONTROL",
         Qt::BottomDockWidgetArea},
        {"TOOL_PANEL", tr(" Measure"), [app] { return MadePanel("TOOL_PANEL", app); }, "TOOL_CONTROL",
         Qt::RightDockWidgetArea},
        {"TOOL_STAT_PANEL", tr(" Statistics"), [app] { return MadePanel("TOOL_STAT_PANEL", app); },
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
