/*
 * Builds the main window's ribbon page and puts the output page into the view stack, with parts
 * supplied by replaceable hooks kept in function-local statics. The two panel factories are read
 * while Build runs, so they must be set before it; the manage hooks are read at each click or
 * destroy call and may be set later. Which panel buttons appear depends on the docks the window
 * already holds when Build is called.
 */
#include "shell/CoreGUIRibbonBuilder.h"

#include "common/desktop/Ribbon.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <QButtonGroup>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace {

// A widget that paints all of its background itself (the style sheet's),
// so that Qt repaints none of the widgets behind it for its own repaint.
class OpaqueArea : public QWidget {
public:
    explicit OpaqueArea(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        // The opaque attribute promises Qt that every pixel is painted here, so the window colour
        // goes down first, under whatever the style sheet leaves uncovered or translucent.
        painter.fillRect(rect(), palette().window());
        QStyleOption option;
        option.initFrom(this);
        // A QWidget subclass with its own paintEvent gets its style sheet background only by
        // drawing this primitive itself.
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
};

QLCDNumber* MakeUsageDisplay(QWidget* parent, const char* name, const QString& toolTip) {
    auto* display = new QLCDNumber(parent);
    display->setObjectName(name);
    display->setToolTip(toolTip);
    display->setSegmentStyle(QLCDNumber::Flat);
    display->setMode(QLCDNumber::Dec);
    // Five places hold a value such as 100.0, where the decimal point takes a place of its own.
    display->setDigitCount(5);
    display->setStyleSheet("border:0px;color:lightgreen;");
    display->setMinimumWidth(60);
    return display;
}

QLabel* MakeIconLabel(QWidget* parent, const char* icon) {
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap(icon));
    return label;
}

// Returns a reference to the one stored set, so the setter assigns through it and a click sees the
// latest hooks. Both functions start out empty and must be tested before a call.
CoreGUIRibbonBuilder::ManageDialog& ManageDialogHooks() {
    static CoreGUIRibbonBuilder::ManageDialog hooks;
    return hooks;
}

CoreGUIRibbonBuilder::SidePanelFactory& Factory() {
    static CoreGUIRibbonBuilder::SidePanelFactory factory;
    return factory;
}

CoreGUIRibbonBuilder::OutputPanelFactory& OutputFactory() {
    static CoreGUIRibbonBuilder::OutputPanelFactory factory;
    return factory;
}

}  // namespace

void CoreGUIRibbonBuilder::SetOutputPanelFactory(OutputPanelFactory factory) {
    OutputFactory() = std::move(factory);
}

void CoreGUIRibbonBuilder::SetManageDialog(ManageDialog dialog) {
    ManageDialogHooks() = std::move(dialog);
}

void CoreGUIRibbonBuilder::DestroyManageDialog() {
    if (ManageDialogHooks().destroy) {
        ManageDialogHooks().destroy();
    }
}

void CoreGUIRibbonBuilder::SetSidePanelFactory(SidePanelFactory factory) {
    Factory() = std::move(factory);
}

void CoreGUIRibbonBuilder::Build(QMainWindow* window) {
    // The cast is unchecked: the window passed in must be a QuorvaMeterApp.
    auto* app = static_cast<QuorvaMeterApp*>(window);
    Ribbon* ribbon = app->GetRibbon();
    if (Factory()) {
        ribbon->SetSidePanel(Factory()(ribbon));
    }
    ribbon->GetPageTabs()->tabBar()->hide();
    if (QTabWidget* side = ribbon->GetSecondTabs()) {
        side->tabBar()->hide();
    }

    auto* page = new RibbonPage(tr("Manage"));
    ribbon->AddPage(page);
    auto* section = new RibbonSection(QString());
    page->AddSection(section, Qt::AlignLeft);

    auto makeButton = [](const char* icon, const QString& text, bool checkable) {
        auto* button = new RibbonButton(icon, text, text, checkable, Qt::ToolButtonTextUnderIcon);
        button->SetLargeStyle();
        return button;
    };
    auto* group = new QButtonGroup(this);
    group->setObjectName("tool_button_group");
    // Checking one panel button unchecks the others. "Manage" stays out of the group and is not
    // checkable, so a click on it leaves the chosen panel as it is.
    group->setExclusive(true);
    auto addPanelButton = [&](const char* icon, const QString& text, const char* name) {
        RibbonButton* button = makeButton(icon, text, true);
        group->addButton(button);
        button->setObjectName(name);
        section->GetLayout()->addWidget(button);
    };

    RibbonButton* manage = makeButton(":/app/app/large/manage.png", tr("Manage"), false);
    section->GetLayout()->addWidget(manage);
    connect(manage, &RibbonButton::clicked, this, [] {
        // The hook is looked up at the click, not when the button is made. Without one, the signal
        // goes out only while the hub exists, so a click during start-up or shutdown does nothing.
        if (ManageDialogHooks().show) {
            ManageDialogHooks().show();
        } else if (UISignalsAndSlots::IsStartedUp() && !UISignalsAndSlots::IsDestroyed()) {
            emit UISignalsAndSlots::Instance().ManageDlgShow(true);
        }
    });

    const std::map<QString, QDockWidget*> docks = app->GetDocks();
    // The map is sorted by name, and that fixes the button order: SCAN_PANEL, TEMPLATE_PANEL,
    // TOOL_PANEL give Scan, Template, Measure, whatever order the docks were added in. A dock with
    // a name not listed here gets no button.
    for (const auto& [name, dock] : docks) {
        if (name == "LOG_PANEL") {
            continue;
        }
        if (name == "TOOL_PANEL") {
            addPanelButton(":/app/app/large/measure.png", tr("Measure"), "action_panelctrl_tool");
        } else if (name == "SCAN_PANEL") {
            addPanelButton(":/app/app/large/scan.png", tr("Scan"), "action_panelctrl_scan");
        } else if (name == "TEMPLATE_PANEL") {
            addPanelButton(":/app/app/large/model.png", tr("Template"), "action_panelctrl_template");
        }
    }
    addPanelButton(":/app/app/large/output.png", tr("Output"), "action_panelctrl_Output");
    if (QStackedWidget* stack = app->GetViewStack()) {
        // The stack must already hold a page at index 0: Qt appends when the index is out of
        // range, so in an empty stack this page would land at 0.
        stack->insertWidget(1, OutputFactory() ? OutputFactory()() : new QWidget());
    }
    // A second pass puts Statistics behind Output; handled in the first loop, it would come before
    // it.
    for (const auto& [name, dock] : docks) {
        if (name == "TOOL_STAT_PANEL") {
            addPanelButton(":/app/app/large/statistics.png", tr("Statistics"), "action_panelctrl_stats");
        }
    }

    // The load displays change a few times a second: on an opaque area their
    // repaint leaves the widgets behind it alone. The views draw into windows
    // of their own, so the flush of that area composes nothing else.
    auto* usage = new OpaqueArea(page);
    auto* rows = new QVBoxLayout(usage);
    rows->setContentsMargins(3, 3, 3, 3);
    struct Row {
        const char* icon;
        const char* name;
        QString tip;
    };
    for (const Row& row :
         {Row{":/app/app/medium/cpu.png", "action_sensor_cpu", tr("sensor cpu usage")},
          Row{":/app/app/medium/memory.png", "action_sensor_memory", tr("sensor memory usage")}}) {
        auto* line = new QHBoxLayout();
        line->addWidget(MakeIconLabel(usage, row.icon));
        line->addWidget(MakeUsageDisplay(usage, row.name, row.tip));
        line->addWidget(new QLabel("%", usage));
        // The stretch takes the spare width, so icon, number and percent sign stay close together.
        line->addStretch();
        rows->addLayout(line);
    }
    auto* accelerator = MakeIconLabel(page, ":/app/app/medium/accelerator.png");
    accelerator->setObjectName("label_accelerator_png");
    // The empty label has the stretch factor 1 and takes the page's spare room, which pushes the
    // accelerator mark and the load displays to the far end.
    page->GetLayout()->addWidget(new QLabel(QString(), page), 1);
    page->GetLayout()->addWidget(accelerator);
    page->GetLayout()->addWidget(usage);
}

}  // namespace Quorvane::ui
