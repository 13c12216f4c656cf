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
    // The kind "type" names (read as the JSON library converts it), made as
    // CreateParameterFromType makes it and left to read the object; returned
    // whatever its reader reported, empty for a code without a class.
    static std::shared_ptr<Primitive> CreateParameterFromJson(const Json::Value& value);
};

}  // namespace Quorvane::primitive
