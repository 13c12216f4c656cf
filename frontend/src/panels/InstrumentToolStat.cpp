#include "panels/InstrumentToolStat.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/StatusCommands.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "common/desktop/TabWidgetOverrideScroll.h"
#include "panels/InstrumentSys.h"
#include "panels/ToolStateTreeWidgetItem.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/UISignalsAndSlots.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace Quorvane::ui {

namespace {

template <class M>
bool IsAlive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

constexpr const char* kJobStateGuid = "AD2054D4-2B14-4EF2-8C46-11965964DAF7";
constexpr int kStatisticsJobState = 2;

// A value the sensor could not measure shows as a dash.
QString F4(double value) {
    return std::isfinite(value) ? QString::number(value, 'f', 4) : QStringLiteral("-");
}

// Columns 2 to 13 of a parameter row.
QStringList ValueTexts(const staticstics::OutputParameterStatusInfo& parameter) {
    const bool valid = parameter.cur_value_valid == 0;
    return {valid ? InstrumentToolStat::tr("Valid") : InstrumentToolStat::tr("Invalid"),
            !valid ? QString("--")
                   : (parameter.cur_value_qualitified ? InstrumentToolStat::tr("Pass")
                                                      : InstrumentToolStat::tr("Fail")),
            F4(parameter.cur_value),
            F4(parameter.min_value),
            F4(parameter.max_value),
            F4(parameter.mean_value),
            F4(parameter.range),
            F4(parameter.standard_deviation),
            QString::number(parameter.qualitified_count),
            QString::number(parameter.unqualitified_count),
            QString::number(parameter.invalid_count),
            QString::number(parameter.overflow_count)};
}

QFont RowFont() {
    QFont font("Microsoft YaHei");
    font.setPointSize(10);
    font.setWeight(50);
    return font;
}

// Paints once after a rebuild.
class PaintPause {
public:
    explicit PaintPause(QWidget* widget) : widget_(widget) { widget_->setUpdatesEnabled(false); }
    ~PaintPause() {
        QApplication::processEvents();
        widget_->setUpdatesEnabled(true);
    }
    PaintPause(const PaintPause&) = delete;
    PaintPause& operator=(const PaintPause&) = delete;

private:
    QWidget* widget_;
};

}  // namespace

InstrumentToolStat::InstrumentToolStat(QWidget* parent, QuorvaMeterApp* mainWindow) : QWidget(parent) {
    setStyleSheet("background-color:#61656A;");
    tabs_ = new TabWidgetOverrideScroll(this);
    reset_button_ = new QPushButton(tr("Reset Stats"), this);
    reset_button_->setFixedHeight(20);
    measurement_page_ = new QWidget();
    performance_page_ = new QWidget();
    system_page_ = new InstrumentSys(this, mainWindow);
    measurement_tree_ = new RibbonTreeWidget();
    performance_tree_ = new RibbonTreeWidget();
    measurement_tree_->setObjectName("measurement_tree");
    performance_tree_->setObjectName("performance_tree");

    measurement_headers_ =
        QStringList{tr("Name"),          QString(),           tr("Current Valid"), tr("Current Qualitified"),
                    tr("Current Value"), tr("Min"),           tr("Max"),           tr("Avg"),
                    tr("Range"),         tr("Std"),           tr("Pass Count"),    tr("Fail Count"),
                    tr("Invalid Count"), tr("Overflow Count")};
    measurement_tree_->setColumnCount(14);
    measurement_tree_->setHeaderLabels(measurement_headers_);
    measurement_tree_->setColumnWidth(0, 160);
    measurement_tree_->setColumnWidth(1, 30);
    measurement_tree_->header()->setStretchLastSection(true);
    measurement_tree_->header()->setMinimumHeight(row_height_);

    performance_headers_ = QStringList{
        tr("Name"), "ID", tr("Last(\u03bcs)"), tr("Min(\u03bcs)"), tr("Max(\u03bcs)"), tr("Avg(\u03bcs)")};
    performance_tree_->header()->setMinimumHeight(row_height_);
    performance_tree_->setColumnCount(6);
    performance_tree_->setHeaderLabels(performance_headers_);
    performance_tree_->setColumnWidth(0, 160);
    performance_tree_->header()->setStretchLastSection(true);

    for (auto [page, tree] : {std::pair<QWidget*, QTreeWidget*>{measurement_page_, measurement_tree_},
                              std::pair<QWidget*, QTreeWidget*>{performance_page_, performance_tree_}}) {
        auto* pageLayout = new QHBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(tree);
    }
    tabs_->addTab(measurement_page_, tr("Measurements"));
    tabs_->addTab(performance_page_, tr("Performance"));
    tabs_->addTab(system_page_, tr("System"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch(1);
    buttonRow->addWidget(reset_button_);
    layout->addLayout(buttonRow);
    layout->addWidget(tabs_);

    connect(reset_button_, &QPushButton::clicked, this, &InstrumentToolStat::ResetStatistics);
    if (IsAlive<UISignalsAndSlots>()) {
        UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
        connect(&hub, &UISignalsAndSlots::UpdateStatusSatics, this,
                &InstrumentToolStat::UpdateToolStatusSatics);
        connect(&hub, &UISignalsAndSlots::UpdateScanSetting, this, &InstrumentToolStat::UpdateScanSetting);
    }
    update_callbacks_[kJobStateGuid] = [this] {
        if (!IsAlive<scan::ScanParameterManager>()) {
            return;
        }
        auto model = std::dynamic_pointer_cast<scan::JobStateParameterModel>(
            scan::ScanParameterManager::Instance().GetParameterModelByGuid(kJobStateGuid, std::string()));
        if (model && model->job_state == kStatisticsJobState) {
            rebuild_pending_ = true;
        }
    };
}

QTreeWidget* InstrumentToolStat::GetMeasurementTree() const {
    return measurement_tree_;
}

QTreeWidget* InstrumentToolStat::GetPerformanceTree() const {
    return performance_tree_;
}

ToolStateTreeWidgetItem* InstrumentToolStat::RowOfParameter(const std::string& guid) const {
    const auto found = rows_by_guid_.find(guid);
    return found == rows_by_guid_.end() ? nullptr : found->second;
}

void InstrumentToolStat::UpdateToolStatusSatics(staticstics::StatusStaticsObject status_object) {
    const std::shared_ptr<staticstics::ToolsStatusInfo> info = status_object.info;
    if (!info) {
        return;
    }
    switch (tabs_->currentIndex()) {
        case 0:
            if (rebuild_pending_ || !MatchesTree(*info)) {
                RebuildMeasurements(*info);
            } else {
                UpdateMeasurementsInPlace(*info);
            }
            break;
        case 1:
            RebuildPerformance(*info);
            break;
        default:
            break;
    }
}

bool InstrumentToolStat::MatchesTree(const staticstics::ToolsStatusInfo& info) const {
    if (info.tools.size() != tree_tools_.size()) {
        return false;
    }
    std::size_t parameters = 0;
    for (std::size_t i = 0; i < info.tools.size(); ++i) {
        const auto& tool = info.tools[i];
        if (!tool || tool->tool_runtime_guid != tree_tools_[i]) {
            return false;
        }
        for (const auto& parameter : tool->output_parameters) {
            if (!parameter || rows_by_guid_.count(parameter->parameter_guid) == 0) {
                return false;
            }
            ++parameters;
        }
    }
    return parameters == rows_by_guid_.size();
}

void InstrumentToolStat::RebuildMeasurements(const staticstics::ToolsStatusInfo& info) {
    PaintPause pause(measurement_tree_);
    const int vertical = measurement_tree_->verticalScrollBar()->value();
    const int horizontal = measurement_tree_->horizontalScrollBar()->value();
    int currentNumber = -1;
    if (auto* current = dynamic_cast<ToolStateTreeWidgetItem*>(measurement_tree_->currentItem())) {
        const auto found = row_numbers_.find(current);
        if (found != row_numbers_.end()) {
            currentNumber = found->second;
        }
    }
    row_numbers_.clear();
    rows_by_guid_.clear();
    tree_tools_.clear();
    measurement_tree_->clear();

    int n = 0;
    for (const auto& tool : info.tools) {
        if (!tool) {
            continue;
        }
        auto* toolRow = new ToolStateTreeWidgetItem(measurement_tree_,
                                                    QStringList{QString::fromStdString(tool->tool_name)});
        toolRow->setFont(0, RowFont());
        toolRow->setSizeHint(0, QSize(30, 25));
        toolRow->setSizeHint(12, QSize(30, 25));
        for (int column = 0; column < measurement_tree_->columnCount(); ++column) {
            toolRow->setBackground(column, QColor("#77777B"));
        }
        toolRow->setFlags(toolRow->flags() & ~Qt::ItemIsSelectable);
        toolRow->setSizeHint(1, QSize(30, row_height_));
        toolRow->tool_runtime_guid = QString::fromStdString(tool->tool_runtime_guid);
        row_numbers_[toolRow] = n;
        tree_tools_.push_back(tool->tool_runtime_guid);
        for (const auto& parameter : tool->output_parameters) {
            if (!parameter) {
                continue;
            }
            ++n;
            QStringList texts{QString::fromStdString(parameter->parameter_name), QString()};
            texts << ValueTexts(*parameter);
            auto* row = new ToolStateTreeWidgetItem(measurement_tree_, toolRow, texts);
            row->SetPinState(parameter->parameter_pin);
            row->tool_runtime_guid = QString::fromStdString(tool->tool_runtime_guid);
            row->parameter_guid = QString::fromStdString(parameter->parameter_guid);
            row->setSizeHint(2, QSize(30, 25));
            row_numbers_[row] = n;
            rows_by_guid_[parameter->parameter_guid] = row;
            if (n == currentNumber) {
                measurement_tree_->setCurrentItem(row);
            }
        }
    }
    measurement_tree_->setItemsExpandable(false);
    measurement_tree_->expandAll();
    measurement_tree_->verticalScrollBar()->setValue(vertical);
    measurement_tree_->horizontalScrollBar()->setValue(horizontal);
    rebuild_pending_ = false;
}

void InstrumentToolStat::UpdateMeasurementsInPlace(const staticstics::ToolsStatusInfo& info) {
    for (const auto& tool : info.tools) {
        for (const auto& parameter : tool->output_parameters) {
            ToolStateTreeWidgetItem* row = RowOfParameter(parameter->parameter_guid);
            if (row == nullptr) {
                continue;
            }
            const QStringList texts = ValueTexts(*parameter);
            row->SetPinState(parameter->parameter_pin);
            for (int i = 0; i < texts.size(); ++i) {
                row->setText(2 + i, texts[i]);
            }
        }
    }
}

void InstrumentToolStat::RebuildPerformance(const staticstics::ToolsStatusInfo& info) {
    PaintPause pause(performance_tree_);
    const int vertical = performance_tree_->verticalScrollBar()->value();
    QString currentId;
    QString currentName;
    if (QTreeWidgetItem* current = performance_tree_->currentItem()) {
        currentId = current->text(1);
        currentName = current->text(0);
    }
    performance_tree_->clear();
    for (std::size_t i = 0; i < info.tools.size(); ++i) {
        const auto& tool = info.tools[i];
        if (!tool) {
            continue;
        }
        const QString id = QString::number(i);
        const QString name = QString::fromStdString(tool->tool_name);
        auto* row = new QTreeWidgetItem(performance_tree_,
                                        QStringList{name, id, QString::number(tool->cur_time_performance),
                                                    QString::number(tool->min_time_performance),
                                                    QString::number(tool->max_time_performance),
                                                    QString::number(tool->mean_time_performance)});
        row->setSizeHint(0, QSize(30, row_height_));
        if (id == currentId && name == currentName) {
            performance_tree_->setCurrentItem(row);
        }
    }
    performance_tree_->setItemsExpandable(false);
    performance_tree_->expandAll();
    performance_tree_->verticalScrollBar()->setValue(vertical);
}

void InstrumentToolStat::UpdateScanSetting(QString guid) {
    const auto found = update_callbacks_.find(guid.toStdString());
    if (found != update_callbacks_.end()) {
        found->second();
    }
}

void InstrumentToolStat::ResetStatistics() {
    if (!IsAlive<command::CommandManager>() || !IsAlive<command::CommandFactory>()) {
        return;
    }
    if (!command::CommandManager::Instance().CheckChannelIdle(command::CommandObjectType::NET_WRITE, true,
                                                              "")) {
        return;
    }
    auto reset = command::CommandFactory::Instance().CreateCommandByGuid(
        command::ResetParameterStatusStaticsCmd::kGuid);
    if (reset) {
        command::CommandManager::Instance().SendCommand(reset, command::CommandManager::kLogicRoute);
    }
}

}  // namespace Quorvane::ui
