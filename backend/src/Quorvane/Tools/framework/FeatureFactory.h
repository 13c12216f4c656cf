#pragma once

#include "Quorvane/Tools/framework/Feature.h"

#include <memory>

namespace Quorvane::tools {

// Creates features by type code or from their JSON form; a code without a
// class gives an empty pointer.
class FeatureFactory {
public:
    static std::shared_ptr<Feature> CreateFeatureFromType(Feature::FeatureType type);
    // "type" chooses the kind, compared whole; the new feature then reads
    // the object. Not an object, a "type" that names no kind or a record the
    // feature refuses: empty.
    static std::shared_ptr<Feature> CreateFeatureFromJson(const Json::Value& value);
};

}  // namespace Quorvane::tools
