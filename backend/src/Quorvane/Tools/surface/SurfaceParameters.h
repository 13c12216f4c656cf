#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane::parameter {
class FloatValueParameter;
class GroupParameter;
class Parameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

// What the surface tools' parameter trees share: building number
// parameters and reading values back without throwing on a tree a stored
// job damaged (a missing or retyped child leaves the setting as it was).
class SurfaceParameters {
public:
    static std::shared_ptr<parameter::FloatValueParameter> MakeFloat(const std::string& name, float value,
                                                                     const std::string& unit);
    // The group holds double values under its keys 0 .. count - 1.
    static bool HasBoxValues(const std::shared_ptr<parameter::GroupParameter>& group, std::uint32_t count);
    // The active key of an integer list (-1 for an empty one), or none
    // for a missing child or one of another class.
    static std::optional<std::int32_t> ListKey(const std::shared_ptr<parameter::Parameter>& parameter);
    static void ReadFloat(const std::shared_ptr<parameter::Parameter>& parameter, float& target);
    template <class Target>
    static void ReadKey(const std::shared_ptr<parameter::Parameter>& parameter, Target& target) {
        if (const auto key = ListKey(parameter)) {
            target = static_cast<Target>(*key);
        }
    }
    // The localised shown name, or the name without a show-name identify.
    static std::string ShownName(const parameter::Parameter& parameter);
};

}  // namespace Quorvane::tools
