// The direct road from line centres to codes against the per-point road it
// replaces on the reconstruction thread. Both must give the same profile to
// the bit: heights, codes, grid, intensity and header. The direct road does
// the same arithmetic in the same order, so nothing is allowed to differ by
// even one code.

#include "Quorvane/recon/DirectLineSampler.h"

#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"
#include "stripcam/Simulation/SceneRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace Quorvane::scan {
namespace {

using Manager = ReConstructionLightLineManager;
using Points = std::vector<ImgLightPoint>;

// A head: its geometry and image size.
struct Head {
    geometry::SensorGeometry geometry;
    std::uint32_t width;
    std::uint32_t height;
};

Head MakeHead(geometry::SensorGeometry::Layout layout) {
    return {*geometry::SensorGeometry::FromLayout(layout), layout.image_width, layout.image_height};
}

class StartedManager {
public:
    explicit StartedManager(const Head& head) : folder_(head.geometry.ExparamText()) {
        Manager::StartUp(head.width, head.height, 1);
        Manager::Instance().current_image_width_ = head.width;
    }
    ~StartedManager() { Manager::ShutDown(); }
    Manager* operator->() { return &Manager::Instance(); }
    ReconstructionImgLightLine& Reconstruction() { return *Manager::Instance().GetReconstruction(); }

private:
    testing::ExparamFolder folder_;
};

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSameValues(const std::vector<double>& a, const std::vector<double>& b, const char* name,
                      const std::string& context) {
    ASSERT_EQ(a.size(), b.size()) << name << ' ' << context;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(SameBits(a[i], b[i]))
            << name << '[' << i << "] " << a[i] << " vs " << b[i] << ' ' << context;
    }
}

void ExpectSameProfile(const ProfileData& direct, const ProfileData& reference, const std::string& context) {
    EXPECT_EQ(direct.uniform_sampling, reference.uniform_sampling) << context;
    EXPECT_EQ(direct.has_intensity, reference.has_intensity) << context;
    EXPECT_EQ(direct.has_exposure_index, reference.has_exposure_index) << context;
    for (const auto field :
         {&ProfileData::resolution, &ProfileData::resolution_x, &ProfileData::resolution_z,
          &ProfileData::x_begin, &ProfileData::x_end, &ProfileData::z_bottom, &ProfileData::z_top,
          &ProfileData::alignment_angle_x, &ProfileData::alignment_angle_y, &ProfileData::alignment_angle_z,
          &ProfileData::alignment_shift_x, &ProfileData::alignment_shift_y,
          &ProfileData::alignment_shift_z}) {
        EXPECT_TRUE(SameBits(direct.*field, reference.*field))
            << direct.*field << " vs " << reference.*field << ' ' << context;
    }
    ExpectSameValues(direct.profile_data_x32, reference.profile_data_x32, "x32", context);
    ExpectSameValues(direct.profile_data_z32, reference.profile_data_z32, "z32", context);
    ExpectSameValues(direct.y_values, reference.y_values, "y", context);
    EXPECT_EQ(direct.profile_data_z, reference.profile_data_z) << context;
    EXPECT_EQ(direct.profile_data_x, reference.profile_data_x) << context;
    EXPECT_EQ(direct.intensity, reference.intensity) << context;
    EXPECT_EQ(direct.exposure_index, reference.exposure_index) << context;
}

// Profiles kept from frame to frame, as the reconstruction thread keeps
// its own: one per road, since either road leaves header values of an
// earlier frame that its layout does not set.
struct KeptProfiles {
    std::shared_ptr<ProfileData> direct = std::make_shared<ProfileData>();
    std::shared_ptr<ProfileData> reference = std::make_shared<ProfileData>();
};

// The per-point road with its encoding, as the reconstruction thread ran it.
std::int32_t ReferenceRoad(Manager& manager, const Points& points,
                           const std::shared_ptr<ProfileData>& profile) {
    const std::int32_t done = manager.VekViaPointList(points, profile);
    if (done != 0) {
        profile->EncodeData16();
    }
    return done;
}

// One frame through both roads, into fresh profiles and into kept ones; the
// direct road takes the frame's points as `list` holds them.
void ExpectSameRoads(Manager& manager, const Points& points, const ImgLightPointList& list,
                     KeptProfiles& kept, const std::string& context) {
    auto fresh = std::make_shared<ProfileData>();
    auto reference = std::make_shared<ProfileData>();
    const std::int32_t direct = manager.Vek(list, fresh);
    const std::int32_t old = ReferenceRoad(manager, points, reference);
    ASSERT_EQ(direct, old) << context;
    ASSERT_EQ(manager.Vek(list, kept.direct), ReferenceRoad(manager, points, kept.reference)) << context;
    if (old == 0) {
        return;  // no profile to compare
    }
    ExpectSameProfile(*fresh, *reference, context);
    ExpectSameProfile(*kept.direct, *kept.reference, context + " (kept profile)");
}

// Frames of the simulated head looking at its built-in scene (plates,
// steps, a groove, a hole, a cylinder) along the belt, with the line noise
// of each frame, rows in the processor rebuild's 1/64 pixel.
std::vector<Points> HeadFrames(const Head& head, int frames) {
    QuorvaneSDK::Simulation::SceneRenderer renderer(QuorvaneSDK::Simulation::SimScene::Default(),
                                                    head.geometry);
    const QuorvaneSDK::Simulation::RenderWindow window{head.width, head.height, 0.0, 0.0};
    std::vector<Points> result;
    for (int frame = 0; frame < frames; ++frame) {
        const auto& line =
            renderer.Render(600.0 * frame / frames, window, 1.0, static_cast<std::uint64_t>(frame));
        Points points;
        for (std::size_t c = 0; c < line.rows.size(); ++c) {
            if (!std::isnan(line.rows[c])) {
                points.push_back(
                    {static_cast<float>(c), std::round(line.rows[c] * 64.0f) / 64.0f, line.intensity[c], 4});
            }
        }
        result.push_back(std::move(points));
    }
    return result;
}

// Made-up frames for the rare cases: steep and broken lines, several
// candidates per column, lists in falling or random column order, points
// with no line (1e9), off the image, not a number, or off the cell grid.
std::vector<Points> SyntheticFrames(const Head& head) {
    const geometry::SensorGeometry& geometry = head.geometry;
    const int columns = static_cast<int>(head.width);
    const float rows = static_cast<float>(head.height);
    std::vector<Points> result;
    for (const double tilt : {0.0, 8.0, -25.0, 60.0, 84.0}) {
        for (const double height : {-5.0, 20.0, 75.0}) {
            const double slope = std::tan(tilt * 0.017453292519943295);
            result.push_back(testing::LinePoints(
                geometry, [=](double x) { return slope * x + height; }, columns, 1.0 / 64.0));
        }
    }
    // A sawtooth: every few millimetres the height drops by 15 mm.
    result.push_back(testing::LinePoints(
        geometry, [](double x) { return 30.0 + 3.0 * std::fmod(x + 100.0, 5.0); }, columns, 1.0 / 64.0));
    std::mt19937 random(20261217);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const Points base = result.front();
    for (int variant = 0; variant < 40; ++variant) {
        Points points;
        for (ImgLightPoint point : base) {
            const float draw = unit(random);
            if (draw < 0.03f) {
                continue;  // a gap
            }
            point.y += (unit(random) - 0.5f) * (variant % 4 == 0 ? 12.0f : 1.0f);
            point.brightness = static_cast<std::uint8_t>(unit(random) * 255.0f);
            const float odd[] = {1e9f, -3.0f, rows * 4.0f, std::nanf(""), 1e30f};
            // One frame in three keeps one point per column, as the processor rebuild delivers it.
            if (variant % 3 == 0) {
                if (draw > 0.985f) {
                    point.y = odd[variant % 5];
                }
                points.push_back(point);
                continue;
            }
            points.push_back(point);
            if (draw > 0.9f) {  // a second candidate in the same column
                point.y += (unit(random) - 0.5f) * 40.0f;
                points.push_back(point);
            }
            if (draw > 0.985f) {
                ImgLightPoint strange = point;
                (unit(random) < 0.5f ? strange.y : strange.x) = odd[variant % 5];
                points.push_back(strange);
            }
        }
        if (variant % 5 == 1) {
            std::reverse(points.begin(), points.end());
        } else if (variant % 5 == 2) {
            std::shuffle(points.begin(), points.end(), random);
        }
        result.push_back(std::move(points));
    }
    // Lists that end at, just before and just after the end of a block of
    // the direct road, and lists with no line or a point off the grid next
    // to a block's borders (where a pair spans two blocks).
    constexpr std::size_t kBlock = DirectLineSampler::kBlockPoints;
    for (const std::size_t length : {kBlock - 1, kBlock, kBlock + 1, kBlock + 2, 2 * kBlock + 1}) {
        result.emplace_back(base.begin(),
                            base.begin() + static_cast<std::ptrdiff_t>(std::min(length, base.size())));
    }
    const float border[] = {1e9f, -3.0f, std::nanf(""), rows * 4.0f};
    for (const float row : border) {
        Points points = base;
        for (const std::size_t at : {kBlock - 1, kBlock, 2 * kBlock + 1, 3 * kBlock + 2}) {
            if (at < points.size()) {
                points[at].y = row;
            }
        }
        result.push_back(std::move(points));
    }
    // Noisy frames as a shiny part gives them: two or three candidates in
    // most columns, rows apart and of any brightness, the line's own point
    // first or last among them, and gaps.
    const std::size_t firstNoisy = result.size();
    for (int variant = 0; variant < 4; ++variant) {
        Points points;
        for (ImgLightPoint point : base) {
            const float draw = unit(random);
            if (draw < 0.05f) {
                continue;
            }
            point.y += (unit(random) - 0.5f) * 0.5f;
            point.brightness = static_cast<std::uint8_t>(100.0f + unit(random) * 155.0f);
            Points column{point};
            for (int extra = draw < 0.6f ? 1 : 2; extra > 0; --extra) {
                ImgLightPoint ghost = point;
                ghost.y += (unit(random) - 0.5f) * (variant % 2 == 0 ? 60.0f : 16.0f);
                ghost.brightness = static_cast<std::uint8_t>(unit(random) * 200.0f);
                column.push_back(ghost);
            }
            if (variant >= 2) {
                std::reverse(column.begin(), column.end());
            }
            points.insert(points.end(), column.begin(), column.end());
        }
        result.push_back(std::move(points));
    }
    // A noisy frame cut one to eight points past a block's end, every other
    // cut without its line's points: its points thinned to those that may
    // pair, eight at a time, end part way through the last eight, after a
    // run left out or a kept point.
    {
        const Points whole = result[firstNoisy];
        Points ghosts;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (i % 3 != 0) {
                ghosts.push_back(whole[i]);
            }
        }
        for (std::size_t extra = 1; extra <= 8; ++extra) {
            const Points& from = extra % 2 == 0 ? ghosts : whole;
            const std::size_t length = std::min(kBlock + extra, from.size());
            result.emplace_back(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(length));
        }
        // Past its first block, a candidate off the cell grid (or with no
        // line) within a group of eight and as the last one, or one at row
        // -0, which lies on the grid though its bits are a negative number's.
        for (const float row : {1e9f, -3.0f, std::nanf(""), rows * 4.0f, -0.0f}) {
            Points points = whole;
            for (const std::size_t at : {kBlock + 21, 3 * kBlock + 2, points.size() - 1}) {
                if (at < points.size()) {
                    points[at].y = row;
                }
            }
            result.push_back(std::move(points));
        }
    }
    // Columns of one to five candidates whose brightness falls, rises, ties
    // or comes back (a later one between two earlier ones), so a column is
    // out of order beyond its first pair, the patterns cycling across the
    // borders of eight candidates and of the blocks; rows on the line, near
    // it and far from it, equal rows too.
    {
        const std::vector<std::vector<std::uint8_t>> levels = {
            {200, 9},        {5, 9, 7},     {9, 5, 7},        {7, 7, 9}, {3, 3, 3}, {1, 2, 3, 4, 5},
            {5, 4, 3, 2, 1}, {200, 9, 200}, {40, 90, 60, 80}, {120},     {8, 8},    {10, 30, 20, 30, 10}};
        // Rows as far above the line as below it: the order decides.
        const float offsets[] = {0.0f, 2.0f, -2.0f, 24.0f, -24.0f};
        for (int variant = 0; variant < 3; ++variant) {
            Points points;
            std::size_t k = static_cast<std::size_t>(variant);
            for (const ImgLightPoint& at : base) {
                const std::vector<std::uint8_t>& column = levels[k++ % levels.size()];
                for (std::size_t c = 0; c < column.size(); ++c) {
                    ImgLightPoint point = at;
                    point.brightness = column[c];
                    point.y += offsets[(c + static_cast<std::size_t>(variant)) % std::size(offsets)];
                    points.push_back(point);
                }
            }
            result.push_back(std::move(points));
        }
        // Short lists, whose last group of eight is part full: one point,
        // then columns of two as far from the line each, the dimmer first.
        for (std::size_t columns = 2; columns <= 8 && columns <= base.size(); ++columns) {
            Points points{base[0]};
            for (std::size_t c = 1; c < columns; ++c) {
                for (const auto& [level, offset] : {std::pair{5, -2.0f}, {9, 2.0f}}) {
                    ImgLightPoint point = base[c];
                    point.brightness = static_cast<std::uint8_t>(level);
                    point.y += offset;
                    points.push_back(point);
                }
            }
            result.push_back(std::move(points));
        }
        // Columns of six candidates, each brighter than the one before, then
        // a frame of twenty columns of two: the second one's marks end at a
        // whole group of eight part way through a word of 64 candidates,
        // past which the first one's marks and candidates of earlier
        // columns are left.
        Points six, two;
        for (std::size_t c = 0; c < 64 && c < base.size(); ++c) {
            for (std::size_t k = 0; k < 6; ++k) {
                ImgLightPoint point = base[c];
                point.brightness = static_cast<std::uint8_t>(20 * (k + 1));
                point.y += offsets[k % std::size(offsets)];
                six.push_back(point);
            }
        }
        for (std::size_t c = 0; c < 20 && c < base.size(); ++c) {
            for (const auto& [level, offset] : {std::pair{9, 0.0f}, {5, 3.0f}}) {
                ImgLightPoint point = base[c];
                point.brightness = static_cast<std::uint8_t>(level);
                point.y += offset;
                two.push_back(point);
            }
        }
        result.push_back(std::move(six));
        result.push_back(std::move(two));
    }
    // Lone spikes: one point per column, every few columns one far off the
    // line, now and then two side by side, and a gap of one column.
    Points spikes = base;
    for (std::size_t i = 3; i + 2 < spikes.size(); i += 5 + i % 7) {
        spikes[i].y += (i % 2 == 0 ? 1.0f : -1.0f) * (12.0f + static_cast<float>(i % 9));
        if (i % 3 == 0) {
            spikes[i + 1].y = spikes[i].y + 1.0f;
        }
        if (i % 4 == 0) {
            spikes.erase(spikes.begin() + static_cast<std::ptrdiff_t>(i + 2));
        }
    }
    result.push_back(std::move(spikes));
    result.push_back({});
    result.push_back({base.front()});
    result.push_back({{1e9f, 10.0f, 0, 0}, base.front(), {5.0f, 1e9f, 0, 0}, base.back()});
    return result;
}

struct Setting {
    const char* name;
    std::function<void(Manager&, ReconstructionImgLightLine&)> apply;
};

std::vector<Setting> Settings() {
    const auto alignment = [](std::array<double, 6> parameters) {
        return [=](Manager& m, ReconstructionImgLightLine&) { ASSERT_TRUE(m.SetAlignmentParms(parameters)); };
    };
    return {
        {"plain", [](Manager&, ReconstructionImgLightLine&) {}},
        {"fine step", [](Manager& m, ReconstructionImgLightLine&) { m.scan_solution_ = 0.015; }},
        {"coarse step", [](Manager& m, ReconstructionImgLightLine&) { m.scan_solution_ = 0.2; }},
        {"step below one code", [](Manager& m, ReconstructionImgLightLine&) { m.scan_solution_ = 0.0005; }},
        {"shifted", alignment({0.7, 0.0, -1.3, 0.0, 0.0, 0.0})},
        {"levelled", alignment({-0.4, 0.0, 2.1, 0.0, 3.5, 0.0})},
        {"turned over", alignment({0.0, 0.0, 0.0, 0.0, 180.0, 0.0})},
        {"reversed", [](Manager&, ReconstructionImgLightLine& r) { r.reversed_ = true; }},
        {"intensity", [](Manager& m, ReconstructionImgLightLine&) { m.SetIsCollectIntensity(true); }},
        {"region of interest",
         [](Manager&, ReconstructionImgLightLine& r) {
             r.roi_active_ = true, r.roi_left_ = 24, r.roi_top_ = 8;
         }},
        {"half size", [](Manager& m, ReconstructionImgLightLine&) { m.SetDownSample(); }},
        {"continuity",
         [](Manager& m, ReconstructionImgLightLine&) { m.SetAdvanceMaterialSetting(1, 10, 128, 3); }},
        {"advanced continuity",
         [](Manager& m, ReconstructionImgLightLine&) { m.SetAdvanceMaterialSetting(1, 10, 128, 8); }},
        {"continuity, region of interest, intensity",
         [](Manager& m, ReconstructionImgLightLine& r) {
             m.SetAdvanceMaterialSetting(1, 10, 128, 3);
             m.SetIsCollectIntensity(true);
             r.roi_active_ = true, r.roi_left_ = 24, r.roi_top_ = 8;
         }},
        {"advanced continuity, region of interest, intensity",
         [](Manager& m, ReconstructionImgLightLine& r) {
             m.SetAdvanceMaterialSetting(1, 10, 128, 8);
             m.SetIsCollectIntensity(true);
             r.roi_active_ = true, r.roi_left_ = 24, r.roi_top_ = 8;
         }},
        {"advanced continuity, half size, reversed",
         [](Manager& m, ReconstructionImgLightLine& r) {
             m.SetAdvanceMaterialSetting(1, 10, 128, 8);
             m.SetDownSample();
             r.reversed_ = true;
         }},
        {"by column", [](Manager& m, ReconstructionImgLightLine&) { m.SetSampleMethod(0); }},
        {"by column, shifted, intensity",
         [](Manager& m, ReconstructionImgLightLine&) {
             m.SetSampleMethod(0);
             m.SetIsCollectIntensity(true);
             ASSERT_TRUE(m.SetAlignmentParms({0.7, 0.0, -1.3, 0.0, 0.0, 0.0}));
         }},
        {"by column, reversed, region of interest",
         [](Manager& m, ReconstructionImgLightLine& r) {
             m.SetSampleMethod(0);
             r.reversed_ = true;
             r.roi_active_ = true, r.roi_left_ = 24, r.roi_top_ = 8;
         }},
        {"by column, half size, intensity",
         [](Manager& m, ReconstructionImgLightLine&) {
             m.SetSampleMethod(0);
             m.SetDownSample();
             m.SetIsCollectIntensity(true);
         }},
        {"by column, continuity, intensity",
         [](Manager& m, ReconstructionImgLightLine&) {
             m.SetSampleMethod(0);
             m.SetAdvanceMaterialSetting(1, 10, 128, 3);
             m.SetIsCollectIntensity(true);
         }},
        {"by column, advanced continuity, reversed",
         [](Manager& m, ReconstructionImgLightLine& r) {
             m.SetSampleMethod(0);
             m.SetAdvanceMaterialSetting(1, 10, 128, 8);
             r.reversed_ = true;
         }},
        // Codes beyond their range in X, then in Z: an entry keeps neither.
        {"by column, fine X codes",
         [](Manager& m, ReconstructionImgLightLine& r) {
             m.SetSampleMethod(0);
             r.x_resolution_ = 0.001;
         }},
        {"by column, fine Z codes",
         [](Manager& m, ReconstructionImgLightLine& r) {
             m.SetSampleMethod(0);
             r.z_resolution_ = 0.0015;
         }},
        {"by column, narrower than the image",
         [](Manager& m, ReconstructionImgLightLine&) {
             m.SetSampleMethod(0);
             m.current_image_width_ /= 2;
         }},
        {"tilted", alignment({0.0, 0.0, 0.0, 2.0, 0.0, 1.0})},
        {"tilted and shifted, intensity",
         [](Manager& m, ReconstructionImgLightLine&) {
             ASSERT_TRUE(m.SetAlignmentParms({0.7, 0.0, -1.3, 2.0, 0.0, 1.0}));
             m.SetIsCollectIntensity(true);
         }},
        {"tilted, continuity, coarse step",
         [](Manager& m, ReconstructionImgLightLine&) {
             ASSERT_TRUE(m.SetAlignmentParms({0.0, 0.0, 0.0, -3.0, 0.0, 0.5}));
             m.SetAdvanceMaterialSetting(1, 10, 128, 3);
             m.scan_solution_ = 0.2;
         }},
        {"tilted, advanced continuity, reversed, intensity",
         [](Manager& m, ReconstructionImgLightLine& r) {
             ASSERT_TRUE(m.SetAlignmentParms({0.0, 0.0, 0.0, 1.0, 0.0, 0.0}));
             m.SetAdvanceMaterialSetting(1, 10, 128, 8);
             m.SetIsCollectIntensity(true);
             r.reversed_ = true;
         }},
        {"tilted, half size, fine step",
         [](Manager& m, ReconstructionImgLightLine&) {
             ASSERT_TRUE(m.SetAlignmentParms({0.0, 0.0, 0.0, 0.0, 0.0, 2.0}));
             m.SetDownSample();
             m.scan_solution_ = 0.015;
         }},
        {"tilted, by column, intensity",
         [](Manager& m, ReconstructionImgLightLine&) {
             ASSERT_TRUE(m.SetAlignmentParms({0.7, 0.0, -1.3, 2.0, 0.0, 1.0}));
             m.SetSampleMethod(0);
             m.SetIsCollectIntensity(true);
         }},
        {"tilted, by column, continuity, region of interest",
         [](Manager& m, ReconstructionImgLightLine& r) {
             ASSERT_TRUE(m.SetAlignmentParms({0.0, 0.0, 0.0, 1.0, 0.0, 0.0}));
             m.SetSampleMethod(0);
             m.SetAdvanceMaterialSetting(1, 10, 128, 3);
             r.roi_active_ = true, r.roi_left_ = 24, r.roi_top_ = 8;
         }},
        // A measuring area of no width: a grid of no point, which no pair
        // reaches (and, with intensity, no neighbour of it either).
        {"no width",
         [](Manager& m, ReconstructionImgLightLine& r) {
             r.measuring_area_[1] = r.measuring_area_[0];
             m.SetIsCollectIntensity(true);
         }},
    };
}

// The frame as the row-per-column parse hands it over when its points are
// one per column, columns rising and every entry a point: marked as a
// column walk. Other frames come as a plain list.
ImgLightPointList AsParsed(const Points& points) {
    bool walk = true;
    for (std::size_t i = 0; i < points.size(); ++i) {
        walk &= points[i].x != 1e9f && points[i].y != 1e9f && (i == 0 || points[i].x > points[i - 1].x);
    }
    ImgLightPointList list;
    const ImgLightPointList::Fields fields = list.WriteRoom(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        fields.columns[i] = points[i].x, fields.rows[i] = points[i].y;
        fields.brightness[i] = points[i].brightness, fields.widths[i] = points[i].width;
    }
    list.Written(points.size(), walk);
    return list;
}

// Every frame in every setting through both roads; with `parsed`, the
// direct road takes the frames as the parse hands them over.
void CompareOnHead(const Head& head, int headFrames, bool parsed = false) {
    std::vector<Points> frames = HeadFrames(head, headFrames);
    for (Points& frame : SyntheticFrames(head)) {
        frames.push_back(std::move(frame));
    }
    std::vector<ImgLightPointList> lists;
    std::size_t walks = 0;
    for (const Points& frame : frames) {
        lists.push_back(parsed ? AsParsed(frame) : ImgLightPointList(frame));
        walks += lists.back().ColumnWalk() ? 1 : 0;
    }
    if (parsed) {
        ASSERT_GT(walks, frames.size() / 3);
    }
    // One profile kept across every setting, as across settings changes of a run.
    KeptProfiles kept;
    for (const Setting& setting : Settings()) {
        StartedManager manager(head);
        setting.apply(*manager.operator->(), manager.Reconstruction());
        for (std::size_t f = 0; f < frames.size(); ++f) {
            ExpectSameRoads(*manager.operator->(), frames[f], lists[f], kept,
                            std::string(setting.name) + ", frame " + std::to_string(f));
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(DirectLineSampler, GivesThePerPointRoadsProfileOnHeadAndMadeUpFrames) {
    geometry::SensorGeometry::Layout layout;
    layout.usable_height = 998;
    CompareOnHead(MakeHead(layout), 60);
}

// The widest head, whose line crosses every one of its 4096 columns.
Head FullWidthHead(std::uint32_t columns = 4096) {
    geometry::SensorGeometry::Layout layout;
    layout.image_width = columns;
    layout.image_height = 1544;
    layout.usable_height = 998;
    layout.area = {-120.0, 120.0, -10.0, 20.0};
    return MakeHead(layout);
}

TEST(DirectLineSampler, GivesThePerPointRoadsProfileAcrossAFullWidthHead) {
    CompareOnHead(FullWidthHead(), 20);
    // Half the columns: each pair of neighbours reaches two grid points or more.
    CompareOnHead(FullWidthHead(2048), 10);
}

// A noisy frame around a line: now and then a lost column, and one or two
// ghosts in every column it keeps, up to half `spread` rows off and of any
// brightness.
Points NoisyAround(const Points& line, std::mt19937& random, float spread) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Points noisy;
    for (const ImgLightPoint& point : line) {
        const float draw = unit(random);
        if (draw < 0.05f) {
            continue;  // a lost column
        }
        noisy.push_back(point);
        for (int extra = draw < 0.6f ? 1 : 2; extra > 0; --extra) {
            ImgLightPoint ghost = point;
            ghost.y += (unit(random) - 0.5f) * spread;
            ghost.brightness = static_cast<std::uint8_t>(unit(random) * 255.0f);
            noisy.push_back(ghost);
        }
    }
    return noisy;
}

// Over shared columns the choice's marks take the candidates' columns and
// rows as 16-bit numbers; a frame with a column past what they take (in a
// later block: every block before fits) is chosen without them. Heads
// whose line ends just before that column, just past it, and far past it
// (past the columns the marks keep around a frame); ghosts brighter than
// the line's point now and then, so the sort reorders many columns;
// through both continuity strategies.
TEST(DirectLineSampler, ChoosesSharedColumnsPastTheMarksRangeAsThePerPointRoad) {
    struct Width {
        std::uint32_t columns;
        float lastAtLeast;  // the line's last column
    };
    for (const Width width : {Width{8192, 8100.0f}, Width{8240, 8192.0f}, Width{33068, 20500.0f}}) {
        const Head head = FullWidthHead(width.columns);
        const Points line = testing::LinePoints(
            head.geometry, [](double x) { return 5.0 + 0.04 * x; }, static_cast<int>(width.columns),
            1.0 / 64.0);
        ASSERT_GE(line.back().x, width.lastAtLeast) << width.columns;
        ASSERT_LT(line.back().x, width.columns == 8192 ? 8192.0f : 1e9f);
        std::mt19937 random(width.columns);
        const Points noisy = NoisyAround(line, random, 40.0f);
        for (const std::int32_t strategy : {3, 8}) {
            StartedManager manager(head);
            manager->SetAdvanceMaterialSetting(1, 10, 128, strategy);
            KeptProfiles kept;
            ExpectSameRoads(*manager.operator->(), noisy, ImgLightPointList(noisy), kept,
                            std::to_string(width.columns) + " columns, strategy " + std::to_string(strategy));
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

// Noisy frames whose candidates are often as bright as one another (the
// camera's brightness has 256 levels), before and after lost columns: each
// continuity strategy takes among equals what the per-point road takes.
TEST(DirectLineSampler, ChoosesAmongEquallyBrightCandidatesAsThePerPointRoad) {
    const Head head = FullWidthHead(2048);
    const Points line = testing::LinePoints(
        head.geometry, [](double x) { return 5.0 + 0.04 * x; }, 2048);
    for (const std::int32_t strategy : {3, 8}) {
        StartedManager manager(head);
        manager->SetAdvanceMaterialSetting(1, 10, 128, strategy);
        KeptProfiles kept;
        std::mt19937 random(20261220 + static_cast<std::uint32_t>(strategy));
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int frame = 0; frame < 40; ++frame) {
            Points noisy;
            for (ImgLightPoint point : line) {
                const float draw = unit(random);
                if (draw < 0.08f) {
                    continue;  // a lost column
                }
                point.y += (unit(random) - 0.5f) * 0.5f;
                noisy.push_back(point);
                for (int extra = draw < 0.6f ? 1 : 2; extra > 0; --extra) {
                    ImgLightPoint ghost = point;
                    ghost.y += (unit(random) - 0.5f) * 30.0f;
                    // The line's own brightness half the time.
                    ghost.brightness = unit(random) < 0.5f ? point.brightness
                                                           : static_cast<std::uint8_t>(unit(random) * 255.0f);
                    noisy.push_back(ghost);
                }
            }
            ExpectSameRoads(*manager.operator->(), noisy, ImgLightPointList(noisy), kept,
                            "strategy " + std::to_string(strategy) + ", frame " + std::to_string(frame));
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

struct NamedFrame {
    const char* name;
    Points points;
};

// The frames through both roads at grid steps whose pairs of neighbours
// reach one or two, two or three, three or four and four or five grid
// points, in every continuity strategy, over the whole measuring area and
// one that ends inside the line.
void CompareAtSteps(const Head& head, const std::vector<NamedFrame>& frames, bool parsed,
                    const std::vector<double>& steps = {0.1, 0.05, 0.04, 0.033, 0.025}) {
    struct Area {
        const char* name;
        double left, right;
    };
    const Area areas[] = {{"whole area", -120.0, 120.0}, {"area ending inside the line", -37.31, 41.777}};
    for (const double step : steps) {
        for (const std::int32_t strategy : {1, 3, 8}) {
            for (const Area& area : areas) {
                StartedManager manager(head);
                manager->scan_solution_ = step;
                manager->SetAdvanceMaterialSetting(1, 10, 128, strategy);
                manager.Reconstruction().measuring_area_[0] = area.left;
                manager.Reconstruction().measuring_area_[1] = area.right;
                KeptProfiles kept;
                for (const NamedFrame& frame : frames) {
                    const ImgLightPointList list =
                        parsed ? AsParsed(frame.points) : ImgLightPointList(frame.points);
                    ExpectSameRoads(*manager.operator->(), frame.points, list, kept,
                                    std::string(frame.name) + ", step " + std::to_string(step) +
                                        ", strategy " + std::to_string(strategy) + ", " + area.name);
                    if (::testing::Test::HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

// Lines across 2048 columns, one point per column: straight, wavy, leaving
// the grid at its ends or inside a block, with gaps, a row far off, points
// bunched onto a neighbour's column, a point given twice, a few points only,
// the line twice over;
// and on a deep head (many millimetres per row) steep ramps, where the
// columns spread the line unevenly: pairs of every reach, one grid point to
// five and more, side by side in a block, and pairs that jump up or down.
void CompareSparseLines(bool parsed) {
    const Head head = FullWidthHead(2048);
    const int columns = static_cast<int>(head.width);
    const Points line = testing::LinePoints(
        head.geometry, [](double x) { return 5.0 + 0.04 * x; }, columns, 1.0 / 64.0);
    std::vector<NamedFrame> frames = {{"straight", line}};
    frames.push_back({"wavy", testing::LinePoints(
                                  head.geometry, [](double x) { return 5.0 + 0.9 * std::sin(x / 7.0); },
                                  columns, 1.0 / 64.0)});
    frames.push_back(
        {"a step", testing::LinePoints(
                       head.geometry, [](double x) { return x < 10.0 ? 0.0 : 12.0; }, columns, 1.0 / 64.0)});
    Points gaps = line;
    for (const std::size_t at : {700u, 300u, 40u}) {
        gaps.erase(gaps.begin() + static_cast<std::ptrdiff_t>(at));
    }
    frames.push_back({"gaps", gaps});
    Points broken = line;
    broken[600].y += 40.0f;
    frames.push_back({"a row far off", broken});
    // A point on its neighbour (no width), and one whose column repeats
    // its neighbour's.
    Points bunched = line;
    bunched[900].x = bunched[899].x, bunched[900].y = bunched[899].y;
    bunched[1200].x = bunched[1201].x;
    frames.push_back({"bunched", bunched});
    // A point given twice: a pair of no width amid pairs that keep to the
    // row, within a block, at a block's first pair and at its last.
    Points repeated = line;
    for (const std::size_t at : {1023u, 768u, 900u}) {
        repeated.insert(repeated.begin() + static_cast<std::ptrdiff_t>(at), repeated[at]);
    }
    frames.push_back({"a point given twice", repeated});
    frames.push_back({"inside", Points(line.begin() + 300, line.end() - 300)});
    // The line twice over, the second time lower: its rows reach grid points
    // the first one holds, which keep the larger height.
    Points twice = line;
    const Points lower = testing::LinePoints(
        head.geometry, [](double x) { return 3.0 + 0.04 * x; }, columns, 1.0 / 64.0);
    twice.insert(twice.end(), lower.begin(), lower.end());
    frames.push_back({"the line twice, the second time lower", twice});
    frames.push_back({"a few points", Points(line.begin() + 500, line.begin() + 503)});
    CompareAtSteps(head, frames, parsed);
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    geometry::SensorGeometry::Layout deep;
    deep.image_width = 2048;
    deep.image_height = 1544;
    deep.usable_height = 998;
    deep.area = {-120.0, 120.0, -10.0, 300.0};
    const Head deepHead = MakeHead(deep);
    const auto ramp = [](double x) { return 150.0 + 5.0 * std::clamp(x, -20.0, 20.0); };
    std::vector<NamedFrame> deepFrames = {
        {"a steep ramp", testing::LinePoints(deepHead.geometry, ramp, columns, 1.0 / 64.0)}};
    // A ramp as steep falling from where the other starts: pairs that jump
    // down next to pairs that keep to the row.
    const auto fall = [](double x) { return 50.0 - 5.0 * std::clamp(x + 20.0, 0.0, 11.0); };
    deepFrames.push_back(
        {"a steep ramp falling", testing::LinePoints(deepHead.geometry, fall, columns, 1.0 / 64.0)});
    CompareAtSteps(deepHead, deepFrames, parsed, {0.1, 0.05, 0.04, 0.033, 0.025, 0.15, 0.2});
}

TEST(DirectLineSampler, GivesThePerPointRoadsProfileWherePairsReachSeveralGridPoints) {
    CompareSparseLines(false);
    CompareSparseLines(true);
}

// Strategy 3 keeps a line with no break as the list holds it but the
// midpoint where it first repairs the line, which takes its neighbours'
// row and brightness and its own point's millimetres: the line falls two
// or three rows a column (no repair) down to candidate `level` and runs
// level after it, at the first pairs, further in, and at the point two
// blocks share (the line falling into the measuring area there), with and
// without intensity.
TEST(DirectLineSampler, GivesThePerPointRoadsProfileWhereTheContinuityChoiceRepairsALineWithNoBreak) {
    const Head head = FullWidthHead(2048);
    const float levelRow = 500.25f;
    for (const int level : {0, 1, 2, 3, 17, 40, 255, 256, 257}) {
        // From well inside the measuring area (its first columns lie outside).
        Points points;
        for (int c = 100; c < static_cast<int>(head.width) - 100; ++c) {
            const int before = std::max(level - (c - 100), 0);
            const float row = levelRow + static_cast<float>(before / 2 * 5 + before % 2 * 3);
            points.push_back({static_cast<float>(c), row, static_cast<std::uint8_t>(40 + c * 53 % 200), 4});
        }
        for (const bool intensity : {false, true}) {
            StartedManager manager(head);
            manager->SetAdvanceMaterialSetting(1, 10, 128, 3);
            manager->SetIsCollectIntensity(intensity);
            KeptProfiles kept;
            const std::string what = "level from " + std::to_string(level) + (intensity ? ", intensity" : "");
            ExpectSameRoads(*manager.operator->(), points, AsParsed(points), kept, what);
            ExpectSameRoads(*manager.operator->(), points, ImgLightPointList(points), kept,
                            what + ", listed");
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

// A column walk is kept as it is, unlisted, only where it runs on from end
// to end: a line one candidate per column, a row up every third column and
// down again, as parsed, with one fault from a place on or at it alone: a
// row step at and next to each strategy's break, a lost column, a lone
// outlier, a point off the cell grid, a second candidate in a column (no
// walk then); at the first pairs, at the eight-candidate steps, past the
// candidates the choice decides from, at the point two blocks share and in
// the part-full last group of a line that ends inside the measuring area;
// each strategy, with intensity and in a region of interest.
TEST(DirectLineSampler, GivesThePerPointRoadsProfileOnColumnWalksThatRunOnOrBreakOnce) {
    const Head head = FullWidthHead(2048);
    enum class Kind { kStep, kLone, kOff, kTwice };
    struct Fault {
        const char* name;
        Kind kind;
        // Columns past the next one and rows added from the place on (a
        // step) or at it alone.
        std::int32_t columns;
        float rows;
    };
    const Fault faults[] = {
        {"none", Kind::kStep, 0, 0.0f},
        {"4 rows up", Kind::kStep, 0, 4.0f},
        {"4 rows down", Kind::kStep, 0, -4.0f},
        {"5 rows up", Kind::kStep, 0, 5.0f},
        {"5 rows down", Kind::kStep, 0, -5.0f},
        {"10 rows up", Kind::kStep, 0, 10.0f},
        {"11 rows up", Kind::kStep, 0, 11.0f},
        {"11 rows down", Kind::kStep, 0, -11.0f},
        {"a lost column", Kind::kStep, 1, 0.0f},
        {"an outlier 6 rows up", Kind::kLone, 0, 6.0f},
        {"an outlier 12 rows down", Kind::kLone, 0, -12.0f},
        {"off the grid", Kind::kOff, 0, 0.0f},
        {"a second candidate", Kind::kTwice, 0, 0.0f},
    };
    struct Setting {
        const char* name;
        bool intensity, roi;
    };
    const Setting settings[] = {{"plain", false, false}, {"intensity", true, false}, {"region", false, true}};
    // From and to well inside the measuring area, seven in the last group.
    const int first = 100, count = 1007;
    for (const Setting& setting : settings) {
        for (const std::int32_t strategy : {3, 8}) {
            StartedManager manager(head);
            manager->SetAdvanceMaterialSetting(1, 10, 128, strategy);
            manager->SetIsCollectIntensity(setting.intensity);
            if (setting.roi) {
                ReconstructionImgLightLine& r = manager.Reconstruction();
                r.roi_active_ = true, r.roi_left_ = 24, r.roi_top_ = 8;
            }
            KeptProfiles kept;
            for (const Fault& fault : faults) {
                for (const int at :
                     {0, 1, 2, 7, 8, 9, 63, 64, 65, 256, 257, count - 7, count - 5, count - 1}) {
                    // A pair ends at every point but the first; a line without a fault is one frame.
                    const bool none = fault.kind == Kind::kStep && fault.columns == 0 && fault.rows == 0.0f;
                    if ((at == 0 && fault.kind != Kind::kOff) || (none && at != 1)) {
                        continue;
                    }
                    Points points;
                    for (int k = 0; k < count; ++k) {
                        const bool after = fault.kind == Kind::kStep ? k >= at : k == at;
                        const int column = first + k + (after ? fault.columns : 0);
                        const float row =
                            k == at && fault.kind == Kind::kOff
                                ? -40.0f
                                : 500.25f + static_cast<float>(k % 6 / 3) + (after ? fault.rows : 0.0f);
                        const auto level = static_cast<std::uint8_t>(40 + k * 53 % 200);
                        points.push_back({static_cast<float>(column), row, level, 4});
                        if (k == at && fault.kind == Kind::kTwice) {
                            points.push_back({static_cast<float>(column), row + 30.0f, 250, 4});
                        }
                    }
                    const ImgLightPointList list = AsParsed(points);
                    const std::string what = std::string(setting.name) + ", strategy " +
                                             std::to_string(strategy) + ", " + fault.name + " at " +
                                             std::to_string(at);
                    ASSERT_EQ(list.ColumnWalk(), fault.kind != Kind::kTwice) << what;
                    ExpectSameRoads(*manager.operator->(), points, list, kept, what);
                    if (::testing::Test::HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

// One sampler while the grid changes from frame to frame (the step, either
// end of the measuring area or both, the X shift, each alone, and back
// again): the
// grid X it keeps between frames follows every change.
TEST(DirectLineSampler, GivesThePerPointRoadsProfileAsTheGridChangesBetweenFrames) {
    const Head head = FullWidthHead(2048);
    const Points line = testing::LinePoints(
        head.geometry, [](double x) { return 5.0 + 0.04 * x; }, static_cast<int>(head.width), 1.0 / 64.0);
    struct Grid {
        double step, left, right, shiftX;
    };
    const Grid grids[] = {
        {0.05, -120.0, 120.0, 0.0},  {0.05, -120.0, 120.0, 0.0},  {0.06, -120.0, 120.0, 0.0},
        {0.05, -120.0, 120.0, 0.0},  {0.05, -119.5, 120.5, 0.0},  {0.05, -37.31, 120.0, 0.0},
        {0.05, -37.31, 41.777, 0.0}, {0.05, -37.31, 41.777, 0.3}, {0.05, -37.31, 120.0, 0.3},
        {0.05, -37.31, 120.0, -0.3}, {0.04, -120.0, 120.0, 0.0},  {0.05, -120.0, 120.0, 0.0}};
    StartedManager manager(head);
    manager->SetAdvanceMaterialSetting(1, 10, 128, 1);
    KeptProfiles kept;
    for (const Grid& grid : grids) {
        manager->scan_solution_ = grid.step;
        manager.Reconstruction().measuring_area_[0] = grid.left;
        manager.Reconstruction().measuring_area_[1] = grid.right;
        manager.Reconstruction().shift_x_ = grid.shiftX;
        ExpectSameRoads(*manager.operator->(), line, ImgLightPointList(line), kept,
                        "step " + std::to_string(grid.step) + ", area " + std::to_string(grid.left) + " to " +
                            std::to_string(grid.right) + ", X shift " + std::to_string(grid.shiftX));
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

// The portable build of the loops, which a processor without 256-bit
// vectors runs, gives the same profiles too.
class PortableRoad {
public:
    PortableRoad() : was_(DirectLineSampler::UsePortableRoad(true)) {}
    ~PortableRoad() { DirectLineSampler::UsePortableRoad(was_); }
    PortableRoad(const PortableRoad&) = delete;
    PortableRoad& operator=(const PortableRoad&) = delete;

private:
    bool was_;
};

TEST(DirectLineSampler, GivesThePerPointRoadsProfileInItsPortableBuild) {
    const PortableRoad portable;
    geometry::SensorGeometry::Layout layout;
    layout.usable_height = 998;
    CompareOnHead(MakeHead(layout), 20);
    CompareOnHead(FullWidthHead(), 5, true);
    CompareOnHead(FullWidthHead(2048), 5);
    CompareSparseLines(true);
}

// Noisy frames around lines steep enough that the points a continuity
// strategy chooses change affine cell (16 rows or columns) at every place of
// a group of eight, with lost columns and now and then a ghost near enough
// to be chosen, alone in its cell; in each setting that moves the pixels
// onto the sensor, every strategy takes what the per-point road takes, in
// both builds. The frames, cut to lengths of their own, end their last block
// anywhere in a group.
TEST(DirectLineSampler, ConvertsChosenPointsAcrossCellChangesAsThePerPointRoad) {
    const Head head = FullWidthHead(2048);
    struct Line {
        const char* name;
        std::function<double(double)> height;
    };
    const Line lines[] = {{"ramp", [](double x) { return 5.0 + 0.1 * x; }},
                          {"wave", [](double x) { return 5.0 + 8.0 * std::sin(x / 10.0); }},
                          {"steep wave", [](double x) { return 5.0 + 10.0 * std::sin(x / 3.0); }}};
    const std::vector<Setting> settings = {
        {"plain", [](Manager&, ReconstructionImgLightLine&) {}},
        {"reversed", [](Manager&, ReconstructionImgLightLine& r) { r.reversed_ = true; }},
        {"region of interest, intensity",
         [](Manager& m, ReconstructionImgLightLine& r) {
             m.SetIsCollectIntensity(true);
             r.roi_active_ = true, r.roi_left_ = 24, r.roi_top_ = 8;
         }},
        {"half size", [](Manager& m, ReconstructionImgLightLine&) { m.SetDownSample(); }},
    };
    const auto compare = [&](const char* build) {
        for (const Line& line : lines) {
            const Points points = testing::LinePoints(head.geometry, line.height, 2048, 1.0 / 64.0);
            std::mt19937 random(20261221);
            std::vector<Points> frames;
            for (int frame = 0; frame < 12; ++frame) {
                Points noisy = NoisyAround(points, random, frame % 2 == 0 ? 40.0f : 8.0f);
                noisy.resize(noisy.size() - static_cast<std::size_t>(frame) * 37);
                frames.push_back(std::move(noisy));
            }
            for (const Setting& setting : settings) {
                for (const std::int32_t strategy : {3, 8}) {
                    StartedManager manager(head);
                    setting.apply(*manager.operator->(), manager.Reconstruction());
                    manager->SetAdvanceMaterialSetting(1, 10, 128, strategy);
                    KeptProfiles kept;
                    for (std::size_t f = 0; f < frames.size(); ++f) {
                        ExpectSameRoads(*manager.operator->(), frames[f], ImgLightPointList(frames[f]), kept,
                                        std::string(build) + ", " + line.name + ", " + setting.name +
                                            ", strategy " + std::to_string(strategy) + ", frame " +
                                            std::to_string(f));
                        if (::testing::Test::HasFatalFailure()) {
                            return;
                        }
                    }
                }
            }
        }
    };
    compare("256-bit build");
    const PortableRoad portable;
    compare("portable build");
}

// Points off the cell grid take no part in the continuity choice: a frame
// with them gives the profile of the frame without them, on either road.
TEST(DirectLineSampler, LeavesPointsOffTheGridOutOfTheContinuityChoice) {
    geometry::SensorGeometry::Layout layout;
    layout.usable_height = 998;
    const Head head = MakeHead(layout);
    const Points line = testing::LinePoints(
        head.geometry, [](double x) { return 12.0 + 0.1 * x; }, static_cast<int>(head.width), 1.0 / 64.0);
    ASSERT_GT(line.size(), 100u);
    // Off the grid before the line's first column, within it and after it.
    Points withStrays = line;
    withStrays.insert(withStrays.begin(), {line.front().x, -40.0f, 250, 4});
    withStrays.insert(withStrays.begin() + 50, {line[49].x, static_cast<float>(head.height) * 4.0f, 250, 4});
    withStrays.push_back({line.back().x, std::nanf(""), 250, 4});
    for (const std::int32_t strategy : {3, 8}) {
        StartedManager manager(head);
        manager->SetAdvanceMaterialSetting(1, 10, 128, strategy);
        manager->SetIsCollectIntensity(true);
        auto clean = std::make_shared<ProfileData>();
        ASSERT_EQ(ReferenceRoad(*manager.operator->(), line, clean), 1);
        for (const bool direct : {false, true}) {
            auto strays = std::make_shared<ProfileData>();
            ASSERT_EQ(direct ? manager->Vek(withStrays, strays)
                             : ReferenceRoad(*manager.operator->(), withStrays, strays),
                      1);
            const std::string context =
                "strategy " + std::to_string(strategy) + (direct ? ", direct road" : ", per-point road");
            ExpectSameProfile(*strays, *clean, context);
        }
    }
}

// A column walk forward without intensity is read straight from the list's
// arrays, every other setting gathers from them: the same profile either way.
TEST(DirectLineSampler, GivesThePerPointRoadsProfileFromParsedLists) {
    geometry::SensorGeometry::Layout layout;
    layout.usable_height = 998;
    CompareOnHead(MakeHead(layout), 30, true);
    CompareOnHead(FullWidthHead(), 10, true);
    // Half the columns, as the parse hands them over: a sparse line read in place.
    CompareOnHead(FullWidthHead(2048), 10, true);
}

// Settings the direct road does not serve keep the per-point road; tilted
// frames and placement by column are its own.
TEST(DirectLineSampler, ServesEverySamplingOfAGridOrByColumn) {
    geometry::SensorGeometry::Layout layout;
    layout.usable_height = 998;
    const Head head = MakeHead(layout);
    StartedManager manager(head);
    const Points points = testing::LinePoints(
        head.geometry, [](double) { return 10.0; }, 2048, 1.0 / 64.0);
    ReconstructionImgLightLine& r = manager.Reconstruction();
    DirectLineSampler sampler;
    for (const auto& [method, strategy] : {std::pair{1, 1}, {0, 1}, {0, 3}, {0, 8}}) {
        ProfileData profile;
        EXPECT_EQ(sampler.Sample(r, points, profile, 0.05, method, strategy, false, head.width), 1) << method;
        EXPECT_FALSE(profile.profile_data_z.empty()) << method;
    }
    {
        ProfileData untouched;
        EXPECT_EQ(sampler.Sample(r, points, untouched, 0.05, 2, 1, false, head.width),
                  DirectLineSampler::kNotServed);
        EXPECT_TRUE(untouched.profile_data_z32.empty());
    }
    ProfileData untouched;
    EXPECT_EQ(sampler.Sample(r, points, untouched, 0.0001, 1, 1, false, head.width),
              DirectLineSampler::kNotServed);
    // Continuity strategies and several candidates in a column are its own.
    Points twoInAColumn = points;
    twoInAColumn.insert(twoInAColumn.begin() + 100, twoInAColumn[100]);
    for (const std::int32_t strategy : {1, 3, 8}) {
        ProfileData chosen;
        EXPECT_EQ(sampler.Sample(r, twoInAColumn, chosen, 0.05, 1, strategy, false, head.width), 1)
            << strategy;
        EXPECT_FALSE(chosen.profile_data_z.empty()) << strategy;
    }
    ASSERT_TRUE(manager->SetAlignmentParms({0.0, 0.0, 0.0, 1.0, 0.0, 0.0}));
    ASSERT_TRUE(r.IsRotating());
    for (const std::int32_t method : {0, 1}) {
        ProfileData profile;
        EXPECT_EQ(sampler.Sample(r, points, profile, 0.05, method, 1, false, head.width), 1) << method;
        EXPECT_FALSE(profile.profile_data_z.empty()) << method;
    }
    auto tilted = std::make_shared<ProfileData>();
    manager->SetIsCollectIntensity(false);
    ASSERT_EQ(manager->Vek(points, tilted), 1);
    std::size_t coded = 0;
    for (const std::int16_t code : tilted->profile_data_z) {
        coded += code != SInvalidValue16 ? 1 : 0;
    }
    EXPECT_GT(coded, 1000u);
    // Back level, the direct road takes the tilted frame's profile with its
    // Y values and gives what the per-point road gives.
    ASSERT_NE(std::count(tilted->y_values.begin(), tilted->y_values.end(), 0.0),
              static_cast<std::ptrdiff_t>(tilted->y_values.size()));
    ASSERT_TRUE(manager->SetAlignmentParms({0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
    ASSERT_EQ(manager->Vek(points, tilted), 1);
    auto level = std::make_shared<ProfileData>();
    ASSERT_EQ(ReferenceRoad(*manager.operator->(), points, level), 1);
    ExpectSameValues(tilted->y_values, level->y_values, "y", "after a tilted frame");
    ExpectSameValues(tilted->profile_data_z32, level->profile_data_z32, "z32", "after a tilted frame");
    EXPECT_EQ(tilted->profile_data_z, level->profile_data_z);
}

// Codes round half away from zero and stop at the code range, exactly as
// the profile's own encoding rounds them, at the edges where a one-step
// rounding could slip: halves, the doubles just below them, the range
// limit, numbers past what an integer holds, and what is no number. Each
// height fills the eight-lane part and the one-at-a-time rest. Both builds
// of the loops.
void ExpectCodesAsTheProfilesOwnEncoding() {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kBelowHalf = 0.5 - 0x1p-54;
    constexpr std::int16_t kNone = SInvalidValue16;
    struct Edge {
        double value;  // in codes, at no shift and one code per millimetre
        std::int16_t code;
    };
    const Edge edges[] = {
        {0.0, 0},
        {-0.0, 0},
        {0x1p-1074, 0},
        {kBelowHalf, 0},
        {-kBelowHalf, 0},
        {0.5, 1},
        {-0.5, -1},
        {1.0 - 0x1p-53, 1},
        {1.5 - 0x1p-52, 1},
        {1.5, 2},
        {-1.5, -2},
        {2.5, 3},
        {-2.5, -3},
        {12345.5 - 0x1p-39, 12345},
        {29999.5, 30000},
        {-29999.5, -30000},
        {30000.0, 30000},
        {-30000.0, -30000},
        {30000.49999999999, 30000},
        {-30000.49999999999, -30000},
        {30000.5 - 0x1p-38, 30000},
        {-(30000.5 - 0x1p-38), -30000},
        {30000.5, kNone},
        {-30000.5, kNone},
        {30001.0, kNone},
        {32000.0, kNone},
        {-32000.0, kNone},
        {-31999.5, kNone},
        {32000.5, kNone},
        {-32767.5, kNone},
        {InvalidValue, kNone},
        {-InvalidValue, kNone},
        {2147483648.5, kNone},
        {-2147483649.0, kNone},
        // Where the conversion or the narrowing to 16 bits could wrap.
        {2147483647.0, kNone},
        {-2147483648.0, kNone},
        {-2147483648.5, kNone},
        {65541.0, kNone},
        {-65531.0, kNone},
        {4294967301.0, kNone},
        {-4294967291.0, kNone},
        {0x1p52 - 0.5, kNone},
        {1e300, kNone},
        {std::numeric_limits<double>::quiet_NaN(), kNone},
        {kInf, kNone},
        {-kInf, kNone},  // a grid point no pair reached
    };
    constexpr std::size_t kCopies = 13;
    for (const Edge& edge : edges) {
        ProfileData exact;
        exact.uniform_sampling = true;
        exact.resolution_z = 1.0;
        DirectLineSampler::EncodeHeights(std::vector<double>(kCopies, edge.value), exact);
        ASSERT_EQ(exact.profile_data_z.size(), kCopies);
        ProfileData reference = exact;
        ASSERT_TRUE(reference.EncodeData16());
        for (std::size_t i = 0; i < kCopies; ++i) {
            const double height = edge.value == -kInf ? InvalidValue : edge.value;
            EXPECT_TRUE(SameBits(exact.profile_data_z32[i], height) || std::isnan(edge.value)) << edge.value;
            EXPECT_EQ(exact.profile_data_z[i], edge.code) << edge.value << " at " << i;
            EXPECT_EQ(reference.profile_data_z[i], edge.code) << edge.value << " at " << i;
        }
        // Shifted and finer codes: whatever the arithmetic makes of them,
        // the codes are the profile's own encoding's.
        ProfileData shifted;
        shifted.uniform_sampling = true;
        shifted.resolution_z = 0.25;
        shifted.alignment_shift_z = -2.5;
        DirectLineSampler::EncodeHeights(std::vector<double>(kCopies, -2.5 + edge.value * 0.25), shifted);
        ProfileData shiftedReference = shifted;
        ASSERT_TRUE(shiftedReference.EncodeData16());
        EXPECT_EQ(shifted.profile_data_z, shiftedReference.profile_data_z) << edge.value;
    }
    // Every half across the code range and beyond it, with its neighbouring
    // doubles on both sides.
    ProfileData halves;
    halves.uniform_sampling = true;
    halves.resolution_z = 1.0;
    std::vector<double> nearHalves;
    for (int whole = -30002; whole <= 30002; ++whole) {
        const double half = whole + 0.5;
        nearHalves.insert(nearHalves.end(), {std::nextafter(half, -kInf), half, std::nextafter(half, kInf)});
    }
    DirectLineSampler::EncodeHeights(nearHalves, halves);
    ProfileData halvesReference = halves;
    ASSERT_TRUE(halvesReference.EncodeData16());
    EXPECT_EQ(halves.profile_data_z, halvesReference.profile_data_z);
    // Y values left by another road, wherever they sit, come out +0.0.
    for (const double left : {-0.0, 0x1p-1074, 1.0, std::numeric_limits<double>::quiet_NaN()}) {
        for (std::size_t at = 0; at < kCopies; ++at) {
            ProfileData leftOver;
            leftOver.y_values.assign(kCopies, 0.0);
            leftOver.y_values[at] = left;
            DirectLineSampler::EncodeHeights(std::vector<double>(kCopies, 1.0), leftOver);
            ASSERT_EQ(leftOver.y_values.size(), kCopies);
            for (const double y : leftOver.y_values) {
                EXPECT_TRUE(SameBits(y, 0.0)) << left << " at " << at;
            }
        }
    }
    // Without a Z resolution only the heights are written.
    ProfileData heightsOnly;
    DirectLineSampler::EncodeHeights({1.25, -kInf, 3.0, 4.0, -kInf}, heightsOnly);
    EXPECT_EQ(heightsOnly.profile_data_z32,
              (std::vector<double>{1.25, InvalidValue, 3.0, 4.0, InvalidValue}));
    EXPECT_TRUE(heightsOnly.profile_data_z.empty());
}

TEST(DirectLineSampler, CodesRoundAsTheProfilesOwnEncodingAtEveryEdge) {
    ExpectCodesAsTheProfilesOwnEncoding();
    SCOPED_TRACE("portable build");
    const PortableRoad portable;
    ExpectCodesAsTheProfilesOwnEncoding();
}

}  // namespace
}  // namespace Quorvane::scan
