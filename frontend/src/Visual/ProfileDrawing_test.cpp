// The 2-D page's logic without a window: which primitives each pass draws,
// the ROI rectangle's handles, clamps and reports, and the profile plot's
// drawable copy of a frame and its read-out.

#include "Visual/RectEntityCompoent.h"

#include "Visual/PlotRectHandleSource.h"
#include "Visual/ProfilePrimitiveDrawer.h"
#include "Visual/ProfilerProcess.h"
#include "Visual/ROIPrimitiveManipulator.h"
#include "Visual/plot/Plot.h"
#include "Visual/plot/WindowlessImgui.h"
#include "command/FrameProfileDataInfo.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using namespace Quorvane;
using namespace Quorvane::visual;
using primitive::Primitive;

// Sets the three ownership fields on the given primitive itself and hands the same pointer back,
// so a freshly made primitive can be wrapped in place. The target comes in as a plain number and
// is cast to the enum, which keeps the table rows short.
std::shared_ptr<Primitive> Owned(std::shared_ptr<Primitive> p, int target, const std::string& t, bool pin) {
    p->SetTarget(static_cast<Primitive::PrimitiveBindToTarget>(target));
    p->SetTargetRunTimeGuid(t);
    p->SetPin(pin);
    return p;
}

// With A active and D dynamic, the rows fix these rules: a target 1 shape shows when it has no
// tool, belongs to D or is pinned, while target 0 needs its own tool active and a pin does not
// help. State 3 hides shapes and texts but not markers. State 0 hides unpinned shapes and markers,
// yet a pinned badge still shows there.
TEST(PrimitiveVisibility, OwnershipPinAndJobStateDecideEachPass) {
    const std::string active = "A", dynamic = "D";
    const auto line = [](int target, const std::string& t, bool pin) {
        return Owned(std::make_shared<primitive::LinePrimitive>("l"), target, t, pin);
    };
    const auto marker = [](int target, const std::string& t, bool pin) {
        return Owned(std::make_shared<primitive::CircleMarkerPrimitive>("m"), target, t, pin);
    };
    const auto badge = [](int target, const std::string& t, bool pin) {
        return Owned(std::make_shared<primitive::FloatValueTextWithChecked>("b"), target, t, pin);
    };
    // A circle rather than a line, so that its row shows the shapes pass taking more than one
    // primitive type. Owned changes this same object when the table is built.
    const auto line3d = std::make_shared<primitive::CirclePrimitive>("c");
    struct Case {
        const char* what;
        std::shared_ptr<Primitive> p;
        PrimitivePass pass;
        int state;
        bool shown;
    };
    // Neighbouring rows mostly differ in one input, so a failure points at one rule. For example,
    // tool X pinned is shown with target 1 but hidden with target 0. A new pass or state needs
    // rows for both the pinned and the unpinned case.
    const Case cases[] = {
        {"free shape, state 1", line(1, "", false), PrimitivePass::kShapes, 1, true},
        {"free shape, state 4", line(1, "", false), PrimitivePass::kShapes, 4, true},
        {"shape of another tool", line(1, "X", false), PrimitivePass::kShapes, 1, false},
        {"shape of the dynamic tool", line(1, "D", false), PrimitivePass::kShapes, 1, true},
        {"pinned shape of another tool", line(1, "X", true), PrimitivePass::kShapes, 1, true},
        {"target 0 of another tool, pinned", line(0, "X", true), PrimitivePass::kShapes, 1, false},
        {"target 0 of the active tool", line(0, "A", false), PrimitivePass::kShapes, 1, true},
        {"state 3 hides even pinned shapes", line(1, "", true), PrimitivePass::kShapes, 3, false},
        {"state 0 hides unpinned shapes", line(1, "", false), PrimitivePass::kShapes, 0, false},
        {"state 2 shows pinned shapes", line(1, "", true), PrimitivePass::kShapes, 2, true},
        {"a circle is a shape", Owned(line3d, 1, "", false), PrimitivePass::kShapes, 1, true},
        {"a line is no marker", line(1, "", false), PrimitivePass::kMarkers, 1, false},
        {"marker in state 3", marker(1, "", false), PrimitivePass::kMarkers, 3, true},
        {"marker in state 0", marker(1, "", false), PrimitivePass::kMarkers, 0, false},
        {"pinned marker in state 2", marker(1, "", true), PrimitivePass::kMarkers, 2, true},
        {"marker of target 0 and another tool", marker(0, "X", true), PrimitivePass::kMarkers, 1, false},
        {"badge of the active tool", badge(1, "A", false), PrimitivePass::kTexts, 1, true},
        {"badge with no tool has no free pass", badge(1, "", false), PrimitivePass::kTexts, 1, false},
        {"badge of the dynamic tool", badge(1, "D", false), PrimitivePass::kTexts, 4, true},
        {"badge in state 3", badge(1, "A", true), PrimitivePass::kTexts, 3, false},
        {"pinned badge of another tool, state 0", badge(1, "X", true), PrimitivePass::kTexts, 0, true},
        {"badge is no shape", badge(1, "A", false), PrimitivePass::kShapes, 1, false},
    };
    for (const Case& c : cases) {
        // The row's text is printed on failure, and EXPECT lets the remaining rows run.
        EXPECT_EQ(IsShownInPass(*c.p, c.pass, c.state, active, dynamic), c.shown) << c.what;
    }
}

// The ROI rectangle from the fallback area: x -19.2 .. 19.2, z -12.5 .. 12.5.
class RoiRect : public ::testing::Test {
protected:
    // Rebuilds the whole rectangle, so a test may also call it midway to start again from the
    // fallback area.
    void SetUp() override { BuildFromActiveArea(r_, kFallbackActiveArea); }
    ROIRectEntityCompoent r_;
};

TEST_F(RoiRect, BuildsNineHandlesAndLimitsFromTheActiveArea) {
    // The expected value is the float widened to double, because the stored double came from a
    // float. The double -19.2 differs from it by about 8e-7, too much for this comparison. The far
    // sides are compared with a tolerance instead.
    EXPECT_DOUBLE_EQ(r_.left_bottom.x, -19.2f);
    EXPECT_DOUBLE_EQ(r_.left_bottom.z, -12.5f);
    EXPECT_NEAR(r_.right_top.x, 19.2, 1e-5);
    EXPECT_NEAR(r_.right_top.z, 12.5, 1e-5);
    EXPECT_NEAR(r_.centre.x, 0.0, 1e-5);
    EXPECT_NEAR(r_.top_line.z, 12.5, 1e-5);
    EXPECT_NEAR(r_.left_line.z, 0.0, 1e-5);
    EXPECT_NEAR(r_.x_max, 19.2, 1e-5);
    EXPECT_NEAR(r_.z_max, 12.5, 1e-5);
    EXPECT_DOUBLE_EQ(r_.x_min, -19.2f);
}

// The left line is put at 22.2 while the right one is at 19.2. The active handle decides which
// side gives way: the right stays at 19.2 and the left comes back to 19.0, leaving the minimum
// width of 0.2.
TEST_F(RoiRect, LeftLinePastTheRightStopsAtTheMinimumWidthWithTheLeftMoving) {
    r_.active = kRoiLeftLine;
    r_.left_line.x = r_.right_line.x + 3.0;
    // The dragged handle is limited first, then the other handles are derived from it, then the
    // result is limited again. The checks below describe the rectangle after all three steps.
    ClampRoi(r_);
    UpdateRoiGeometry(r_);
    ClampRoi(r_);
    EXPECT_NEAR(r_.right_top.x, 19.2, 1e-5) << "the right side stays";
    EXPECT_NEAR(r_.width, 0.2, 1e-9);
    EXPECT_NEAR(r_.left_bottom.x, 19.0, 1e-5);
}

// Dragging a corner moves the two edges that meet there and leaves the opposite two alone;
// dragging an edge handle moves just that edge. Targets beyond the range end up on the limit.
TEST_F(RoiRect, CornersMoveTheirEdgesAndHandlesStayInsideTheRange) {
    struct Case {
        RoiHandle code;
        RoiPoint to;
        double left, right, bottom, top;
    };
    // In the second row x = -30 stops at -19.2 while z = -2 is taken as it is, so the axes are
    // limited separately. In the last row the bottom line's x of 0 has no effect on the left and
    // right sides.
    const Case cases[] = {
        {kRoiRightTop, {10, 5}, -19.2, 10, -12.5, 5},
        {kRoiLeftBottom, {-30, -2}, -19.2, 19.2, -2, 12.5},  // x clamped to the range
        {kRoiLeftTop, {-5, 20}, -5, 19.2, -12.5, 12.5},      // z clamped to the range
        {kRoiBottomLine, {0, 1}, -19.2, 19.2, 1, 12.5},
    };
    for (const Case& c : cases) {
        // Each case expects the untouched edges at the fallback limits, so the shrunken rectangle
        // of the case before must be thrown away first.
        SetUp();
        r_.active = c.code;
        // The handle written to must match the active code. The last branch catches whatever is
        // left, which is the bottom line in this table; a row for another handle needs its own
        // branch here.
        RoiPoint* handle = c.code == kRoiRightTop     ? &r_.right_top
                           : c.code == kRoiLeftBottom ? &r_.left_bottom
                           : c.code == kRoiLeftTop    ? &r_.left_top
                                                      : &r_.bottom_line;
        *handle = c.to;
        ClampRoi(r_);
        UpdateRoiGeometry(r_);
        ClampRoi(r_);
        EXPECT_NEAR(r_.left_bottom.x, c.left, 1e-5) << int(c.code);
        EXPECT_NEAR(r_.right_top.x, c.right, 1e-5) << int(c.code);
        EXPECT_NEAR(r_.left_bottom.z, c.bottom, 1e-5) << int(c.code);
        EXPECT_NEAR(r_.right_top.z, c.top, 1e-5) << int(c.code);
        EXPECT_NEAR(r_.centre.x, (c.left + c.right) / 2, 1e-5) << int(c.code);
    }
}

// Moving the centre must shift the rectangle, not squeeze it. With width 10, a centre at 30 would
// put the right side at 35, so the centre has to stop 5 short of x_max for the right side to touch
// the limit with the width still 10.
TEST_F(RoiRect, CentreDragKeepsTheRectangleTouchingTheLimit) {
    ActiveAreaValues small = kFallbackActiveArea;
    small[11] = 10.0f;  // x size 10 from x start -19.2
    small[8] = 5.0f;
    BuildFromActiveArea(r_, small);
    r_.active = kRoiCentre;
    r_.centre = {30, 0};
    ClampRoi(r_);
    UpdateRoiGeometry(r_);
    ClampRoi(r_);
    EXPECT_NEAR(r_.right_top.x, r_.x_max, 1e-5);
    EXPECT_NEAR(r_.width, 10.0, 1e-5);
}

// The return value tells whether anything was moved. Against a lower limit of 0, -0.0004 counts as
// equal in thousandths, so it is left untouched and false comes back. At -0.001 it is a full
// thousandth below, so it is set to 0 and true comes back. This keeps rounding noise from counting
// as a change.
TEST_F(RoiRect, LimitsAreComparedInThousandths) {
    ActiveAreaValues zero = {0, 0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 10};
    BuildFromActiveArea(r_, zero);
    r_.left_bottom.x = -0.0004;
    EXPECT_FALSE(ClampRoi(r_));
    EXPECT_DOUBLE_EQ(r_.left_bottom.x, -0.0004);
    r_.left_bottom.x = -0.001;
    EXPECT_TRUE(ClampRoi(r_));
    EXPECT_DOUBLE_EQ(r_.left_bottom.x, 0.0);
}

// Each triple holds the value, its minimum and its maximum. The rectangle fills the whole range
// here, so the start has no room to move and its minimum and maximum are both -19.2 in x. The
// width may still shrink from 38.4 to 0.2, the minimum that the clamp enforces.
TEST_F(RoiRect, TriplesReportSizeAndStartWithTheirBounds) {
    const RoiTriples t = RoiChangeTriples(r_);
    EXPECT_NEAR(std::get<0>(t.width), 38.4f, 1e-4);
    EXPECT_FLOAT_EQ(std::get<1>(t.width), 0.2f);
    EXPECT_NEAR(std::get<2>(t.width), 38.4f, 1e-4);
    EXPECT_NEAR(std::get<0>(t.height), 25.0f, 1e-4);
    EXPECT_FLOAT_EQ(std::get<0>(t.x_start), -19.2f);
    EXPECT_FLOAT_EQ(std::get<1>(t.x_start), -19.2f);
    EXPECT_NEAR(std::get<2>(t.x_start), -19.2f, 1e-4);
    EXPECT_FLOAT_EQ(std::get<0>(t.z_start), -12.5f);
    EXPECT_NEAR(std::get<2>(t.z_start), -12.5f, 1e-4);
}

// ImGui frames without a window for the manipulator's drag handling.
class RoiFrames : public ::testing::Test {
protected:
    // The contexts must exist before the manipulator is used in a frame. The sink is set after the
    // rebuild, so sent_ holds reports from the frames a test runs and nothing from the set-up.
    void SetUp() override {
        imgui_ = plot::CreateWindowlessImgui(ImVec2(1000, 800));
        plot_ = plot::CreateContext();
        plot::SetCurrentContext(plot_);
        ROIPrimitiveManipulator::StartUp();
        ROIPrimitiveManipulator::Instance().RebuildFromActiveArea();
        ROIPrimitiveManipulator::Instance().SetChangeSink(
            [this](const RoiTriples& t) { sent_.push_back(t); });
    }
    // Undoes the set-up in reverse order. The manipulator goes first because its sink captures
    // this fixture and must not outlive it.
    void TearDown() override {
        ROIPrimitiveManipulator::ShutDown();
        plot::DestroyContext(plot_);
        ImGui::DestroyContext(imgui_);
    }
    // Runs one complete ImGui frame with the given mouse state. Input is set before NewFrame,
    // where ImGui reads it. The callback runs between BeginPlot and EndPlot, after the ROI
    // rectangle has handled its input, so it can convert between plot and pixel coordinates.
    void Frame(ImVec2 mouse, bool down, const std::function<void()>& inPlot = {}) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        // Without the no-move flag, a drag that starts inside the window could move the window
        // instead of the handle.
        ImGui::Begin("Data", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
        // Limits are requested once, so later frames do not ask for a new view. The equal-scale
        // flag may alter the shown range, which is why tests take pixel positions from the plot
        // instead of computing them.
        plot::SetNextAxesLimits(-25, 25, -25, 25, plot::Cond::kOnce);
        if (plot::BeginPlot("##p", "x", "z", ImVec2(900, 700), plot::kPlotEqual)) {
            ROIPrimitiveManipulator::Instance().DrawAndEdit();
            if (inPlot) {
                inPlot();
            }
            plot::EndPlot();
        }
        ImGui::End();
        ImGui::Render();
    }
    ImGuiContext* imgui_ = nullptr;
    plot::PlotContext* plot_ = nullptr;
    std::vector<RoiTriples> sent_;
};

// Plays a full drag frame by frame: locate the corner, hover, press, move, let go. Reports may
// arrive only while the button is held and the handle moves.
TEST_F(RoiFrames, DraggingAHandleSendsTheAreaHoveringDoesNot) {
    ImVec2 corner;
    // The mouse is outside the window here; this frame serves to learn where the right top corner
    // (19.2, 12.5) lies in pixels.
    Frame(ImVec2(-1, -1), false, [&] { corner = plot::PlotToPixels(19.2, 12.5); });
    const ImVec2 grab(std::floor(corner.x), std::floor(corner.y));
    // Two frames with the button up let the hover settle before the press, and show that hovering
    // alone sends nothing.
    Frame(grab, false);
    Frame(grab, false);
    EXPECT_TRUE(sent_.empty()) << "hover only";
    Frame(grab, true);
    ImVec2 inward;
    // Screen y grows downwards, so 100 pixels left and 50 down lowers both x and z of the right
    // top corner.
    Frame(ImVec2(grab.x - 100, grab.y + 50), true, [&] { inward = plot::PlotToPixels(0, 0); });
    ASSERT_FALSE(sent_.empty());
    // A reference, not a copy: the released flag read after the last frame is the manipulator's
    // current one.
    const ROIRectEntityCompoent& r = *ROIPrimitiveManipulator::Instance().GetRect();
    EXPECT_EQ(r.active, kRoiRightTop);
    EXPECT_LT(r.right_top.x, 19.0);
    EXPECT_LT(r.right_top.z, 12.4);
    // The last report must agree with the rectangle as it stands. Its z start is still -12.5
    // because the right top corner does not move the bottom edge.
    EXPECT_NEAR(std::get<0>(sent_.back().width), r.right_line.x - r.left_line.x, 1e-4);
    EXPECT_NEAR(std::get<0>(sent_.back().z_start), -12.5f, 1e-4);
    const std::size_t count = sent_.size();
    // The mouse stays where it was and only the button changes, so a further report could come
    // from nothing but the release.
    Frame(ImVec2(grab.x - 100, grab.y + 50), false);
    EXPECT_TRUE(r.released);
    EXPECT_EQ(sent_.size(), count) << "no report once let go";
}

// The tool rectangle is given by its centre, but the written x is its left edge: centre -5 with
// width 4 gives -7. Dragging the centre by 40 pixels must move that edge by the same distance and
// leave the size alone.
TEST_F(RoiFrames, ToolRectangleHandlesAreThePlotsDragPoints) {
    RectEntityCompoent rect;
    rect.parameter_slots = {
        {{"", -5.0}, {"", 0.0}, {"", 4.0}, {"", 2.0}}};  // centre x, centre z, width, height
    rect.name = "rect";
    const ProfileAnchor anchor;
    // Derives the shown geometry from the parameter slots, before the first step works on the
    // handles.
    DeriveShownGeometry(rect, anchor);
    PlotRectHandleSource source(rect.colour);
    bool released = false;
    double unitsPerPixel = 0;
    ImVec2 centre;
    const auto step = [&] {
        // The step stands left of the ||, so it runs each frame even once released is true. The
        // result is latched, so a release in any frame is remembered.
        released = StepRectHandles(rect, anchor, source) || released;
        // Taking the difference of two neighbouring pixels cancels the plot's offset and leaves
        // the scale alone.
        unitsPerPixel = plot::PixelsToPlot(ImVec2(1, 0)).x - plot::PixelsToPlot(ImVec2(0, 0)).x;
    };
    Frame(ImVec2(-1, -1), false, [&] {
        step();
        centre = plot::PlotToPixels(-5, 0);
    });
    const ImVec2 grab(std::floor(centre.x), std::floor(centre.y));
    Frame(grab, false, step);
    Frame(grab, true, step);
    EXPECT_EQ(rect.active, kCentre);
    Frame(ImVec2(grab.x + 40, grab.y), true, step);
    // Moving with the button held is not a release; the parameters are read back after the frame
    // in which the button goes up.
    EXPECT_FALSE(released);
    Frame(ImVec2(grab.x + 40, grab.y), false, step);
    ASSERT_TRUE(released);
    const RectParameters written = WrittenParameters(rect);
    EXPECT_NEAR(written.x, -7 + 40 * unitsPerPixel, 1e-3) << "the left edge moved with the centre";
    EXPECT_NEAR(written.width, 4, 1e-6);
    EXPECT_NEAR(written.height, 2, 1e-6);
}

// One value that is not a number is enough to hide the rectangle. No ImGui or plot context is
// created here, so DrawAndEdit has to return before it touches either.
TEST(RoiManipulator, AnAreaThatIsNoNumberHidesTheRectangle) {
    ROIPrimitiveManipulator::StartUp();
    ActiveAreaValues bad = kFallbackActiveArea;
    bad[5] = std::numeric_limits<float>::quiet_NaN();
    ROIPrimitiveManipulator& roi = ROIPrimitiveManipulator::Instance();
    roi.RebuildFromValues(bad);
    EXPECT_TRUE(roi.IsHidden());
    // Drawing without a plot would fail; a hidden rectangle draws nothing at all.
    roi.DrawAndEdit();
    roi.RebuildFromValues(kFallbackActiveArea);
    EXPECT_FALSE(roi.IsHidden()) << "a finite area shows the rectangle again";
    ROIPrimitiveManipulator::ShutDown();
}

using Frame = command::FrameProfileDataInfo;

// Builds a raw profile whose colour map knows the keys 0 and 1. Any other flag therefore has no
// exposure group; flags may be left out altogether.
std::shared_ptr<Frame::ProfileDataInfo> Profile(std::vector<float> x, std::vector<float> z,
                                                std::vector<std::uint64_t> flags = {}) {
    auto p = std::make_shared<Frame::ProfileDataInfo>();
    p->x_values = std::move(x);
    p->z_values = std::move(z);
    p->color_flags = std::move(flags);
    p->color_exposure_map = {{0, 100}, {1, 400}};
    return p;
}

// Six points go in and four stay. Flags do not follow the raw index: each one takes the next kept
// point, except 100000, which takes none. Flag 7 does use up (4,14) although no group receives it,
// so the last 0 lands on (5,15).
TEST(ProfileShowData, KeepsValidPointsAndGroupsKeptPointsByExposure) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto frame = std::make_shared<Frame>();
    // Point 1 is invalid (1e9), point 3's height is no number; flag 100000 marks a point with no group.
    frame->src_profiles.push_back(
        {Profile({0, 1, 2, 3, 4, 5}, {10, 1e9f, 12, nan, 14, 15}, {0, 100000, 1, 7, 0}), 0, 0, "Sensor-A"});
    // An entry without a profile is dropped, so the list of shown sources can be shorter than the
    // frame's.
    frame->src_profiles.push_back({nullptr, 0, 1, "missing"});
    frame->top_profile = {{Profile({1}, {2})}, "Top"};
    ProfilerProcess process;
    process.UpdateProfileData(frame);
    const auto& show = *process.GetShowData();
    // ASSERT stops the test here, since the next line would index into an empty list.
    ASSERT_EQ(show.source_profiles.size(), 1u);
    const auto& p = *show.source_profiles[0].profile;
    EXPECT_EQ(p.x_values, (std::vector<float>{0, 2, 4, 5}));
    EXPECT_EQ(p.z_values, (std::vector<float>{10, 12, 14, 15}));
    ASSERT_TRUE(p.has_colour_flags);
    // Flags pair with kept points in order: 0 -> (0,10), skip, 1 -> (2,12), 7 -> none, 0 -> (5,15).
    EXPECT_EQ(p.exposure_groups[0].points, (std::vector<std::pair<float, float>>{{0, 10}, {5, 15}}));
    EXPECT_EQ(p.exposure_groups[1].points, (std::vector<std::pair<float, float>>{{2, 12}}));
    EXPECT_EQ(show.top_show_name, "Top");
    ASSERT_EQ(show.top_profiles.size(), 1u);
    // A null frame clears the shown copy. The references taken above are not used after this
    // point.
    process.UpdateProfileData(nullptr);
    EXPECT_EQ(process.GetShowData(), nullptr);
}

// The second point is dropped for its x of 1e9, just as a height of 1e9 drops one. That leaves one
// kept point for four flags: the first takes it, and the other three must neither repeat it nor
// read past the end.
TEST(ProfileShowData, MoreFlagsThanKeptPointsPlaceNothingPastThem) {
    auto frame = std::make_shared<Frame>();
    frame->src_profiles.push_back({Profile({0, 1e9f}, {1, 1}, {0, 0, 0, 0}), 0, 0, "S"});
    ProfilerProcess process;
    process.UpdateProfileData(frame);
    EXPECT_EQ(process.GetShowData()->source_profiles[0].profile->exposure_groups[0].points.size(), 1u);
}

TEST(ProfileReadOut, TakesTheLowestPointAtOrAboveTheMouseThatTheBisectionMeets) {
    ProfilerProcess::FrameProfileShowDataInfo data;
    auto a = std::make_shared<ProfilerProcess::FrameProfileShowDataInfo::ProfileDataInfo>();
    // The x values rise, as a bisection needs.
    a->x_values = {-1, 0, 1, 2, 3};
    a->z_values = {5, 6, 7, 8, 9};
    auto b = std::make_shared<ProfilerProcess::FrameProfileShowDataInfo::ProfileDataInfo>();
    b->x_values = {1.005f};
    b->z_values = {3};
    data.top_profiles = {a};
    data.source_profiles.push_back({b, 0, 0, "S"});
    // Two points at the mouse x: the lower one still at or above the mouse.
    const auto hit = ProfilerProcess::FindReadOut(data, 1.0, 2.0);
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->first, 1.005f);
    EXPECT_FLOAT_EQ(hit->second, 3.0f);
    // With the mouse at height 4, the point at height 3 is below it and drops out, so the answer
    // becomes 7 from the other profile.
    const auto above = ProfilerProcess::FindReadOut(data, 1.0, 4.0);
    ASSERT_TRUE(above);
    EXPECT_FLOAT_EQ(above->second, 7.0f);
    EXPECT_FALSE(ProfilerProcess::FindReadOut(data, 1.5, 0.0)) << "no x within 0.01";
    EXPECT_FALSE(ProfilerProcess::FindReadOut(data, 1.0, 10.0)) << "the mouse above every profile";
    EXPECT_FALSE(ProfilerProcess::FindReadOut(data, 2.02, 0.0)) << "0.02 from the nearest point";
    // The result carries the point's own x of 2.0, not the mouse's 2.009.
    const auto near = ProfilerProcess::FindReadOut(data, 2.009, 0.0);
    ASSERT_TRUE(near);
    EXPECT_FLOAT_EQ(near->first, 2.0f);
    // Equal heights: the profile visited first (tool data source, then top,
    // bottom, sources) gives the read-out.
    auto c = std::make_shared<ProfilerProcess::FrameProfileShowDataInfo::ProfileDataInfo>();
    c->x_values = {0.995f};
    c->z_values = {3};
    data.tool_data_source = {c};
    // Both points lie 0.005 from the mouse at height 3, so distance cannot decide. A later profile
    // of equal height must not replace the first one found.
    const auto tie = ProfilerProcess::FindReadOut(data, 1.0, 2.0);
    ASSERT_TRUE(tie);
    EXPECT_FLOAT_EQ(tie->first, 0.995f);
    ProfilerProcess::FrameProfileShowDataInfo empty;
    empty.top_profiles = {std::make_shared<ProfilerProcess::FrameProfileShowDataInfo::ProfileDataInfo>()};
    EXPECT_FALSE(ProfilerProcess::FindReadOut(empty, -5.0, 0.0)) << "an empty profile has no index";
}

// A second hyphen stays in the header, as in [b-c]. With no hyphen, or nothing after it, the name
// comes back unchanged and without brackets, so a legend header is never an empty pair of
// brackets.
TEST(ProfileLegend, HeaderIsTheTextAfterTheFirstHyphen) {
    struct Case {
        const char* name;
        const char* header;
    };
    for (const Case c : {Case{"Sensor-01", "[01]"}, Case{"A-b-c", "[b-c]"}, Case{"Sensor-", "Sensor-"},
                         Case{"Plain", "Plain"}}) {
        EXPECT_EQ(ProfilerProcess::LegendHeader(c.name), c.header);
    }
}

}  // namespace
