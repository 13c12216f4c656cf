#pragma once

// The centre a tool takes from a point feature of another tool, chosen in a
// feature list of its inputs (the closed area and circle radii tools).

#include "Quorvane/Tools/framework/FeatureProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace Quorvane::tools {

class PointFeatureCentre {
public:
    // Declares the tool's feature slot 0 on the list, when the slot is new
    // or the list was read anew from JSON. The tool owns this object, so the
    // callback never outlives it.
    void Register(FeatureProfileTool& tool, const std::shared_ptr<parameter::Parameter>& input) {
        const auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(input);
        if (!list || (tool.IsFeatureReferenceExisted(0) && list_.lock() == list)) {
            return;
        }
        list_ = list;
        x_ = z_ = DoubleValueHandle();
        tool.AddFeatureReference(0, list, {{PointFeature::kFeatureType, 1}}, [this](Feature* feature) {
            const auto* point = dynamic_cast<PointFeature*>(feature);
            x_ = point ? point->GetPointXValue() : DoubleValueHandle();
            z_ = point ? point->GetPointZValue() : DoubleValueHandle();
        });
    }

    // The point while both its values are measured; NaN otherwise, also once
    // the feature (or its tool) is gone.
    std::array<double, 2> Read() const {
        double x = 0.0;
        double z = 0.0;
        if (ReadValue(x_, x) && ReadValue(z_, z)) {
            return {x, z};
        }
        return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    }

private:
    static bool ReadValue(const DoubleValueHandle& handle, double& value) {
        const auto* record = handle.Get();
        if (record == nullptr || *std::get<0>(*record) != 0 || !std::isfinite(std::get<1>(*record))) {
            return false;
        }
        value = std::get<1>(*record);
        return true;
    }

    DoubleValueHandle x_;
    DoubleValueHandle z_;
    std::weak_ptr<parameter::StringListOneActiveValueParameter> list_;
};

}  // namespace Quorvane::tools
