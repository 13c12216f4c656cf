#include "command/FramePeriodInfo.h"

namespace Quorvane::command {

FramePeriodInfo::FramePeriodInfo(QObject* parent) : QObject(parent) {}

FramePeriodInfo::~FramePeriodInfo() = default;

}  // namespace Quorvane::command
