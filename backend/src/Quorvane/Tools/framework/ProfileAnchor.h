#pragma once

#include "Quorvane/Tools/framework/ValueHandle.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace Quorvane::tools {

class Tool;

// One axis (x or z) of a profile tool's anchoring: the shared value of
// another tool that the tool's regions follow, and the last good value
// taken from it. The source is held as a checked handle: a source whose
// parameter is gone stays chosen but is not usable until the next
// confluence binds it again.
class ProfileAnchor {
public:
    // With an owner, the source also counts as gone once that tool is
    // (the share manager may still hold the parameter until the next
    // confluence).
    void Bind(const std::shared_ptr<parameter::DoubleValueParameter>& parameter,
              const std::shared_ptr<const Tool>& owner = nullptr) {
        source_ = DoubleValueHandle(parameter);
        owner_ = owner;
        owned_ = owner != nullptr;
        bound_ = true;
    }
    void Unbind() {
        source_ = DoubleValueHandle();
        owner_.reset();
        owned_ = false;
        bound_ = false;
    }
    bool IsBound() const { return bound_; }
    // The source's value record, or null when unbound or gone.
    DoubleValueRecord* Record() const {
        return bound_ && !(owned_ && owner_.expired()) ? source_.Get() : nullptr;
    }
    // Bound, present and of state 0 (its value may still be NaN).
    bool IsUsable() const {
        const auto* record = Record();
        return record != nullptr && *std::get<0>(*record) == 0;
    }
    // The source's value, NaN when unbound or gone.
    double SourceValue() const {
        const auto* record = Record();
        return record != nullptr ? std::get<1>(*record) : std::numeric_limits<double>::quiet_NaN();
    }

    // The last good anchor value.
    double value = 0.0;

private:
    DoubleValueHandle source_;
    std::weak_ptr<const Tool> owner_;
    bool owned_ = false;
    bool bound_ = false;
};

}  // namespace Quorvane::tools
