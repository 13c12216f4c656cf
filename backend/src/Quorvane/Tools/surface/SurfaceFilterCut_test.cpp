/*
 * Checks the cut tool by running it on small synthetic clouds and comparing the outcome with a
 * plain cell-by-cell answer. SetBoxes writes boxes into the tool's input tree, Run feeds a frame
 * through the tool, and GetStreamCloud shows what is on offer afterwards. InsideSomeBox and
 * CutAxis work out on their own which cells a box holds. The other tests cover how the region
 * groups follow the count, the 16-bit copy of the heights, and when an offer appears, is replaced
 * or goes.
 */
#include "Quorvane/Tools/surface/SurfaceFilterCut.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace Quorvane::tools {
namespace {

using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using testing::CellOf;
using testing::RawValueOf;
using testing::SurfaceGrid;

using CutBoxValues = std::array<double, 6>;

// 60 x 50 cells over x -15 .. 14.5 and y -10 .. 9.6, with heights between about 0 and 4, so a
// height band can split the surface.
std::shared_ptr<scan::ScanPointCloudMesh> WavyCloud() {
    return std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(60, 50, 0.5, 0.4, -15.0, -10.0,
                    [](double x, double y) { return 2.0 + std::sin(x * 0.7) + 0.1 * y; }));
}

// The cells of [from, to] on an axis, compared in whole micrometres.
void CutAxis(double origin, double pitch, int count, double from, double to, int& first, int& last) {
    // Rounding to whole micrometres first keeps a sum such as 4.01 + 0.49 from falling just short
    // of a node at 4.5. o and p are doubles, so the division keeps its fraction for ceil and
    // floor.
    const double o = std::llround(1000.0 * origin), p = std::llround(1000.0 * pitch);
    // For origin -15 and pitch 0.5 the span -5 .. 1 gives columns 20 to 32. A span wholly off the
    // grid comes out with first > last and so holds no cell.
    first = std::max(0, static_cast<int>(std::ceil((std::llround(1000.0 * from) - o) / p)));
    last = std::min(count - 1, static_cast<int>(std::floor((std::llround(1000.0 * to) - o) / p)));
}

// Both ends of a range count as inside. The answer is a union over the boxes, so their order
// cannot matter.
bool InsideSomeBox(const scan::ScanPointCloudMesh& mesh, int c, int r, double z,
                   const std::vector<CutBoxValues>& boxes) {
    for (const auto& b : boxes) {
        int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
        CutAxis(mesh.x_origin_, mesh.x_pitch_, mesh.width_, b[0], b[0] + b[3], c0, c1);
        CutAxis(mesh.y_origin_, mesh.y_pitch_, mesh.height_, b[1], b[1] + b[4], r0, r1);
        if (c0 <= c && c <= c1 && r0 <= r && r <= r1 && b[2] <= z && z <= b[2] + b[5]) {
            return true;
        }
    }
    return false;
}

class CloudCutTest : public testing::FeatureToolTest {
protected:
    std::shared_ptr<GroupParameter> RegionGroup(const CloudCut& tool) {
        return std::dynamic_pointer_cast<GroupParameter>(
            tool.GetInputParameters().at(CloudCut::kRegionInput));
    }
    Int32ListOneActiveValueParameter& Count(const CloudCut& tool) {
        // The reference cast throws if child 0 is of another type, which fails the test instead of
        // passing on a null pointer.
        return dynamic_cast<Int32ListOneActiveValueParameter&>(*RegionGroup(tool)->GetParameter(0));
    }
    // Cutting with the boxes given, in this order.
    void SetBoxes(CloudCut& tool, const std::vector<CutBoxValues>& boxes) {
        RegionGroup(tool)->SetChecked(true);
        // boxes must not be empty, as the key is the count less one. A failed ASSERT leaves just
        // this helper, not the calling test.
        ASSERT_TRUE(Count(tool).ActiveListItemByKey(static_cast<std::int32_t>(boxes.size()) - 1));
        // Makes the region groups that the values are written to; the second Refresh below carries
        // those values into the cut list.
        Refresh(tool);
        for (std::uint32_t j = 1; j <= boxes.size(); ++j) {
            auto group = std::dynamic_pointer_cast<GroupParameter>(RegionGroup(tool)->GetParameter(j));
            ASSERT_TRUE(group) << j;
            for (std::uint32_t child = 0; child < 6; ++child) {
                RawValueOf(*group->GetParameter(child)) = boxes[j - 1][child];
            }
        }
        Refresh(tool);
    }
};

TEST_F(CloudCutTest, ANewToolHasOneRegionOffAndOffersItsCloud) {
    const auto tool = AddTool<CloudCut>();
    const auto& inputs = tool->GetInputParameters();
    // One input from the base class, then the regions and the cut cloud.
    ASSERT_EQ(inputs.size(), 3u);
    const auto region = RegionGroup(*tool);
    EXPECT_EQ(region->GetName(), "Region");
    EXPECT_FALSE(region->IsChecked());
    EXPECT_TRUE(region->IsCollapsed());
    EXPECT_EQ(region->GetParameters().size(), 1u);
    EXPECT_EQ(Count(*tool).GetActiveItemKey().second, 0);
    const auto cut = std::dynamic_pointer_cast<GroupParameter>(inputs.at(CloudCut::kCutCloudInput));
    EXPECT_EQ(cut->GetName(), "PointCloud Cut");
    EXPECT_TRUE(cut->IsChecked());
    EXPECT_EQ(cut->GetTag(), CloudCut::kCutCloudTag);
    EXPECT_TRUE(cut->GetParameters().empty());
    EXPECT_TRUE(tool->IsPublishing());
    EXPECT_FALSE(tool->IsCutEnabled());
}

TEST_F(CloudCutTest, RegionCountBuildsBoundBoxesAndIsHeldToTen) {
    const auto tool = AddTool<CloudCut>();
    const auto region = RegionGroup(*tool);
    region->SetChecked(true);
    ASSERT_TRUE(Count(*tool).ActiveListItemByKey(2));
    // Cached before the region groups exist: the list holds the three stored boxes.
    tool->CacheParamers();
    EXPECT_FALSE(region->IsParameterIndexExisted(1));
    EXPECT_TRUE(tool->GetCutList().first);
    ASSERT_EQ(tool->GetCutList().second.size(), 3u);
    // Region 3 has neither a group nor a dragger yet, so its box comes straight from regions_.
    EXPECT_EQ(tool->GetCutList().second[2], (CloudCut::CutBox{-10.0, -10.0, 0.0, 20.0, 20.0, 20.0}));
    Refresh(*tool);
    for (std::uint32_t j = 1; j <= 3; ++j) {
        ASSERT_TRUE(region->IsParameterIndexExisted(j)) << j;
        EXPECT_EQ(region->GetParameter(j)->GetName(), "Region " + std::to_string(j));
        EXPECT_TRUE(tool->IsCubeDraggerExisted(j + 1)) << j;
    }
    EXPECT_TRUE(tool->GetCutList().first);
    ASSERT_EQ(tool->GetCutList().second.size(), 3u);
    // The default box: the middle half of the measure area (-20 .. 20, -20 .. 20, -10 .. 30).
    EXPECT_EQ(tool->GetCutList().second[0], (CloudCut::CutBox{-10.0, -10.0, 0.0, 20.0, 20.0, 20.0}));
    // Key 0 means one region, so groups 2 and 3 have to go.
    ASSERT_TRUE(Count(*tool).ActiveListItemByKey(0));
    Refresh(*tool);
    EXPECT_TRUE(region->IsParameterIndexExisted(1));
    EXPECT_FALSE(region->IsParameterIndexExisted(2));
    EXPECT_FALSE(region->IsParameterIndexExisted(3));
    EXPECT_EQ(tool->GetCutList().second.size(), 1u);
    // Switched off: hidden, boxes disabled, the list off but kept.
    region->SetChecked(false);
    Refresh(*tool);
    EXPECT_TRUE(region->IsCollapsed());
    EXPECT_FALSE(region->GetParameter(0)->IsActive());
    EXPECT_FALSE(tool->GetCutList().first);
    // RefreshCutList returns before it clears the list when the cut is off.
    EXPECT_EQ(tool->GetCutList().second.size(), 1u);
    region->SetChecked(true);
    ASSERT_TRUE(Count(*tool).ActiveListItemByKey(9));
    Refresh(*tool);
    EXPECT_EQ(tool->GetCutList().second.size(), 10u);
    EXPECT_TRUE(tool->IsCubeDraggerExisted(11));
    // A stored key past the ten boxes.
    Count(*tool).AddListValue(40, "41 Regions", "");
    ASSERT_TRUE(Count(*tool).ActiveListItemByKey(40));
    Refresh(*tool);
    // 40 is held to 9, the key for ten regions.
    EXPECT_EQ(tool->GetRegionNumber(), 9);
    EXPECT_EQ(tool->GetCutList().second.size(), 10u);
}

TEST_F(CloudCutTest, CutsWhatTheBoxesHoldAsBruteForceSays) {
    struct Case {
        const char* what;
        std::vector<CutBoxValues> boxes;
    };
    // The second box of "off the grid nodes" covers x 4.01 .. 4.5 and y 5.99 .. 6.38, which leaves
    // a single node at (4.5, 6.0), column 39 and row 40. It tests both the rounding up at the
    // start and the inclusive end.
    const std::vector<Case> cases{
        {"one box, every height", {{-5.0, -5.0, -10.0, 6.0, 4.0, 30.0}}},
        {"overlapping", {{-8.0, -6.0, -10.0, 6.0, 5.0, 30.0}, {-4.0, -4.0, -10.0, 6.0, 5.0, 30.0}}},
        {"height bands", {{-15.0, -10.0, 1.5, 30.0, 20.0, 1.0}, {0.0, -10.0, 2.8, 15.0, 20.0, 5.0}}},
        {"off the grid nodes", {{-7.23, -3.11, -10.0, 3.37, 2.93, 30.0}, {4.01, 5.99, 0.0, 0.49, 0.39, 5.0}}},
        {"partly off the grid",
         {{-30.0, -30.0, -10.0, 20.0, 25.0, 30.0}, {12.0, 8.0, -10.0, 50.0, 50.0, 30.0}}},
    };
    const auto tool = AddTool<CloudCut>();
    const auto cloud = WavyCloud();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same boxes in reverse order must empty the same cells.
        for (const bool reversed : {false, true}) {
            auto boxes = c.boxes;
            if (reversed) {
                std::reverse(boxes.begin(), boxes.end());
            }
            SetBoxes(*tool, boxes);
            ASSERT_EQ(Run(*tool, cloud), 0);
            const auto cut = tool->GetStreamCloud();
            ASSERT_TRUE(cut);
            EXPECT_NE(cut, cloud);
            ASSERT_EQ(cut->CellCount(), cloud->CellCount());
            std::size_t removed = 0;
            for (int r = 0; r < cloud->height_; ++r) {
                for (int col = 0; col < cloud->width_; ++col) {
                    const float z = CellOf(*cloud, col, r);
                    const bool gone = InsideSomeBox(*cloud, col, r, z, boxes);
                    // Exact equality: a kept height must come through unchanged, and 1e9F marks an
                    // empty cell.
                    ASSERT_EQ(CellOf(*cut, col, r), gone ? 1e9F : z) << col << " " << r;
                    removed += gone ? 1 : 0;
                }
            }
            // Guards against a case whose boxes miss the surface, which would compare two equal
            // clouds and prove nothing.
            EXPECT_GT(removed, 0u);
        }
    }
}

TEST_F(CloudCutTest, TheOfferedCloudDecodesToItsHeightsFarFromZero) {
    const auto tool = AddTool<CloudCut>();
    // Heights about 120 mm at 1 µm per unit: 120000 units from 0.
    auto cloud = std::make_shared<scan::ScanPointCloudMesh>(SurfaceGrid(
        20, 20, 0.5, 0.5, -5.0, -5.0, [](double x, double y) { return 120.0 + 0.3 * x - 0.2 * y; }));
    cloud->z_pitch_ = 0.001;
    // A height of 120 becomes (120 - 118) / 0.001 = 2000, which fits in 16 bits; counted from 0 it
    // would be 120000, which does not.
    cloud->z_offset_ = 118.0;
    // Covers the corner where the grid starts, so cell (0, 0) at height 119.5 is cut.
    SetBoxes(*tool, {{-5.0, -5.0, 0.0, 2.0, 2.0, 200.0}});
    ASSERT_EQ(Run(*tool, cloud), 0);
    const auto cut = tool->GetStreamCloud();
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->heights16_.size(), cut->heights_.size());
    EXPECT_EQ(cut->z_offset_, cloud->z_offset_);
    for (std::size_t i = 0; i < cut->heights_.size(); ++i) {
        if (cut->heights_[i] == 1e9F) {
            EXPECT_EQ(cut->heights16_[i], 32000) << i;
        } else {
            // The tolerance is a little over one unit of 1 µm, so rounding down to a unit passes
            // as well as rounding to the nearest.
            EXPECT_NEAR(cut->z_offset_ + cut->heights16_[i] * cut->z_pitch_, cut->heights_[i], 0.0011) << i;
        }
    }
    EXPECT_EQ(CellOf(*cut, 0, 0), 1e9F);
}

TEST_F(CloudCutTest, OffersOnlyACutOfThisFrame) {
    const auto tool = AddTool<CloudCut>();
    auto& shares = ToolParameterShareManager::Instance();
    const auto cutParameter =
        std::dynamic_pointer_cast<GroupParameter>(tool->GetInputParameters().at(CloudCut::kCutCloudInput));
    // Sharing the parameter and publishing a cloud are separate steps: the parameter is registered
    // here before there is a cloud.
    tool->UpdateToolsConfluence();
    EXPECT_TRUE(shares.IsParameterRegisted(cutParameter->GetRunTimeGuid()));
    const auto cloud = WavyCloud();
    // The cut off: nothing is offered.
    ASSERT_EQ(Run(*tool, cloud), 0);
    EXPECT_FALSE(tool->GetStreamCloud());
    SetBoxes(*tool, {{-5.0, -5.0, -10.0, 6.0, 4.0, 30.0}});
    ASSERT_EQ(Run(*tool, cloud), 0);
    const auto first = tool->GetStreamCloud();
    ASSERT_TRUE(first);
    ASSERT_TRUE(tool->GetStreamText());
    // A new frame, a new cloud.
    ASSERT_EQ(Run(*tool, cloud), 0);
    // first still holds the earlier cloud, so its address cannot have been reused and a different
    // pointer means a different cloud.
    EXPECT_NE(tool->GetStreamCloud(), first);
    // The run data go; the offer stays, and the next run cuts afresh.
    tool->ClearRealTimeResource();
    EXPECT_FALSE(tool->GetCutCloud());
    EXPECT_TRUE(tool->GetStreamCloud());
    ASSERT_EQ(Run(*tool, cloud), 0);
    EXPECT_TRUE(tool->GetCutCloud());
    // The offer shares the tool's own cloud; it is not a copy.
    EXPECT_EQ(tool->GetStreamCloud(), tool->GetCutCloud());
    // No input: status 2 and nothing offered.
    EXPECT_EQ(Run(*tool, nullptr), 2);
    EXPECT_FALSE(tool->GetStreamCloud());
    // A box wholly left of the grid cuts nothing, so offers nothing.
    SetBoxes(*tool, {{-60.0, -5.0, -10.0, 6.0, 4.0, 30.0}});
    // Status 0 all the same: cutting nothing is not a failure.
    ASSERT_EQ(Run(*tool, cloud), 0);
    EXPECT_FALSE(tool->GetStreamCloud());
    // Offering switched off.
    SetBoxes(*tool, {{-5.0, -5.0, -10.0, 6.0, 4.0, 30.0}});
    cutParameter->SetChecked(false);
    // Refresh has to come first, since UpdateToolsConfluence goes by the cached checkbox.
    Refresh(*tool);
    tool->UpdateToolsConfluence();
    EXPECT_FALSE(shares.IsParameterRegisted(cutParameter->GetRunTimeGuid()));
    ASSERT_EQ(Run(*tool, cloud), 0);
    EXPECT_FALSE(tool->GetStreamCloud());
    cutParameter->SetChecked(true);
    Refresh(*tool);
    tool->UpdateToolsConfluence();
    EXPECT_TRUE(shares.IsParameterRegisted(cutParameter->GetRunTimeGuid()));
    job_.RemoveTool(tool);
    // The checkbox is still on here, so it is not what ends the registration.
    tool->PreToolDestory();
    EXPECT_FALSE(shares.IsParameterRegisted(cutParameter->GetRunTimeGuid()));
}

TEST_F(CloudCutTest, FailedAnchoringStillCutsAndOffers) {
    const auto tool = AddTool<CloudCut>();
    SetBoxes(*tool, {{-5.0, -5.0, -10.0, 6.0, 4.0, 30.0}});
    FailAnchoring(*tool);
    // The status of the failed anchoring is passed on, while the cut is made with the boxes where
    // they stood.
    EXPECT_EQ(Run(*tool, WavyCloud()), 4);
    EXPECT_TRUE(tool->GetStreamCloud());
}

}  // namespace
}  // namespace Quorvane::tools
