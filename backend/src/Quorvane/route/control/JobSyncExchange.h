#pragma once

#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Quorvane::route {

class SyncAllAssistCurInfoVekVisitor;

// The two exchanges of a main sensor with its assist sensors and the master
// after its current job changed: the job's parameters go to the assists,
// whose answers carry their current range, image size and y offset; then the
// trigger distance goes to the master and the frame rate to the assists.
// Each round waits for every enabled assist and for the master where the
// layout has one. Used in the hub's handlers only.
class JobSyncExchange {
public:
    // Hands the generator's parameter text (a GenAssistAndMasterInfoFinishedNotify)
    // to the assists under correlationGuid and starts the round. Empty when
    // sent, else why nothing was sent: a missing text is refused, since
    // empty settings would wipe the assists' job.
    std::string SendJob(const IStateNotify& generated, const std::string& correlationGuid,
                        const SensorLayoutInfoType& layout);
    // Hands the scan speed of a MultiSensorNeedAdjustFpsNotify on (the frame
    // rate rounded up) and starts the round. Empty when sent, else why
    // nothing was sent.
    std::string SendScanSpeed(const IStateNotify& adjust, const std::string& correlationGuid,
                              const SensorLayoutInfoType& layout);

    // Takes an answer of the running round; true when the round is complete
    // now (it has then stopped).
    bool Take(const IStateNotify& notify);
    // True, and the round stopped, when nothing more is awaited.
    bool EndIfComplete();

    bool Running() const { return answers_.Running(); }
    // Who has not answered the running round, for an error text.
    std::string Silent() const { return answers_.Silent(); }

    // Takes the assists' answers to the job into this sensor's tables.
    std::shared_ptr<SyncAllAssistCurInfoVekVisitor> StoreAssistData() const;

private:
    // An assist that answers again brings its newer data.
    ControlAnswerCollector answers_{ControlAnswerCollector::Repeats::ReplaceEarlier};
    std::unordered_map<std::string, std::array<double, 8>> measurement_areas_;
    std::unordered_map<std::string, std::pair<std::uint32_t, std::uint32_t>> image_sizes_;
    std::unordered_map<std::string, double> y_offsets_;
};

}  // namespace Quorvane::route
