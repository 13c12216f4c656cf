#pragma once

#include <cstdint>

namespace Quorvane::staticstics {

// One running statistic kept by the measurement status statistics: fed
// once per frame after the tools ran, refreshed after a change of the
// job's tools, dropped when what it observes is gone.
class StatusStaticsInterface {
public:
    virtual ~StatusStaticsInterface() = default;

    virtual void VekFrameStatusStatics() = 0;
    virtual void VekUpdateStatusStatics() = 0;
    virtual bool NeedToDelete() const = 0;
    virtual std::uint8_t GetStatusType() const = 0;
};

}  // namespace Quorvane::staticstics
