#include "dialogs/upgrade/SysUpgrade.h"

#include "command/SystemLayoutCommands.h"
#include "command/UpgradeRequestResponse.h"
#include "common/desktop/RibbonInputs.h"
#include "common/runtime/FileSystem.h"
#include "common/utility/JsonText.h"
#include "dialogs/startup/StartUpPageParts.h"
#include "dialogs/upgrade/FileTransferClientManager.h"
#include "shell/UISignalsAndSlots.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <json/value.h>

namespace Quorvane::ui {

namespace {

constexpr int kFinishDelayMs = 200;
constexpr int kIpColumn = 3;

}  // namespace

RibbonUpgradeTreeWidgetItem::RibbonUpgradeTreeWidgetItem(QTreeWidget* tree, const QStringList& texts,
                                                         bool withProgress)
    : QTreeWidgetItem(tree, texts) {
    AddProgress(tree, withProgress);
}

RibbonUpgradeTreeWidgetItem::RibbonUpgradeTreeWidgetItem(QTreeWidgetItem* parent, const QStringList& texts,
                                                         bool withProgress)
    : QTreeWidgetItem(parent, texts) {
    AddProgress(parent->treeWidget(), withProgress);
}

void RibbonUpgradeTreeWidgetItem::AddProgress(QTreeWidget* tree, bool withProgress) {
    if (!withProgress || tree == nullptr) {
        return;
    }
    progress_ = new QProgressBar();
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setFixedHeight(20);
    progress_->setFixedWidth(50);
    progress_->setStyleSheet(
        "QProgressBar{border:1px solid #61656A;height:5;background:#3B4045;text-align:center;color:#FFFF00;"
        "border-radius:5px;}");
    tree->setItemWidget(this, tree->columnCount() - 1, progress_);
}

SysUpgrade::SysUpgrade(StartUpCommandPort* commands, std::function<AdapterList()> adapters, QWidget* parent)
    : QWidget(parent), commands_(commands), adapter_source_(std::move(adapters)) {
    upgrade_core::RegisterUpgradeMetaTypes();
    package_base_ = QCoreApplication::applicationDirPath();
    texts_main_ = tr("Main");
    texts_buddies_ = tr("Buddies");
    texts_master_ = tr("Master");
    texts_synced_ = tr("sync succeed");
    texts_syncing_ = tr("sync...");
    texts_connected_ = tr("connected");
    texts_disconnected_ = tr("disconnect");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("upgrade_tree");
    tree_->setColumnCount(6);
    tree_->setHeaderLabels({tr("ID"), tr("Version"), tr("SN"), tr("Ip"), tr("State"), tr("Progress")});
    tree_->setFont(QFont("Microsoft YaHei", 10));
    tree_->header()->setMinimumHeight(25);
    tree_->header()->setDefaultAlignment(Qt::AlignCenter);
    tree_->header()->setSectionsMovable(false);
    tree_->header()->setStretchLastSection(false);
    tree_->setAlternatingRowColors(true);
    tree_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    for (int column = 0; column < 6; ++column) {
        tree_->header()->setSectionResizeMode(
            column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    layout->addWidget(tree_, 2);
    layout->addWidget(new QLabel(tr("Log"), this), 0);
    log_ = new QTextBrowser(this);
    log_->setObjectName("upgrade_log");
    log_->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(log_, 1);
    segment_label_ = new QLabel(this);
    segment_label_->setObjectName("upgrade_segment");
    segment_label_->setStyleSheet("color:#FF0000;");
    segment_label_->setWordWrap(true);
    segment_label_->hide();
    layout->addWidget(segment_label_, 0);
    cancel_label_ = new RibbonLabel(tr("In cancel, restart all sensors"), this);
    cancel_label_->setObjectName("upgrade_cancel");
    SetLabelWarningStyle(cancel_label_, true);
    cancel_label_->hide();
    layout->addWidget(cancel_label_, 0);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    row->addWidget(new QLabel(tr("Adapter:"), this), 0);
    adapter_box_ = new DisableScrollComboBox(this);
    adapter_box_->setObjectName("upgrade_adapter");
    row->addWidget(adapter_box_, 1);
    layout->addLayout(row);
    upgrade_button_ = new QPushButton(tr("Upgrade"), this);
    upgrade_button_->setObjectName("upgrade_button");
    upgrade_button_->setEnabled(false);
    layout->addWidget(upgrade_button_, 0);

    finish_timer_ = new QTimer(this);
    connect(finish_timer_, &QTimer::timeout, this, &SysUpgrade::OnFinishTimer);
    connect(upgrade_button_, &QPushButton::clicked, this, &SysUpgrade::SlotSensorUpgrade);
    connect(adapter_box_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { UpdateSegment(); });
    if (UISignalsAndSlots::IsStartedUp() && !UISignalsAndSlots::IsDestroyed()) {
        connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::UpgradeRequestNotify, this,
                &SysUpgrade::SlotUpgradeRequestNotify);
    }
}

SysUpgrade::~SysUpgrade() {
    DropManager();
}

QLabel* SysUpgrade::CancelLabel() const {
    return cancel_label_;
}

QTreeWidgetItem* SysUpgrade::TopRow(const QString& name) {
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        if (tree_->topLevelItem(i)->text(0) == name) {
            QTreeWidgetItem* item = tree_->topLevelItem(i);
            while (item->childCount() > 0) {
                delete item->takeChild(item->childCount() - 1);
            }
            return item;
        }
    }
    auto* item = new RibbonUpgradeTreeWidgetItem(tree_, {name}, false);
    item->setExpanded(true);
    return item;
}

void SysUpgrade::ShowMainSensor(const MultipleSensorInfo& system, bool sameSegment, const QString& /*text*/) {
    cancel_label_->hide();
    main_mode_ = true;
    main_ = system.main;
    master_ = system.master;
    assists_ = system.assists;
    has_assists_ = main_.has_assists;
    same_segment_ = sameSegment;
    targets_.clear();
    is_master_need_upgrade_ = false;
    tree_->clear();
    log_->clear();
    QTreeWidgetItem* mainRow = TopRow(texts_main_);
    main_needs_upgrade_ = main_.frontend_full_version != main_.full_version;
    sensor_package_version_ = main_.frontend_full_version;
    if (main_needs_upgrade_) {
        targets_.push_back({main_.host_ip_address, upgrade_core::PackageKind::Sensor, main_.device_ser_num,
                            main_.channel_type});
    }
    new RibbonUpgradeTreeWidgetItem(mainRow,
                                    {main_.group_id, main_.full_version, main_.model, main_.host_ip_address,
                                     main_.job_sync_finish ? texts_synced_ : texts_syncing_},
                                    main_needs_upgrade_);
    mainRow->setExpanded(true);
    if (has_assists_) {
        ShowBuddies();
        ShowMaster();
    }
    segment_address_ = main_.host_ip_address;
    segment_mask_ = main_.host_mask_address;
    upgrade_button_->setEnabled(MainConditionsHold() && sameSegment);
    cancel_label_->setVisible(main_.is_upgrading && !main_.is_connected);
    LoadAdapters();
    PickAdapter();
}

void SysUpgrade::ShowBuddies() {
    QTreeWidgetItem* buddies = TopRow(texts_buddies_);
    for (const auto& assist : assists_) {
        if (main_needs_upgrade_) {
            targets_.push_back({assist.host_ip_address, upgrade_core::PackageKind::Sensor,
                                assist.device_ser_num, assist.channel_type});
        }
        new RibbonUpgradeTreeWidgetItem(
            buddies,
            {assist.device_id, main_.full_version, main_.model, assist.host_ip_address,
             assist.connected_state ? texts_connected_ : texts_disconnected_},
            main_needs_upgrade_);
    }
    buddies->setExpanded(true);
}

void SysUpgrade::ShowMaster() {
    QTreeWidgetItem* masterRow = TopRow(texts_master_);
    is_master_need_upgrade_ = master_.compat_version != master_.full_version;
    // A master without an address cannot be reached: no target (it would fail the whole run).
    if (is_master_need_upgrade_ && !master_.host_ip_address.isEmpty()) {
        targets_.push_back(
            {master_.host_ip_address, upgrade_core::PackageKind::Master, master_.device_ser_num, 0});
    }
    if (!master_.device_id.isEmpty()) {
        new RibbonUpgradeTreeWidgetItem(
            masterRow,
            {master_.device_id, master_.full_version, master_.device_ser_num, master_.host_ip_address,
             master_.connected_state ? texts_connected_ : texts_disconnected_},
            is_master_need_upgrade_);
        master_package_version_ = master_.compat_version;
    }
    masterRow->setExpanded(true);
}

void SysUpgrade::ShowIndependentMaster(const UdpBroadcastInfoObject::IndependentMasterInfo& master) {
    tree_->clear();
    log_->clear();
    cancel_label_->hide();
    QTreeWidgetItem* masterRow = TopRow(texts_master_);
    new RibbonUpgradeTreeWidgetItem(
        masterRow,
        {master.device_id, master.full_version, master.device_ser_num, master.host_ip_address,
         master.is_sync_finished ? texts_connected_ : texts_disconnected_},
        true);
    masterRow->setExpanded(true);
    is_master_need_upgrade_ = true;
    master_package_version_ = master.compat_version;
    targets_.clear();
    targets_.push_back({master.host_ip_address, upgrade_core::PackageKind::Master, master.device_ser_num, 0});
    has_assists_ = false;
    main_mode_ = false;
    upgrade_button_->setEnabled(true);
    segment_address_ = master.host_ip_address;
    segment_mask_ = master.mask;
    LoadAdapters();
}

bool SysUpgrade::MainConditionsHold() const {
    return main_.job_sync_finish && !main_.is_upgrading && !main_.is_connected;
}

void SysUpgrade::LoadAdapters() {
    adapter_box_->blockSignals(true);
    adapter_box_->clear();
    adapters_ = adapter_source_ ? adapter_source_() : AdapterList{};
    for (const LocalAdapter& adapter : adapters_) {
        adapter_box_->addItem(adapter.label);
    }
    adapter_box_->blockSignals(false);
    UpdateSegment();
}

bool SysUpgrade::SelectedAdapterPasses() const {
    const int row = adapter_box_->currentIndex();
    if (row < 0 || row >= static_cast<int>(adapters_.size())) {
        return false;
    }
    return IsSameNetworkSegment(adapters_[row].address, adapters_[row].mask, segment_address_, segment_mask_);
}

QString SysUpgrade::SelectedAdapterAddress() const {
    const int row = adapter_box_->currentIndex();
    return row >= 0 && row < static_cast<int>(adapters_.size()) ? adapters_[row].address : QString();
}

void SysUpgrade::PickAdapter() {
    if (adapters_.empty()) {
        return;
    }
    bool passed = SelectedAdapterPasses();
    if (!passed) {
        adapter_box_->blockSignals(true);
        adapter_box_->setCurrentIndex(0);
        for (int i = 0; i < adapter_box_->count(); ++i) {
            adapter_box_->setCurrentIndex(i);
            if (SelectedAdapterPasses()) {
                passed = true;
                break;
            }
        }
        if (!passed) {
            adapter_box_->setCurrentIndex(0);
        }
        adapter_box_->blockSignals(false);
    }
    UpdateSegment();
}

void SysUpgrade::UpdateSegment() {
    if (adapters_.empty()) {
        return;
    }
    const bool passes = SelectedAdapterPasses();
    segment_label_->setVisible(!passes);
    upgrade_button_->setEnabled(passes && (!main_mode_ || MainConditionsHold()));
    segment_label_->setText(SegmentWarningText(SelectedAdapterAddress(), segment_address_));
}

RibbonUpgradeTreeWidgetItem* SysUpgrade::RowOf(const QString& address) const {
    RibbonUpgradeTreeWidgetItem* found = nullptr;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree_->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) {
            if (top->child(j)->text(kIpColumn) == address) {
                found = dynamic_cast<RibbonUpgradeTreeWidgetItem*>(top->child(j));
            }
        }
    }
    return found;
}

void SysUpgrade::WritePackageLanguage() {
    const QString path = QDir(package_base_).filePath("upgrade/sensor/Data/Localization/Localization.json");
    Json::Value languages;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            return;
        }
        const QByteArray bytes = file.readAll();
        Json::Value read;
        // A file that does not parse is the package's own: left as it is.
        if (!utility::ParseJsonFileText(bytes.toStdString(), read) || !read.isObject()) {
            log_->append(tr("The package language file does not read; it is left as it is."));
            return;
        }
        languages = read["languages"];
    }
    Json::Value written(Json::objectValue);
    written["active_language"] = language_id_;
    written["languages"] = languages;
    // No package folder, no language file: nothing is made up.
    if (QFileInfo(path).absoluteDir().exists()) {
        utility::filesystem::WriteFileAtomically(path.toStdString(), utility::JsonToStdString(written, ""));
    }
}

void SysUpgrade::SlotSensorUpgrade() {
    finish_pending_ = false;
    cancel_acknowledged_ = false;
    if (upgrade_button_->text() == tr("Upgrade")) {
        WritePackageLanguage();
        if (RibbonUpgradeTreeWidgetItem* row = RowOf(main_.host_ip_address); row && row->ProgressBar()) {
            row->ProgressBar()->setValue(0);
        }
        upgrade_running_ = true;
        emit SignalUpgradeStartVek(SelectedAdapterAddress());
    } else {
        finish_pending_ = true;
        SendUpgradeCommand(command::UpgradeCmd::kCancelUpgrade);
    }
    upgrade_button_->setEnabled(false);
}

bool SysUpgrade::SendUpgradeCommand(std::uint8_t action) {
    if (commands_ == nullptr || !commands_->channel_idle || !commands_->channel_idle() ||
        !commands_->create || !commands_->send) {
        return false;
    }
    auto cmd = std::dynamic_pointer_cast<command::UpgradeCmd>(commands_->create(command::UpgradeCmd::kGuid));
    if (!cmd) {
        return false;
    }
    cmd->SetAction(action, is_master_need_upgrade_);
    return commands_->send(cmd);
}

void SysUpgrade::SlotUpgradeRequestNotify(const command::UpgradeRequestResponse& notify) {
    // Only the sensor's agreement counts.
    if (!notify.vek_result) {
        return;
    }
    if (notify.action_type == command::UpgradeCmd::kStartUpgrade) {
        if (manager_ != nullptr || !upgrade_running_) {
            return;
        }
        manager_ = new upgrade_core::FileTransferClientManager();
        manager_->SetPort(transfer_port_);
        upgrade_core::FileTransferClientManager* manager = manager_;
        upgrade_core::ConnectReports(manager, this, &SysUpgrade::manager_);
        qDebug() << "upgrade from version" << main_.full_version;
        const std::string root = QDir(package_base_).filePath("upgrade").toStdString();
        // A failed Prepare or Start reports status 3, which drops the manager.
        if (manager->Prepare(targets_, sensor_package_version_.toStdString(),
                             master_package_version_.toStdString(), main_.full_version.toStdString(),
                             "upgrade", root) &&
            manager->Start()) {
            upgrade_button_->setText(tr("Cancel"));
            upgrade_button_->setEnabled(!has_assists_);
        }
    } else if (notify.action_type == command::UpgradeCmd::kCancelUpgrade) {
        upgrade_succeeded_ = false;
        cancel_acknowledged_ = true;
        upgrade_button_->setEnabled(true);
        finish_timer_->start(kFinishDelayMs);
    }
}

void SysUpgrade::DropManager() {
    if (manager_ == nullptr) {
        return;
    }
    upgrade_core::FileTransferClientManager* manager = manager_;
    manager_ = nullptr;
    manager->Stop();
    manager->ClearClients();
    manager->disconnect(this);
    delete manager;
}

void SysUpgrade::SlotUpdateStatus(upgrade_core::UpdateStatus status) {
    if (status != upgrade_core::Succeeded && status != upgrade_core::Failed) {
        return;
    }
    upgrade_button_->setText(tr("Upgrade"));
    upgrade_running_ = false;
    DropManager();
    upgrade_succeeded_ = status == upgrade_core::Succeeded;
    if (has_assists_) {
        if (!upgrade_succeeded_) {
            cancel_label_->show();
        }
        finish_pending_ = true;
    } else {
        finish_pending_ = upgrade_succeeded_;
    }
    finish_timer_->start(kFinishDelayMs);
}

void SysUpgrade::OnFinishTimer() {
    if (finish_pending_) {
        if (upgrade_succeeded_) {
            upgrade_button_->setEnabled(false);
            emit SignalUpgradeFinishOrCancel(true);
        } else if (cancel_acknowledged_) {
            upgrade_button_->setEnabled(true);
            emit SignalUpgradeFinishOrCancel(false);
        }
        if (has_assists_) {
            upgrade_button_->setEnabled(false);
        }
    } else {
        // A single device failed: it is asked to restart.
        SendUpgradeCommand(command::UpgradeCmd::kCancelUpgrade);
        finish_pending_ = true;
    }
    finish_timer_->stop();
}

void SysUpgrade::SlotClientsResponseInfo(const std::vector<upgrade_core::ClientResponseInfo>& info) {
    for (const upgrade_core::ClientResponseInfo& element : info) {
        if (RibbonUpgradeTreeWidgetItem* row = RowOf(element.address); row && row->ProgressBar()) {
            row->ProgressBar()->setValue(element.progress);
        }
    }
}

void SysUpgrade::SlotLogMsg(const std::vector<QString>& lines) {
    for (const QString& line : lines) {
        log_->append(line);
    }
}

void SysUpgrade::ResetUpgradePage() {
    upgrade_button_->setText(tr("Upgrade"));
    upgrade_running_ = false;
    DropManager();
}

}  // namespace Quorvane::ui
