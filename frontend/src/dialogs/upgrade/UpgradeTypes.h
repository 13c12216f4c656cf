#pragma once

// What an upgrade run is told and what it reports: one target per device,
// the progress element, the run's overall state and each client's status.

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <vector>

namespace Quorvane::upgrade_core {

enum class PackageKind : std::uint8_t { Sensor = 1, Master = 2 };

struct UpgradeTarget {
    QString address;
    PackageKind package_kind = PackageKind::Sensor;
    // The device's full serial number; read only for sensor packages.
    QString serial;
    std::uint8_t channel_type = 0;
};
using UpgradeTargets = std::vector<UpgradeTarget>;

struct ClientResponseInfo {
    QString address;
    int progress = 0;
};

enum UpdateStatus : std::uint8_t { Idle = 0, Running = 1, Succeeded = 2, Failed = 3 };

// A client's state; the texts are in ClientStatusText.
enum ClientStatus : std::uint8_t {
    Default = 0,
    NoFileFound = 1,
    OpenSendFileFailed = 2,
    OpenScriptFileFailed = 3,
    SocketInitFailed = 4,
    CreateSocketFailed = 5,
    ConnectFailed = 6,
    SendingData = 7,
    SendStartSendDataSucceed = 8,
    SendStartSendDataFailed = 9,
    SendNotFinishedSucceed = 10,
    SendNotFinishedFailed = 11,
    SendFileFinishedSucceed = 12,
    SendFileFinishedFailed = 13,
    SendWriteScriptSucceed = 14,
    SendWriteScriptFailed = 15,
    SendRebootSucceed = 16,
    SendRebootFailed = 17,
    SendSizePacketFailed = 18,
    SendNamePacketFailed = 19,
    SendDataPacketFailed = 20,
    RecvServerDisconnected = 21,
    RecvTimedOut = 22,
    RecvOthers = 23,
    RecvFirstInfoFailed = 24,
    RecvFirstInfoTypeError = 25,
    RecvFileSucceed = 26,
    RecvFileFailed = 27,
    RecvPostProcessSucceed = 28,
    RecvPostProcessFailed = 29,
    RecvWriteScriptSucceed = 30,
    RecvWriteScriptFailed = 31,
    RecvInfoTypeError = 32,
};

// The untranslated text of a status code; empty outside 0..32.
const char* ClientStatusText(int code);

// Registers the signal payloads for queued connections. Idempotent.
void RegisterUpgradeMetaTypes();

}  // namespace Quorvane::upgrade_core

Q_DECLARE_METATYPE(Quorvane::upgrade_core::UpdateStatus)
Q_DECLARE_METATYPE(Quorvane::upgrade_core::ClientResponseInfo)
Q_DECLARE_METATYPE(std::vector<Quorvane::upgrade_core::ClientResponseInfo>)
Q_DECLARE_METATYPE(std::vector<QString>)
