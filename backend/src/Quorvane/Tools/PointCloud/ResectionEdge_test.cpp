/*
 * Runs the tool on small clouds with four line sources bound to its inputs and checks the
 * published cloud cell by cell. The cut is compared with a polygon filled by OpenCV, with exact
 * rows and columns for the side offsets, and with an empty grid when lines, angles or pitches
 * allow no cut. The last test follows the cut on its way out: the announcement, the stream to a
 * second tool, and the withdrawal of that stream.
 */
#include "Quorvane/Tools/PointCloud/ResectionEdge.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/PointToPlane.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::FeatureSourceTool;
using testing::FeatureToolTest;
using testing::MakeFlatMesh;

constexpr float kEmpty = 1e9F;

// A cloud of 60 x 40 cells at 0.5 mm whose every cell has its own height.
std::shared_ptr<scan::ScanPointCloudMesh> NumberedMesh() {
    auto mesh = MakeFlatMesh(60, 40, 0.5, 0.5, 0.0, 0.0, 0.0F);
    // Heights run from 10.00 to 33.99, all different, so a cell copied to the wrong place does not
    // pass for the right one.
    for (std::size_t cell = 0; cell < mesh->heights_.size(); ++cell) {
        mesh->heights_[cell] = 10.0F + 0.01F * static_cast<float>(cell);
    }
    return mesh;
}

// The four edges of a rectangle of half sizes (a, b) about (cx, cy),
// turned by the angle: low Y, low X, high Y, high X.
std::array<XYLine, 4> RectangleEdges(double cx, double cy, double a, double b, double degrees) {
    const double t = degrees * M_PI / 180.0;
    const double ux = std::cos(t), uy = std::sin(t), vx = -std::sin(t), vy = std::cos(t);
    const auto through = [](double x, double y, double dx, double dy) {
        if (dx == 0.0) {
            return XYLine::ParallelToY(x);
        }
        const double k = dy / dx;
        return XYLine::Sloped(k, y - k * x);
    };
    // Each edge is next to the one after it, the order CornersOf relies on. For centre (15, 10),
    // half sizes (10, 6) and 0 degrees they are y 4, x 5, y 16 and x 25.
    return {through(cx - b * vx, cy - b * vy, ux, uy), through(cx - a * ux, cy - a * uy, vx, vy),
            through(cx + b * vx, cy + b * vy, ux, uy), through(cx + a * ux, cy + a * uy, vx, vy)};
}

class ResectionEdgeTest : public FeatureToolTest {
protected:
    void SetUp() override {
        FeatureToolTest::SetUp();
        tool_ = AddTool<ResectionEdge>();
        for (std::uint32_t slot = 0; slot < 4; ++slot) {
            lines_[slot] = AddSource(LineFeature::kFeatureType);
            Bind(*tool_, slot + 1, *lines_[slot]);
        }
    }
    void SetEdges(const std::array<XYLine, 4>& edges) {
        for (std::uint32_t slot = 0; slot < 4; ++slot) {
            // The last two arguments are the states of k and b, 0 for good. An edge parallel to Y
            // has no slope, so k goes in as NaN with state 1 while b stays good.
            lines_[slot]->SetLine(edges[slot].has_slope, edges[slot].has_slope ? edges[slot].k : std::nan(""),
                                  edges[slot].b, edges[slot].has_slope ? 0 : 1, 0);
        }
    }
    void SetFloat(std::uint32_t input, float value) {
        // Writes the part of the parameter's value that CacheParamers reads. The tool works with
        // its cached copy, so the change needs the Refresh below.
        std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(*tool_->GetInputParameters().at(input))
                        .Value()
                        .first) = value;
        Refresh(*tool_);
    }
    std::shared_ptr<ResectionEdge> tool_;
    std::array<std::shared_ptr<FeatureSourceTool>, 4> lines_;
};

TEST_F(ResectionEdgeTest, CutAgreesWithAFilledPolygonInsideAndIsEmptyOutside) {
    struct Case {
        const char* name;
        double degrees;
    };
    const Case cases[] = {
        {"axis-aligned", 0.0}, {"tilted 20", 20.0}, {"tilted -35", -35.0}, {"tilted 84", 84.0}};
    const auto source = NumberedMesh();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The centre lies off the grid, so in the untilted case the sides fall at columns 14.4 and
        // 46.4 and rows 10.2 and 30.2, and no cell sits right on the outline.
        const auto edges = RectangleEdges(15.2, 10.1, 8.0, 5.0, c.degrees);
        SetEdges(edges);
        ASSERT_EQ(Run(*tool_, source), 0);
        const auto cut = tool_->GetPublishedCloud();
        ASSERT_TRUE(cut);
        ASSERT_EQ(cut->width_, 60);
        ASSERT_EQ(cut->height_, 40);
        const auto corners = ResectionEdge::CornersOf(edges, 0.0, 0.0);
        ASSERT_TRUE(corners);
        // The polygon in cell units, with 8 bits of sub-cell precision.
        std::vector<cv::Point> polygon;
        for (const auto& corner : *corners) {
            // Cell units times 256 match the shift of 8 passed to fillPoly: a corner at x 7.2 is
            // column 14.4, written as 3686.
            polygon.emplace_back(static_cast<int>(std::lround(corner[0] / 0.5 * 256.0)),
                                 static_cast<int>(std::lround(corner[1] / 0.5 * 256.0)));
        }
        cv::Mat mask = cv::Mat::zeros(40, 60, CV_8U);
        cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(255), cv::LINE_8, 8);
        cv::Mat inside;
        cv::Mat near;
        // The two fills may differ on border cells, so only cells clear of the mask's border are
        // held to a fixed result. In between a cell may be empty or copied, but a copied one must
        // have its own height.
        cv::erode(mask, inside, cv::Mat::ones(3, 3, CV_8U));
        cv::dilate(mask, near, cv::Mat::ones(3, 3, CV_8U));
        int copied = 0;
        for (int row = 0; row < 40; ++row) {
            for (int column = 0; column < 60; ++column) {
                const std::size_t cell = static_cast<std::size_t>(row) * 60 + column;
                const float height = cut->heights_[cell];
                if (inside.at<std::uint8_t>(row, column) != 0) {
                    ASSERT_EQ(height, source->heights_[cell]) << row << ", " << column;
                }
                if (near.at<std::uint8_t>(row, column) == 0) {
                    ASSERT_EQ(height, kEmpty) << row << ", " << column;
                }
                copied += height != kEmpty ? 1 : 0;
                if (height != kEmpty) {
                    ASSERT_EQ(height, source->heights_[cell]);
                }
            }
        }
        // 160 square mm at 0.25 per cell are 640 cells; the margin of 70 leaves room for the
        // border cells.
        EXPECT_NEAR(copied, 16.0 * 10.0 / 0.25, 70.0) << "about the rectangle's area";
    }
}

TEST_F(ResectionEdgeTest, SideOffsetsShrinkTheCutAlongYAndX) {
    // The offsets move the sides to x 7 .. 23 and y 5 .. 15, which gives rows 10 to 29 and columns
    // 14 to 46. Row 30 lies on the upper end of the outline, which RowCrossings leaves out, while
    // CopySpan takes both end columns.
    const auto source = NumberedMesh();
    SetEdges(RectangleEdges(15.0, 10.0, 10.0, 6.0, 0.0));  // x 5 .. 25, y 4 .. 16
    SetFloat(ResectionEdge::SideLengthInput, 1.0F);
    SetFloat(ResectionEdge::SideWidthInput, 2.0F);
    ASSERT_EQ(Run(*tool_, source), 0);
    const auto cut = tool_->GetPublishedCloud();
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 60; ++column) {
            const double x = column * 0.5;
            const double y = row * 0.5;
            // Rows from y 5 up to (not with) 15, columns x 7 .. 23 both ends.
            const bool expected = y >= 5.0 && y < 15.0 && x >= 7.0 && x <= 23.0;
            EXPECT_EQ(cut->heights_[static_cast<std::size_t>(row) * 60 + column] != kEmpty, expected)
                << row << ", " << column;
        }
    }
}

TEST_F(ResectionEdgeTest, NoCutWithoutEdgesSquareCornersOrAUsablePitch) {
    const auto source = NumberedMesh();
    const auto allEmpty = [this] {
        const auto cut = tool_->GetPublishedCloud();
        return cut &&
               std::all_of(cut->heights_.begin(), cut->heights_.end(), [](float h) { return h == kEmpty; });
    };
    // 80 degrees between edges is not a part's corner; 85 is.
    auto edges = RectangleEdges(15.0, 10.0, 8.0, 5.0, 0.0);
    edges[1] = XYLine::Sloped(std::tan(80.0 * M_PI / 180.0), -20.0);
    SetEdges(edges);
    ASSERT_EQ(Run(*tool_, source), 0);
    EXPECT_TRUE(allEmpty());
    // This line crosses y 5 at about x 7.4 and y 15 at about x 8.3, near the side it replaces, so
    // there are cells left to copy.
    edges[1] = XYLine::Sloped(std::tan(85.0 * M_PI / 180.0), -80.0);
    SetEdges(edges);
    ASSERT_EQ(Run(*tool_, source), 0);
    EXPECT_FALSE(allEmpty());

    SetEdges(RectangleEdges(15.0, 10.0, 8.0, 5.0, 10.0));
    lines_[3]->SetLine(true, 1.0, 2.0, 0, 1);
    // The run still returns 0: without four usable lines the tool publishes an empty cloud rather
    // than an error.
    ASSERT_EQ(Run(*tool_, source), 0);
    EXPECT_TRUE(allEmpty()) << "an edge whose b failed";

    SetEdges(RectangleEdges(15.0, 10.0, 8.0, 5.0, 10.0));
    for (const double pitch : {0.0, -0.5, std::nan("")}) {
        SCOPED_TRACE(pitch);
        auto flat = NumberedMesh();
        // The edges are good here, so the pitch alone stops the cut, before anything is divided by
        // it.
        flat->y_pitch_ = pitch;
        ASSERT_EQ(Run(*tool_, flat), 0);
        EXPECT_TRUE(allEmpty());
    }
    EXPECT_EQ(Run(*tool_, nullptr), 2);
}

TEST_F(ResectionEdgeTest, AnnouncedWithEveryHeightInItsSixteenBitCopyAndOfferedAsAStream) {
    std::vector<std::string> announced;
    event::EventManager::Instance().mesh_serializer_callbacks.append(
        [&announced](const scan::ScanPointCloudMesh* mesh, std::shared_ptr<std::string>& out) {
            // Records the length of the 16-bit copy during the announcement, so the 400 checked
            // later shows that it was filled before the call.
            announced.push_back(std::to_string(mesh->heights16_.size()));
            out = std::make_shared<std::string>("packed " + announced.back());
        });
    auto source = MakeFlatMesh(20, 20, 1.0, 1.0, 0.0, 0.0, 500.0F);
    source->z_offset_ = 480.0;
    source->z_pitch_ = 0.01;
    // With offset 480 and pitch 0.01 this cell gets code (510 - 480) / 0.01 = 3000, the others in
    // the cut 2000. It lies inside the cut, which spans 4 to 16 both ways, while cell 0 lies
    // outside.
    source->heights_[5 * 20 + 5] = 510.0F;
    SetEdges(RectangleEdges(10.0, 10.0, 6.0, 6.0, 0.0));
    dynamic_cast<parameter::BooleanValueParameter&>(
        *tool_->GetInputParameters().at(ResectionEdge::PublishInput))
        .Value() = true;
    Refresh(*tool_);

    auto reader = AddTool<PointToPlane>();
    auto plane = AddSource(PlaneFeature::kFeatureType);
    plane->SetPlane(0.0, 0.0, 480.0);
    Bind(*reader, PointToPlane::PlaneInput, *plane);
    auto stream = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        reader->GetReferenceParameters().at(1));
    const auto offered = tool_->GetInputParameters().at(ResectionEdge::PublishInput)->GetRunTimeGuid();
    ASSERT_TRUE(stream->ActiveListItemByKey(offered));
    RunConfluence(job_);
    ASSERT_TRUE(reader->IsReferenceDataSource());
    dynamic_cast<parameter::GroupParameter&>(*reader->GetInputParameters().at(1)).SetChecked(false);
    Refresh(*reader);

    ASSERT_EQ(Run(*tool_, source), 0);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced.front(), "400");
    const auto cut = tool_->GetPublishedCloud();
    EXPECT_EQ(cut->z_offset_, 480.0);
    EXPECT_EQ(cut->heights16_[5 * 20 + 5], 3000) << "30 mm above the offset";
    EXPECT_EQ(cut->heights16_[0], 32000);
    ASSERT_TRUE(reader->GetPointCloudStreamData());
    EXPECT_EQ(*reader->GetPointCloudStreamData(), "packed 400");

    // The reader measures the cut only: the whole-cloud mode sees 510 once.
    const auto other = MakeFlatMesh(20, 20, 1.0, 1.0, 0.0, 0.0, 900.0F);
    // The cloud passed here is flat at 900, which would measure 420 above the plane; 30 and 20
    // come from the cut's 510 and 500.
    ASSERT_EQ(Run(*reader, other), 0);
    EXPECT_DOUBLE_EQ(Value(*reader, 0), 30.0);
    EXPECT_DOUBLE_EQ(Value(*reader, 1), 20.0);

    // A new working cloud after the real-time resources are dropped; the
    // cloud handed out before keeps its cut.
    tool_->ClearRealTimeResource();
    // The smaller rectangle spans 8 to 12, so cell (5, 5) is now outside: empty in the new cloud,
    // still 510 in the old one.
    SetEdges(RectangleEdges(10.0, 10.0, 2.0, 2.0, 0.0));
    ASSERT_EQ(Run(*tool_, source), 0);
    EXPECT_NE(tool_->GetPublishedCloud(), cut);
    EXPECT_EQ(cut->heights_[5 * 20 + 5], 510.0F);
    EXPECT_EQ(tool_->GetPublishedCloud()->heights_[5 * 20 + 5], kEmpty);

    // Switched off, the stream is withdrawn.
    dynamic_cast<parameter::BooleanValueParameter&>(
        *tool_->GetInputParameters().at(ResectionEdge::PublishInput))
        .Value() = false;
    // Refresh renews the cached switch first; the confluence step then finds it off and
    // unregisters the offer.
    Refresh(*tool_);
    RunConfluence(job_);
    EXPECT_FALSE(reader->IsReferenceDataSource());
}

}  // namespace
}  // namespace Quorvane::tools
