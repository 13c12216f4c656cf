#pragma once

#include "Quorvane/parameter/ParameterFactory.h"

#include <memory>
#include <string>

namespace Quorvane::tools {

// A new parameter of the class whose name and show-name identifier are both
// the text, as the profile tools create their inputs.
template <class T>
std::shared_ptr<T> MakeNamedParameter(const std::string& name) {
    auto parameter = parameter::ParameterFactory::CreateParameterFromTypeT<T>();
    parameter->SetName(name);
    parameter->SetShowNameIdentify(name);
    return parameter;
}

}  // namespace Quorvane::tools
