#pragma once

// Stacked page 2 of the start-up page, its least form so far: what the page
// shows of the system to upgrade, its flags and its signals. The package
// transfer comes with the upgrade client.

#include "dialogs/startup/UdpBroadcastInfoObject.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace Quorvane::ui {

class SysUpgrade : public QWidget {
    Q_OBJECT

public:
    explicit SysUpgrade(QWidget* parent = nullptr);

    void ShowMainSensor(const MultipleSensorInfo& system, bool sameSegment, const QString& text);
    void ShowIndependentMaster(const UdpBroadcastInfoObject::IndependentMasterInfo& master);
    void SetLanguageId(int id) { language_id_ = id; }
    int GetLanguageId() const { return language_id_; }
    bool IsUpgradeRunning() const { return upgrade_running_; }
    bool IsMasterNeedUpgrade() const { return is_master_need_upgrade_; }
    // The connection ended: back to "Upgrade", nothing requested.
    void ResetUpgradePage();

    QLabel* InfoLabel() const { return info_label_; }
    QPushButton* UpgradeButton() const { return upgrade_button_; }

signals:
    void SignalUpgradeStartVek(QString local_ip);
    void SignalUpgradeFinishOrCancel(bool state);

private:
    QLabel* info_label_ = nullptr;
    QPushButton* upgrade_button_ = nullptr;
    int language_id_ = 38;
    bool upgrade_running_ = false;
    bool is_master_need_upgrade_ = false;
};

}  // namespace Quorvane::ui
