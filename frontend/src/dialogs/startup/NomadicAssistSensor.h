#pragma once

// Stacked page 4 of the start-up page: repairs a device left over from a
// multi-sensor system (an assist sensor on its own, a sensor behind an
// accelerator, a master host that is not independent).

#include "dialogs/startup/NetworkSegment.h"
#include "dialogs/startup/SysLayoutEdit.h"
#include "dialogs/startup/UdpBroadcastInfoObject.h"

#include <QWidget>

#include <string>
#include <utility>

class QLabel;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace Quorvane::ui {

class DisableScrollComboBox;
class RibbonTreeItemSensorSysLayoutEdit;

class NomadicAssistSensor : public QWidget {
    Q_OBJECT

public:
    explicit NomadicAssistSensor(QWidget* parent = nullptr);

    void ShowAssistSensor(const UdpBroadcastInfoObject::AssistSensorInfo& assist,
                          const AdapterList& adapters);
    void ShowAcceleratedSensor(const UdpBroadcastInfoObject::AcceleratorInfo& sensor,
                               const AdapterList& adapters);
    void ShowMasterHost(const UdpBroadcastInfoObject::IndependentMasterInfo& master,
                        const AdapterList& adapters);
    void ResetRepairPage();

    const AssistChain& GetLayout() const { return layout_; }
    std::pair<bool, std::string> GetMasterPair() const { return master_pair_; }
    bool IsPending() const { return is_pending_; }
    void ClearPending() { is_pending_ = false; }
    bool IsAcceleratorJoined() const { return is_accelerator_joined_; }
    bool IsAccelerator() const { return is_accelerator_; }
    bool IsMaster() const { return is_master_; }

    // Test access.
    QTreeWidget* GetTree() const { return tree_; }
    QTextBrowser* GetLog() const { return log_; }
    QPushButton* RepairButton() const { return repair_button_; }
    QLabel* SegmentLabel() const { return segment_label_; }
    DisableScrollComboBox* AdapterBox() const { return adapter_box_; }

signals:
    void SignalConnectDevice(bool connect, QString local_ip = QString(), std::string group_id = std::string(),
                             std::string device_id = std::string(), bool is_master = false,
                             bool is_accelerator_joined = false, bool is_accelerator = false);

public slots:
    void SlotSensorRepair();
    void SlotLogMsg(std::vector<QString> msg);

private:
    enum class Kind { kNone, kAssist, kAccelerated, kMaster };
    void ShowDevice(Kind kind, const QString& group, const QStringList& row, const QString& groupId,
                    const QString& deviceId, const QString& ip, const QString& mask,
                    const AdapterList& adapters);
    void UpdateSegment();

    QTreeWidget* tree_ = nullptr;
    QTextBrowser* log_ = nullptr;
    QLabel* segment_label_ = nullptr;
    DisableScrollComboBox* adapter_box_ = nullptr;
    QPushButton* repair_button_ = nullptr;
    RibbonTreeItemSensorSysLayoutEdit* group_row_ = nullptr;
    Kind kind_ = Kind::kNone;

    QString group_id_;
    QString device_id_;
    QString device_ip_;
    QString device_mask_;
    AdapterList adapters_;
    bool is_master_ = false;
    bool is_accelerator_joined_ = false;
    bool is_accelerator_ = false;
    AssistChain layout_;
    std::pair<bool, std::string> master_pair_{false, std::string()};
    bool is_pending_ = false;
};

}  // namespace Quorvane::ui
