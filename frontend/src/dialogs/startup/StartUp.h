#pragma once

// The desktop program's first window: lists the sensor systems that
// announce themselves, shows the selected one's layout, picks the local
// adapter, connects (or repairs) and hands over to the main window once the
// sensor confirms. Its stacked pages 1 to 4 are the layout editor, the
// upgrade page, the master address page and the repair page.

#include "dialogs/startup/NetworkSegment.h"
#include "dialogs/startup/StartUpCommandPort.h"
#include "dialogs/startup/UdpBroadcastInfoObject.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace Quorvane::error {
class ErrorObject;
}
namespace Quorvane::logic {
struct LogicSatrtUpDesc;
}

namespace Quorvane::ui {

class DisableScrollComboBox;
class MasterModifyIp;
class NomadicAssistSensor;
class StartUpDayLog;
class SysLayoutEdit;
class SysUpgrade;
class UdpBroadCastThread;

// What the page needs from outside; the defaults are the real ones.
struct StartUpOptions {
    std::uint16_t announcement_port = 6005;
    // Monotonic milliseconds.
    std::function<std::int64_t()> clock;
    // The adapters; true keeps the loopback address.
    std::function<AdapterList(bool)> adapters;
    StartUpCommandPort commands;
    // Start the connection's modules for the descriptor / shut them down.
    std::function<void(const logic::LogicSatrtUpDesc&)> start_modules;
    std::function<void()> stop_modules;
    std::function<void()> pump;
    // True when a status (order, state) comes from the logic module now running.
    std::function<bool(std::uint32_t, int)> status_is_current;
    // How long an attempt may take to be confirmed.
    int connect_timeout_ms = 5000;
    // Where the "Log" folder of the day log goes; empty: the working folder.
    QString log_folder;
};

class StartUp : public QDialog {
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 2000;
    static constexpr std::int64_t kExpiryMs = 3000;
    static constexpr int kAdapterRetryMs = 3000;
    static constexpr int kPumpMs = 10;
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kCommandRetryMs = 100;

    explicit StartUp(const QString& autoConnectAddress, QWidget* parent = nullptr,
                     StartUpOptions options = {});
    ~StartUp() override;

    void SetEmulatorMode(bool emulator) { emulator_mode_ = emulator; }
    bool IsEmulatorMode() const { return emulator_mode_; }
    void SetLanguageCode(int code) { language_code_ = code; }
    int GetLanguageCode() const { return language_code_; }
    QString GetAutoConnectAddress() const { return auto_connect_; }

    // The last attempt's record, read by the shell after the page closed.
    struct ConnectionRecord {
        QString selected_key;
        QString id;
        QString local_ip;
        QString sensor_address;
        QString device_id;
    };
    const ConnectionRecord& GetConnectionRecord() const { return record_; }

    // Test access.
    DisableScrollComboBox* DeviceList() const { return device_list_; }
    const QStringList& KeyList() const { return keys_; }
    const QStringList& HostNameList() const { return host_names_; }
    DisableScrollComboBox* AdapterBox() const { return adapter_list_; }
    QTreeWidget* DeviceTree() const { return tree_; }
    QStackedWidget* Pages() const { return stack_; }
    QPushButton* ConnectButton() const { return connect_button_; }
    QPushButton* RepairButton() const { return repair_button_; }
    QCheckBox* EditBox() const { return edit_box_; }
    QLabel* VersionLabel() const { return version_label_; }
    QLabel* SegmentLabel() const { return segment_label_; }
    QLabel* StatusLabel() const { return status_label_; }
    QTextBrowser* LogBrowser() const { return log_browser_; }
    QWidget* LogArea() const { return log_area_; }
    SysLayoutEdit* LayoutEditor() const { return layout_edit_; }
    SysUpgrade* UpgradePage() const { return upgrade_; }
    MasterModifyIp* MasterPage() const { return master_page_; }
    NomadicAssistSensor* RepairPage() const { return repair_page_; }
    UdpBroadCastThread* DiscoveryThread() const { return discovery_; }
    const AllMainSensorList& Cache() const { return cache_; }
    const MultipleSensorInfo& CurrentSystem() const { return current_system_; }
    QString LocalAddress() const { return local_ip_; }
    QString LocalMask() const { return local_mask_; }
    bool IsSynced() const { return synced_; }
    bool IsConnectedSeen() const { return connected_seen_; }
    bool IsCloseCandidate() const { return close_candidate_; }
    bool IsAttemptRunning() const;
    QString DayLogPath() const;
    static QString ErrorText(int code);

signals:
    void SignalCloseWnd();

public slots:
    void SlotRefreshDeviceList();
    void SlotChangedCurrentSensor(int index);
    void SlotConnectDevice(QString loacl_ip, QString id = QString(), QString device_id = QString(),
                           bool is_master = false, bool is_accelerator_joined = false,
                           bool is_accelerator = false);
    void SlotDisConnectDevice();
    void SlotRepairDevice();
    void SlotUpdateConnectionStatus(uint order, int connect_state, QString log_msg);
    void OnSensorAnnounced(Quorvane::ui::BroadSensorType type, Quorvane::ui::MultipleSensorInfo system,
                           Quorvane::ui::UdpBroadcastInfoObject::IndependentMasterInfo master,
                           Quorvane::ui::UdpBroadcastInfoObject::AssistSensorInfo assist,
                           Quorvane::ui::UdpBroadcastInfoObject::AcceleratorInfo accelerator);
    // The discovery thread names the sensor to connect to just before the
    // record of the same announcement: the address is kept until that record
    // has listed and selected the row, then OnAutoConnect runs.
    void OnAutoConnectHeard(QString ip);
    void OnAutoConnect(QString ip);
    void RefreshAdapters();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void HandleAnnouncement(BroadSensorType type, const MultipleSensorInfo& system,
                            const UdpBroadcastInfoObject::IndependentMasterInfo& master,
                            const UdpBroadcastInfoObject::AssistSensorInfo& assist,
                            const UdpBroadcastInfoObject::AcceleratorInfo& accelerator);
    void ResetPage();
    void BuildSystemTree(const MultipleSensorInfo& system);
    void ShowAcceleratorGroup(const UdpBroadcastInfoObject::AcceleratorInfo& accelerator);
    void ShowBuddiesGroup(const UdpBroadcastInfoObject::MainSensorInfo& main,
                          const AssistSensorInfoList& assists);
    QTreeWidgetItem* EnsureGroup(QTreeWidgetItem*& group, const QString& text);
    void EnsureMasterGroup();
    void AddRow(QTreeWidgetItem* group, const QStringList& texts);
    void WriteLogRow(const error::ErrorObject& record);
    void SelectAdapterInSegment();
    void OnAdapterChanged();
    void ShowSegmentWarning(const QString& localIp, const QString& sensorIp);
    void UpdateReadiness(const UdpBroadcastInfoObject::MainSensorInfo& main);
    void OnEditToggled(bool checked);
    void OnLayoutApplied(bool succeed);
    void OnUpgradeEnded(bool state);
    void OnConnectTimeout();
    // Logs the connection and hands over to the main window.
    void CloseConnected();
    // Sends now when the channel is free, else retries until the time-out.
    void SendWhenIdle(std::function<void()> send, QString what);
    void TryPendingCommand();
    void EndAttempt();
    void ClearLists();
    QString CurrentKey() const;
    QString DeviceListText() const;
    const LocalAdapter* AdapterAt(int row) const;
    void FillDefaults();

    StartUpOptions options_;
    QString auto_connect_;

    DisableScrollComboBox* device_list_ = nullptr;
    QStringList keys_;
    QStringList host_names_;
    QCheckBox* edit_box_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QWidget* log_area_ = nullptr;
    QTextBrowser* log_browser_ = nullptr;
    QLabel* version_label_ = nullptr;
    QLabel* segment_label_ = nullptr;
    DisableScrollComboBox* adapter_list_ = nullptr;
    QLabel* status_label_ = nullptr;
    QPushButton* repair_button_ = nullptr;
    QPushButton* connect_button_ = nullptr;
    SysLayoutEdit* layout_edit_ = nullptr;
    SysUpgrade* upgrade_ = nullptr;
    MasterModifyIp* master_page_ = nullptr;
    NomadicAssistSensor* repair_page_ = nullptr;

    QTreeWidgetItem* main_group_ = nullptr;
    QTreeWidgetItem* buddies_group_ = nullptr;
    QTreeWidgetItem* master_group_ = nullptr;
    QTreeWidgetItem* accelerator_group_ = nullptr;

    AllMainSensorList cache_;
    MultipleSensorInfo current_system_;
    UdpBroadcastInfoObject::MainSensorInfo current_main_;
    bool synced_ = false;
    bool close_candidate_ = false;
    bool emulator_mode_ = false;
    int language_code_ = 183;
    QString local_ip_;
    QString local_mask_;
    std::unique_ptr<StartUpDayLog> day_log_;
    QTimer* refresh_timer_ = nullptr;

    ui::AdapterList adapters_;
    QTimer* adapter_timer_ = nullptr;
    std::map<int, QString> error_table_;

    ConnectionRecord record_;
    std::uint32_t status_order_ = 0;
    QTimer* pump_timer_ = nullptr;
    QTimer* timeout_timer_ = nullptr;
    QTimer* command_retry_timer_ = nullptr;
    std::function<void()> pending_send_;
    QString pending_what_;
    bool not_yet_connected_ = true;
    bool repair_ = false;
    QStringList repair_list_;
    bool master_connected_ = false;
    QString master_id_;
    bool connected_seen_ = false;
    bool close_emitted_ = false;
    QString sensor_serial_;
    std::uint8_t sensor_channel_ = 8;
    QString sensor_info_;
    bool modules_running_ = false;

    std::optional<QString> auto_connect_heard_;

    UdpBroadCastThread* discovery_ = nullptr;
};

}  // namespace Quorvane::ui
