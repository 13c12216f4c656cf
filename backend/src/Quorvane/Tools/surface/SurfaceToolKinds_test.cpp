#include "Quorvane/Tools/surface/SurfaceBlob.h"
#include "Quorvane/Tools/surface/SurfaceBounds.h"
#include "Quorvane/Tools/surface/SurfaceCircleEdge.h"
#include "Quorvane/Tools/surface/SurfaceCone.h"
#include "Quorvane/Tools/surface/SurfaceCurvature.h"
#include "Quorvane/Tools/surface/SurfaceCustomBlob.h"
#include "Quorvane/Tools/surface/SurfaceCylinder.h"
#include "Quorvane/Tools/surface/SurfaceEasyFlatness.h"
#include "Quorvane/Tools/surface/SurfaceEdge.h"
#include "Quorvane/Tools/surface/SurfaceEdgeDimension.h"
#include "Quorvane/Tools/surface/SurfaceEdgeDistance.h"
#include "Quorvane/Tools/surface/SurfaceFilter.h"
#include "Quorvane/Tools/surface/SurfaceFilterCut.h"
#include "Quorvane/Tools/surface/SurfaceFlatness.h"
#include "Quorvane/Tools/surface/SurfaceMatchShapes.h"
#include "Quorvane/Tools/surface/SurfacePlane.h"
#include "Quorvane/Tools/surface/SurfacePosition.h"
#include "Quorvane/Tools/surface/SurfaceSphere.h"
#include "Quorvane/parameter/CoreSettingManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quorvane::tools {
namespace {

template <class T>
std::function<void()> Make() {
    return [] { (void)std::make_shared<T>("5B2C8E71-9D34-4F0A-8C61-2E7D9A0B3C4F", "run-time"); };
}

// Tools that place their default regions from the measure area when made
// cannot be made without the core settings.
TEST(SurfaceToolConstruction, ToolsPlacingRegionsWhenMadeNeedTheSettings) {
    const std::vector<std::pair<const char*, std::function<void()>>> kinds = {
        {"blob", Make<SurfaceBlob>()},
        {"bounds", Make<SurfaceBounds>()},
        {"circle edge", Make<SurfaceCircleEdge>()},
        {"cone", Make<SurfaceCone>()},
        {"curvature", Make<SurfaceCurvature>()},
        {"custom blob", Make<SurfaceCustomBlob>()},
        {"cylinder", Make<SurfaceCylinder>()},
        {"easy flatness", Make<SurfaceEasyFlatness>()},
        {"edge", Make<SurfaceEdge>()},
        {"edge dimension", Make<SurfaceEdgeDimension>()},
        {"edge distance", Make<SurfaceEdgeDistance>()},
        {"filter", Make<SurfaceFilter>()},
        {"cut", Make<CloudCut>()},
        {"flatness", Make<SurfaceFlatness>()},
        {"match shapes", Make<SurfaceMatchShapes>()},
        {"plane", Make<SurfacePlane>()},
        {"position", Make<SurfacePosition>()},
        {"sphere", Make<SurfaceSphere>()},
    };
    const auto expectModuleError = [](const std::function<void()>& make, const char* kind) {
        try {
            make();
            ADD_FAILURE() << kind << ": made without the settings";
        } catch (const std::logic_error& error) {
            const std::string what = error.what();
            EXPECT_TRUE(what == "Trying to access a module but it hasn't been started up yet." ||
                        what == "Trying to access a destroyed module.")
                << kind << ": " << what;
        }
    };
    if (!setting::CoreSettingManager::IsStartedUp()) {
        for (const auto& [kind, make] : kinds) {
            expectModuleError(make, kind);
        }
    }
    setting::CoreSettingManager::StartUp();
    for (const auto& [kind, make] : kinds) {
        EXPECT_NO_THROW(make()) << kind;
    }
    setting::CoreSettingManager::ShutDown();
    for (const auto& [kind, make] : kinds) {
        expectModuleError(make, kind);
    }
}

}  // namespace
}  // namespace Quorvane::tools
