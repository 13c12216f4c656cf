/*
 * Turns a type code into a new feature object of the matching class, and a JSON record into a
 * filled one. The JSON path takes the code from the record, builds a bare feature through the type
 * path and lets that feature read the record itself, so checking the other members is left to the
 * feature. Both paths report failure with an empty pointer.
 */
#include "Quorvane/Tools/framework/FeatureFactory.h"

#include "common/runtime/UUID.h"

#include <json/value.h>

namespace Quorvane::tools {

std::shared_ptr<Feature> FeatureFactory::CreateFeatureFromType(Feature::FeatureType type) {
    const std::string guid = utility::UUID::GenerateUUID();
    switch (type) {
        case PointFeature::kFeatureType:
            return std::make_shared<PointFeature>(guid);
        case LineFeature::kFeatureType:
            return std::make_shared<LineFeature>(guid);
        case PlaneFeature::kFeatureType:
            return std::make_shared<PlaneFeature>(guid);
        case AngleFeature::kFeatureType:
            return std::make_shared<AngleFeature>(guid);
        case CircleFeature::kFeatureType:
            return std::make_shared<CircleFeature>(guid);
        case Point3DFeature::kFeatureType:
            return std::make_shared<Point3DFeature>(guid);
        case Circle3DFeature::kFeatureType:
            return std::make_shared<Circle3DFeature>(guid);
        default:
            return nullptr;
    }
}

std::shared_ptr<Feature> FeatureFactory::CreateFeatureFromJson(const Json::Value& value) {
    // The code's low 8 bits name the kind: 257 is a point.
    if (!value.isObject() || !value["type"].isIntegral() || !value["type"].isInt64()) {
        return nullptr;
    }
    // A "type" of 264 gives 264 & 0xFF = 8, which has no case above, so nothing is created.
    auto feature = CreateFeatureFromType(static_cast<Feature::FeatureType>(value["type"].asInt64() & 0xFF));
    if (feature && !feature->ConvertFromJsonValue(value)) {
        return nullptr;
    }
    return feature;
}

}  // namespace Quorvane::tools
