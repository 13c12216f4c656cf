/*
 * Checks the handle logic frame by frame with a scripted source in place of a plot. Rect builds a
 * rectangle from its lower-left corner and size, Drag plays idle, press, hold and release on it,
 * and ExpectParameters compares the values to be written back. Each test starts from corner (10,
 * 2) and size 4 by 1.
 */
#include "Visual/RectEntityCompoent.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace Quorvane::visual {
namespace {

// Stands in for the plot's drag points: a held handle is moved to `to`.
class ScriptedHandles : public RectHandleSource {
public:
    bool Offer(const std::string& id, HandlePoint& point, bool& moved) override {
        offered.push_back(id);
        moved = false;
        auto it = held.find(id);
        if (it == held.end()) {
            return false;
        }
        // A corner stays where it was put, but an edge line dragged to (8, 0) gets its z reset to
        // the middle by the logic, so it moves again in the next frame.
        if (point.x != it->second.x || point.z != it->second.z) {
            point = it->second;
            moved = true;
        }
        return true;
    }
    std::map<std::string, HandlePoint> held;
    std::vector<std::string> offered;
};

RectEntityCompoent Rect(double x, double z, double width, double height) {
    RectEntityCompoent r;
    r.name = "R";
    // Slots hold the centre, so half the size is added: corner 10 and width 4 give 12.
    r.parameter_slots = {{{"gx", x + width * 0.5}, {"gz", z + height * 0.5}, {"gw", width}, {"gh", height}}};
    return r;
}

// Presses `handle`, drags it to `to` over two frames, lets go.
RectParameters Drag(RectEntityCompoent& r, const ProfileAnchor& anchor, const std::string& handle,
                    HandlePoint to, RectParameters* whileHeld = nullptr) {
    ScriptedHandles source;
    // With nothing held before them, this frame and the press frame derive the points from the
    // slots; the second held frame does not and must keep the drag.
    StepRectHandles(r, anchor, source);
    source.held[handle] = to;
    EXPECT_FALSE(StepRectHandles(r, anchor, source));
    EXPECT_FALSE(StepRectHandles(r, anchor, source));
    // Raw differences, taken before the release, so crossed edges show as a negative size.
    if (whileHeld != nullptr) {
        *whileHeld = {r.left_bottom.x, r.left_bottom.z, r.right_top.x - r.left_bottom.x,
                      r.right_top.z - r.left_bottom.z};
    }
    source.held.clear();
    EXPECT_TRUE(StepRectHandles(r, anchor, source)) << "the release writes back";
    return WrittenParameters(r);
}

void ExpectParameters(const RectParameters& got, const RectParameters& expected) {
    EXPECT_DOUBLE_EQ(got.x, expected.x);
    EXPECT_DOUBLE_EQ(got.z, expected.z);
    EXPECT_DOUBLE_EQ(got.width, expected.width);
    EXPECT_DOUBLE_EQ(got.height, expected.height);
}

TEST(RectEntityCompoent, ShownCentreAndAnUnchangedDragWriteBackTheSameRectangle) {
    RectEntityCompoent r = Rect(10, 2, 4, 1);
    DeriveShownGeometry(r, {});
    EXPECT_DOUBLE_EQ(r.shown_x, 12);
    EXPECT_DOUBLE_EQ(r.shown_z, 2.5);
    // The target is the centre itself, so the handle is held without moving.
    ExpectParameters(Drag(r, {}, "#R", {12, 2.5}), {10, 2, 4, 1});
    EXPECT_TRUE(r.released);
}

TEST(RectEntityCompoent, EachHandleMovesItsEdges) {
    // The starting edges are 10, 14, 2 and 3. Left top at (11, 4) gives width 14 - 11 = 3 and
    // height 4 - 2 = 2.
    struct Case {
        const char* handle;
        HandlePoint to;
        RectParameters written;
    } const cases[] = {
        {"#R", {20, 5}, {18, 4.5, 4, 1}},            // the whole rectangle
        {"R-left_bottom", {9, 1}, {9, 1, 5, 2}},     // left and bottom
        {"R-right_top", {15, 4}, {10, 2, 5, 2}},     // right and top
        {"R-left_top", {11, 4}, {11, 2, 3, 2}},      // left and top
        {"R-right_bottom", {13, 0}, {10, 0, 3, 3}},  // right and bottom
        {"R-top_line", {0, 6}, {10, 2, 4, 4}},       // only the top
        {"R-bottom_line", {0, 1.5}, {10, 1.5, 4, 1.5}},
        {"R-left_line", {8, 0}, {8, 2, 6, 1}},
        {"R-right_line", {16, 0}, {10, 2, 6, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        // A fresh rectangle per case: `released` stays set after Drag and would keep the next one
        // from starting at the slots.
        RectEntityCompoent r = Rect(10, 2, 4, 1);
        ExpectParameters(Drag(r, {}, c.handle, c.to), c.written);
    }
}

TEST(RectEntityCompoent, ALeftEdgeDraggedPastTheRightEdgeWritesAPositiveWidth) {
    RectEntityCompoent r = Rect(10, 2, 4, 1);
    RectParameters held;
    // Left goes to 17 while right stays at 14; the release then writes the smaller edge, 14.
    const RectParameters written = Drag(r, {}, "R-left_line", {17, 0}, &held);
    EXPECT_DOUBLE_EQ(held.width, -3) << "negative while dragging";
    ExpectParameters(written, {14, 2, 3, 1});
}

TEST(RectEntityCompoent, AnAnchorShiftsWhatIsShownButNotWhatIsWritten) {
    RectEntityCompoent r = Rect(10, 2, 4, 1);
    r.anchor_x = true;
    ProfileAnchor anchor;
    anchor.x_shown = true;
    anchor.x_value = 3;
    anchor.z_shown = true;
    anchor.z_value = 7;  // z is not anchored: no shift
    // Slot centre 12 plus 3 shows 15. The drag below takes the centre to 16 and left to 14; less
    // the 3, that writes 11.
    DeriveShownGeometry(r, anchor);
    EXPECT_DOUBLE_EQ(r.shown_x, 15);
    EXPECT_DOUBLE_EQ(r.shown_z, 2.5);
    DeriveShownGeometry(r, {});
    EXPECT_DOUBLE_EQ(r.shown_x, 15) << "the remembered offset stays";
    // Moved right by 1 on the screen: the tool's x moves by 1, not by 1 + 3.
    ExpectParameters(Drag(r, {}, "#R", {16, 2.5}), {11, 2, 4, 1});
}

TEST(RectEntityCompoent, OnlyOneHandleIsActiveAndAReleasedRectangleWaitsForItsRebuild) {
    RectEntityCompoent r = Rect(10, 2, 4, 1);
    ScriptedHandles source;
    source.held["R-top_line"] = {12, 3};
    StepRectHandles(r, {}, source);
    EXPECT_EQ(r.active, kTopEdge);
    // The list grows over frames, so it is checked after one step: the centre declines, the top
    // line takes hold, the other seven are not offered.
    EXPECT_EQ(source.offered, (std::vector<std::string>{"#R", "R-top_line"})) << "later handles wait";
    source.held.clear();
    // A release is reported once, as the flag drops; the next idle frame returns false.
    EXPECT_TRUE(StepRectHandles(r, {}, source));
    // The parameter_slots still say the old size, yet the shown rectangle keeps its drag.
    EXPECT_FALSE(StepRectHandles(r, {}, source));
    EXPECT_DOUBLE_EQ(r.right_top.z, 3);
}

}  // namespace
}  // namespace Quorvane::visual
