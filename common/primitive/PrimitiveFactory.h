#pragma once

#include "common/primitive/Primitive.h"

#include <memory>

namespace Quorvane::primitive {

// Creates primitives by type code (1 to 32, no 22) with their creation
// values, or from their JSON form.
class PrimitiveFactory {
public:
    // Empty for a code without a class.
    static std::shared_ptr<Primitive> CreateParameterFromType(Primitive::PrimitiveType type);
    // "type" must be an integer naming a class as a whole (257 names none)
    // and the base keys must have their JSON types, else empty; the kind
    // then reads the object and is returned only when its reader took it.
    static std::shared_ptr<Primitive> CreateParameterFromJson(const Json::Value& value);
};

}  // namespace Quorvane::primitive
