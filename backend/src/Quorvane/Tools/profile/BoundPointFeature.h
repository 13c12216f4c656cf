#pragma once

// A tool's hold on one of its own point features while the feature is
// active: its X and Z value records and its run-time GUID.

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Quorvane::tools {

struct BoundPointFeature {
    DoubleValueHandle x;
    DoubleValueHandle z;
    std::string guid;

    // Bound only while the tool's feature under the index is an active point.
    static BoundPointFeature Of(const Tool& tool, std::uint32_t index) {
        const auto found = tool.GetOutputFeatures().find(index);
        const auto point = found == tool.GetOutputFeatures().end()
                               ? nullptr
                               : std::dynamic_pointer_cast<PointFeature>(found->second);
        if (!point || !point->IsActive()) {
            return {};
        }
        return {point->GetPointXValue(), point->GetPointZValue(), point->GetRunTimeGuid()};
    }

    bool IsBound() const { return x.IsBound(); }

    // The point, with the state and decision of the outputs it stands for.
    void Write(double xValue, double zValue, const DoubleValueHandle& xSource,
               const DoubleValueHandle& zSource) const {
        Copy(x, xValue, xSource);
        Copy(z, zValue, zSource);
    }

    // The point keeps its numbers, but not as this frame's.
    void MarkInvalid() const {
        for (const DoubleValueHandle* handle : {&x, &z}) {
            if (auto* record = handle->Get()) {
                *std::get<0>(*record) = 1;
            }
        }
    }

    // No point this frame.
    void Invalidate() const {
        for (const DoubleValueHandle* handle : {&x, &z}) {
            if (auto* record = handle->Get()) {
                std::get<1>(*record) = std::numeric_limits<double>::quiet_NaN();
                *std::get<0>(*record) = 1;
            }
        }
    }

private:
    static void Copy(const DoubleValueHandle& target, double value, const DoubleValueHandle& source) {
        auto* record = target.Get();
        if (record == nullptr) {
            return;
        }
        const auto* from = source.Get();
        std::get<1>(*record) = value;
        *std::get<0>(*record) = from != nullptr ? *std::get<0>(*from) : 1;
        *std::get<2>(*record) = from != nullptr && *std::get<2>(*from);
    }
};

}  // namespace Quorvane::tools
