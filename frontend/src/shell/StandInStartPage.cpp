#include "shell/StandInStartPage.h"

#include "shell/LogicModule.h"
#include "shell/UICmdRouter.h"
#include "shell/UISignalsAndSlots.h"
#include "shell/UdpBroadcastSocket.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <iostream>

namespace Quorvane::ui {

namespace {

template <class M>
void ShutDownIfAlive() {
    if (M::IsStartedUp() && !M::IsDestroyed()) {
        M::ShutDown();
    }
}

void PrintLine(const QString& text) {
    std::cout << text.toStdString() << std::endl;
}

QString ListText(const SensorAnnouncement& sensor) {
    return QString("%1  %2  %3  %4.%5")
        .arg(QString::fromStdString(sensor.device_id), QString::fromStdString(sensor.address),
             sensor.is_main ? QString("main") : QString("assist"), QString::fromStdString(sensor.version),
             QString::fromStdString(sensor.version_date));
}

}  // namespace

StandInStartPage::StandInStartPage(const QString& preset, QWidget* parent, std::uint16_t announcementPort)
    : QWidget(parent), preset_(preset) {
    setObjectName("STAND_IN_START_PAGE");
    if (!UISignalsAndSlots::IsStartedUp() || UISignalsAndSlots::IsDestroyed()) {
        UISignalsAndSlots::StartUp();
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Sensors on the network:"), this));
    sensor_list_ = new QListWidget(this);
    sensor_list_->setObjectName("sensor_list");
    layout->addWidget(sensor_list_);
    connect_button_ = new QPushButton(tr("Connect"), this);
    connect_button_->setObjectName("connect_button");
    layout->addWidget(connect_button_);
    state_label_ = new QLabel(tr("Disconnected"), this);
    state_label_->setObjectName("connection_state");
    layout->addWidget(state_label_);
    connect(connect_button_, &QPushButton::clicked, this, &StandInStartPage::SlotConnectSelected);

    UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
    connect(&hub, &UISignalsAndSlots::LogMsg, this, [](const QString& text) { PrintLine(text); });
    connect(&hub, &UISignalsAndSlots::ShowLogMessage, this,
            [](const error::ErrorObject& record) { PrintLine(record.GetText()); });
    connect(&hub, &UISignalsAndSlots::ConnectionStatusChanged, this,
            [this](uint order, port::CommuStatusObject::ConnectState state, const QString& text) {
                // A late delivery must not undo a newer state.
                if (order <= last_order_) {
                    return;
                }
                last_order_ = order;
                connect_state_ = state;
                state_label_->setText(state == port::CommuStatusObject::Connected ? tr("Connected")
                                                                                  : tr("Disconnected"));
                PrintLine(text);
                if (state == port::CommuStatusObject::Connected) {
                    emit SignalCloseWnd();
                }
            });
    // The frame's close button: leave without connecting.
    connect(&hub, &UISignalsAndSlots::CloseAppWindow, this, [this] {
        if (QWidget* frame = window(); frame != this) {
            frame->close();
        }
    });

    list_timer_ = new QTimer(this);
    connect(list_timer_, &QTimer::timeout, this, &StandInStartPage::RefreshList);
    list_timer_->start(100);
    discovery_ = std::thread([this, announcementPort] { DiscoveryLoop(announcementPort); });
}

StandInStartPage::~StandInStartPage() {
    stop_ = true;
    if (discovery_.joinable()) {
        discovery_.join();
    }
    if (released_) {
        return;
    }
    ShutDownConnection();
    ShutDownIfAlive<UISignalsAndSlots>();
}

void StandInStartPage::ReleaseConnection() {
    if (router_timer_ != nullptr) {
        router_timer_->stop();
    }
    released_ = true;
}

void StandInStartPage::ShutDownConnection() {
    if (router_timer_ != nullptr) {
        router_timer_->stop();
    }
    ShutDownIfAlive<logic::LogicModule>();
    ShutDownIfAlive<UICmdRouter>();
}

std::vector<SensorAnnouncement> StandInStartPage::GetSensors() const {
    std::lock_guard<std::mutex> lock(sensors_mutex_);
    std::vector<SensorAnnouncement> sensors;
    for (const auto& [id, sensor] : sensors_) {
        sensors.push_back(sensor);
    }
    return sensors;
}

void StandInStartPage::DiscoveryLoop(std::uint16_t port) {
    UdpBroadcastSocket socket;
    while (!stop_) {
        if (!socket.IsOpen()) {
            // Another program may hold the port: try again on every pass.
            if (!socket.BindBroadcastPort(port)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            discovery_bound_ = true;
        }
        std::size_t length = 0;
        UdpBroadcastSocket::SenderRecord sender;
        const char* data = socket.ReceiveDatagram(length, sender);
        if (data == nullptr) {
            continue;
        }
        if (auto sensor = ReadSensorAnnouncement(data, length, sender.text)) {
            std::lock_guard<std::mutex> lock(sensors_mutex_);
            sensors_[sensor->device_id] = *sensor;
        }
    }
    socket.CloseSocket();
}

void StandInStartPage::RefreshList() {
    const std::vector<SensorAnnouncement> sensors = GetSensors();
    const QString selected =
        sensor_list_->currentItem() ? sensor_list_->currentItem()->data(Qt::UserRole).toString() : QString();
    sensor_list_->clear();
    for (const SensorAnnouncement& sensor : sensors) {
        auto* item = new QListWidgetItem(ListText(sensor), sensor_list_);
        item->setData(Qt::UserRole, QString::fromStdString(sensor.device_id));
        if (item->data(Qt::UserRole).toString() == selected) {
            sensor_list_->setCurrentItem(item);
        }
    }
    if (!preset_.isEmpty() && !preset_used_) {
        for (const SensorAnnouncement& sensor : sensors) {
            if (QString::fromStdString(sensor.address) == preset_) {
                preset_used_ = true;
                ConnectTo(sensor);
                break;
            }
        }
    }
}

void StandInStartPage::SlotConnectSelected() {
    QListWidgetItem* item = sensor_list_->currentItem();
    if (item == nullptr && sensor_list_->count() == 1) {
        item = sensor_list_->item(0);
    }
    if (item == nullptr) {
        return;
    }
    const std::string id = item->data(Qt::UserRole).toString().toStdString();
    std::optional<SensorAnnouncement> chosen;
    {
        std::lock_guard<std::mutex> lock(sensors_mutex_);
        const auto found = sensors_.find(id);
        if (found != sensors_.end()) {
            chosen = found->second;
        }
    }
    if (chosen) {
        ConnectTo(*chosen);
    }
}

void StandInStartPage::ConnectTo(const SensorAnnouncement& sensor) {
    ShutDownConnection();
    // A new logic module numbers its connection changes from 1 again.
    last_order_ = 0;
    connect_state_ = 0;
    auto desc = std::make_shared<logic::LogicSatrtUpDesc>();
    desc->partition_id = sensor.group_id.empty() ? sensor.device_id : sensor.group_id;
    desc->sensor_address = sensor.address;
    desc->device_id = sensor.device_id;
    desc->is_master = sensor.is_main;
    logic::LogicModule::StartUp(std::shared_ptr<logic::StartUpDesc>(desc));
    logic::LogicModule::Instance().SetConnectionProperties({}, {}, false, false);
    UICmdRouter::StartUp();
    if (router_timer_ == nullptr) {
        router_timer_ = new QTimer(this);
        connect(router_timer_, &QTimer::timeout, this, [] {
            if (UICmdRouter::IsStartedUp() && !UICmdRouter::IsDestroyed()) {
                UICmdRouter::Instance().ProcessCommands();
            }
        });
    }
    router_timer_->start(10);
    state_label_->setText(tr("Connecting to %1").arg(QString::fromStdString(sensor.address)));
}

}  // namespace Quorvane::ui
