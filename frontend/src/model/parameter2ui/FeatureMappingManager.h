#pragma once

// The output features of the tool on show as the tool panel lists them:
// per feature its name, switch and elements (value, validity, label),
// rebuilt from the tool or from the sensor's real output features; and the
// switch of one feature sent to the sensor.

#include "common/utility/Module.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::tools {
class Feature;
class Tool;
}  // namespace Quorvane::tools

namespace Quorvane::parameter2ui {

class FeatureMappingManager : public utility::Module<FeatureMappingManager> {
public:
    struct FeatureValueItem {
        double value = 0;
        std::uint8_t valid = 1;
        std::string name;
    };
    struct FeatureBoolItem {
        bool value = false;
        std::string name;
    };
    struct FeatrueValueBase {
        virtual ~FeatrueValueBase() = default;
        std::uint8_t type = 0;
        std::string name;
        bool active = false;
        std::string run_time_guid;
        // The numeric elements in order (a line's first element is `line_flag`).
        std::vector<FeatureValueItem> items;
    };
    struct PointFeatureValue : FeatrueValueBase {};
    struct LineFeatureValue : FeatrueValueBase {
        FeatureBoolItem line_flag;
    };
    struct PlaneFeatureValue : FeatrueValueBase {};
    struct CircleFeatureValue : FeatrueValueBase {};
    struct Point3DFeatureValue : FeatrueValueBase {};
    struct Line3DFeatureValue : FeatrueValueBase {};
    struct Circle3DFeatureValue : FeatrueValueBase {};

    void MappingToolFeatures(const std::shared_ptr<tools::Tool>& tool);
    // Only features of the tool on show are taken; a reply for another tool
    // leaves the list empty.
    void UpdateRealFeatureValues(const std::string& reply);
    // Empty for a type without a value class (the angle among them).
    static std::shared_ptr<FeatrueValueBase> CreateFeatureValue(
        const std::shared_ptr<tools::Feature>& feature);
    bool SendFeatureChange(const std::string& featureRunTimeGuid, bool active);

    std::string tool_run_time_guid;
    std::vector<std::shared_ptr<FeatrueValueBase>> feature_values;

private:
    friend class utility::Module<FeatureMappingManager>;
    FeatureMappingManager() = default;

    // The tool on show and the count of foreign features last logged.
    std::pair<std::string, std::size_t> foreign_logged_{std::string(), 0};
};

}  // namespace Quorvane::parameter2ui
