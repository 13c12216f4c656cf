#pragma once

// What the strip and V-groove tools share: whether a region group holds the
// four values a rect dragger binds to, the check made on a stored tool
// before it is read, and the caching of their outputs and point feature.

#include "Quorvane/Tools/framework/RectDraggerLogic.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"

#include <array>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

namespace Json {
class Value;
}
namespace Quorvane::parameter {
class GroupParameter;
class Parameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

class Tool;

// The x and z value holds of an active point feature, unbound otherwise.
struct PointFeatureView {
    DoubleValueHandle x;
    DoubleValueHandle z;
    std::string guid;
};

// Value holds and display state of outputs 0 .. N - 1; true when one is active.
template <std::size_t N>
bool CacheOutputViews(const Tool& tool, std::array<DoubleValueHandle, N>& outputs,
                      std::array<OutputView, N>& views);
bool CacheOutputViews(const Tool& tool, std::size_t count, DoubleValueHandle* outputs, OutputView* views);

template <std::size_t N>
bool CacheOutputViews(const Tool& tool, std::array<DoubleValueHandle, N>& outputs,
                      std::array<OutputView, N>& views) {
    return CacheOutputViews(tool, N, outputs.data(), views.data());
}

// The view of feature 0 when it is an active point feature.
PointFeatureView PointFeatureViewOf(const Tool& tool);

// A group whose children 0..3 are the X, Z, Width and Height doubles.
bool HasRegionChildren(const std::shared_ptr<parameter::GroupParameter>& group);

// False, with one error line, when the stored tool holds input `input` but
// that input is not a region group with its four values; a stored tool
// without that input (never initialised) passes.
bool StoredRegionGroupIsWhole(const Json::Value& tool, std::uint32_t input);

// The unit of an output's decision limits.
void SetDecisionUnit(const std::shared_ptr<parameter::Parameter>& output, const std::string& unit);

inline std::tuple<double, double, double, double> ToRect(const RectDraggerLogic::Rect& rect) {
    return {rect[0], rect[1], rect[2], rect[3]};
}

}  // namespace Quorvane::tools
