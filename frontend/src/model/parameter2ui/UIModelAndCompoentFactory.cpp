/*
 * Maps a parameter's value type to the function that builds its UI pair. OnStartUp fills the table
 * with instances of one template, and CreateModelAndCompoent looks up the type and calls the
 * entry. Before start-up and after shutdown the table is empty, so a request then yields two null
 * pointers.
 */
#include "model/parameter2ui/UIModelAndCompoentFactory.h"

#include "Quorvane/parameter/Parameter.h"
#include "model/parameter2ui/ParameterUICompoent.h"
#include "model/parameter2ui/ParameterUIModel.h"

namespace Quorvane::parameter2ui {

namespace {

template <class Model, class Component>
UIModelAndCompoentFactory::Pair Create(std::shared_ptr<parameter::Parameter> parameter) {
    // The model comes first because the component is built on it; both halves of the pair refer to
    // the same model object.
    auto model = std::make_shared<Model>(std::move(parameter));
    auto component = std::make_shared<Component>(model);
    return {model, component};
}

}  // namespace

void UIModelAndCompoentFactory::OnStartUp() {
    using P = parameter::Parameter;
    creators_[P::Float] = Create<FloatParameterUIModel, FloatParameterUICompoent>;
    creators_[P::Boolean] = Create<BoolParameterUIModel, BoolParameterUICompoent>;
    creators_[P::Int32] = Create<Int32ParameterUIModel, Int32ParameterUICompoent>;
    creators_[P::Int32ListOneActive] =
        Create<Int32ListWithOneActiveParameterUIModel, Int32ListWithOneActiveParameterUICompoent>;
    creators_[P::StringListOneActive] =
        Create<StringListWithOneActiveParameterUIModel, StringListWithOneActiveParameterUICompoent>;
    creators_[P::Group] = Create<GroupParameterUIModel, GroupParameterUICompoent>;
    creators_[P::Double] = Create<DoubleParameterUIModel, DoubleParameterUICompoent>;
    creators_[P::StringScript] = Create<ScriptStringParameterUIModel, ScriptStringParameterUICompoent>;
}

UIModelAndCompoentFactory::Pair UIModelAndCompoentFactory::CreateModelAndCompoent(
    std::int32_t valueType, const std::shared_ptr<parameter::Parameter>& parameter) {
    // Looked up with find, since operator[] would insert an empty function for an unknown type,
    // and calling that throws. Callers must be ready for a pair of nulls.
    const auto found = creators_.find(valueType);
    if (found == creators_.end() || !parameter) {
        return {};
    }
    return found->second(parameter);
}

}  // namespace Quorvane::parameter2ui
