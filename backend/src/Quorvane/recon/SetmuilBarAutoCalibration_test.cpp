#include "Quorvane/recon/SetmuilBarAutoCalibration.h"

#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Quorvane::scan {
namespace {

using testing::kRadian;

constexpr double kBarStep = 0.0625;
constexpr double kGrooveWidth = 2.0;
// p1 the Z offset, p3 the expected groove width, p4 the pitch along the bar.
constexpr SetmuilBarAutoCalibration::Parameters kBarParameters{0.0, 1.5, 0.0, kGrooveWidth, 50.0};

// A bar z = tan(tilt) x + height over X -20 .. 20 with one groove 2 wide and
// 1 deep from grooveLeft, carried as codes of 0.001 mm only.
std::shared_ptr<ProfileData> BarWithGroove(double tiltDegrees, double height, double grooveLeft,
                                           bool grooved = true) {
    auto profile = std::make_shared<ProfileData>();
    profile->uniform_sampling = true;
    profile->resolution = kBarStep;
    profile->resolution_z = 0.001;
    profile->x_begin = -20.0;
    profile->x_end = 20.0;
    for (int i = 0; i <= 640; ++i) {
        const double x = -20.0 + i * kBarStep;
        const bool inGroove =
            grooved && x > grooveLeft - kBarStep / 4 && x < grooveLeft + kGrooveWidth + kBarStep / 4;
        profile->profile_data_x32.push_back(x);
        profile->profile_data_z32.push_back(std::tan(tiltDegrees * kRadian) * x + height -
                                            (inGroove ? 1.0 : 0.0));
    }
    profile->EncodeData16();
    profile->profile_data_z32.assign(profile->profile_data_z32.size(), 0.0);  // only the codes count
    return profile;
}

// Where a point lands after the levelling.
std::pair<double, double> Levelled(const SetmuilBarAutoCalibration::Levelling& levelling, double x,
                                   double z) {
    const auto& [angle, dx, dz] = levelling;
    const double a = angle * kRadian;
    return {x * std::cos(a) - z * std::sin(a) + dx, x * std::sin(a) + z * std::cos(a) + dz};
}

TEST(SetmuilBarAutoCalibration, EachProfileIsLevelledAndItsGrooveSetOnItsPlace) {
    struct Bar {
        double tilt;
        double height;
        double grooveLeft;
    };
    const Bar bars[] = {{5.0, 3.0, -1.0}, {-3.0, -2.0, -2.0}};
    ProfileGroup top{true, {}};
    for (const Bar& bar : bars) {
        std::get<1>(top).push_back(BarWithGroove(bar.tilt, bar.height, bar.grooveLeft));
    }
    std::get<1>(top).push_back(BarWithGroove(0.0, 4.0, 0.0, false));  // no groove
    auto empty = BarWithGroove(0.0, 0.0, 0.0, false);
    empty->profile_data_z.assign(empty->profile_data_z.size(), 32000);  // no line
    std::get<1>(top).push_back(empty);
    const auto before = *std::get<1>(top).front();

    SetmuilBarAutoCalibration::LevellingGroups output;
    SetmuilBarAutoCalibration::Vek({top, ProfileGroup{false, {}}}, kBarParameters, output);
    const auto& [topPresent, levelling] = std::get<0>(output);
    ASSERT_TRUE(topPresent);
    EXPECT_FALSE(std::get<0>(std::get<1>(output)));
    ASSERT_EQ(levelling.size(), 4U);
    for (std::size_t j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        const Bar& bar = bars[j];
        // The groove pulls the fitted line slightly: within 0.05 degrees and 0.1 mm.
        EXPECT_NEAR(std::get<0>(levelling[j]), -bar.tilt, 0.05);
        const double slope = std::tan(bar.tilt * kRadian);
        const double farX = -15.0;
        EXPECT_NEAR(Levelled(levelling[j], farX, slope * farX + bar.height).second, kBarParameters[1], 0.1);
        // The groove's centre (between its edge points) lands on the profile's place.
        const double centreX = bar.grooveLeft + kGrooveWidth / 2.0;
        const double centreZ = slope * centreX + bar.height - 1.0;
        EXPECT_NEAR(Levelled(levelling[j], centreX, centreZ).first, 50.0 * static_cast<double>(j), 1e-3);
    }
    // Levelled without a groove: the line's translation plus the place.
    EXPECT_NEAR(std::get<0>(levelling[2]), 0.0, 1e-9);
    EXPECT_NEAR(std::get<1>(levelling[2]), 100.0, 1e-9);
    EXPECT_NEAR(std::get<2>(levelling[2]), -4.0 + kBarParameters[1], 1e-9);
    // No line: only the place and the Z offset.
    EXPECT_EQ(levelling[3], SetmuilBarAutoCalibration::Levelling(0.0, 150.0, kBarParameters[1]));
    // The frame's profiles are not touched.
    EXPECT_EQ(std::get<1>(top).front()->profile_data_z32, before.profile_data_z32);
}

TEST(SetmuilBarAutoCalibration, GroupWithoutGridOrProfilesIsAbsent) {
    auto notUniform = BarWithGroove(0.0, 1.0, 0.0);
    notUniform->uniform_sampling = false;
    struct Case {
        const char* name;
        ProfileGroup group;
    };
    const Case cases[] = {{"absent", {false, {BarWithGroove(0.0, 1.0, 0.0)}}},
                          {"empty", {true, {}}},
                          {"first profile off the grid", {true, {notUniform, BarWithGroove(0.0, 1.0, 0.0)}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetmuilBarAutoCalibration::LevellingGroups output;
        std::get<0>(output) = {true, {}};
        SetmuilBarAutoCalibration::Vek({c.group, c.group}, kBarParameters, output);
        EXPECT_FALSE(std::get<0>(std::get<0>(output)));
        EXPECT_FALSE(std::get<0>(std::get<1>(output)));
        EXPECT_TRUE(std::get<1>(std::get<0>(output)).empty());
    }
}

// Profile entry: (frame, column along the bar, layout row = side, profile).
CalPlaneParam::Input::mapped_type OnBar(std::uint32_t column, std::uint32_t side,
                                        std::shared_ptr<ProfileData> profile) {
    return {0, column, side, std::move(profile)};
}

TEST(SetmuilBarAutoCalibration, ComputePlacesSideAByColumnAndTurnsSideB) {
    struct Sensor {
        const char* id;
        std::uint32_t column;
        double tilt;
        double height;
        double grooveLeft;
    };
    // Given out of order: the columns, not the map's order, set the places.
    const Sensor sensors[] = {
        {"a2", 2, 4.0, 1.0, -3.0}, {"a0", 0, -2.0, 2.5, 1.0}, {"a1", 1, 0.0, -1.0, -1.0}};
    CalPlaneParam::Input profiles;
    for (const Sensor& s : sensors) {
        profiles[s.id] = OnBar(s.column, 0, BarWithGroove(s.tilt, s.height, s.grooveLeft));
    }
    // Side B sees the same bar as a0 from the other side; row 2 is no side.
    profiles["b0"] = OnBar(0, 1, BarWithGroove(-2.0, 2.5, 1.0));
    profiles["other"] = OnBar(0, 2, BarWithGroove(0.0, 0.0, 0.0));
    CalPlaneParam::Output results{{"stale", {1.0, 1.0, 1.0}}};
    ASSERT_TRUE(SetmuilBarAutoCalibration::compute(profiles, kBarParameters, results));
    ASSERT_EQ(results.size(), 4U);
    for (const Sensor& s : sensors) {
        SCOPED_TRACE(s.id);
        const auto& levelling = results.at(s.id);
        EXPECT_NEAR(std::get<0>(levelling), -s.tilt,
                    0.05);  // -atan(slope), the groove pulls the fit slightly
        const double slope = std::tan(s.tilt * kRadian);
        const double centreX = s.grooveLeft + kGrooveWidth / 2.0;
        const double centreZ = slope * centreX + s.height - 1.0;
        // The groove lands on column x pitch; the bar's top on the Z offset.
        EXPECT_NEAR(Levelled(levelling, centreX, centreZ).first, s.column * kBarParameters[4], 1e-3);
        EXPECT_NEAR(Levelled(levelling, -15.0, slope * -15.0 + s.height).second, kBarParameters[1], 0.1);
    }
    const auto& [angleA, xA, zA] = results.at("a0");
    const auto& [angleB, xB, zB] = results.at("b0");
    EXPECT_DOUBLE_EQ(angleB, angleA + 180.0);
    EXPECT_DOUBLE_EQ(xB, -xA);
    EXPECT_DOUBLE_EQ(zB, -(zA - kBarParameters[1]));  // no offset on side B
}

TEST(SetmuilBarAutoCalibration, ComputeWithoutAGrooveKeepsThePlaceAndFailsWithoutALine) {
    // A groove far wider than expected is not taken: x stays column x pitch + the line's shift.
    CalPlaneParam::Input profiles{{"flat", OnBar(1, 0, BarWithGroove(0.0, 3.0, 0.0, false))}};
    CalPlaneParam::Output results;
    ASSERT_TRUE(SetmuilBarAutoCalibration::compute(profiles, kBarParameters, results));
    EXPECT_NEAR(std::get<1>(results.at("flat")), kBarParameters[4], 1e-9);

    auto noLine = BarWithGroove(0.0, 0.0, 0.0, false);
    noLine->profile_data_z.assign(noLine->profile_data_z.size(), 32000);
    auto notUniform = BarWithGroove(0.0, 1.0, 0.0);
    notUniform->uniform_sampling = false;
    struct Case {
        const char* name;
        CalPlaneParam::Input profiles;
        bool expected;
    };
    const Case cases[] = {
        {"a side-A profile without a line",
         {{"a", OnBar(0, 0, BarWithGroove(0.0, 1.0, 0.0))}, {"b", OnBar(1, 0, noLine)}},
         false},
        {"a side-B profile without a line",
         {{"a", OnBar(0, 0, BarWithGroove(0.0, 1.0, 0.0))}, {"b", OnBar(0, 1, noLine)}},
         false},
        {"side A's first profile off the grid",
         {{"a", OnBar(0, 0, notUniform)}, {"b", OnBar(0, 1, BarWithGroove(0.0, 1.0, 0.0))}},
         false},
        {"side B's first profile off the grid is skipped",
         {{"a", OnBar(0, 0, BarWithGroove(0.0, 1.0, 0.0))}, {"b", OnBar(0, 1, notUniform)}},
         true},
        {"a missing profile", {{"a", OnBar(0, 0, nullptr)}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalPlaneParam::Output out;
        EXPECT_EQ(SetmuilBarAutoCalibration::compute(c.profiles, kBarParameters, out), c.expected);
        EXPECT_EQ(out.size(), c.expected ? 1U : 0U);
    }
}

}  // namespace
}  // namespace Quorvane::scan
