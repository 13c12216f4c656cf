/*
 * Builds and copies the upgrade answer by hand, because QObject itself cannot be copied.
 */
#include "command/UpgradeRequestResponse.h"

namespace Quorvane::command {

UpgradeRequestResponse::UpgradeRequestResponse(QObject* parent) : QObject(parent) {}

UpgradeRequestResponse::UpgradeRequestResponse(bool vekResult, std::int32_t actionType, QObject* parent)
    : QObject(parent), vek_result(vekResult), action_type(actionType) {}

// The copy gets no parent, so its lifetime belongs to whoever holds it.
UpgradeRequestResponse::UpgradeRequestResponse(const UpgradeRequestResponse& other)
    : QObject(nullptr), vek_result(other.vek_result), action_type(other.action_type) {}

// Only the two values change; parent and signal connections stay as they were.
UpgradeRequestResponse& UpgradeRequestResponse::operator=(const UpgradeRequestResponse& other) {
    vek_result = other.vek_result;
    action_type = other.action_type;
    return *this;
}

UpgradeRequestResponse::~UpgradeRequestResponse() = default;

}  // namespace Quorvane::command
