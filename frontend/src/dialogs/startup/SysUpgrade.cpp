#include "dialogs/startup/SysUpgrade.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvane::ui {

SysUpgrade::SysUpgrade(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    info_label_ = new QLabel(this);
    info_label_->setObjectName("upgrade_info");
    info_label_->setWordWrap(true);
    layout->addWidget(info_label_, 1);
    upgrade_button_ = new QPushButton(tr("Upgrade"), this);
    upgrade_button_->setObjectName("upgrade_button");
    // The package transfer is not there yet: nothing to start.
    upgrade_button_->setEnabled(false);
    layout->addWidget(upgrade_button_);
}

void SysUpgrade::ShowMainSensor(const MultipleSensorInfo& system, bool sameSegment, const QString& text) {
    is_master_need_upgrade_ =
        !system.master.device_id.isEmpty() && system.master.compat_version != system.master.full_version;
    QString shown =
        tr("Sensor %1 runs %2; this program expects %3.")
            .arg(system.main.host_ip_address, system.main.full_version, system.main.frontend_full_version);
    if (!sameSegment) {
        shown += "\n" + tr("The sensor is on another network segment.");
    }
    if (!text.isEmpty()) {
        shown += "\n" + text;
    }
    info_label_->setText(shown);
}

void SysUpgrade::ShowIndependentMaster(const UdpBroadcastInfoObject::IndependentMasterInfo& master) {
    is_master_need_upgrade_ = true;
    info_label_->setText(tr("Master %1 runs %2; this program expects %3.")
                             .arg(master.host_ip_address, master.full_version, master.compat_version));
}

void SysUpgrade::ResetUpgradePage() {
    upgrade_button_->setText(tr("Upgrade"));
    upgrade_running_ = false;
}

}  // namespace Quorvane::ui
