#pragma once

// The discovery thread: listens for sensor announcements and hands each
// accepted one to the GUI thread as records.

#include "dialogs/startup/SensorAnnouncementParser.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace Quorvane::ui {

class UdpBroadcastSocket;

class UdpBroadCastThread : public QThread {
    Q_OBJECT

public:
    static constexpr std::uint16_t kPort = 6005;
    // A failed bind is tried again after this pause.
    static constexpr std::chrono::milliseconds kBindRetry{1000};

    UdpBroadCastThread(const QString& autoConnectAddress, QObject* parent, std::uint16_t port = kPort);
    ~UdpBroadCastThread() override;

    bool IsBound() const { return bound_.load(); }
    // Asks the loop to end and waits for it, at most the given time.
    bool Stop(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

signals:
    // Once per outage of the port, not per attempt.
    void SigPortIsInUse();
    void SigAutoConnectSensor(QString ip);
    void SigUdpBroastSensorInfo(Quorvane::ui::BroadSensorType type, Quorvane::ui::MultipleSensorInfo system,
                                Quorvane::ui::UdpBroadcastInfoObject::IndependentMasterInfo master,
                                Quorvane::ui::UdpBroadcastInfoObject::AssistSensorInfo assist,
                                Quorvane::ui::UdpBroadcastInfoObject::AcceleratorInfo accelerator);

protected:
    void run() override;

private:
    QString auto_connect_;
    std::uint16_t port_;
    DesktopVersions versions_;
    std::atomic<bool> bound_{false};
};

}  // namespace Quorvane::ui
