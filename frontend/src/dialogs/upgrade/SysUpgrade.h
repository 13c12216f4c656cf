#pragma once

// Stacked page 2 of the start-up page: the devices of the system to upgrade
// with their versions and progress, the adapter check, and the run: the
// package language is written, the start-up page connects and asks the
// sensor to get ready, then the transfer manager pushes the package to
// every target. On failure or cancel the devices are asked to restart.

#include "dialogs/startup/NetworkSegment.h"
#include "dialogs/startup/StartUpCommandPort.h"
#include "dialogs/startup/UdpBroadcastInfoObject.h"
#include "dialogs/upgrade/UpgradeTypes.h"

#include <QString>
#include <QTreeWidgetItem>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace Quorvane::command {
class UpgradeRequestResponse;
}

namespace Quorvane::upgrade_core {
class FileTransferClientManager;
}

namespace Quorvane::ui {

class DisableScrollComboBox;
class RibbonLabel;

// A row of the device tree, with a progress bar in its last column when
// the device will be upgraded.
class RibbonUpgradeTreeWidgetItem : public QObject, public QTreeWidgetItem {
    Q_OBJECT

public:
    RibbonUpgradeTreeWidgetItem(QTreeWidget* tree, const QStringList& texts, bool withProgress);
    RibbonUpgradeTreeWidgetItem(QTreeWidgetItem* parent, const QStringList& texts, bool withProgress);
    QProgressBar* ProgressBar() const { return progress_; }

private:
    void AddProgress(QTreeWidget* tree, bool withProgress);
    QProgressBar* progress_ = nullptr;
};

class SysUpgrade : public QWidget {
    Q_OBJECT

public:
    // commands sends the restart request; adapters gives the start-up page's
    // current adapter list.
    SysUpgrade(StartUpCommandPort* commands, std::function<AdapterList()> adapters,
               QWidget* parent = nullptr);
    ~SysUpgrade() override;

    void ShowMainSensor(const MultipleSensorInfo& system, bool sameSegment, const QString& text);
    void ShowIndependentMaster(const UdpBroadcastInfoObject::IndependentMasterInfo& master);
    void SetLanguageId(int id) { language_id_ = id; }
    int GetLanguageId() const { return language_id_; }
    bool IsUpgradeRunning() const { return upgrade_running_; }
    bool IsMasterNeedUpgrade() const { return is_master_need_upgrade_; }
    // The connection ended: back to "Upgrade", the run dropped.
    void ResetUpgradePage();

    // The folder holding "upgrade/" (the program's folder unless set).
    void SetPackageBase(const QString& folder) { package_base_ = folder; }
    const upgrade_core::UpgradeTargets& Targets() const { return targets_; }
    bool HasTransfer() const { return manager_ != nullptr; }
    // Tests: the transfer manager's port and run limit.
    void SetTransferPort(std::uint16_t port) { transfer_port_ = port; }

    QTreeWidget* DeviceTree() const { return tree_; }
    QTextBrowser* LogBrowser() const { return log_; }
    QLabel* SegmentLabel() const { return segment_label_; }
    QLabel* CancelLabel() const;
    QPushButton* UpgradeButton() const { return upgrade_button_; }
    DisableScrollComboBox* AdapterBox() const { return adapter_box_; }
    // The row whose "Ip" column is the address (the last one that matches).
    RibbonUpgradeTreeWidgetItem* RowOf(const QString& address) const;

public slots:
    void SlotSensorUpgrade();
    void SlotUpgradeRequestNotify(const Quorvane::command::UpgradeRequestResponse& notify);
    void SlotUpdateStatus(Quorvane::upgrade_core::UpdateStatus status);
    void SlotClientsResponseInfo(const std::vector<Quorvane::upgrade_core::ClientResponseInfo>& info);
    void SlotLogMsg(const std::vector<QString>& lines);

signals:
    void SignalUpgradeStartVek(QString local_ip);
    void SignalUpgradeFinishOrCancel(bool state);

private:
    QTreeWidgetItem* TopRow(const QString& name);
    void ShowBuddies();
    void ShowMaster();
    void LoadAdapters();
    void PickAdapter();
    void UpdateSegment();
    bool SelectedAdapterPasses() const;
    bool MainConditionsHold() const;
    QString SelectedAdapterAddress() const;
    void WritePackageLanguage();
    void DropManager();
    bool SendUpgradeCommand(std::uint8_t action);
    void OnFinishTimer();

    StartUpCommandPort* commands_;
    std::function<AdapterList()> adapter_source_;
    QTreeWidget* tree_ = nullptr;
    QTextBrowser* log_ = nullptr;
    QLabel* segment_label_ = nullptr;
    RibbonLabel* cancel_label_ = nullptr;
    DisableScrollComboBox* adapter_box_ = nullptr;
    QPushButton* upgrade_button_ = nullptr;
    QTimer* finish_timer_ = nullptr;

    UdpBroadcastInfoObject::MainSensorInfo main_;
    UdpBroadcastInfoObject::MasterInfo master_;
    AssistSensorInfoList assists_;
    upgrade_core::UpgradeTargets targets_;
    AdapterList adapters_;
    QString sensor_package_version_;
    QString master_package_version_;
    QString segment_address_;
    QString segment_mask_;
    QString package_base_;
    std::uint16_t transfer_port_ = 8989;
    int language_id_ = 183;
    bool main_needs_upgrade_ = false;
    bool is_master_need_upgrade_ = false;
    bool upgrade_running_ = false;
    bool upgrade_succeeded_ = false;
    bool finish_pending_ = false;
    bool cancel_acknowledged_ = false;
    bool main_mode_ = true;
    bool has_assists_ = false;
    bool same_segment_ = false;
    upgrade_core::FileTransferClientManager* manager_ = nullptr;
    QString texts_main_, texts_buddies_, texts_master_, texts_synced_, texts_syncing_, texts_connected_,
        texts_disconnected_;
};

}  // namespace Quorvane::ui
