/*
 * Checks the round trip between a tool box and the widget placement shown in the scene: derive the
 * shown box, place the widget, take its place back, then read the written parameters. The cases
 * cover the axis swap, an untouched widget and a drag with anchor offsets.
 */
#include "Visual/CubeEntityCompoent.h"

#include <gtest/gtest.h>

namespace Quorvane::visual {
namespace {

// A tool box with minimum corner (1, 2, 3) and sizes (4, 6, 8).
CubeEntityCompoent ToolBox() {
    CubeEntityCompoent box;
    // The slots hold the centre, not the corner: 1 + 4/2 = 3, 2 + 6/2 = 5 and 3 + 8/2 = 7.
    box.parameter_slots = {{{"x", 3}, {"y", 5}, {"z", 7}, {"sx", 4}, {"sy", 6}, {"sz", 8}, {"", 0}}};
    return box;
}

TEST(CubeEntityCompoent, TheSceneGetsTheToolsAxesAsXZY) {
    CubeEntityCompoent box = ToolBox();
    box.parameter_slots[6].value = 30;
    DeriveShownBox(box, {});
    const BoxWidgetPlacement placed = PlacementOf(box);
    EXPECT_EQ(placed.centre, (std::array<double, 3>{3, 7, 5}));
    EXPECT_EQ(placed.sizes, (std::array<double, 3>{4, 8, 6}));
    EXPECT_EQ(placed.angle, 30);
}

TEST(CubeEntityCompoent, AnUnmovedWidgetWritesBackTheToolsBox) {
    CubeEntityCompoent box = ToolBox();
    DeriveShownBox(box, {});
    const BoxWidgetPlacement placed = PlacementOf(box);
    TakeWidgetPlace(box, placed.centre, placed.sizes);
    const BoxParameters written = WrittenParameters(box);
    EXPECT_EQ(written.minimum, (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(written.sizes, (std::array<double, 3>{4, 6, 8}));
    EXPECT_TRUE(box.moved_by_user);
}

TEST(CubeEntityCompoent, AnAnchoredDragWritesTheValuesWithoutTheAnchor) {
    CubeEntityCompoent box = ToolBox();
    box.anchored = {true, true, false, false};
    CloudAnchor anchor;
    anchor.shown = {true, true, true, true};
    anchor.value = {10, -4, 100, 5};
    DeriveShownBox(box, anchor);
    EXPECT_EQ(box.shown, (std::array<double, 4>{13, 1, 7, 0})) << "only anchored axes shift";
    // With no anchor value shown, x must stay at 3 + 10 = 13 and not fall back to 3.
    anchor.shown = {false, false, false, false};
    DeriveShownBox(box, anchor);
    EXPECT_EQ(box.shown[0], 13) << "the remembered offset stays";

    // Dragged by +1 along the scene's x and grown to 5 along its z (tool y);
    // a mirrored (negative) scale still gives a positive size.
    BoxWidgetPlacement placed = PlacementOf(box);
    TakeWidgetPlace(box, {placed.centre[0] + 1, placed.centre[1], placed.centre[2]}, {4, -8, 5});
    const BoxParameters written = WrittenParameters(box);
    // The offset comes off before the corner is taken: x is 14 - 10 - 4/2 = 2, y is 1 + 4 - 5/2 =
    // 2.5, and the unanchored z is 7 - 8/2 = 3.
    EXPECT_EQ(written.minimum, (std::array<double, 3>{2, 2.5, 3}));
    EXPECT_EQ(written.sizes, (std::array<double, 3>{4, 5, 8}));
    EXPECT_EQ(box.shown[0], 14);
}

}  // namespace
}  // namespace Quorvane::visual
