#pragma once

#include <QMetaType>
#include <QObject>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Quorvane::command {

// Progress of a point-cloud scan period, shared by every receiver.
class FramePeriodInfo : public QObject {
    Q_OBJECT

public:
    explicit FramePeriodInfo(QObject* parent = nullptr);
    ~FramePeriodInfo() override;

    std::uint32_t max_row = 0;
    std::uint32_t cur_row = 0;
    double max_len = 0;
    double cur_len = 0;
    std::uint32_t droped_profile = 0;
    std::uint32_t sample_count = 0;
    std::uint64_t trigger_drop = 0;
    double frame_time = 0;
};

// One external signal pulse: time stamp, then level.
using DebugExternalSignalPulseType = std::pair<std::uint64_t, bool>;
using DebugExternalSignalPulseTypePtr = std::shared_ptr<DebugExternalSignalPulseType>;

}  // namespace Quorvane::command

Q_DECLARE_METATYPE(std::shared_ptr<Quorvane::command::FramePeriodInfo>)
Q_DECLARE_METATYPE(Quorvane::command::DebugExternalSignalPulseTypePtr)
Q_DECLARE_METATYPE(std::vector<Quorvane::command::DebugExternalSignalPulseTypePtr>)
