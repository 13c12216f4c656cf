#include "widgets/toolpanel/ToolPanel.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/ToolEditCommands.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/TabWidgetOverrideScroll.h"
#include "model/parameter2ui/BlockDataMappingManager.h"
#include "model/parameter2ui/FeatureMappingManager.h"
#include "model/parameter2ui/MappingManipulator.h"
#include "model/parameter2ui/UIModelAndCompoentManager.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/tools/Tool.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "propertybrowser/QtButtonPropertyBrowser.h"
#include "propertybrowser/QtEditorFactories.h"
#include "propertybrowser/QtPropertyManagers.h"
#include "propertybrowser/QtSliderFactories.h"
#include "propertybrowser/QtTreePropertyBrowser.h"
#include "shell/UISignalsAndSlots.h"
#include "widgets/MeasureToolsListItem.h"
#include "widgets/OutputListWidget.h"
#include "widgets/QToolListWidget.h"
#include "widgets/ScriptToolWidgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace {

constexpr const char* kTabsStyle = "QTabBar::tab:disabled{width:0;color:transparent;}";
constexpr const char* kCentredTabsStyle =
    "QTabBar::tab:disabled{width:0;color:transparent;}QTabWidget::tab-bar{alignment:center;}";
constexpr const char* kJobStateModelGuid = "AD2054D4-2B14-4EF2-8C46-11965964DAF7";

// Setting a sheet polishes the widget and all it holds again, also when
// the sheet is the one it has.
void SetSheet(QWidget* widget, const char* sheet) {
    if (widget->styleSheet() != QLatin1String(sheet)) {
        widget->setStyleSheet(sheet);
    }
}

template <class M>
bool IsAlive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

bool ChannelIdle() {
    return IsAlive<command::CommandManager>() && command::IsExclusiveChannelIdle();
}

template <class T>
std::shared_ptr<T> CreateCommand(const char* guid) {
    if (!IsAlive<command::CommandFactory>()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<T>(command::CommandFactory::Instance().CreateCommandByGuid(guid));
}

void Send(const std::shared_ptr<command::VekCommand>& command) {
    if (command && IsAlive<command::CommandManager>()) {
        command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
    }
}

template <class T>
void SendToolCommand(const char* guid, const QString& runTimeGuid, const std::function<void(T&)>& fill = {}) {
    auto command = CreateCommand<T>(guid);
    if (!command) {
        return;
    }
    command->SetToolRunTimeGuid(runTimeGuid.toStdString());
    if (fill) {
        fill(*command);
    }
    Send(command);
}

std::shared_ptr<job::Job> CurrentJob() {
    return IsAlive<FrontendProject>() ? FrontendProject::Instance().GetCurrentJob() : nullptr;
}

QString CurrentJobGuid() {
    auto job = CurrentJob();
    return job ? QString::fromStdString(job->GetGuid()) : QString();
}

UISignalsAndSlots* Hub() {
    return IsAlive<UISignalsAndSlots>() ? &UISignalsAndSlots::Instance() : nullptr;
}

}  // namespace

struct ToolPanelParts {
    QtBoolPropertyManager bools;
    QtDoublePropertyManager doubles;
    QtDoublePropertyManager double_sliders;
    QtIntPropertyManager int_sliders;
    QtIntPropertyManager ints;
    // The line-edit slider editors: bound, never given a property.
    QtIntPropertyManager line_sliders;
    QtIntPropertyManager line_double_sliders;
    QtStringPropertyManager strings;
    QtEnumPropertyManager enums;
    QtGroupPropertyManager groups;
    QtCheckBoxFactory check_boxes;
    QtSpinBoxFactory spin_boxes;
    QtSliderFactory line_slider_edits;
    QtDoubleSliderFactory line_double_slider_edits;
    QtLineEditFactory line_edits;
    QtEnumEditorFactory combos;
    QtDoubleSpinBoxFactory double_spin_boxes;
    QtDoubleSliderSpinBoxFactory double_slider_boxes;
    QtIntSliderSpinBoxFactory int_slider_boxes;
    QtButtonPropertyBrowser* parameter_browser = nullptr;
    QtButtonPropertyBrowser* reference_browser = nullptr;
    QtButtonPropertyBrowser* output_browser = nullptr;
    QtTreePropertyBrowser* feature_browser = nullptr;
    QtProperty* parameter_group = nullptr;
    QtProperty* reference_group = nullptr;
    QtProperty* spare_group = nullptr;
    QtProperty* output_group = nullptr;

    DisableScrollComboBox* catalogue_box = nullptr;
    QPushButton* add_button = nullptr;
    QToolListWidget* tool_list = nullptr;
    QToolListWidget* measurement_list = nullptr;
    QToolListWidget* data_list = nullptr;
    QWidget* catalogue_area = nullptr;
    TabWidgetOverrideScroll* parameter_tabs = nullptr;
    TabWidgetOverrideScroll* output_tabs = nullptr;
    TabWidgetOverrideScroll* output_tab = nullptr;
    QWidget* parameters_page = nullptr;
    QWidget* reference_page = nullptr;
    QWidget* output_page = nullptr;
    // Parentless until laid out, then owned by their pages.
    std::unique_ptr<ScriptToolInputWidget> script_editor;
    std::unique_ptr<ScriptToolOutputWidget> script_output;
    QWidget* measurements_page = nullptr;
    QWidget* features_page = nullptr;
    QWidget* data_page = nullptr;
};

ToolPanel::ToolPanel(QWidget* parent)
    : ScrollAreaWidget(parent), parts_(std::make_unique<ToolPanelParts>()), row_parent_(parent) {
    InitPropertyBrowsers();
    InitWidgets();
    parts_->add_button->setEnabled(true);
    InitLayout();
    InitConnections();
    content_layout_->setAlignment(Qt::AlignTop);
}

ToolPanel::~ToolPanel() {
    // A rebuilt window brings a new panel: no registration may name this one,
    // but one a newer panel made stays.
    if (IsAlive<parameter2ui::UIModelAndCompoentManager>()) {
        auto& registry = parameter2ui::UIModelAndCompoentManager::Instance();
        if (registry.GetContainer("3A74201D-A5D9-435A-B8FC-40B933AE47CA", nullptr, 0) ==
            static_cast<QObject*>(parts_->parameter_tabs)) {
            registry.RemoveCategory(2);
            registry.ClearContainers(3);
        }
    }
}

void ToolPanel::InitPropertyBrowsers() {
    ToolPanelParts& p = *parts_;
    p.parameter_browser = new QtButtonPropertyBrowser;
    p.reference_browser = new QtButtonPropertyBrowser;
    p.output_browser = new QtButtonPropertyBrowser;
    p.feature_browser = new QtTreePropertyBrowser;
    p.feature_browser->SetEmitFeatureIndex(true);
    p.feature_browser->SetEditOnHover(true);
    p.feature_browser->SetRowOption(30);
    p.feature_browser->setHeaderHidden(true);
    p.parameter_group = p.groups.addProperty(QString());
    p.reference_group = p.groups.addProperty(QString());
    p.spare_group = p.groups.addProperty(QString());
    p.output_group = p.groups.addProperty(QString());
    for (QtButtonPropertyBrowser* browser : {p.parameter_browser, p.reference_browser, p.output_browser}) {
        browser->setFactoryForManager(&p.bools, &p.check_boxes);
        browser->setFactoryForManager(&p.ints, &p.spin_boxes);
        browser->setFactoryForManager(&p.line_sliders, &p.line_slider_edits);
        browser->setFactoryForManager(&p.line_double_sliders, &p.line_double_slider_edits);
        browser->setFactoryForManager(&p.strings, &p.line_edits);
        browser->setFactoryForManager(&p.enums, &p.combos);
        browser->setFactoryForManager(&p.doubles, &p.double_spin_boxes);
        browser->setFactoryForManager(&p.double_sliders, &p.double_slider_boxes);
        browser->setFactoryForManager(&p.int_sliders, &p.int_slider_boxes);
    }
    p.feature_browser->setFactoryForManager(&p.bools, &p.check_boxes);
    p.parameter_browser->addProperty(p.parameter_group);
    p.reference_browser->addProperty(p.reference_group);
    p.output_browser->addProperty(p.output_group);
    for (QtProperty* group : {p.parameter_group, p.reference_group, p.spare_group, p.output_group}) {
        group->setEnabled(false);
        group->setVisible(false);
    }
    // One repaint per expansion instead of a flicker.
    for (QtButtonPropertyBrowser* browser : {p.parameter_browser, p.reference_browser, p.output_browser}) {
        auto before = [this, browser](QtBrowserItem*) {
            if (browser->updatesEnabled()) {
                setUpdatesEnabled(false);
            }
        };
        auto after = [this, browser](QtBrowserItem*) {
            if (!updatesEnabled() || !browser->updatesEnabled()) {
                QApplication::processEvents();
                QApplication::processEvents();
                setUpdatesEnabled(true);
            }
        };
        connect(browser, &QtButtonPropertyBrowser::preCollapsed, this, before);
        connect(browser, &QtButtonPropertyBrowser::preExpanded, this, before);
        connect(browser, &QtButtonPropertyBrowser::postCollapsed, this, after);
        connect(browser, &QtButtonPropertyBrowser::postExpanded, this, after);
    }
}

void ToolPanel::InitWidgets() {
    ToolPanelParts& p = *parts_;
    p.parameter_tabs = new TabWidgetOverrideScroll;
    p.output_tabs = new TabWidgetOverrideScroll;
    p.output_tab = new TabWidgetOverrideScroll;
    p.output_tab->setObjectName("output_tab");
    p.parameters_page = new QWidget;
    p.reference_page = new QWidget;
    p.output_page = new QWidget;
    p.measurements_page = new QWidget;
    p.features_page = new QWidget;
    p.data_page = new QWidget;
    p.script_editor = std::make_unique<ScriptToolInputWidget>(nullptr, tr(""));
    p.script_output = std::make_unique<ScriptToolOutputWidget>(nullptr, tr(""));
    p.script_output->hide();
    p.catalogue_box = new DisableScrollComboBox;
    p.catalogue_box->setObjectName("tool_catalogue");
    p.add_button = new QPushButton(tr("Add"));
    p.add_button->setObjectName("add_tool");
    p.add_button->hide();
    p.tool_list = new QToolListWidget;
    p.tool_list->setObjectName("tool_list");
    p.measurement_list = new QToolListWidget;
    p.measurement_list->setObjectName("measurement_list");
    p.data_list = new QToolListWidget;
    p.catalogue_area = new QWidget;
    for (QWidget* page :
         {p.parameters_page, p.reference_page, static_cast<QWidget*>(p.script_editor.get()), p.output_page}) {
        page->setStyleSheet(".QWidget{background-color:#61656A;}");
    }
    p.output_tabs->setStyleSheet(kTabsStyle);
    p.tool_list->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    for (QToolListWidget* list : {p.tool_list, p.measurement_list}) {
        list->setMovement(QListView::Static);
        list->setAcceptDrops(false);
        list->setDragDropMode(QAbstractItemView::NoDragDrop);
    }
    p.parameter_tabs->addTab(p.parameters_page, tr("Parameters"));
    p.parameter_tabs->addTab(p.reference_page, tr("Reference"));
    p.parameter_tabs->addTab(p.script_editor.release(), tr("Script"));
    p.parameter_tabs->hide();
    for (int tab = 0; tab < 3; ++tab) {
        p.parameter_tabs->setTabEnabled(tab, false);
    }
    p.output_tabs->addTab(p.measurements_page, tr("Measurements"));
    p.output_tabs->addTab(p.features_page, tr("Features"));
    p.output_tabs->addTab(p.data_page, tr("Data"));
    p.output_tabs->hide();
    {
        const bool blocked = p.output_tabs->blockSignals(true);
        for (int tab = 0; tab < 3; ++tab) {
            p.output_tabs->setTabEnabled(tab, false);
        }
        p.output_tabs->blockSignals(blocked);
    }
    p.output_tab->addTab(p.output_page, tr("Output"));
    p.output_tab->setVisible(false);
    p.output_tab->setTabEnabled(0, true);

    auto* parametersLayout = new QVBoxLayout(p.parameters_page);
    parametersLayout->setContentsMargins(0, 0, 0, 0);
    parametersLayout->addWidget(p.parameter_browser);
    parametersLayout->addStretch();
    auto* referenceLayout = new QVBoxLayout(p.reference_page);
    referenceLayout->setContentsMargins(0, 0, 0, 0);
    referenceLayout->addWidget(p.reference_browser, 1);
    auto* featuresLayout = new QVBoxLayout(p.features_page);
    featuresLayout->setContentsMargins(0, 0, 0, 0);
    featuresLayout->setSpacing(0);
    featuresLayout->addWidget(p.feature_browser);
    auto* outputLayout = new QVBoxLayout(p.output_page);
    outputLayout->setContentsMargins(0, 0, 0, 0);
    outputLayout->addWidget(p.output_browser);
    p.catalogue_area->setMinimumHeight(170);
    p.catalogue_area->setMaximumHeight(170);
}

void ToolPanel::InitLayout() {
    ToolPanelParts& p = *parts_;
    auto* catalogueRow = new QHBoxLayout;
    catalogueRow->addWidget(p.catalogue_box, 4);
    catalogueRow->addWidget(p.add_button, 1);
    auto* catalogueLayout = new QVBoxLayout(p.catalogue_area);
    catalogueLayout->setContentsMargins(0, 0, 0, 0);
    catalogueLayout->addLayout(catalogueRow);
    catalogueLayout->addWidget(p.tool_list);
    auto* measurementsLayout = new QVBoxLayout(p.measurements_page);
    measurementsLayout->setContentsMargins(0, 0, 0, 0);
    measurementsLayout->setSpacing(0);
    measurementsLayout->addWidget(p.script_output.release());
    measurementsLayout->addWidget(p.measurement_list);
    auto* dataLayout = new QVBoxLayout(p.data_page);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    dataLayout->addWidget(p.data_list);
    content_layout_->addWidget(p.catalogue_area);
    content_layout_->addWidget(p.parameter_tabs);
    content_layout_->addWidget(p.output_tabs);
    content_layout_->addWidget(p.output_tab);
    content_layout_->addStretch(2);
}

void ToolPanel::InitConnections() {
    ToolPanelParts& p = *parts_;
    connect(p.add_button, &QPushButton::clicked, this, &ToolPanel::SlotAddToolToCurrentToolList);
    connect(p.tool_list, &QListWidget::currentRowChanged, this, &ToolPanel::SlotCurrentToolListIndexChanged);
    connect(p.measurement_list, &QListWidget::currentRowChanged, this,
            &ToolPanel::SlotMeasureListIndexChanged);
    connect(p.data_list, &QListWidget::currentRowChanged, this, &ToolPanel::SlotDataListIndexChanged);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ToolPanel::SlotPanelScrollRangeChanged);
    connect(p.output_tabs, &QTabWidget::currentChanged, this, &ToolPanel::OutputPageChanged);
    connect(p.parameter_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        for (int page = 0; page < parts_->parameter_tabs->count(); ++page) {
            if (page != index) {
                parts_->parameter_tabs->widget(page)->setSizePolicy(QSizePolicy::Ignored,
                                                                    QSizePolicy::Ignored);
            }
        }
        if (index >= 0) {
            QWidget* shown = parts_->parameter_tabs->widget(index);
            shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            shown->resize(shown->minimumSizeHint());
            shown->adjustSize();
        }
    });
    connect(&p.bools, &QtBoolPropertyManager::valueChanged, this, &ToolPanel::FeatureChecked);
    UISignalsAndSlots* hub = Hub();
    if (hub == nullptr) {
        return;
    }
    connect(
        hub, &UISignalsAndSlots::UpdateSyncInfo, this,
        [this](command::CommandObjectType::CommandSyncInfo type, const QString&) { SetSyncEnabled(type); });
    connect(hub, &UISignalsAndSlots::FlushCurrentToolList, this, &ToolPanel::SlotFlushCurrentToolList);
    connect(hub, &UISignalsAndSlots::UpdateAllToolList, this, &ToolPanel::SlotFlushAllToolList);
    connect(hub, &UISignalsAndSlots::UpdateToolsResultState, this, &ToolPanel::SlotUpdateToolsResultState);
    connect(hub, &UISignalsAndSlots::RemoveToolFinished, this, &ToolPanel::SlotRemoveToolFinished);
    connect(hub, &UISignalsAndSlots::ManageDlgShow, this, [this](bool state) {
        if (state) {
            parts_->tool_list->clearFocus();
        }
    });
    connect(hub, &UISignalsAndSlots::UpdateFeatureList, this, &ToolPanel::SlotUpdateFeatureList);
    connect(hub, &UISignalsAndSlots::UpdateBlockDataList, this, &ToolPanel::SlotUpdateBlockDataList);
    connect(hub, &UISignalsAndSlots::UpdateToolFeatureRealInfo, this, [this](bool isRealUpdate) {
        if (isRealUpdate) {
            UpdateFeatureValuesToUI();
        } else {
            UpdateFeatureListToUI();
        }
    });
    connect(hub, &UISignalsAndSlots::ShowToolPrimitives, this, [this](bool show) {
        if (!show || !IsAlive<scan::ScanParameterManager>()) {
            return;
        }
        auto model = std::dynamic_pointer_cast<scan::JobStateParameterModel>(
            scan::ScanParameterManager::Instance().GetParameterModelByGuid(kJobStateModelGuid, ""));
        if (model && model->job_state == 1) {
            if (UISignalsAndSlots* signalHub = Hub()) {
                emit signalHub->NotifyActiveToolRuntimeGuid(active_tool_guid_, true);
            }
            ShowOutputPagePrimitives(parts_->output_tabs->currentIndex());
        }
    });
    connect(hub, &UISignalsAndSlots::FeatureListIndexChanged, this, &ToolPanel::FeatureSelected);
    connect(hub, &UISignalsAndSlots::UnSelectCurrentTool, this, &ToolPanel::UnSelectCurrentTool);
    connect(hub, &UISignalsAndSlots::JobNotRemoved, this, &ToolPanel::JobNotRemoved);
}

void ToolPanel::RegisterUIContainers() {
    if (!IsAlive<parameter2ui::UIModelAndCompoentManager>()) {
        return;
    }
    ToolPanelParts& p = *parts_;
    auto* scriptEditor = qobject_cast<ScriptToolInputWidget*>(p.parameter_tabs->widget(2));
    auto* scriptOutput = p.measurements_page->findChild<ScriptToolOutputWidget*>();
    const std::pair<const char*, void*> entries[] = {
        {"3A74201D-A5D9-435A-B8FC-40B933AE47CA", static_cast<QObject*>(p.parameter_tabs)},
        {"037F115D-8A49-4AE5-A4DD-59B5A6D48045", static_cast<QObject*>(p.parameters_page)},
        {"5C5807F8-7578-4A9C-A7B1-1B139A2C5433", static_cast<QObject*>(p.parameter_browser)},
        {"478FD942-9D71-4510-BBE1-E9B46ADA5E1B", static_cast<QObject*>(p.parameter_group)},
        {"3A74201D-A5D9-435A-B8FC-40B933AE47C1", static_cast<QObject*>(p.parameters_page)},
        {"3A74201D-A5D9-435A-B8FC-40B933AE47C2", static_cast<QObject*>(p.reference_page)},
        {"3A74201D-A5D9-435A-B8FC-40B933AE47C3", static_cast<QObject*>(scriptEditor)},
        {"34E6B3F8-4D66-453A-90F8-E564C265E2BC", static_cast<QObject*>(scriptOutput)},
        {"49D65C90-1FA5-4BE0-A3A7-7B2AB0190D56", static_cast<QObject*>(p.reference_browser)},
        {"1FE2CE23-FF1D-47C4-875A-C5857C4E377A", static_cast<QObject*>(p.reference_group)},
        {"34E6B3F8-4D66-453A-90F8-E564C265E2BD", static_cast<QObject*>(p.measurement_list)},
        {"D691650E-AD77-4241-8F53-F05B19950B02", static_cast<QObject*>(p.data_list)},
        {"7229AAA2-3A99-4CD7-9918-85EFB193E6C8", static_cast<QObject*>(p.features_page)},
        {"7229AAA2-3A99-4CD7-9918-85EFB193E6C9", static_cast<QObject*>(p.measurements_page)},
        {"6C3D1794-510B-4E31-B462-B539F1D49C74", static_cast<QObject*>(p.output_tabs)},
        {"3C875352-FD89-490A-B02A-6F0AE1E31082", static_cast<QObject*>(p.feature_browser)},
        {"0029E943-5BC1-4F14-858C-68F55E0CA59C", static_cast<QObject*>(p.output_browser)},
        {"0BFC9A9D-AD42-4663-8D12-E3ECF3ECE4B4", static_cast<QObject*>(p.output_tab)},
        {"A2662B75-BEC3-4D3B-8E3C-1F471B43F1E9", static_cast<QObject*>(p.spare_group)},
        {"560617F6-6010-49D3-95DA-854EE2458D5D", static_cast<QObject*>(p.output_group)},
        {"2B10275A-2E80-4A01-858B-347E29E830C5", static_cast<QObject*>(&p.groups)},
        {"F5E2A574-9728-483B-9C39-B9FA28A1B432", static_cast<QObject*>(&p.ints)},
        {"E803C9B3-0302-4B2E-A861-41FC2A7C6770", static_cast<QObject*>(&p.doubles)},
        {"42BD11C2-90AB-43BD-B66D-98D52E19ACEA", static_cast<QObject*>(&p.bools)},
        {"7DA5A0BF-7EED-460D-9B33-ECA08E826D2D", static_cast<QObject*>(&p.enums)},
        {"C627BA72-808E-46B9-BDD2-364AD8B1C1D2", static_cast<QObject*>(&p.int_sliders)},
        {"410C98D6-944A-432A-B90A-62D31DCD90F4", static_cast<QObject*>(&p.double_sliders)},
        {"CF154ABC-AD05-4CA1-BB21-885E5E2303A0", static_cast<QObject*>(&p.strings)},
    };
    auto& registry = parameter2ui::UIModelAndCompoentManager::Instance();
    for (const auto& entry : entries) {
        if (!registry.HasContainer(entry.first, 0)) {
            registry.RegisterContainer(entry.first, entry.second, 0);
        }
    }
}

void ToolPanel::ClearToolPages() {
    ToolPanelParts& p = *parts_;
    const bool toolBlocked = p.tool_list->blockSignals(true);
    const bool measurementBlocked = p.measurement_list->blockSignals(true);
    const bool dataBlocked = p.data_list->blockSignals(true);
    for (QtProperty* group : {p.parameter_group, p.reference_group, p.spare_group, p.output_group}) {
        group->setExpanded(false);
        group->ClearSubProperties();
    }
    p.measurement_list->clear();
    p.data_list->clear();
    if (IsAlive<parameter2ui::UIModelAndCompoentManager>()) {
        auto& registry = parameter2ui::UIModelAndCompoentManager::Instance();
        registry.RemoveCategory(2);
        registry.ClearContainers(3);
    }
    p.parameter_tabs->hide();
    p.output_tabs->hide();
    p.output_tab->setVisible(false);
    p.tool_list->blockSignals(toolBlocked);
    p.measurement_list->blockSignals(measurementBlocked);
    p.data_list->blockSignals(dataBlocked);
    verticalScrollBar()->setRange(0, 0);
}

void ToolPanel::AdjustOutputTabHeight() {
    ToolPanelParts& p = *parts_;
    const int bar = p.output_tabs->tabBar()->sizeHint().height();
    switch (p.output_tabs->currentIndex()) {
        case 0:
            p.output_tabs->setFixedHeight(bar + 4 + p.measurement_list->count() * 30 +
                                          (script_output_shown_ ? 30 : 0));
            break;
        case 1:
            p.output_tabs->setFixedHeight(bar + 4 + p.feature_browser->VisibleRowCount() * 34);
            break;
        case 2:
            p.output_tabs->setFixedHeight(bar + 4 + p.data_list->count() * 30);
            break;
        default:
            break;
    }
}

void ToolPanel::SaveScrollState() {
    panel_scroll_ = {verticalScrollBar()->isVisible(), verticalScrollBar()->sliderPosition()};
    tool_list_scroll_ = {parts_->tool_list->verticalScrollBar()->isVisible(),
                         parts_->tool_list->verticalScrollBar()->sliderPosition()};
    panel_scroll_restored_ = false;
    SetSheet(parts_->output_tabs, kCentredTabsStyle);
}

void ToolPanel::SlotPanelScrollRangeChanged(int minimum, int maximum) {
    if (panel_scroll_.position >= minimum && panel_scroll_.position <= maximum && !panel_scroll_restored_) {
        verticalScrollBar()->setSliderPosition(panel_scroll_.position);
        panel_scroll_restored_ = true;
    }
}

void ToolPanel::SlotFlushAllToolList(QVector<command::CommandObjectType::ToolInfo> tool_list) {
    ToolPanelParts& p = *parts_;
    p.add_button->setVisible(!tool_list.isEmpty());
    catalogue_ = tool_list;
    p.catalogue_box->clear();
    kind_names_.clear();
    // Found afresh: a catalogue without the script kind has no index for it.
    script_catalogue_index_ = -1;
    for (int i = 0; i < catalogue_.size(); ++i) {
        const auto& entry = catalogue_[i];
        const QString name = QString::fromStdString(entry.name);
        p.catalogue_box->addItem(name);
        kind_names_[QString::fromStdString(entry.guid)] = name;
        if (entry.guid == kScriptToolGuid) {
            script_catalogue_index_ = i;
        }
    }
}

void ToolPanel::SlotAddToolToCurrentToolList() {
    const int index = parts_->catalogue_box->currentIndex();
    if (index < 0 || index >= catalogue_.size()) {
        return;  // no current entry: nothing to add
    }
    if (ChannelIdle()) {
        auto command = CreateCommand<command::AddToolCmd>(command::AddToolCmd::kGuid);
        if (command) {
            command->SetToolKindGuid(catalogue_[index].guid);
            Send(command);
        }
    }
    pending_row_index_ = parts_->tool_list->count();
    selected_measurement_row_ = -1;
    selected_data_row_ = -1;
    selected_feature_row_ = -1;
    active_tool_guid_.clear();
}

void ToolPanel::SetPanelUpdates(QWidget* panel, bool enabled) {
    if (enabled) {
        QApplication::processEvents();
    }
    panel->setUpdatesEnabled(enabled);
}

void ToolPanel::SlotFlushCurrentToolList(std::map<size_t, command::CommandObjectType::ToolInfo> tool_list) {
    ToolPanelParts& p = *parts_;
    SaveScrollState();
    setUpdatesEnabled(false);
    saved_tool_list_position_ = p.tool_list->verticalScrollBar()->sliderPosition();
    ClearToolPages();
    row_pending_removal_.clear();
    // The rows already made are dressed anew for the entries at their
    // places: making a row and its widgets costs far more than filling it.
    const bool reuse = KeepRowsFor(tool_list.size());
    const auto order = IsAlive<FrontendProject>() ? FrontendProject::Instance().tools_vek_order
                                                  : std::unordered_map<std::string, std::uint32_t>{};
    bool hasScript = false;
    // Job change: forget the selection before rows are re-selected.
    const QString jobGuid = CurrentJobGuid();
    if (jobGuid != shown_job_guid_ && !active_tool_guid_.isEmpty()) {
        DropSelection();
        saved_tool_list_position_ = 0;
    }
    int index = 0;
    for (const auto& [key, entry] : tool_list) {
        const auto found = order.find(entry.text);
        const std::uint64_t place = found != order.end() ? found->second : 0;
        if (reuse && index < p.tool_list->count()) {
            ShowToolListItem(p.tool_list->item(index), Row(index), entry, tool_list.size(), place);
        } else {
            AddToolListItem(entry, tool_list.size(), place);
        }
        ++index;
        hasScript = hasScript || entry.guid == kScriptToolGuid;
    }
    // A script kind first in the catalogue is left as it is.
    if (script_catalogue_index_ > 0 && script_catalogue_index_ < p.catalogue_box->count()) {
        auto* view = qobject_cast<QListView*>(p.catalogue_box->view());
        if (p.catalogue_box->currentIndex() == script_catalogue_index_) {
            p.catalogue_box->setCurrentIndex(0);
        }
        if (view != nullptr) {
            view->setRowHidden(script_catalogue_index_, hasScript);
        }
    }
    if (!active_tool_guid_.isEmpty() || pending_row_index_ < 0) {
        if (p.tool_list->verticalScrollBar()->isVisible()) {
            p.tool_list->verticalScrollBar()->setSliderPosition(saved_tool_list_position_);
        }
    } else if (pending_row_index_ < p.tool_list->count()) {
        p.tool_list->setCurrentRow(pending_row_index_);
    }
    SetPanelUpdates(this, true);
}

void ToolPanel::DropSelection() {
    pending_row_index_ = -1;
    selected_measurement_row_ = -1;
    selected_data_row_ = -1;
    selected_feature_row_ = -1;
    active_tool_guid_.clear();
}

bool ToolPanel::KeepRowsFor(std::size_t count) {
    QToolListWidget* list = parts_->tool_list;
    const bool blocked = list->blockSignals(true);
    bool renaming = false;
    for (int i = 0; i < list->count(); ++i) {
        MeasureToolsListItem* row = Row(i);
        renaming = renaming || row == nullptr || row->IsRenaming();
    }
    if (renaming) {
        // A name being edited goes with its row, as in a rebuild from nothing.
        list->clear();
    } else {
        // As after clearing: no row current or selected, the list at its start.
        list->setCurrentItem(nullptr);
        list->clearSelection();
        list->verticalScrollBar()->setValue(0);
        list->horizontalScrollBar()->setValue(0);
        while (static_cast<std::size_t>(list->count()) > count) {
            const int last = list->count() - 1;
            QWidget* row = list->itemWidget(list->item(last));
            list->removeItemWidget(list->item(last));
            delete list->takeItem(last);
            delete row;
        }
    }
    list->blockSignals(blocked);
    return !renaming;
}

void ToolPanel::AddToolListItem(const command::CommandObjectType::ToolInfo& entry, std::size_t total,
                                std::uint64_t order) {
    ToolPanelParts& p = *parts_;
    auto* item = new QListWidgetItem(QString(), p.tool_list);
    item->setSizeHint(QSize(30, 30));
    auto* row = new MeasureToolsListItem(row_parent_, QString::fromStdString(entry.name));
    row->run_time_guid = QString::fromStdString(entry.text);
    row->SetExecutionOrder(order);
    row->SetToolState(entry.state);
    p.tool_list->setItemWidget(item, row);
    connect(row, &MeasureToolsListItem::signalItemDelete, this, &ToolPanel::SlotRemoveToolListItem);
    connect(row, &MeasureToolsListItem::signalItemUp, this, &ToolPanel::SlotUpToolListItem);
    connect(row, &MeasureToolsListItem::signalItemDown, this, &ToolPanel::SlotDownToolListItem);
    connect(row, &MeasureToolsListItem::signalItemCopy, this, &ToolPanel::SlotCopyToolListItem);
    connect(row, &MeasureToolsListItem::signalNameChanged, this,
            [this](MeasureToolsListItem* widget, const QString& name, const QString&) {
                SlotNameChanged(widget, name);
            });
    ShowEntryOnRow(item, row, entry, total);
}

void ToolPanel::ShowToolListItem(QListWidgetItem* item, MeasureToolsListItem* row,
                                 const command::CommandObjectType::ToolInfo& entry, std::size_t total,
                                 std::uint64_t order) {
    // Everything a new entry and row would show; the connections stay.
    item->setFlags(item->flags() | Qt::ItemIsEnabled);
    row->ShowAsMade(QString::fromStdString(entry.name));
    row->run_time_guid = QString::fromStdString(entry.text);
    row->SetExecutionOrder(order);
    row->SetToolState(entry.state);
    ShowEntryOnRow(item, row, entry, total);
}

void ToolPanel::ShowEntryOnRow(QListWidgetItem* item, MeasureToolsListItem* row,
                               const command::CommandObjectType::ToolInfo& entry, std::size_t total) {
    ToolPanelParts& p = *parts_;
    row->SetNameToolTip(kind_names_.value(QString::fromStdString(entry.guid)));
    if (entry.guid == kScriptToolGuid) {
        row->copy_button->setEnabled(false);
    }
    const int position = p.tool_list->row(item);
    if (position == 0) {
        row->up_button->setEnabled(false);
    }
    if (static_cast<std::size_t>(position) + 1 == total) {
        row->down_button->setEnabled(false);
    }
    if (CurrentJobGuid() == shown_job_guid_ && row->run_time_guid == active_tool_guid_) {
        p.tool_list->setCurrentItem(item);
    }
}

void ToolPanel::SlotCurrentToolListIndexChanged(int index) {
    ToolPanelParts& p = *parts_;
    shown_job_guid_ = CurrentJobGuid();
    MeasureToolsListItem* row = Row(index);
    auto job = CurrentJob();
    std::shared_ptr<tools::Tool> tool;
    if (row != nullptr && job) {
        tool = job->GetToolByRunTimeGuid(row->run_time_guid.toStdString());
    }
    if (!tool) {
        // The job lacks the row's tool (or there is none): show nothing selected.
        const bool blocked = p.tool_list->blockSignals(true);
        p.tool_list->setCurrentRow(-1);
        p.tool_list->blockSignals(blocked);
        ClearToolPages();
        DropSelection();
        return;
    }
    const bool isScript = tool->GetClassify() == 3;
    p.measurements_page->findChild<ScriptToolOutputWidget*>()->setVisible(isScript);
    script_output_shown_ = isScript;
    p.output_tab->setVisible(p.output_tabs->currentIndex() == 0 && !isScript);
    setUpdatesEnabled(false);
    if (row->run_time_guid != active_tool_guid_) {
        p.parameter_tabs->hide();
        for (int tab = 0; tab < 3; ++tab) {
            p.parameter_tabs->setTabEnabled(tab, false);
        }
        p.output_tabs->hide();
        {
            const bool blocked = p.output_tabs->blockSignals(true);
            for (int tab = 0; tab < 3; ++tab) {
                p.output_tabs->setTabEnabled(tab, false);
            }
            p.output_tabs->setCurrentIndex(0);
            p.output_tabs->blockSignals(blocked);
        }
        ClearToolPages();
        RegisterUIContainers();
        panel_scroll_ = {};
        tool_list_scroll_ = {};
        selected_measurement_row_ = -1;
        selected_data_row_ = -1;
        selected_feature_row_ = -1;
        if (IsAlive<parameter2ui::MappingManipulator>()) {
            parameter2ui::MappingManipulator::Instance().MappingTool(tool);
        }
        if (selected_measurement_row_ >= 0) {
            p.measurement_list->setCurrentRow(selected_measurement_row_);
        } else {
            for (int i = 0; i < p.measurement_list->count(); ++i) {
                auto* output = qobject_cast<OutputListWidget*>(
                    p.measurement_list->itemWidget(p.measurement_list->item(i)));
                if (output != nullptr && output->IsOutputEnabled()) {
                    p.measurement_list->setCurrentRow(i);
                    selected_measurement_row_ = i;
                    break;
                }
            }
        }
    } else {
        ClearToolPages();
        RegisterUIContainers();
        if (IsAlive<parameter2ui::MappingManipulator>()) {
            parameter2ui::MappingManipulator::Instance().RemappingTool(tool);
        }
        if (selected_measurement_row_ >= 0) {
            p.measurement_list->setCurrentRow(selected_measurement_row_);
        }
    }
    SetSheet(p.output_tabs, kCentredTabsStyle);
    ExpandGroups();
    AdjustOutputTabHeight();
    pending_row_index_ = index;
    active_tool_guid_ = row->run_time_guid;
    if (UISignalsAndSlots* hub = Hub()) {
        emit hub->NotifyActiveToolRuntimeGuid(active_tool_guid_, true);
    }
    SetPanelUpdates(this, true);
}

void ToolPanel::ExpandGroups() {
    for (QtProperty* group :
         {parts_->output_group, parts_->parameter_group, parts_->reference_group, parts_->spare_group}) {
        group->setExpanded(true);
    }
}

void ToolPanel::SlotCopyToolListItem(MeasureToolsListItem* listItem_widget) {
    if (listItem_widget == nullptr || !ChannelIdle()) {
        return;
    }
    SendToolCommand<command::DuplicationToolCmd>(command::DuplicationToolCmd::kGuid,
                                                 listItem_widget->run_time_guid);
    pending_row_index_ = parts_->tool_list->count();
    active_tool_guid_.clear();
    selected_measurement_row_ = -1;
}

void ToolPanel::SlotRemoveToolListItem(MeasureToolsListItem* listItem_widget) {
    if (listItem_widget == nullptr || !ChannelIdle()) {
        return;
    }
    SendToolCommand<command::RemoveToolCmd>(command::RemoveToolCmd::kGuid, listItem_widget->run_time_guid);
    row_pending_removal_ = listItem_widget;
}

void ToolPanel::SlotRemoveToolFinished() {
    if (row_pending_removal_.isNull()) {
        return;
    }
    QToolListWidget* list = parts_->tool_list;
    int found = -1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemWidget(list->item(i)) == row_pending_removal_.data()) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        return;  // stays pending
    }
    if (found == list->currentRow()) {
        pending_row_index_ = -1;
        active_tool_guid_.clear();
        if (UISignalsAndSlots* hub = Hub()) {
            emit hub->NotifyActiveToolRuntimeGuid(QString(), true);
        }
        ClearToolPages();
    }
    const bool blocked = list->blockSignals(true);
    QListWidgetItem* item = list->item(found);
    QWidget* row = list->itemWidget(item);
    list->removeItemWidget(item);
    delete list->takeItem(found);
    saved_tool_list_position_ = list->verticalScrollBar()->sliderPosition();
    delete row;
    list->blockSignals(blocked);
    row_pending_removal_.clear();
}

void ToolPanel::SlotUpToolListItem(MeasureToolsListItem* listItem_widget) {
    saved_tool_list_position_ = parts_->tool_list->verticalScrollBar()->sliderPosition();
    if (listItem_widget != nullptr && ChannelIdle()) {
        SendToolCommand<command::UpOrDownToolOrderCmd>(
            command::UpOrDownToolOrderCmd::kGuid, listItem_widget->run_time_guid,
            [](command::UpOrDownToolOrderCmd& c) { c.SetUp(true); });
    }
}

void ToolPanel::SlotDownToolListItem(MeasureToolsListItem* listItem_widget) {
    saved_tool_list_position_ = parts_->tool_list->verticalScrollBar()->sliderPosition();
    if (listItem_widget != nullptr && ChannelIdle()) {
        SendToolCommand<command::UpOrDownToolOrderCmd>(
            command::UpOrDownToolOrderCmd::kGuid, listItem_widget->run_time_guid,
            [](command::UpOrDownToolOrderCmd& c) { c.SetUp(false); });
    }
}

void ToolPanel::SlotNameChanged(MeasureToolsListItem* listItem_widget, QString name) {
    saved_tool_list_position_ = parts_->tool_list->verticalScrollBar()->sliderPosition();
    if (listItem_widget == nullptr) {
        return;
    }
    if (ChannelIdle()) {
        SendToolCommand<command::RenameToolCmd>(
            command::RenameToolCmd::kGuid, listItem_widget->run_time_guid,
            [&name](command::RenameToolCmd& c) { c.SetNewName(name.toStdString()); });
        return;
    }
    const bool blocked = listItem_widget->blockSignals(true);
    listItem_widget->SetName(listItem_widget->Name());
    listItem_widget->blockSignals(blocked);
}

void ToolPanel::SlotUpdateToolsResultState(std::vector<std::pair<std::string, size_t>> tools_result_state) {
    for (const auto& [guid, state] : tools_result_state) {
        const QString wanted = QString::fromStdString(guid);
        for (int i = 0; i < parts_->tool_list->count(); ++i) {
            MeasureToolsListItem* row = Row(i);
            if (row != nullptr && row->run_time_guid == wanted) {
                row->UpdateToolResultState(state);
                break;
            }
        }
    }
}

void ToolPanel::SetSyncEnabled(command::CommandObjectType::CommandSyncInfo type) {
    QToolListWidget* list = parts_->tool_list;
    if (type == command::CommandObjectType::SYNCHRONIZING) {
        for (int i = 0; i < list->count(); ++i) {
            if (i != list->currentRow()) {
                list->item(i)->setFlags(list->item(i)->flags() & ~Qt::ItemIsEnabled);
            }
        }
    } else if (type == command::CommandObjectType::SYNC_SUCCESS ||
               type == command::CommandObjectType::SYNC_CLEARED) {
        for (int i = 0; i < list->count(); ++i) {
            list->item(i)->setFlags(list->item(i)->flags() | Qt::ItemIsEnabled);
        }
    }
}

void ToolPanel::UnSelectCurrentTool() {
    pending_row_index_ = -1;
    active_tool_guid_.clear();
    ClearToolPages();
    const bool blocked = parts_->tool_list->blockSignals(true);
    parts_->tool_list->clearFocus();
    parts_->tool_list->setCurrentRow(-1);
    parts_->tool_list->blockSignals(blocked);
    if (UISignalsAndSlots* hub = Hub()) {
        emit hub->FlushDynamicShowPrimitiveRunTimeGuid(QString());
        emit hub->NotifyActiveToolRuntimeGuid(QString(), true);
    }
}

void ToolPanel::JobNotRemoved() {
    const bool blocked = parts_->tool_list->blockSignals(true);
    parts_->tool_list->setCurrentRow(-1);
    parts_->tool_list->blockSignals(blocked);
    active_tool_guid_.clear();
    ClearToolPages();
}

QString ToolPanel::FormatFeatureValue(double value, std::uint8_t state) {
    switch (state) {
        case 0:
            return QString::number(value, 'f', 3);
        case 1:
            return tr("Invalid");
        case 2:
            return tr("Overflow");
        default:
            return QString();
    }
}

void ToolPanel::SlotUpdateFeatureList() {
    UpdateFeatureListToUI();
}

void ToolPanel::UpdateFeatureListToUI() {
    ToolPanelParts& p = *parts_;
    const auto features =
        IsAlive<parameter2ui::FeatureMappingManager>()
            ? parameter2ui::FeatureMappingManager::Instance().feature_values
            : std::vector<std::shared_ptr<parameter2ui::FeatureMappingManager::FeatrueValueBase>>{};
    feature_entries_.clear();
    feature_of_row_.clear();
    feature_of_item_.clear();
    p.feature_browser->clear();
    item_of_row_.clear();
    const bool boolsBlocked = p.bools.blockSignals(true);
    const bool stringsBlocked = p.strings.blockSignals(true);
    for (const auto& feature : features) {
        if (!feature) {
            continue;
        }
        QtProperty* check = p.bools.addProperty(QString::fromStdString(feature->name), QString());
        check->setPropertyId(QString::fromStdString(feature->run_time_guid));
        p.bools.setValue(check, feature->active);
        FeatureEntry& entry = feature_entries_[feature->run_time_guid];
        entry.check_row = check;
        feature_of_row_[check] = feature->run_time_guid;
        if (feature->active) {
            auto addRow = [&](const QString& name, const QString& text) {
                QtProperty* row = p.strings.addProperty(name, QString());
                row->setEnabled(false);
                row->setPropertyId(name);
                p.strings.setValue(row, text);
                entry.value_rows.push_back(row);
                check->addSubProperty(row);
            };
            if (auto* line =
                    dynamic_cast<parameter2ui::FeatureMappingManager::LineFeatureValue*>(feature.get())) {
                addRow(QString::fromStdString(line->line_flag.name),
                       line->line_flag.value ? tr("Right") : tr("Error"));
            }
            for (const auto& value : feature->items) {
                addRow(QString::fromStdString(value.name), FormatFeatureValue(value.value, value.valid));
            }
        }
        QtBrowserItem* item = p.feature_browser->addProperty(check);
        item_of_row_[check] = item;
        feature_of_item_[item] = feature->run_time_guid;
        if (!current_feature_guid_.empty() && feature->run_time_guid == current_feature_guid_) {
            p.feature_browser->setCurrentItem(item);
            p.feature_browser->editItem(item);
            p.feature_browser->HighlightCurrentEditor();
        }
    }
    p.bools.blockSignals(boolsBlocked);
    p.strings.blockSignals(stringsBlocked);
    if (p.output_tabs->currentIndex() == 1) {
        QString shown;
        const auto found = feature_entries_.find(current_feature_guid_);
        if (found != feature_entries_.end() && p.bools.value(found->second.check_row)) {
            shown = QString::fromStdString(current_feature_guid_);
        }
        if (UISignalsAndSlots* hub = Hub()) {
            emit hub->FlushDynamicShowPrimitiveRunTimeGuid(shown);
        }
        AdjustOutputTabHeight();
    }
}

void ToolPanel::UpdateFeatureValuesToUI() {
    ToolPanelParts& p = *parts_;
    if (!IsAlive<parameter2ui::FeatureMappingManager>()) {
        return;
    }
    const bool blocked = p.bools.blockSignals(true);
    for (const auto& feature : parameter2ui::FeatureMappingManager::Instance().feature_values) {
        const auto found = feature ? feature_entries_.find(feature->run_time_guid) : feature_entries_.end();
        if (found == feature_entries_.end()) {
            continue;
        }
        FeatureEntry& entry = found->second;
        p.bools.setValue(entry.check_row, feature->active);
        if (!feature->active) {
            continue;
        }
        std::vector<QString> texts;
        if (auto* line =
                dynamic_cast<parameter2ui::FeatureMappingManager::LineFeatureValue*>(feature.get())) {
            texts.push_back(line->line_flag.value ? tr("Right") : tr("Error"));
        }
        for (const auto& value : feature->items) {
            texts.push_back(FormatFeatureValue(value.value, value.valid));
        }
        // By position: rows that do not exist are skipped.
        for (std::size_t i = 0; i < texts.size() && i < entry.value_rows.size(); ++i) {
            p.strings.setValue(entry.value_rows[i], texts[i]);
        }
    }
    p.bools.blockSignals(blocked);
}

void ToolPanel::FeatureChecked(QtProperty* property, bool checked) {
    const auto found = feature_of_row_.find(property);
    if (found == feature_of_row_.end() || property->propertyId().toStdString() != found->second) {
        return;
    }
    const std::string guid = found->second;
    // Busy: nothing goes out, and the box keeps what the user set until the
    // next rebuild.
    if (!ChannelIdle() || !IsAlive<parameter2ui::FeatureMappingManager>()) {
        return;
    }
    parameter2ui::FeatureMappingManager::Instance().SendFeatureChange(guid, checked);
    QtTreePropertyBrowser* browser = parts_->feature_browser;
    browser->SetEmitFeatureIndex(false);
    browser->setCurrentItem(item_of_row_[property]);
    browser->HighlightCurrentEditor();
    browser->SetEmitFeatureIndex(true);
    current_feature_guid_ = guid;
}

void ToolPanel::FeatureSelected(QtBrowserItem* item) {
    const auto found = feature_of_item_.find(item);
    current_feature_guid_ = found != feature_of_item_.end() ? found->second : std::string();
    const auto entry = feature_entries_.find(current_feature_guid_);
    if (entry != feature_entries_.end() && parts_->bools.value(entry->second.check_row)) {
        if (UISignalsAndSlots* hub = Hub()) {
            emit hub->FlushDynamicShowPrimitiveRunTimeGuid(QString::fromStdString(current_feature_guid_));
        }
    }
}

void ToolPanel::SlotUpdateBlockDataList() {
    ToolPanelParts& p = *parts_;
    if (!IsAlive<parameter2ui::BlockDataMappingManager>()) {
        return;
    }
    const auto blocks = parameter2ui::BlockDataMappingManager::Instance().block_data_values;
    for (const auto& block : blocks) {
        if (!block) {
            continue;
        }
        const QString name = QString::fromStdString(block->name);
        auto* item = new QListWidgetItem(QString(), p.data_list);
        item->setToolTip(name);
        if (!block->active) {
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        }
        item->setSizeHint(QSize(30, 30));
        auto* row = new OutputListWidget(p.data_list, name);
        row->InitUi(0);
        p.data_list->setItemWidget(item, row);
        row->SetOutputEnabled(block->active);
        row->item_key = QString::fromStdString(block->run_time_guid);
        connect(row, &OutputListWidget::signalNameChanged, this, &ToolPanel::SlotBlockDataItemNameChanged);
        connect(row, &OutputListWidget::signalItemActive, this, &ToolPanel::SlotBlockDataItemChecked);
    }
    p.output_tab->setVisible(false);
    AdjustOutputTabHeight();
}

void ToolPanel::SlotMeasureListIndexChanged(int index) {
    ToolPanelParts& p = *parts_;
    p.output_group->ClearSubProperties();
    p.output_group->setExpanded(false);
    selected_measurement_row_ = index;
    ShowFilterValue(index);
}

void ToolPanel::ShowFilterValue(int index) {
    ToolPanelParts& p = *parts_;
    if (index < 0) {
        p.output_tab->setVisible(false);
        return;
    }
    auto* row =
        qobject_cast<OutputListWidget*>(p.measurement_list->itemWidget(p.measurement_list->item(index)));
    if (row == nullptr) {
        return;
    }
    const bool onMeasurements = p.output_tabs->currentIndex() == 0;
    p.output_tab->setVisible(row->IsOutputEnabled() && !row->IsReadOnly() && onMeasurements);
    if (row->IsOutputEnabled() && onMeasurements) {
        if (UISignalsAndSlots* hub = Hub()) {
            emit hub->FlushDynamicShowPrimitiveRunTimeGuid(row->item_key);
        }
    }
}

void ToolPanel::SlotDataListIndexChanged(int index) {
    selected_data_row_ = index;
    auto* row =
        qobject_cast<OutputListWidget*>(parts_->data_list->itemWidget(parts_->data_list->item(index)));
    if (row != nullptr && row->IsOutputEnabled()) {
        if (UISignalsAndSlots* hub = Hub()) {
            emit hub->FlushDynamicShowPrimitiveRunTimeGuid(row->item_key);
        }
    }
}

void ToolPanel::SlotBlockDataItemNameChanged(OutputListWidget* listItem, QString name) {
    if (listItem == nullptr || !IsAlive<parameter2ui::BlockDataMappingManager>()) {
        return;
    }
    // Busy: nothing goes out, and the row keeps the typed name until the next rebuild.
    if (!ChannelIdle()) {
        return;
    }
    auto& manager = parameter2ui::BlockDataMappingManager::Instance();
    manager.tool_run_time_guid = active_tool_guid_.toStdString();
    manager.SendBlockDataChange(listItem->item_key.toStdString(), listItem->IsOutputEnabled(),
                                name.toStdString());
}

void ToolPanel::SlotBlockDataItemChecked(OutputListWidget* listItem, bool checked) {
    if (listItem == nullptr || !IsAlive<parameter2ui::BlockDataMappingManager>() || !ChannelIdle()) {
        return;
    }
    auto& manager = parameter2ui::BlockDataMappingManager::Instance();
    manager.tool_run_time_guid = active_tool_guid_.toStdString();
    manager.SendBlockDataChange(listItem->item_key.toStdString(), checked, listItem->GetName().toStdString());
}

void ToolPanel::ShowOutputPagePrimitives(int index) {
    ToolPanelParts& p = *parts_;
    UISignalsAndSlots* hub = Hub();
    switch (index) {
        case 0: {
            auto* row = qobject_cast<OutputListWidget*>(
                p.measurement_list->itemWidget(p.measurement_list->currentItem()));
            if (row != nullptr) {
                if (hub != nullptr) {
                    emit hub->FlushDynamicShowPrimitiveRunTimeGuid(row->item_key);
                }
                p.output_tab->setVisible(row->IsOutputEnabled() && !row->IsReadOnly());
            } else if (hub != nullptr) {
                emit hub->FlushDynamicShowPrimitiveRunTimeGuid(QString());
            }
            break;
        }
        case 1: {
            QString shown;
            const auto entry = feature_entries_.find(current_feature_guid_);
            if (p.feature_browser->currentItem() != nullptr && entry != feature_entries_.end() &&
                p.bools.value(entry->second.check_row)) {
                const auto item = feature_of_item_.find(p.feature_browser->currentItem());
                if (item != feature_of_item_.end()) {
                    shown = QString::fromStdString(item->second);
                }
            }
            if (hub != nullptr) {
                emit hub->FlushDynamicShowPrimitiveRunTimeGuid(shown);
            }
            p.output_tab->setVisible(false);
            break;
        }
        case 2:
            p.output_tab->setVisible(false);
            break;
        default:
            break;
    }
}

void ToolPanel::OutputPageChanged(int index) {
    ShowOutputPagePrimitives(index);
    ExpandGroups();
    AdjustOutputTabHeight();
}

QToolListWidget* ToolPanel::ToolList() const {
    return parts_->tool_list;
}
QToolListWidget* ToolPanel::MeasurementList() const {
    return parts_->measurement_list;
}
QToolListWidget* ToolPanel::DataList() const {
    return parts_->data_list;
}
DisableScrollComboBox* ToolPanel::CatalogueBox() const {
    return parts_->catalogue_box;
}
QWidget* ToolPanel::AddButton() const {
    return parts_->add_button;
}
TabWidgetOverrideScroll* ToolPanel::OutputTabs() const {
    return parts_->output_tabs;
}
TabWidgetOverrideScroll* ToolPanel::ParameterTabs() const {
    return parts_->parameter_tabs;
}
QtTreePropertyBrowser* ToolPanel::FeatureBrowser() const {
    return parts_->feature_browser;
}
QtBoolPropertyManager* ToolPanel::BoolManager() const {
    return &parts_->bools;
}

MeasureToolsListItem* ToolPanel::Row(int index) const {
    QListWidgetItem* item = parts_->tool_list->item(index);
    return item != nullptr ? qobject_cast<MeasureToolsListItem*>(parts_->tool_list->itemWidget(item))
                           : nullptr;
}

bool ToolPanel::CatalogueRowHidden(int row) const {
    auto* view = qobject_cast<QListView*>(parts_->catalogue_box->view());
    return view != nullptr && view->isRowHidden(row);
}

}  // namespace Quorvane::ui
