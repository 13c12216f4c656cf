/*
 * Checks the raise filter on small synthetic clouds whose kept cells can be worked out by hand,
 * then the tool around it. The filter tests cover the step range, gap handling, the union of rows
 * and columns, and limits such as bad pitches. A plain serial loop serves as the reference for the
 * block-wise run. The tool tests follow a parameter change through Refresh into the settings, and
 * a run's result into the offered cloud and its registration.
 */
#include "Quorvane/Tools/surface/SurfaceRaise.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <gtest/gtest.h>

#include "common/runtime/TaskFlowManager.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace Quorvane::tools {
namespace {

using parameter::GroupParameter;

constexpr float kRaiseEmpty = 1e9F;

// Rows of 60 cells (0.5 mm apart), each the same profile; intensity = column + 1.
std::shared_ptr<scan::ScanPointCloudMesh> RowsOf(const std::vector<float>& profile, std::int32_t rows = 12) {
    auto mesh =
        testing::MakeFlatMesh(static_cast<std::int32_t>(profile.size()), rows, 0.5, 0.5, 0.0, 0.0, 0.0F);
    mesh->has_intensity_ = true;
    mesh->intensity_.resize(mesh->heights_.size());
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < profile.size(); ++c) {
            mesh->heights_[r * profile.size() + c] = profile[c];
            // Starting at 1 gives every column a nonzero intensity, so a 0 in the output can only
            // mean that the cell was not kept. The profiles here have 60 cells, which fits in
            // eight bits.
            mesh->intensity_[r * profile.size() + c] = static_cast<std::uint8_t>(c + 1);
        }
    }
    return mesh;
}

// Both bounds are included, so the default plateau is 20 cells wide with 20 flat cells on either
// side, room enough for windows of five cells.
std::vector<float> Plateau(float height, std::int32_t from = 20, std::int32_t to = 39) {
    std::vector<float> row(60, 0.0F);
    for (std::int32_t c = from; c <= to; ++c) {
        row[static_cast<std::size_t>(c)] = height;
    }
    return row;
}

// The columns of row 5 the filter kept (intensity carried).
std::vector<std::int32_t> KeptColumns(const scan::ScanPointCloudMesh& out) {
    // Intensity is read rather than height because a bridged cell can be kept while its height
    // stays empty. The cloud needs at least six rows. With 12 rows and the default width of 5 the
    // columns are too short to be searched, so the answer comes from the row pass alone.
    std::vector<std::int32_t> kept;
    for (std::int32_t c = 0; c < out.width_; ++c) {
        if (out.intensity_[static_cast<std::size_t>(5 * out.width_ + c)] != 0) {
            kept.push_back(c);
        }
    }
    return kept;
}

// Both ends are included, like the segments of the filter.
std::vector<std::int32_t> Span(std::int32_t from, std::int32_t to) {
    std::vector<std::int32_t> span;
    for (std::int32_t c = from; c <= to; ++c) {
        span.push_back(c);
    }
    return span;
}

TEST(SurfaceRaiseFilterTest, KeepsTheStretchesBetweenStepsInTheRange) {
    using Settings = SurfaceRaiseFilter::Settings;
    struct Case {
        const char* what;
        std::vector<float> row;
        std::uint8_t direction;
        std::vector<std::int32_t> kept;
    };
    // At 50 mm a full step lies above Height Max, so only windows partly on the plateau count.
    // Each plateau cell in a window of five adds 10 mm to its mean, and only a difference of 30 is
    // strictly between 20 and 40. That gives starts 14 and 22 and ends 37 and 45. They are more
    // than a width apart, so they are separate runs, and end 37 pairs with start 22.
    const std::vector<Case> cases{
        {"a plateau 30 mm up", Plateau(30.0F), SurfaceRaiseFilter::Up, Span(21, 38)},
        {"the plateau searched down", Plateau(30.0F), SurfaceRaiseFilter::Down, {}},
        {"a groove 30 mm down", Plateau(-30.0F), SurfaceRaiseFilter::Down, Span(21, 38)},
        {"a 50 mm plateau: its edges' partial steps", Plateau(50.0F), SurfaceRaiseFilter::Up, Span(22, 37)},
        {"a step of exactly Height Min", Plateau(20.0F), SurfaceRaiseFilter::Up, {}},
        {"flat", Plateau(0.0F), SurfaceRaiseFilter::Up, {}},
        // Neither up nor down (255: an empty stored list's key -1): no step counts.
        {"the groove searched with direction 255", Plateau(-30.0F), 255, {}},
        {"the plateau searched with direction 2", Plateau(30.0F), 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings;
        settings.direction = c.direction;
        const auto in = RowsOf(c.row);
        const auto out = SurfaceRaiseFilter::Filter(*in, settings);
        ASSERT_EQ(out->width_, in->width_);
        ASSERT_EQ(out->height_, in->height_);
        EXPECT_EQ(KeptColumns(*out), c.kept);
        // Heights are checked over the whole row, so a cell that is wrongly kept shows up as well
        // as one that is missing.
        for (std::int32_t col = 0; col < out->width_; ++col) {
            const std::size_t i = static_cast<std::size_t>(5 * out->width_ + col);
            const bool kept = std::find(c.kept.begin(), c.kept.end(), col) != c.kept.end();
            EXPECT_EQ(out->heights_[i], kept ? in->heights_[i] : kRaiseEmpty) << col;
        }
    }
}

TEST(SurfaceRaiseFilterTest, EachWindowsMeanComesFromItsOwnCells) {
    // A huge height in cell 0, which no window holds: the plateau's steps are
    // still seen, cells 21 to 38 kept as without it.
    std::vector<double> line(60, 0.0);
    for (std::size_t c = 20; c <= 39; ++c) {
        line[c] = 30.0;
    }
    // At 1e20 neighbouring doubles are thousands apart, so adding 30 changes nothing. A running
    // sum that once included this cell would lose the plateau even after subtracting it again; the
    // first window covers cells 1 to 5.
    line[0] = 1e20;
    const SurfaceRaiseFilter::Settings settings;
    // The line has no empty cell, so the gap limit of 2 and the interpolation limit of 0.3 have no
    // influence here.
    const auto segments = SurfaceRaiseFilter::LineSegments(line, settings, 2, 0.3);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0], SurfaceRaiseFilter::Segment(21, 38));
}

TEST(SurfaceRaiseFilterTest, GapsAreBridgedOrFilledOnlyForTheSearch) {
    using Settings = SurfaceRaiseFilter::Settings;
    struct Case {
        const char* what;
        std::vector<std::int32_t> empty;
        std::vector<float> row;
        float gap;
        bool includeNulls;
        float fill;
        std::vector<std::int32_t> kept;
    };
    // In the second case valid cells 18 and 21 are 3 apart, just within the limit, and their 30 mm
    // difference exceeds the 1.5 mm interpolation limit. Cells 19 and 20 are therefore searched at
    // 30, as if the plateau began at 19. In the last case a gap of 0 gives a limit of 1, so
    // nothing is bridged and the whole stretch takes the fill value.
    const std::vector<Case> cases{
        // Gap 1 mm at 0.5 mm: at most two empty cells bridged, here by interpolation.
        {"two empty cells inside the plateau", {29, 30}, Plateau(30.0F), 1.0F, false, 0.0F, Span(21, 38)},
        // Across a jump the larger height fills: the plateau starts one cell early.
        {"the plateau's first two cells empty",
         {19, 20},
         Plateau(30.0F, 21, 39),
         1.0F,
         false,
         0.0F,
         Span(20, 38)},
        {"an empty stretch, not filled", Span(20, 39), Plateau(0.0F), 1.0F, false, 0.0F, {}},
        {"an empty stretch filled at 30", Span(20, 39), Plateau(0.0F), 0.0F, true, 30.0F, Span(21, 38)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = c.row;
        for (const std::int32_t e : c.empty) {
            row[static_cast<std::size_t>(e)] = kRaiseEmpty;
        }
        Settings settings;
        settings.gapLength = c.gap;
        settings.includeNullEdges = c.includeNulls;
        settings.nullFillValue = c.fill;
        const auto in = RowsOf(row);
        const auto out = SurfaceRaiseFilter::Filter(*in, settings);
        // Compares by intensity, which is why column 20 of the second case counts as kept although
        // its height is empty.
        EXPECT_EQ(KeptColumns(*out), c.kept);
        // Kept cells carry the input's own heights: empty ones stay empty.
        for (const std::int32_t e : c.empty) {
            EXPECT_EQ(out->heights_[static_cast<std::size_t>(5 * out->width_ + e)], kRaiseEmpty) << e;
        }
    }
}

TEST(SurfaceRaiseFilterTest, ColumnsAreSearchedAndTheOutputIsTheUnion) {
    // Rows 20 .. 39 of 60 stand up (found along the columns), and row 50
    // holds a short plateau on columns 4 .. 7 (found along that row).
    auto in = testing::MakeFlatMesh(12, 60, 0.5, 0.4, 0.0, 0.0, 0.0F);
    for (std::int32_t r = 20; r <= 39; ++r) {
        for (std::int32_t c = 0; c < 12; ++c) {
            in->heights_[static_cast<std::size_t>(r * 12 + c)] = 30.0F;
        }
    }
    // In its own columns this plateau is one cell thick. Windows of two cells average it to 15,
    // below Height Min, so only the row pass can find it. Rows 20 to 39 are level along their
    // length, so only the column pass can find those.
    for (std::int32_t c = 4; c <= 7; ++c) {
        in->heights_[static_cast<std::size_t>(50 * 12 + c)] = 30.0F;
    }
    SurfaceRaiseFilter::Settings settings;
    // Twelve columns must exceed three widths for the row pass to search at all, which the default
    // width of 5 would not allow.
    settings.spaceWidth = 2;
    const auto out = SurfaceRaiseFilter::Filter(*in, settings);
    EXPECT_FALSE(out->has_intensity_);
    // With windows of two cells the whole plateau lies between the steps.
    for (std::int32_t r = 0; r < 60; ++r) {
        const bool kept = r >= 20 && r <= 39;
        EXPECT_EQ(out->heights_[static_cast<std::size_t>(r * 12 + 1)], kept ? 30.0F : kRaiseEmpty) << r;
    }
    // With width 2 the starts along row 50 are 3 and 4 and the first end is 7, so the segment is
    // exactly columns 4 to 7.
    for (std::int32_t c = 0; c < 12; ++c) {
        const bool kept = c >= 4 && c <= 7;
        EXPECT_EQ(out->heights_[static_cast<std::size_t>(50 * 12 + c)], kept ? 30.0F : kRaiseEmpty) << c;
    }
    // The input has no intensity, so kept cells carry 0 just like empty ones.
    for (const auto i : out->intensity_) {
        ASSERT_EQ(i, 0);
    }
}

// The reference road: every row, then every column, one after the other.
std::vector<float> LineByLine(const scan::ScanPointCloudMesh& in,
                              const SurfaceRaiseFilter::Settings& settings) {
    // Uses the filter's own GapLimit and LineSegments, so a comparison with it tests how lines are
    // split, gathered and written back, not the step search itself.
    std::vector<float> kept(in.heights_.size(), kRaiseEmpty);
    const std::int32_t columns = in.width_, rows = in.height_;
    // The X pitch sets this limit for the columns too, as in the filter; taking the Y pitch there
    // would make the two results differ.
    const double limit = 3.0 * in.x_pitch_;
    for (std::int32_t r = 0; r < rows; ++r) {
        std::vector<double> line(in.heights_.begin() + r * columns, in.heights_.begin() + (r + 1) * columns);
        const auto gap = SurfaceRaiseFilter::GapLimit(settings.gapLength, in.x_pitch_, columns);
        for (const auto& [a, b] : SurfaceRaiseFilter::LineSegments(line, settings, gap, limit)) {
            for (std::int32_t c = a; c <= b; ++c) {
                kept[static_cast<std::size_t>(r * columns + c)] =
                    in.heights_[static_cast<std::size_t>(r * columns + c)];
            }
        }
    }
    for (std::int32_t c = 0; c < columns; ++c) {
        std::vector<double> line;
        for (std::int32_t r = 0; r < rows; ++r) {
            line.push_back(in.heights_[static_cast<std::size_t>(r * columns + c)]);
        }
        const auto gap = SurfaceRaiseFilter::GapLimit(settings.gapLength, in.y_pitch_, rows);
        for (const auto& [a, b] : SurfaceRaiseFilter::LineSegments(line, settings, gap, limit)) {
            for (std::int32_t r = a; r <= b; ++r) {
                kept[static_cast<std::size_t>(r * columns + c)] =
                    in.heights_[static_cast<std::size_t>(r * columns + c)];
            }
        }
    }
    return kept;
}

TEST(SurfaceRaiseFilterTest, BlocksOfLinesOnEveryCoreKeepWhatLineByLineKeeps) {
    // Started before the first Filter call and shut down after the last, so that all trials run
    // between the two.
    TaskFlowManager::StartUp();
    // A fixed seed repeats the same clouds on each run, so a failing trial can be reproduced.
    std::mt19937 random(126);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        // Widths run from 37 to 152 and heights from 150 down to 65. None is a multiple of 16, so
        // every trial ends both passes with a partial block; 37 columns make strips of 16, 16 and
        // 5.
        auto in = testing::MakeFlatMesh(37 + 23 * trial, 150 - 17 * trial, 0.5, 0.4, 0.0, 0.0, 0.0F);
        for (std::int32_t r = 0; r < in->height_; ++r) {
            for (std::int32_t c = 0; c < in->width_; ++c) {
                // A checkerboard of patches 9 columns by 11 rows puts steps in both directions.
                // The noise stays below 1 mm, so holes inside a patch are interpolated while those
                // across an edge take the higher side.
                const bool raised = (c / 9 + r / 11) % 2 == 1;
                in->heights_[static_cast<std::size_t>(r * in->width_ + c)] =
                    unit(random) < 0.05 ? kRaiseEmpty
                                        : static_cast<float>((raised ? 30.0 : 0.0) + unit(random));
            }
        }
        SurfaceRaiseFilter::Settings settings;
        settings.direction = trial % 2 == 0 ? SurfaceRaiseFilter::Up : SurfaceRaiseFilter::Down;
        settings.spaceWidth = 2 + trial % 3;
        // Exact equality is intended: kept heights are copied from the input, never computed.
        EXPECT_EQ(SurfaceRaiseFilter::Filter(*in, settings)->heights_, LineByLine(*in, settings));
    }
    TaskFlowManager::ShutDown();
}

TEST(SurfaceRaiseFilterTest, TooNarrowACloudAndBadPitchesKeepNothingAndDivideByNothing) {
    SurfaceRaiseFilter::Settings settings;
    settings.spaceWidth = 7;  // twice that exceeds the 12 rows
    // The 60 columns would be long enough for this width, but the 12 rows are not, and that alone
    // empties the result.
    const auto out = SurfaceRaiseFilter::Filter(*RowsOf(Plateau(30.0F)), settings);
    EXPECT_EQ(out->CellCount(), 60u * 12u);
    for (const float h : out->heights_) {
        ASSERT_EQ(h, kRaiseEmpty);
    }
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(SurfaceRaiseFilter::GapLimit(1.0, 0.5, 60), 3);
    // A result of 1 is below the smallest distance that spans a hole, so a gap of 0 bridges
    // nothing.
    EXPECT_EQ(SurfaceRaiseFilter::GapLimit(0.0, 0.5, 60), 1);
    for (const double pitch : {0.0, -0.5, kNaN, kInf}) {
        EXPECT_EQ(SurfaceRaiseFilter::GapLimit(1.0, pitch, 60), 0) << pitch;
    }
    // The quotient is about 1e60, far outside the int range, and is clamped to the line length.
    EXPECT_EQ(SurfaceRaiseFilter::GapLimit(1e30, 1e-30, 60), 60);
    // A cloud whose pitch is 0 still filters its rows, bridging nothing.
    auto flatPitch = RowsOf(Plateau(30.0F));
    // A zero X pitch also makes the interpolation limit 0. The plateau has no holes, so its result
    // is the same as with a normal pitch.
    flatPitch->x_pitch_ = 0.0;
    EXPECT_EQ(KeptColumns(*SurfaceRaiseFilter::Filter(*flatPitch, {})), Span(21, 38));
}

class SurfaceRaiseTest : public testing::FeatureToolTest {
protected:
    // Returns null if the input is not a group; at() throws if the input is absent.
    static std::shared_ptr<GroupParameter> NullEdges(const SurfaceRaise& tool) {
        return std::dynamic_pointer_cast<GroupParameter>(
            tool.GetInputParameters().at(SurfaceRaise::NullEdgesInput));
    }
};

TEST_F(SurfaceRaiseTest, ParametersAndTheNullFillValue) {
    const auto tool = AddTool<SurfaceRaise>();
    const auto& inputs = tool->GetInputParameters();
    // The enum numbers seven inputs from 1, so the tool holds one more than it names.
    ASSERT_EQ(inputs.size(), 8u);
    EXPECT_EQ(inputs.at(1)->GetName(), "Height Min");
    EXPECT_EQ(inputs.at(2)->GetName(), "Height Max");
    EXPECT_EQ(inputs.at(3)->GetName(), "Gap");
    EXPECT_EQ(inputs.at(4)->GetName(), "Include Null Edges");
    EXPECT_EQ(inputs.at(5)->GetName(), "Space Width");
    EXPECT_EQ(inputs.at(6)->GetName(), "Raise Cloud");
    EXPECT_EQ(inputs.at(6)->GetTag(), SurfaceRaise::kRaiseCloudTag);
    EXPECT_EQ(inputs.at(7)->GetName(), "Search Direction");
    const auto group = NullEdges(*tool);
    EXPECT_TRUE(group->GetParameters().empty());
    // Checking the box does not create the child by itself; it is there only after Refresh.
    group->SetChecked(true);
    Refresh(*tool);
    ASSERT_TRUE(group->IsParameterIndexExisted(0));
    EXPECT_FALSE(group->IsCollapsed());
    auto& fill = dynamic_cast<parameter::FloatValueParameter&>(*group->GetParameter(0));
    EXPECT_EQ(fill.GetName(), "Null Fill Value");
    EXPECT_FLOAT_EQ(std::get<1>(fill.Value().first), 0.0F);
    EXPECT_FLOAT_EQ(std::get<2>(fill.Value().second), 1000.0F);
    std::get<1>(fill.Value().first) = 7.5F;
    Refresh(*tool);
    EXPECT_TRUE(tool->GetSettings().includeNullEdges);
    EXPECT_FLOAT_EQ(tool->GetSettings().nullFillValue, 7.5F);
    // A stored checked group without its child keeps the fill value.
    group->ClearAllParameters();
    // CacheParamers is called directly because Refresh would put the missing child back, as it did
    // above.
    tool->CacheParamers();
    EXPECT_FLOAT_EQ(tool->GetSettings().nullFillValue, 7.5F);
    group->SetChecked(false);
    Refresh(*tool);
    EXPECT_TRUE(group->GetParameters().empty());
    EXPECT_FALSE(tool->GetSettings().includeNullEdges);
    // Checked but not checkable counts as off.
    group->SetChecked(true);
    group->SetCheckable(false);
    tool->CacheParamers();
    EXPECT_FALSE(tool->GetSettings().includeNullEdges);
    auto& direction = dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(*inputs.at(7));
    // Key 1 is the numeric value of Down, so the list's keys have to match the Direction enum.
    ASSERT_TRUE(direction.ActiveListItemByKey(1));
    Refresh(*tool);
    EXPECT_EQ(tool->GetSettings().direction, SurfaceRaiseFilter::Down);
}

TEST_F(SurfaceRaiseTest, OffersEachRunsRaisedCloud) {
    const auto tool = AddTool<SurfaceRaise>();
    auto& shares = ToolParameterShareManager::Instance();
    const auto share = tool->GetInputParameters().at(SurfaceRaise::RaiseCloudInput);
    // Publishing is off at first, so this call must register nothing.
    tool->UpdateToolsConfluence();
    EXPECT_FALSE(shares.IsParameterRegisted(share->GetRunTimeGuid()));
    dynamic_cast<parameter::BooleanValueParameter&>(*share).Value() = true;
    // Refresh has to come before UpdateToolsConfluence, so that the tool's setting reflects the
    // new value when it registers.
    Refresh(*tool);
    tool->UpdateToolsConfluence();
    EXPECT_TRUE(shares.IsParameterRegisted(share->GetRunTimeGuid()));
    auto in = RowsOf(Plateau(30.0F));
    // With a Z step of 0.001, 30 mm becomes 30000 in the 16-bit heights, which still fits. Column
    // 10 was not kept and holds 32000, the mark for an empty cell there.
    in->z_pitch_ = 0.001;
    ASSERT_EQ(Run(*tool, in), 0);
    const auto first = tool->GetStreamCloud();
    ASSERT_TRUE(first);
    EXPECT_EQ(KeptColumns(*first), Span(21, 38));
    ASSERT_EQ(first->heights16_.size(), first->heights_.size());
    EXPECT_EQ(first->heights16_[5 * 60 + 30], 30000);
    EXPECT_EQ(first->heights16_[5 * 60 + 10], 32000);
    ASSERT_EQ(Run(*tool, in), 0);
    // Holding first keeps the earlier cloud alive, so its address cannot be reused and different
    // pointers really mean a new cloud.
    EXPECT_NE(tool->GetStreamCloud(), first);
    // Clearing drops the tool's own result but leaves the offered cloud available to later tools.
    tool->ClearRealTimeResource();
    EXPECT_FALSE(tool->GetRaisedCloud());
    EXPECT_TRUE(tool->GetStreamCloud());
    ASSERT_EQ(Run(*tool, in), 0);
    EXPECT_TRUE(tool->GetRaisedCloud());
    // A run without input returns 2 and withdraws the offer, so the previous run's cloud is not
    // mistaken for a current one.
    EXPECT_EQ(Run(*tool, nullptr), 2);
    EXPECT_FALSE(tool->GetStreamCloud());
    // Switching off takes the same path as switching on: value, Refresh, then the update that
    // removes the registration.
    dynamic_cast<parameter::BooleanValueParameter&>(*share).Value() = false;
    Refresh(*tool);
    tool->UpdateToolsConfluence();
    EXPECT_FALSE(shares.IsParameterRegisted(share->GetRunTimeGuid()));
}

}  // namespace
}  // namespace Quorvane::tools
