#pragma once

// Where the laser line lies in each column of a camera image: either picked
// among the line points the sensor sent with the image, or found in the
// image's bytes. Both give (column, row) pairs; row 0 marks a column without
// a line point. The pick among several candidates of a column follows the
// sensor's spot selection mode, so the view shows what the sensor would pick.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvane::command {
struct LightPoint;
}

namespace Quorvane::visual {

// The sensor's laser-spot settings that travel with an image.
struct LaserSpotSettings {
    std::int32_t threshold = 0;
    std::int32_t width_max = 0;
    std::int32_t selection = 0;
    std::int32_t width_min = 0;
};

struct ImageSize {
    float width = 0;
    float height = 0;
};

// A spot found in one image column.
struct ColumnSpot {
    std::int32_t intensity = 0;  // mean of the running averages over the spot
    std::int32_t width = 0;      // rows
    float row = 0;               // sub-pixel
    float column = 0;
};

struct ColumnPoint {
    std::int32_t column = 0;
    float row = 0;
};

// A candidate of the continuity walks.
struct LinePoint {
    std::int32_t column = 0;
    float row = 0;
    std::int32_t intensity = 0;
};

// The running values of one column, for rows 3 to height - 4 (index j - 3):
// the 7-row average (integer division) and the difference byte(j + 3) -
// byte(j - 3). Empty for images under 7 rows.
void ColumnWindows(const std::uint8_t* pixels, int width, int height, int column, std::vector<int>& averages,
                   std::vector<int>& differences);

// Spots of every column, ordered by column, then by row. Nothing when the
// size is not a whole positive image or the bytes are fewer than it holds.
void DetectColumnSpots(ImageSize size, const std::uint8_t* pixels, std::size_t count,
                       std::vector<ColumnSpot>& spots, const LaserSpotSettings& settings);

// Pairs from the image bytes by the selection mode; false (result empty)
// when the image has no size or fewer bytes than its size.
bool DetectImageSpots(ImageSize size, const std::uint8_t* pixels, std::size_t count,
                      std::vector<ColumnPoint>& result, const LaserSpotSettings& settings);

// Pairs from the sensor's line points by the selection mode. Points whose
// column is negative, not finite or beyond the image are left out.
bool SelectLinePoints(ImageSize size, const std::vector<command::LightPoint>& points,
                      std::vector<ColumnPoint>& result, const LaserSpotSettings& settings);

// The forward continuity walk (points sorted by column, then intensity).
void SelectSpotsByContinuity(const std::vector<LinePoint>& points, std::vector<LinePoint>& chosen);
// Forward and backward walks, the backward one taking over stretches where
// the forward one locked onto something else.
void SelectSpotsByContinuityWithRepair(const std::vector<LinePoint>& points, std::vector<LinePoint>& chosen);

}  // namespace Quorvane::visual
