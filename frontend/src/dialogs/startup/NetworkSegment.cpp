#include "dialogs/startup/NetworkSegment.h"

#include <QNetworkInterface>
#include <QStringList>

namespace Quorvane::ui {

AdapterList CollectLocalAdapters(bool keepLoopback) {
    AdapterList adapters;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp) ||
            interface.humanReadableName().contains("VMware")) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol) {
                continue;
            }
            const QString text = address.toString();
            if (text == "127.0.0.1" && !keepLoopback) {
                continue;
            }
            adapters.push_back(
                {interface.humanReadableName() + "--" + text, entry.netmask().toString(), text});
        }
    }
    return adapters;
}

std::optional<std::uint32_t> ParseIpv4Strict(const QString& text) {
    const QStringList parts = text.split('.');
    if (parts.size() != 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3) {
            return std::nullopt;
        }
        for (const QChar c : part) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
        }
        const int number = part.toInt();
        if (number > 255) {
            return std::nullopt;
        }
        value = (value << 8) | static_cast<std::uint32_t>(number);
    }
    return value;
}

bool IsSameNetworkSegment(const QString& localIp, const QString& localMask, const QString& sensorIp,
                          const QString& sensorMask) {
    QString sensor = sensorIp;
    sensor.remove('*');
    // A sensor on this computer is reached through the loopback adapter whatever mask it announces.
    if (sensor == "127.0.0.1" && localIp.startsWith("127.") && ParseIpv4Strict(localIp)) {
        return true;
    }
    if (localIp.isEmpty() || localMask.isEmpty() || sensorIp.isEmpty() || sensorMask.isEmpty()) {
        return false;
    }
    // Masks written differently count as different segments.
    if (localMask != sensorMask) {
        return false;
    }
    const auto local = ParseIpv4Strict(localIp);
    const auto remote = ParseIpv4Strict(sensor);
    const auto mask = ParseIpv4Strict(localMask);
    if (!local || !remote || !mask) {
        return false;
    }
    if (sensor == "127.0.0.1") {
        return true;
    }
    return (*local & *mask) == (*remote & *mask);
}

}  // namespace Quorvane::ui
