#pragma once

// Stacked page 1 of the start-up page: builds or changes a multi-sensor
// system around the selected sensor and drives its apply sequence.

#include "dialogs/startup/UdpBroadcastInfoObject.h"

#include <QThread>
#include <QTreeWidget>
#include <QWidget>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTextBrowser;

namespace Quorvane::ui {

class ComboBoxDelegate;
class RibbonTreeItemSensorSysLayoutEdit;
struct StartUpCommandPort;

using AssistChain = std::vector<std::tuple<std::string, bool, std::tuple<size_t, size_t, size_t> > >;

// The layout tree: a mouse move first leaves the editing state, so an open
// persistent editor does not block hover and selection.
class QtTreeWidget : public QTreeWidget {
    Q_OBJECT

public:
    explicit QtTreeWidget(QWidget* parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

// Waits, off the GUI thread, until the exclusive channel is free.
class ApplyLayoutThread : public QThread {
    Q_OBJECT

public:
    ApplyLayoutThread(std::function<bool()> idle, QObject* parent);
    std::atomic<bool> running{true};

signals:
    void SignalCanWriteBackend();

protected:
    void run() override;

private:
    std::function<bool()> idle_;
};

class SysLayoutEdit : public QWidget {
    Q_OBJECT

public:
    SysLayoutEdit(StartUpCommandPort* port, QWidget* parent = nullptr);
    ~SysLayoutEdit() override;

    void ResetLayoutTree();
    void SetMainSensor(const MultipleSensorInfo& system);
    void MergeDiscoveredDevices(const AllMainSensorList& devices);
    // change: 0 update, 1 new, 2 gone.
    void UpdateDeviceAnnouncement(BroadSensorType type, const UdpBroadcastInfoObject::MainSensorInfo& sensor,
                                  const UdpBroadcastInfoObject::IndependentMasterInfo& master, int change);
    void UpdateApplyState();
    void SendMainSensorToAssist();

    const std::vector<std::string>& GetBuddyIds() const { return buddy_ids_; }
    bool HasBuddies() const { return has_buddies_; }
    const std::string& GetMasterId() const { return master_id_; }
    bool IsApplying() const { return is_applying_; }
    void ClearApplying() { is_applying_ = false; }

    // Test access.
    QTreeWidget* GetTree() const;
    QPushButton* GetApplyButton() const { return apply_button_; }
    QTextBrowser* GetLog() const { return log_; }
    QTreeWidgetItem* GroupItem(const QString& name) const;
    QStringList MasterCandidates() const;
    std::size_t ToProcessIndex() const { return to_process_index_; }
    bool HasApplyThread() const { return apply_thread_ != nullptr; }

signals:
    void SignalConnectDevice(bool connect, std::string group_id = std::string(),
                             std::string device_id = std::string());

public slots:
    void SlotSettingDeviceGroup(Quorvane::ui::RibbonTreeItemSensorSysLayoutEdit* item, int group);
    void SlotOpenMasterEditor(QTreeWidgetItem* item, int column);
    void SlotCloseMasterListEditor(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void SlotApplySysLayout();
    void SlotMainSensorChangeToAssist(std::string group_id, AssistChain assist_sensors,
                                      size_t to_process_index);
    void SlotCanWriteBackend();
    void SlotMasterListChanged(int index);

private:
    RibbonTreeItemSensorSysLayoutEdit* EnsureGroup(RibbonTreeItemSensorSysLayoutEdit*& group,
                                                   const QString& text);
    RibbonTreeItemSensorSysLayoutEdit* AddRow(RibbonTreeItemSensorSysLayoutEdit* group,
                                              const QStringList& texts, int mode);
    RibbonTreeItemSensorSysLayoutEdit* FindRow(RibbonTreeItemSensorSysLayoutEdit* group,
                                               const QString& id) const;
    bool MasterInMainSegment(const QString& masterIp) const;
    bool IsCandidate(const QString& key, const UdpBroadcastInfoObject::MainSensorInfo& sensor) const;
    void StopApplyThread();

    StartUpCommandPort* port_;
    QtTreeWidget* tree_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* busy_ = nullptr;
    QTextBrowser* log_ = nullptr;
    QPushButton* apply_button_ = nullptr;
    ComboBoxDelegate* delegate_ = nullptr;
    RibbonTreeItemSensorSysLayoutEdit* main_group_ = nullptr;
    RibbonTreeItemSensorSysLayoutEdit* buddies_group_ = nullptr;
    RibbonTreeItemSensorSysLayoutEdit* master_group_ = nullptr;
    RibbonTreeItemSensorSysLayoutEdit* sensor_group_ = nullptr;

    UdpBroadcastInfoObject::MainSensorInfo main_sensor_;
    QString main_group_id_;
    UdpBroadcastInfoObject::MasterInfo main_master_;
    AllMainSensorList discovered_devices_;

    std::vector<std::string> buddy_ids_;
    bool has_buddies_ = false;
    std::string master_id_;
    bool is_applying_ = false;

    std::string group_id_;
    AssistChain assist_sensors_;
    std::size_t to_process_index_ = 0;
    ApplyLayoutThread* apply_thread_ = nullptr;
};

// Removes and deletes every child of the item, last first; null does nothing.
void RemoveAllChildItems(QTreeWidgetItem* item);

}  // namespace Quorvane::ui
