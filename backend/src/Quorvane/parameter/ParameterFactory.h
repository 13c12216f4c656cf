#pragma once

#include "Quorvane/parameter/Parameter.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::parameter {

// Creates parameters from their type code or from their JSON form. Codes
// without a class (0, 10, negative, above 18) give an empty pointer.
class ParameterFactory {
public:
    static std::shared_ptr<Parameter> CreateParameterFromType(std::int32_t type);
    // Under the given run-time GUID instead of a fresh one.
    static std::shared_ptr<Parameter> CreateParameterFromType(std::int32_t type,
                                                              const std::string& runTimeGuid);
    // The parameter reads the whole object; its run-time GUID is then the
    // stored one. JSON type errors propagate.
    static std::shared_ptr<Parameter> CreateParameterFromJson(const Json::Value& value);

    template <class T>
    static std::shared_ptr<T> CreateParameterFromTypeT() {
        return std::dynamic_pointer_cast<T>(CreateParameterFromType(T::kValueType));
    }
};

}  // namespace Quorvane::parameter
