#pragma once

#include "Quorvane/Tools/framework/ProfileAnchor.h"
#include "Quorvane/Tools/framework/ReferenceRuleUtility.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/parameter/ParameterFactory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvane::parameter {
class Int32ListOneActiveValueParameter;
class StringListOneActiveValueParameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

// What the profile and point-cloud tool bases share when they build their
// parameters and rebuild their reference lists at a confluence.
class ToolReferenceChoice {
public:
    using Selections = std::vector<ReferenceRuleUtility::Selection>;

    // Data offered by another tool through a callable (a profile, a cloud
    // stream): the callable with the offering parameter and tool, held
    // weakly and checked before each call.
    struct OfferedSource {
        std::function<void(void*, void*)> provider;
        std::weak_ptr<parameter::Parameter> parameter;
        std::weak_ptr<Tool> owner;
        // Whether owner was found; an offer whose tool is not in the default
        // job is called without that check (its provider checks itself).
        bool owned = false;
        void Reset() { *this = OfferedSource(); }
    };

    template <class T>
    static std::shared_ptr<T> MakeNamed(const std::string& name) {
        auto parameter = parameter::ParameterFactory::CreateParameterFromTypeT<T>();
        parameter->SetName(name);
        parameter->SetShowNameIdentify(name);
        return parameter;
    }
    // A list with one item (empty key), active.
    static std::shared_ptr<parameter::StringListOneActiveValueParameter> MakeChoiceList(
        const std::string& name, const std::string& first, const std::string& description);
    template <class T>
    static std::shared_ptr<T> TypedAs(const std::shared_ptr<parameter::Parameter>& parameter) {
        return parameter && parameter->GetType() == T::kValueType ? std::dynamic_pointer_cast<T>(parameter)
                                                                  : nullptr;
    }
    static std::shared_ptr<parameter::Parameter> At(const Tool::ParameterMap& map, std::uint32_t index);
    // The device's top, bottom and both sources the tool allows (keys 0, 1,
    // 2), the top one active when there is one.
    static void AddDataSourceItems(parameter::Int32ListOneActiveValueParameter& list,
                                   const std::unordered_map<std::uint8_t, bool>& allowed);
    // Rebuilds one anchor list from the candidates of its tags, keeping the
    // chosen value while it is still offered; binds or unbinds the anchor.
    // With bindOwner, the anchor also fails once the offering tool is gone.
    static void ChooseAnchor(parameter::StringListOneActiveValueParameter* list,
                             const std::vector<std::uint64_t>& tags, const char* text,
                             const ReferenceRuleUtility::ParameterCandidates& candidates,
                             ProfileAnchor& anchor, Selections& selected, bool bindOwner);
    // Rebuilds the list of offered data of one tag, keeping the chosen
    // offer while it is still there; the choice is recorded under
    // recordedTag. With ownerInDefaultJob, an offer whose tool is not in
    // the default job is listed but not bound.
    static void ChooseOfferedSource(parameter::StringListOneActiveValueParameter* list, std::uint64_t tag,
                                    std::uint64_t recordedTag, const std::string& defaultText,
                                    const std::string& itemText,
                                    const ReferenceRuleUtility::ParameterCandidates& candidates,
                                    Selections& selected, OfferedSource& source,
                                    bool ownerInDefaultJob = true);
};

}  // namespace Quorvane::tools
