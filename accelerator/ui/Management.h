#pragma once

// The "Manage" page: the accelerators discovery sees with their addresses
// (a double click connects or disconnects), and the connected accelerator's
// sensors by state, each with a switch for its acceleration.

#include "accelerator/logic/AcceleratorMetaTypes.h"

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

class QProgressDialog;
class QTreeWidgetItem;
class QStandardItemModel;
class QTimer;
class QTreeView;
class QColor;

namespace Quorvane::ALogic {
class ATimerAndControler;
}

namespace Quorvane::ui {

class RibbonTreeWidget;

// What the page reaches outside itself: the log panel's lines and the
// status bar's progress. Any of them may be empty.
struct ManagementHooks {
    std::function<void(const QString& src, const QString& msg, const QString& level)> log;
    std::function<void()> start_progress;
    std::function<void()> stop_progress;
};

// Whether a sensor's version is the program's, component by component (a
// missing component counts as 0). A component that is not a plain decimal
// number of at most nine digits never matches.
bool IsSameVersion(const QString& sensorVersion, const QString& programVersion);

class Management : public QWidget {
    Q_OBJECT

public:
    Management(QWidget* parent, ManagementHooks hooks);

    void ConnectTo(ALogic::ATimerAndControler& controller);

    QTreeView* GetAcceleratorList() const { return list_view_; }
    QStandardItemModel* GetAcceleratorModel() const { return list_model_; }
    RibbonTreeWidget* GetSensorTree() const { return sensor_tree_; }
    QProgressDialog* GetProgressDialog() const { return progress_dialog_; }
    QString GetConnectedAddress() const { return connected_address_; }
    QString GetConnectedAccelerator() const { return connected_accelerator_; }
    bool IsBusy() const;

signals:
    void ConnectAccelerator(QString a_ip);
    void DisConnectAccelerator();
    void CommandSent(bool checked, Accelerator::SIdentification cur_s_id,
                     Accelerator::ANetworkInterface cur_a_inf);

public slots:
    void OnFlushAcceleratorList(std::vector<Accelerator::DeviceIdentityInfoModel> a_devices);
    void OnARuntimeInfoChanged(Accelerator::RuntimeInfoModel runtime_info);
    void OnClicked(bool checked = false);
    void OnDisConnect();
    void OnNetworkFault();
    void OnConnectResult(bool result);
    void OnCommandSent(bool checked, Accelerator::SIdentification cur_s_id,
                       Accelerator::ANetworkInterface cur_a_inf);
    void OnCommandResult(bool result);
    void OnAcceleratorListClicked(const QModelIndex& index);
    void OnAcceleratorListDoubleClicked(const QModelIndex& index);

private:
    void Log(const QString& src, const QString& msg, const QString& level);
    void ClearConnection();
    // Builds the sensor's row unless its countdown says it is restarting.
    bool TakeRow(const std::string& sn);
    void AddSensorRow(QTreeWidgetItem* group, const Accelerator::SDeviceInfo& sensor, const QString& state,
                      const QColor& colour, bool checked, bool enabled);

    ManagementHooks hooks_;
    QTreeView* list_view_ = nullptr;
    QStandardItemModel* list_model_ = nullptr;
    RibbonTreeWidget* sensor_tree_ = nullptr;

    std::map<QModelIndex, Accelerator::ANetworkInterface> address_map_;
    std::mutex list_mutex_;
    QString selected_address_;
    QString selected_accelerator_;
    std::int32_t selection_level_ = 0;
    QString connected_address_;
    QString connected_accelerator_;
    Accelerator::ANetworkInterface current_interface_;
    mutable std::mutex command_mutex_;
    bool busy_ = false;
    std::unordered_map<std::string, std::int32_t> pending_sensors_;
    QProgressDialog* progress_dialog_ = nullptr;
    QTimer* progress_timer_ = nullptr;
};

}  // namespace Quorvane::ui
