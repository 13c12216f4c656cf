#pragma once

// The hub's carriers of the sensor's pipeline counters and tool statistics:
// copies share one record, so a queued signal hands it on without copying.

#include "command/ToolsStatusInfo.h"

#include <QMetaType>
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Quorvane::staticstics {

// Counters of the sensor's frame pipeline, by their publication keys.
struct TraceStatusInfo {
    static constexpr std::size_t kCounterCount = 25;
    static const char* const kKeys[kCounterCount];
    std::uint64_t counters[kCounterCount] = {};
};

// Shares one counter record with every copy.
class TrackStaticsObject : public QObject {
    Q_OBJECT

public:
    explicit TrackStaticsObject(QObject* parent = nullptr);
    explicit TrackStaticsObject(std::shared_ptr<TraceStatusInfo> info, QObject* parent = nullptr);
    TrackStaticsObject(const TrackStaticsObject& other);
    TrackStaticsObject& operator=(const TrackStaticsObject& other);
    ~TrackStaticsObject() override;

    std::shared_ptr<TraceStatusInfo> info;
};

// Shares one statistics record with every copy.
class StatusStaticsObject : public QObject {
    Q_OBJECT

public:
    explicit StatusStaticsObject(QObject* parent = nullptr);
    explicit StatusStaticsObject(std::shared_ptr<ToolsStatusInfo> info, QObject* parent = nullptr);
    StatusStaticsObject(const StatusStaticsObject& other);
    StatusStaticsObject& operator=(const StatusStaticsObject& other);
    ~StatusStaticsObject() override;

    std::shared_ptr<ToolsStatusInfo> info;
};

}  // namespace Quorvane::staticstics

Q_DECLARE_METATYPE(Quorvane::staticstics::TrackStaticsObject)
Q_DECLARE_METATYPE(Quorvane::staticstics::StatusStaticsObject)
