#include "dialogs/startup/UdpBroadCastThread.h"

#include "shell/UdpBroadcastSocket.h"

#include <QElapsedTimer>

namespace Quorvane::ui {

UdpBroadCastThread::UdpBroadCastThread(const QString& autoConnectAddress, QObject* parent, std::uint16_t port)
    : QThread(parent),
      auto_connect_(autoConnectAddress),
      port_(port),
      versions_(DesktopVersions::FromSettings()) {
    RegisterDiscoveryMetaTypes();
}

UdpBroadCastThread::~UdpBroadCastThread() {
    Stop();
}

bool UdpBroadCastThread::Stop(std::chrono::milliseconds limit) {
    requestInterruption();
    return wait(static_cast<unsigned long>(limit.count()));
}

void UdpBroadCastThread::run() {
    UdpBroadcastSocket socket;
    bool outageReported = false;
    QElapsedTimer sinceAttempt;
    while (!isInterruptionRequested()) {
        if (!socket.IsOpen()) {
            if (sinceAttempt.isValid() && sinceAttempt.elapsed() < kBindRetry.count()) {
                msleep(10);
                continue;
            }
            sinceAttempt.start();
            if (!socket.BindBroadcastPort(port_)) {
                if (!outageReported) {
                    outageReported = true;
                    emit SigPortIsInUse();
                }
                continue;
            }
            outageReported = false;
            bound_ = true;
        }
        std::size_t length = 0;
        UdpBroadcastSocket::SenderRecord sender;
        const char* data = socket.ReceiveDatagram(length, sender);
        if (data == nullptr || length == 0) {
            continue;
        }
        const auto parsed = ParseSensorAnnouncement(data, length, versions_, auto_connect_);
        if (!parsed) {
            continue;
        }
        if (parsed->auto_connect) {
            emit SigAutoConnectSensor(parsed->system.main.host_ip_address);
        }
        emit SigUdpBroastSensorInfo(parsed->kind, parsed->system, parsed->master, parsed->assist,
                                    parsed->accelerator);
    }
    socket.CloseSocket();
    bound_ = false;
}

}  // namespace Quorvane::ui
