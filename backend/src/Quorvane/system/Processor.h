#pragma once

namespace Quorvane {

// The processors' busy share averaged since boot (not a recent load).
class Processor {
public:
    // 0 when no processor time is known.
    float Utilization() const;
};

}  // namespace Quorvane
