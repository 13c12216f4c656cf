#include "dialogs/startup/NomadicAssistSensor.h"

#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeItemSensorSysLayoutEdit.h"
#include "dialogs/startup/StartUpPageParts.h"
#include "shell/UISignalsAndSlots.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Quorvane::ui {

NomadicAssistSensor::NomadicAssistSensor(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("repair_tree");
    tree_->setColumnCount(5);
    tree_->setHeaderLabels({tr("ID"), tr("Version"), tr("Serial Num"), tr("Ip"), tr("State")});
    tree_->header()->setMinimumHeight(25);
    tree_->header()->setSectionsMovable(false);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree_->setFont(QFont("Microsoft YaHei", 10));
    tree_->setAlternatingRowColors(true);
    tree_->setRootIsDecorated(false);
    tree_->setEditTriggers(QAbstractItemView::SelectedClicked);
    layout->addWidget(tree_, 2);
    layout->addWidget(new QLabel(tr("Log"), this));
    log_ = new QTextBrowser(this);
    log_->setObjectName("repair_log");
    log_->setReadOnly(true);
    log_->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(log_, 2);
    const AdapterRow adapterRow = AddAdapterRow(this, layout);
    segment_label_ = adapterRow.segment_label;
    adapter_box_ = adapterRow.box;
    repair_button_ = new QPushButton(tr("Repair"), this);
    repair_button_->setObjectName("repair_button");
    repair_button_->setStyleSheet("color:#FF0000;");
    layout->addWidget(repair_button_);

    connect(repair_button_, &QPushButton::clicked, this, &NomadicAssistSensor::SlotSensorRepair);
    connect(adapter_box_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { UpdateSegment(); });
    UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
    connect(&hub, &UISignalsAndSlots::SystemLayoutChangeNotify, this,
            [this](const QString& text) { log_->append(text); });
    connect(&hub, &UISignalsAndSlots::ApplyLayoutRequestNotify, this, [this](bool succeed) {
        if (succeed) {
            ResetRepairPage();
        }
        is_pending_ = false;
    });
}

void NomadicAssistSensor::ResetRepairPage() {
    tree_->clear();
    group_row_ = nullptr;
    log_->clear();
}

void NomadicAssistSensor::ShowDevice(Kind kind, const QString& group, const QStringList& row,
                                     const QString& groupId, const QString& deviceId, const QString& ip,
                                     const QString& mask, const AdapterList& adapters) {
    ResetRepairPage();
    kind_ = kind;
    group_row_ = nullptr;
    EnsureTreeGroup(tree_, group_row_, group);
    auto* device = new RibbonTreeItemSensorSysLayoutEdit(tree_, group_row_, row);
    group_row_->addChild(device);
    tree_->expandAll();
    group_id_ = groupId;
    device_id_ = deviceId;
    device_ip_ = ip;
    device_mask_ = mask;
    adapters_ = adapters;
    FillAdapterBox(adapter_box_, adapters_);
    UpdateSegment();
}

void NomadicAssistSensor::ShowAssistSensor(const UdpBroadcastInfoObject::AssistSensorInfo& a,
                                           const AdapterList& adapters) {
    // Every kind sets all three flags: an earlier device's must not carry over.
    is_master_ = false;
    is_accelerator_joined_ = false;
    is_accelerator_ = false;
    ShowDevice(Kind::kAssist, tr("Main"),
               {a.device_id, a.full_version, a.model, a.host_ip_address,
                a.connected_state ? tr("connected") : tr("disconnect")},
               a.id, a.device_id, a.host_ip_address, a.host_mask_address, adapters);
}

void NomadicAssistSensor::ShowAcceleratedSensor(const UdpBroadcastInfoObject::AcceleratorInfo& s,
                                                const AdapterList& adapters) {
    is_master_ = false;
    is_accelerator_joined_ = true;
    is_accelerator_ = false;
    ShowDevice(Kind::kAccelerated, tr("Accelerator"),
               {s.device_id, s.full_version, s.model, s.host_ip_address, tr("disconnect")}, s.device_id,
               s.device_id, s.host_ip_address, s.host_mask_address, adapters);
}

void NomadicAssistSensor::ShowMasterHost(const UdpBroadcastInfoObject::IndependentMasterInfo& m,
                                         const AdapterList& adapters) {
    is_master_ = true;
    is_accelerator_joined_ = false;
    is_accelerator_ = false;
    ShowDevice(Kind::kMaster, tr("Master"),
               {m.device_id, m.full_version, m.device_ser_num, m.host_ip_address,
                m.connected_state ? tr("connected") : tr("disconnect")},
               m.group_id, m.device_id, m.host_ip_address, m.mask, adapters);
}

void NomadicAssistSensor::UpdateSegment() {
    if (adapters_.empty() || device_ip_.isEmpty()) {
        return;
    }
    const int index = adapter_box_->currentIndex();
    const bool ok =
        index >= 0 && index < static_cast<int>(adapters_.size()) &&
        IsSameNetworkSegment(adapters_[index].address, adapters_[index].mask, device_ip_, device_mask_);
    segment_label_->setVisible(!ok);
    repair_button_->setEnabled(ok);
    const QString local =
        index >= 0 && index < static_cast<int>(adapters_.size()) ? adapters_[index].address : QString();
    segment_label_->setText(SegmentWarningText(local, device_ip_));
}

void NomadicAssistSensor::SlotSensorRepair() {
    log_->clear();
    layout_.clear();
    master_pair_ = {false, std::string()};
    if (kind_ == Kind::kMaster) {
        is_master_ = group_row_ != nullptr && group_row_->childCount() > 0;
    }
    const int index = adapter_box_->currentIndex();
    const QString local =
        index >= 0 && index < static_cast<int>(adapters_.size()) ? adapters_[index].address : QString();
    emit SignalConnectDevice(true, local, group_id_.toStdString(), device_id_.toStdString(), is_master_,
                             is_accelerator_joined_, is_accelerator_);
    is_pending_ = true;
}

void NomadicAssistSensor::SlotLogMsg(std::vector<QString> msg) {
    for (const QString& line : msg) {
        log_->append(line);
    }
}

}  // namespace Quorvane::ui
