#include "command/FrameProfileDataInfo.h"

namespace Quorvane::command {

FrameProfileDataInfo::FrameProfileDataInfo(QObject* parent) : QObject(parent) {}

FrameProfileDataInfo::~FrameProfileDataInfo() = default;

}  // namespace Quorvane::command
