/*
 * Builds the parameter groups that stand for tool outputs and looks up or checks their parts. A
 * full output has its value at index 0, filter data at 2 and decision limits at 3, with 1 and 4
 * left for extensions; ParameterProcess finds the children by these positions. Script outputs
 * carry the value alone. The lookup and insertion functions go through IsValidOutputParm first,
 * which is what permits their static casts.
 */
#include "Quorvane/Tools/framework/ParameterUtility.h"

#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"

#include <limits>

namespace Quorvane::tools {

using parameter::DoubleValueParameter;
using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ValueParameter;
using parameter::Parameter;
using parameter::ParameterFactory;

namespace {

template <class T>
std::shared_ptr<T> MakeNamed(const std::string& name) {
    auto created = ParameterFactory::CreateParameterFromTypeT<T>();
    created->SetName(name);
    // The display identifier gets the same text as the name.
    created->SetShowNameIdentify(name);
    return created;
}

std::shared_ptr<GroupParameter> MakeOpenGroup(const std::string& name) {
    auto group = MakeNamed<GroupParameter>(name);
    group->SetCollapsed(false);
    return group;
}

std::shared_ptr<FloatValueParameter> MakeFloat(const std::string& name, float value) {
    auto created = MakeNamed<FloatValueParameter>(name);
    std::get<1>(created->Value().first) = value;
    return created;
}

std::shared_ptr<DoubleValueParameter> MakeLimit(const std::string& name) {
    auto created = MakeNamed<DoubleValueParameter>(name);
    created->SetUnitFlag("mm");
    return created;
}

}  // namespace

bool ParameterUtility::IsValidOutputParm(const std::shared_ptr<Parameter>& output) {
    // Tests the type tag and the actual class, but not the children: an empty group passes, so
    // callers still have to check what they fetch.
    return output && output->GetType() == Parameter::Group &&
           std::dynamic_pointer_cast<GroupParameter>(output) != nullptr;
}

std::shared_ptr<Parameter> ParameterUtility::GetOutputValueParameter(const std::shared_ptr<Parameter>& output) {
    if (!IsValidOutputParm(output)) {
        return nullptr;
    }
    auto value = std::static_pointer_cast<GroupParameter>(output)->GetParameter(0);
    // A group whose first child is of another type, such as a script count, yields null.
    if (!value || value->GetType() != Parameter::Double) {
        return nullptr;
    }
    return value;
}

bool ParameterUtility::InsertParameter(const std::shared_ptr<Parameter>& output,
                                       const std::shared_ptr<Parameter>& child, bool up) {
    if (!IsValidOutputParm(output) || !child) {
        return false;
    }
    // The slot is fixed, so the output needs no free position; up selects index 1, otherwise index
    // 4.
    std::static_pointer_cast<GroupParameter>(output)->AddParameter(
        child, up ? GetUpExtParameterIndex() : GetDownExtParameterIndex());
    return true;
}

std::shared_ptr<GroupParameter> ParameterUtility::MakeOutputParameter(const std::string& name) {
    auto output = ParameterFactory::CreateParameterFromTypeT<GroupParameter>();
    output->SetCollapsed(false);
    output->AddParameter(MakeNamed<DoubleValueParameter>(name), 0);

    auto filter = MakeOpenGroup("Filter data");
    // Ratio 1 and offset 0 leave a value unchanged: raw 5 gives 0 + 1 * 5 = 5. Ratio must stay at
    // 0 and Offset at 1, where ParameterProcess reads them.
    filter->AddParameter(MakeFloat("Ratio", 1.0F), 0);
    filter->AddParameter(MakeFloat("Offset", 0.0F), 1);
    output->AddParameter(filter, GetFilterDataParameterIndex());

    auto decision = MakeOpenGroup("Decision");
    // Min comes before Max; swapped positions would turn the band round and reject the values
    // inside it.
    decision->AddParameter(MakeLimit("Min"), 0);
    decision->AddParameter(MakeLimit("Max"), 1);
    output->AddParameter(decision, GetDecisionParameterIndex());
    return output;
}

// Has neither filter nor decision group, so a ParameterProcess given this output stays unbound.
std::shared_ptr<GroupParameter> ParameterUtility::MakeScriptOutputParameter(const std::string& name) {
    auto output = ParameterFactory::CreateParameterFromTypeT<GroupParameter>();
    output->SetCollapsed(false);
    auto value = MakeNamed<DoubleValueParameter>(name);
    // Together with status 1 and the cleared decision, NaN marks the output as having no value
    // yet.
    std::get<1>(std::get<0>(value->Value())) = std::numeric_limits<double>::quiet_NaN();
    value->SetScript(true);
    value->SetActive(true);
    value->SetValid(1);
    value->SetQualified(false);
    output->AddParameter(value, 0);
    return output;
}

std::shared_ptr<Int32ValueParameter> ParameterUtility::MakeScriptOutputCntParameter(const std::string& name) {
    return MakeNamed<Int32ValueParameter>(name);
}

}  // namespace Quorvane::tools
