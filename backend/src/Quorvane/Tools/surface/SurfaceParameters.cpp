/*
 * Builds and reads the number, list and box children of the surface tools' parameter trees through
 * static functions that hold no state. Reads go through a typed lookup first, so a missing child
 * or one of another class yields false, none or an untouched target instead of an access through
 * null.
 */
#include "Quorvane/Tools/surface/SurfaceParameters.h"

#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

namespace Quorvane::tools {

std::shared_ptr<parameter::FloatValueParameter> SurfaceParameters::MakeFloat(const std::string& name,
                                                                             float value,
                                                                             const std::string& unit) {
    return surface_parameters::MakeFloat(name, value, unit);
}

bool SurfaceParameters::HasBoxValues(const std::shared_ptr<parameter::GroupParameter>& group,
                                     std::uint32_t count) {
    if (!group) {
        return false;
    }
    // Stops at the first key without a double value: a count of 6 needs keys 0 to 5. A count of 0
    // is true for a group that exists.
    for (std::uint32_t child = 0; child < count; ++child) {
        if (!ToolReferenceChoice::TypedAs<parameter::DoubleValueParameter>(group->GetParameter(child))) {
            return false;
        }
    }
    return true;
}

std::optional<std::int32_t> SurfaceParameters::ListKey(
    const std::shared_ptr<parameter::Parameter>& parameter) {
    const auto list = ToolReferenceChoice::TypedAs<parameter::Int32ListOneActiveValueParameter>(parameter);
    if (!list) {
        return std::nullopt;
    }
    return list->GetActiveItemKey().second;
}

void SurfaceParameters::ReadFloat(const std::shared_ptr<parameter::Parameter>& parameter, float& target) {
    // The target is written only when the child is a float value, so the caller's default survives
    // a damaged tree.
    if (const auto number = ToolReferenceChoice::TypedAs<parameter::FloatValueParameter>(parameter)) {
        target = std::get<1>(number->Value().first);
    }
}

std::string SurfaceParameters::ShownName(const parameter::Parameter& parameter) {
    return parameter.GetShowNameIdentify().empty() ? parameter.GetName() : parameter.GetShowName();
}

}  // namespace Quorvane::tools
