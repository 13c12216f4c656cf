#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::parameter {
class Parameter;
class GroupParameter;
class Int32ValueParameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

// Builds output parameters (value, extension slots, "Filter data",
// "Decision"), finds their parts and checks their form.
class ParameterUtility {
public:
    static std::uint32_t GetFilterDataParameterIndex() { return 2; }
    static std::uint32_t GetDecisionParameterIndex() { return 3; }
    static std::uint32_t GetUpExtParameterIndex() { return 1; }
    static std::uint32_t GetDownExtParameterIndex() { return 4; }

    static bool IsValidOutputParm(const std::shared_ptr<parameter::Parameter>& output);
    // The double value at index 0, or empty.
    static std::shared_ptr<parameter::Parameter> GetOutputValueParameter(
        const std::shared_ptr<parameter::Parameter>& output);
    // Stores the child in the up (1) or down (4) extension slot.
    static bool InsertParameter(const std::shared_ptr<parameter::Parameter>& output,
                                const std::shared_ptr<parameter::Parameter>& child, bool up);
    static std::shared_ptr<parameter::GroupParameter> MakeOutputParameter(const std::string& name);
    static std::shared_ptr<parameter::GroupParameter> MakeScriptOutputParameter(const std::string& name);
    static std::shared_ptr<parameter::Int32ValueParameter> MakeScriptOutputCntParameter(const std::string& name);
};

}  // namespace Quorvane::tools
