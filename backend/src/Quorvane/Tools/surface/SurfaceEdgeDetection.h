#pragma once

#include "Quorvane/Tools/PointCloud/CloudEdge.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::parameter {
class GroupParameter;
class Int32ListOneActiveValueParameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

// The "Detection Mode" group of the surface edge tools and what it sets:
// the step search's eight children (selection, direction, thresholds,
// smoothing, width, gap, null edges) or the corner search's "Corner Type",
// and their part of the edge search's input.
class SurfaceEdgeDetection {
public:
    static constexpr std::uint32_t kRelativeGroup = 4;
    static constexpr std::uint32_t kNullGroup = 8;
    using Items = std::vector<std::pair<std::int32_t, std::string>>;

    // A list of (key, name) items, each described by its name (with a
    // leading blank when told), active on the key.
    static std::shared_ptr<parameter::Int32ListOneActiveValueParameter> MakeList(const std::string& name,
                                                                                 const Items& items,
                                                                                 std::int32_t active,
                                                                                 bool blank);
    // "0 degrees" .. "270 degrees" under the keys 0 .. 3.
    static std::shared_ptr<parameter::Int32ListOneActiveValueParameter> DirectionList(const std::string& name,
                                                                                      std::int32_t active);

    // The group with its mode list; the mode's children come with Update.
    std::shared_ptr<parameter::GroupParameter> MakeGroup() const;
    // Builds the children of the chosen mode, or the value children of the
    // switched step groups.
    void Update(parameter::GroupParameter& detection);
    void Cache(const parameter::GroupParameter& detection);
    // The detection part of the edge search's input; the chosen corner
    // reaches the corner search.
    void Fill(CloudEdge::MyStruct& input) const;
    bool IsStepMode() const { return mode_ == 0; }
    std::int32_t CornerType() const { return corner_type_; }

    // A switched group holds its value child (made with the value, the unit
    // and the range -limit .. limit when missing) only while it is checked.
    static void HoldValueWhileChecked(parameter::GroupParameter& group, const std::string& child, float value,
                                      const std::string& unit, float limit);
    // The step search's defaults that the tools set at construction.
    static void SetStepDefaults(ToolEdge::edge& edge);

private:
    std::uint8_t mode_ = 0;
    std::uint8_t built_mode_ = 1;
    std::uint8_t selection_type_ = 0;
    std::uint8_t step_direction_ = 0;
    float absolute_threshold_ = 0.0F;
    bool relative_on_ = false;
    float relative_threshold_ = 50.0F;
    float step_smoothing_ = 0.0F;
    float step_width_ = 0.0F;
    float max_gap_ = 0.0F;
    bool include_null_ = false;
    float null_fill_value_ = 0.0F;
    std::int32_t corner_type_ = 1;
};

}  // namespace Quorvane::tools
