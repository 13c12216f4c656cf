/*
 * Checks how the surface tools depend on the core settings and on their stored lists. The first
 * test makes tools with the settings down, up and down again; the second changes the measure area
 * between making a tool and InitTool and looks at the boxes that result; the third empties list
 * parameters and reads the settings cached from them. The first two work on the process-wide
 * CoreSettingManager, so its state before and after a test matters to whatever else runs in the
 * same process.
 */
#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceBlob.h"
#include "Quorvane/Tools/surface/SurfaceBounds.h"
#include "Quorvane/Tools/surface/SurfaceCircleEdge.h"
#include "Quorvane/Tools/surface/SurfaceCircleRegion.h"
#include "Quorvane/Tools/surface/SurfaceCone.h"
#include "Quorvane/Tools/surface/SurfaceCurvature.h"
#include "Quorvane/Tools/surface/SurfaceCustomBlob.h"
#include "Quorvane/Tools/surface/SurfaceCylinder.h"
#include "Quorvane/Tools/surface/SurfaceDimension.h"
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
#include "Quorvane/Tools/surface/SurfaceRaise.h"
#include "Quorvane/Tools/surface/SurfaceSphere.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quorvane::tools {
namespace {

// Wraps the construction in a callable, so the test decides when it happens and can run the same
// entry with the settings down, up and down again.
template <class T>
std::function<void()> Make() {
    // The tool is dropped as soon as it is made; only whether the constructor throws is of
    // interest.
    return [] { (void)std::make_shared<T>("5B2C8E71-9D34-4F0A-8C61-2E7D9A0B3C4F", "run-time"); };
}

// Tools that place their default regions from the measure area when made
// cannot be made without the core settings.
TEST(SurfaceToolConstruction, ToolsPlacingRegionsWhenMadeNeedTheSettings) {
    // The string is used in failure messages only, to tell which kind broke the rule inside the
    // loops.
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
    // Passes only if making the tool throws std::logic_error with one of two exact texts. An
    // exception of another type is not caught here and fails the whole test.
    const auto expectModuleError = [](const std::function<void()>& make, const char* kind) {
        try {
            make();
            ADD_FAILURE() << kind << ": made without the settings";
        } catch (const std::logic_error& error) {
            // Both texts are accepted because the module may never have run in this process or may
            // have run and been shut down, and this helper serves both cases.
            const std::string what = error.what();
            EXPECT_TRUE(what == "Trying to access a module but it hasn't been started up yet." ||
                        what == "Trying to access a destroyed module.")
                << kind << ": " << what;
        }
    };
    // Another test in the same process may have left the settings running; the never-started case
    // cannot be seen then and is passed over.
    if (!setting::CoreSettingManager::IsStartedUp()) {
        for (const auto& [kind, make] : kinds) {
            expectModuleError(make, kind);
        }
    }
    // With the settings up the same constructors must succeed, which shows that the errors come
    // from the missing settings and not from the arguments.
    setting::CoreSettingManager::StartUp();
    for (const auto& [kind, make] : kinds) {
        EXPECT_NO_THROW(make()) << kind;
    }
    setting::CoreSettingManager::ShutDown();
    // Unlike the first loop this one runs without a condition, so the refusal is checked at least
    // once whatever ran before.
    for (const auto& [kind, make] : kinds) {
        expectModuleError(make, kind);
    }
}

// The blob, match shapes and flatness tools place their regions from the
// measure area again when their tree is built.
TEST(SurfaceToolConstruction, TreesBuiltLaterTakeTheMeasureAreaAsItStands) {
    // The test above ends with the settings shut down, while the lambdas below call their
    // Instance(), so this scope has to come first.
    testing::ToolModulesScope modules;
    const auto setArea = [](const setting::PointCloudMeasureAreaSetting& area) {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        settings.PointCloudMeasureArea = area;
    };
    // Called on the spot: the area is returned by value, copied while the lock is held, so later
    // changes to the settings do not reach it.
    const auto before = [] {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        return settings.PointCloudMeasureArea;
    }();
    // Finds a child by name and returns its number. A missing child or one that is not a double
    // gives -1e300, far from any expected value, so the comparison fails as well.
    const auto valueOf = [](const std::shared_ptr<parameter::Parameter>& group, const char* name) {
        const auto g = std::dynamic_pointer_cast<parameter::GroupParameter>(group);
        EXPECT_TRUE(g);
        // EXPECT_TRUE does not stop the lambda, so a null group is replaced by an empty child list
        // and falls through to the failure below.
        for (const auto& [index, child] : g ? g->GetParameters() : parameter::GroupParameter::Children{}) {
            if (child->GetName() == name) {
                const auto value = std::dynamic_pointer_cast<parameter::DoubleValueParameter>(child);
                return value ? std::get<1>(std::get<0>(value->Value())) : -1e300;
            }
        }
        ADD_FAILURE() << "no " << name;
        return -1e300;
    };
    const auto named = [](const Tool& tool, const char* name) {
        for (const auto& [key, input] : tool.GetInputParameters()) {
            if (input && input->GetName() == name) {
                return input;
            }
        }
        // Typed explicitly so that both returns deduce the same type; a null result is then
        // reported by valueOf.
        return std::shared_ptr<parameter::Parameter>{};
    };
    // The area the constructors see. It is chosen so that a box kept from it would show: its
    // middle half starts at X -50, Y -25, Z -10, not at -20, 25, 0. Length and Height come out the
    // same for both areas, so the corner and Width are what tell them apart.
    setArea({-100.0, 100.0, -50.0, 50.0, -20.0, 20.0});
    const std::string guid = "5B2C8E71-9D34-4F0A-8C61-2E7D9A0B3C4F";
    auto blob = std::make_shared<SurfaceBlob>(guid, "blob");
    auto shapes = std::make_shared<SurfaceMatchShapes>(guid, "shapes");
    auto flatness = std::make_shared<SurfaceFlatness>(guid, "flatness");
    // X -40 .. 40, Y 0 .. 100, Z -10 .. 30.
    setArea({-40.0, 40.0, 0.0, 100.0, -10.0, 30.0});
    // The trees are built only now, after the area has changed, so the boxes must come from the
    // second area.
    blob->InitTool();
    shapes->InitTool();
    flatness->InitTool();
    // Blob exclusion box: quarter points in X and Y, the whole Z range.
    const auto exclusion = named(*blob, "Region");
    // X spans 80, so a quarter in from -40 is -20 and half the span is the Width of 40; Y spans
    // 100, giving 25 and 50.
    EXPECT_DOUBLE_EQ(valueOf(exclusion, "X"), -20.0);
    EXPECT_DOUBLE_EQ(valueOf(exclusion, "Y"), 25.0);
    EXPECT_DOUBLE_EQ(valueOf(exclusion, "Z"), -10.0);
    EXPECT_DOUBLE_EQ(valueOf(exclusion, "Width"), 40.0);
    EXPECT_DOUBLE_EQ(valueOf(exclusion, "Length"), 50.0);
    EXPECT_DOUBLE_EQ(valueOf(exclusion, "Height"), 40.0);
    // The middle half of the area on every axis.
    const auto regionOne = std::dynamic_pointer_cast<parameter::GroupParameter>(named(*flatness, "Region 1"));
    ASSERT_TRUE(regionOne);
    // The flatness box sits one level deeper, as child 1 of "Region 1". Z spans 40 here too, but a
    // quarter is cut off at both ends: -10 + 10 = 0, with a Height of 20.
    for (const auto& box : {named(*shapes, "Region"), regionOne->GetParameter(1)}) {
        EXPECT_DOUBLE_EQ(valueOf(box, "X"), -20.0);
        EXPECT_DOUBLE_EQ(valueOf(box, "Y"), 25.0);
        EXPECT_DOUBLE_EQ(valueOf(box, "Z"), 0.0);
        EXPECT_DOUBLE_EQ(valueOf(box, "Width"), 40.0);
        EXPECT_DOUBLE_EQ(valueOf(box, "Length"), 50.0);
        EXPECT_DOUBLE_EQ(valueOf(box, "Height"), 20.0);
    }
    // The area belongs to shared settings, so the value saved at the start is put back.
    setArea(before);
}

// A list a stored job left empty reads as key -1, taken as the setting's
// type takes it; counts are then held to what the tool has.
class EmptyStoredListTest : public testing::FeatureToolTest {
protected:
    // The assertion leaves only this helper, not the calling test. The setting then keeps its old
    // value and the caller's comparison fails too, since no case has equal values before and
    // after.
    template <class T>
    void EmptyAndCache(T& tool, const std::shared_ptr<parameter::Parameter>& parameter) {
        const auto list = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(parameter);
        ASSERT_TRUE(list);
        list->RemoveAllItems();
        // Emptying the list changes only the parameter; the setting that the test reads is
        // refreshed here.
        tool.CacheParamers();
    }
    // A missing input index throws from at(), while an input that is not a group gives null, which
    // EmptyAndCache turns into a failure.
    static std::shared_ptr<parameter::Parameter> Child(const Tool& tool, std::uint32_t input,
                                                       std::uint32_t child) {
        const auto group =
            std::dynamic_pointer_cast<parameter::GroupParameter>(tool.GetInputParameters().at(input));
        return group ? group->GetParameter(child) : nullptr;
    }
};

TEST_F(EmptyStoredListTest, ReadsKeyMinusOne) {
    // One setting under test. Values are widened to 64 bits so that a byte of 255 and an unsigned
    // count compare as plain numbers; checking the value before as well proves that emptying the
    // list caused the change.
    struct Case {
        const char* tool;
        std::function<std::int64_t()> read;  // the setting after the empty list is cached
        std::int64_t before;                 // the fresh tool's setting
        std::int64_t after;
    };
    const auto region = AddTool<SurfaceCircleRegion>();
    const auto dimension = AddTool<SurfaceDimension>();
    const auto raise = AddTool<SurfaceRaise>();
    const auto edge = AddTool<SurfaceEdge>();
    const auto cut = AddTool<CloudCut>();
    const auto filter = AddTool<SurfaceFilter>();
    // The lambdas hold the tools by reference and run only in the loop below. Each case has a tool
    // of its own, so one emptied list cannot affect another case.
    const std::vector<std::pair<Case, std::function<void()>>> cases = {
        // -1 as a byte is 255: not "Custom" (0), so the referenced point's centre.
        {{"circle region point type", [&] { return std::int64_t{region->GetPointType()}; }, 1, 255},
         [&] {
             EmptyAndCache(*region, region->GetInputParameters().at(SurfaceCircleRegion::PointTypeInput));
         }},
        // 255 is no position kind: the dimension finds no position.
        {{"dimension feature 1", [&] { return std::int64_t{dimension->GetInputParm().mode1}; }, 4, 255},
         [&] {
             EmptyAndCache(*dimension, dimension->GetInputParameters().at(SurfaceDimension::kFeature1Input));
         }},
        {{"raise search direction", [&] { return std::int64_t{raise->GetSettings().direction}; }, 0, 255},
         [&] { EmptyAndCache(*raise, raise->GetInputParameters().at(SurfaceRaise::DirectionInput)); }},
        // Unsigned, -1 is the largest count: held to the four regions.
        {{"edge region count", [&] { return std::int64_t{edge->GetEdgeInput().region_num}; }, 1, 4},
         [&] { EmptyAndCache(*edge, Child(*edge, SurfaceEdge::kRegionInput, 0)); }},
        // A byte, 255: held to the ten boxes (number 9).
        {{"cut region number", [&] { return std::int64_t{cut->GetRegionNumber()}; }, 0, 9},
         [&] { EmptyAndCache(*cut, Child(*cut, CloudCut::kRegionInput, 0)); }},
        // Below 0 held to 0: no filter runs, and "Filter Num" is not removed.
        {{"filter count", [&] { return std::int64_t{filter->GetFilterInput().stepCount}; }, 1, 0},
         [&] { EmptyAndCache(*filter, filter->GetInputParameters().at(SurfaceFilter::kFilterNumInput)); }},
    };
    for (const auto& [c, empty] : cases) {
        EXPECT_EQ(c.read(), c.before) << c.tool;
        empty();
        EXPECT_EQ(c.read(), c.after) << c.tool;
    }
}

}  // namespace
}  // namespace Quorvane::tools
