#pragma once

#include <QMetaType>
#include <QObject>

#include <cstdint>

namespace Quorvane::command {

// The sensor's answer to an upgrade request, carried by the hub's
// UpgradeRequestNotify: whether the sensor acted, and on which action.
class UpgradeRequestResponse : public QObject {
    Q_OBJECT

public:
    explicit UpgradeRequestResponse(QObject* parent = nullptr);
    UpgradeRequestResponse(bool vekResult, std::int32_t actionType, QObject* parent = nullptr);
    // Copied member by member: the record travels by value through queued signals.
    UpgradeRequestResponse(const UpgradeRequestResponse& other);
    UpgradeRequestResponse& operator=(const UpgradeRequestResponse& other);
    ~UpgradeRequestResponse() override;

    bool vek_result = false;
    std::int32_t action_type = -1;
};

}  // namespace Quorvane::command

Q_DECLARE_METATYPE(Quorvane::command::UpgradeRequestResponse)
