#pragma once

// Stand-in for the start page until sensor discovery, adapters, connecting
// and the system pages are built: lists the sensors that announce
// themselves, connects to the chosen one (or to the preset address as soon
// as it announces itself) and shows the connection state. Log lines of the
// hub also go to standard output.

#include "shell/SensorAnnouncement.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace Quorvane::ui {

class StandInStartPage : public QWidget {
    Q_OBJECT

public:
    // Starts the signal hub. An empty preset waits for the user's choice.
    explicit StandInStartPage(const QString& preset, QWidget* parent = nullptr,
                              std::uint16_t announcementPort = kAnnouncementPort);
    // Shuts the connection's modules and the hub down.
    ~StandInStartPage() override;

    static constexpr std::uint16_t kAnnouncementPort = 6005;

    // The sensors announced so far, by device id.
    std::vector<SensorAnnouncement> GetSensors() const;
    int GetConnectState() const { return connect_state_; }
    std::uint32_t GetLastOrder() const { return last_order_; }
    bool IsDiscoveryBound() const { return discovery_bound_.load(); }

    void SetEmulatorMode(bool emulator) { emulator_ = emulator; }
    bool IsEmulatorMode() const { return emulator_; }
    // The sensor language identifier ("active_language") for the upgrade dialog.
    void SetSensorLanguage(int language) { sensor_language_ = language; }
    int GetSensorLanguage() const { return sensor_language_; }
    QString GetPreset() const { return preset_; }
    // Hands the connection's modules on (to the main window): the page no
    // longer shuts them down.
    void ReleaseConnection();

signals:
    // The sensor is connected: the start page's frame may close.
    void SignalCloseWnd();

public slots:
    // Connects to the sensor chosen in the list.
    void SlotConnectSelected();
    void ConnectTo(const Quorvane::ui::SensorAnnouncement& sensor);

private:
    void DiscoveryLoop(std::uint16_t port);
    void RefreshList();
    void ShutDownConnection();

    QListWidget* sensor_list_ = nullptr;
    QPushButton* connect_button_ = nullptr;
    QLabel* state_label_ = nullptr;
    QTimer* list_timer_ = nullptr;
    QTimer* router_timer_ = nullptr;
    QString preset_;
    bool preset_used_ = false;

    mutable std::mutex sensors_mutex_;
    std::map<std::string, SensorAnnouncement> sensors_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> discovery_bound_{false};
    std::thread discovery_;

    int connect_state_ = 0;
    std::uint32_t last_order_ = 0;
    bool emulator_ = false;
    int sensor_language_ = 183;
    bool released_ = false;
};

}  // namespace Quorvane::ui
