#pragma once

// The computer's IPv4 adapters and the segment test the start-up page and
// its sub-pages share.

#include <QHash>
#include <QPair>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace Quorvane::ui {

// One adapter address, labelled "name--address".
struct LocalAdapter {
    QString label;
    QString mask;
    QString address;
};
using AdapterList = std::vector<LocalAdapter>;

// Up interfaces, no "VMware" in the name, IPv4 only, each address its own entry.
// The loopback address is left out unless keepLoopback.
AdapterList CollectLocalAdapters(bool keepLoopback = false);

// Exactly four decimal numbers 0-255 separated by dots; host order.
std::optional<std::uint32_t> ParseIpv4Strict(const QString& text);

// Both addresses in one segment under their masks, by the masks' bits. The
// masks must be the same text; a sensor at 127.0.0.1 matches any
// local address, and a loopback one under any mask; "*" marks in the sensor
// address are ignored.
bool IsSameNetworkSegment(const QString& localIp, const QString& localMask, const QString& sensorIp,
                          const QString& sensorMask);

}  // namespace Quorvane::ui
