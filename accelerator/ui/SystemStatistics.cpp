#include "accelerator/ui/SystemStatistics.h"

#include "accelerator/logic/ATimerAndControler.h"
#include "common/desktop/LocalizedDock.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "common/desktop/ScreenPixels.h"

#include <QHeaderView>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace {

QString G6(double value) {
    return QString::number(value, 'g', 6);
}

QString Count(std::uint64_t value) {
    return QString::number(static_cast<qulonglong>(value));
}

}  // namespace

SystemStatistics::SystemStatistics(QWidget* parent) : QWidget(parent) {
    setObjectName("ACCELERATOR_STATISTICS");
    setStyleSheet("background-color:#61656A;");
    table_ = new RibbonTreeWidget;
    table_->setObjectName("STATISTICS_TABLE");
    table_->setColumnCount(2);
    table_->setHeaderLabels({tr("Name"), tr("Value")});
    table_->setColumnWidth(0, 450);
    table_->header()->setStretchLastSection(true);
    table_->header()->setMinimumHeight(static_cast<int>(utility::ToScreenPixels(25)));
    auto* dock = new LocalizedDock("TOOL_STAT_PANEL", tr("Statistics"), QString());
    dock->setWidget(table_);
    dock->setFloating(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dock);
}

void SystemStatistics::ConnectTo(ALogic::ATimerAndControler& controller) {
    using ALogic::ATimerAndControler;
    connect(&controller, &ATimerAndControler::ARuntimeInfoChanged, this,
            &SystemStatistics::OnARuntimeInfoChanged);
    connect(&controller, &ATimerAndControler::DisConnectNotify, this, &SystemStatistics::OnDisConnect);
}

void SystemStatistics::OnARuntimeInfoChanged(Accelerator::RuntimeInfoModel runtime_info) {
    table_->clear();
    auto* general = new QTreeWidgetItem(table_);
    general->setText(0, "General");
    const auto row = [general](const QString& name, const QString& value) {
        auto* item = new QTreeWidgetItem(general);
        item->setText(0, name);
        item->setText(1, value);
        item->setSizeHint(1, QSize(0, 25));
    };
    // An accelerator that reports no processor gets a dash, not a made-up 0 %.
    row("CPU Usage", runtime_info.cpu_utilisation.empty()
                         ? QString("-")
                         : G6(runtime_info.cpu_utilisation.front() * 100) + "%");
    row("Memory Usage", G6(runtime_info.memory_utilisation * 100) + "%");
    row("Memory Available", G6(runtime_info.memory_available) + " MB");
    row("Memory Total", G6(runtime_info.memory_total) + " MB");
    for (const auto& net : runtime_info.net_resource) {
        const QString name = QString::fromStdString(net.a_inf.name);
        row(name + " Link Speed", G6(net.current_band_width / 1000000.0) + " Mbps");
        row(name + " Received Per Sec", G6(net.bytes_received_per_sec / 1000000.0) + " MB/s");
        row(name + " Sent Per Sec", G6(net.bytes_sent_per_sec / 1000000.0) + " MB/s");
        row(name + " Total Per Sec", G6(net.bytes_total_per_sec / 1000000.0) + " MB/s");
        row(name + " Packet Outbound Discarded", Count(net.packet_outbound_discarded));
        row(name + " Packet Outbound Errors", Count(net.packet_outbound_errors));
        row(name + " Packet Received Discarded", Count(net.packet_received_discarded));
        row(name + " Packet Received Errors", Count(net.packet_received_errors));
    }
    table_->setItemsExpandable(false);
    table_->expandAll();
}

void SystemStatistics::OnDisConnect() {
    table_->clear();
}

}  // namespace Quorvane::ui
