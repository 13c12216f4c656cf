/*
 * Simulates what the camera sees of a laser line across a conveyor: first one row and intensity
 * per image column, then, if wanted, grey pixels. Render picks the parts near the belt position,
 * samples the surface across the belt, projects the samples to pixels and joins neighbours into
 * columns. The noise-free line is cached, and each frame gets a copy with fresh noise. The buffers
 * are members reused between calls, and CollectParts must run before Occluded, which reads its
 * part list and top height.
 */
#include "stripcam/Simulation/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace QuorvaneSDK::Simulation {
namespace {

using Quorvane::geometry::PlanePoint;
using Quorvane::geometry::SensorGeometry;

constexpr double kSamplesPerColumn = 2.0;  // keeps neighbouring samples within half a pixel
constexpr double kRayStep = 1.0;           // mm of belt between occlusion probes; parts are longer
constexpr double kLineSigma = 1.2;         // pixels, across the line

// Advances the caller's state, so successive calls give successive numbers and a given start state
// repeats the same sequence.
uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A standard normal number, the same for the same state.
double Gaussian(uint64_t& state) {
    // Box-Muller transform. Adding 1 keeps u1 in (0, 1], so the logarithm never sees zero; u2 may
    // be zero.
    const double u1 = (static_cast<double>(SplitMix(state) >> 11) + 1.0) * 0x1.0p-53;
    const double u2 = static_cast<double>(SplitMix(state) >> 11) * 0x1.0p-53;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

// Treats both ranges as half open: a part at 100 of length 50 covers belt position 100 but no
// longer 150.
bool Overlaps(const ScenePart& part, double from, double to) {
    return part.y < to && part.y + part.length > from;
}

}  // namespace

SceneRenderer::SceneRenderer(const SimScene& scene, const SensorGeometry& geometry)
    : scene_(scene), geometry_(geometry) {
    const SensorGeometry::MeasuringArea& area = geometry.GetMeasuringArea();
    const double span = area.x_max - area.x_min;
    // Starts a quarter span before the measuring area; with 1.5 spans in total, sampling ends a
    // quarter span beyond it.
    x_begin_ = area.x_min - 0.25 * span;
    // The sampled span is half as wide again as the measuring area, which fills the image.
    sample_count_ = static_cast<size_t>(1.5 * scene.layout.image_width * kSamplesPerColumn) + 1;
    // For an image 1000 columns wide this gives 3001 samples, 1/2000 of the span apart. The last
    // sample lands on the end because the step divides by the number of gaps.
    x_step_ = 1.5 * span / static_cast<double>(sample_count_ - 1);
    const auto& camera = geometry.CameraPosition();
    const double top = scene.MaxHeight();
    // Similar triangles bound how far along the belt a part can hide the line. A camera 300 away
    // and 400 up with a highest part of 100 gives 300 * 100 / 300 = 100, plus one step of margin.
    reach_ = camera[2] > top ? std::fabs(camera[1]) * top / (camera[2] - top) + kRayStep : 0.0;
    samples_.resize(sample_count_);
    // The size must stay a power of two, because Render wraps its index with a bit mask.
    noise_table_.resize(1 << 16);
    uint64_t state = 0x5EED;
    for (double& value : noise_table_) {
        value = Gaussian(state);
    }
}

void SceneRenderer::CollectParts(double belt) {
    under_laser_.clear();
    toward_camera_.clear();
    toward_top_ = 0.0;
    const double length = scene_.conveyor_length;
    for (const ScenePart& part : scene_.parts) {
        // The smallest possible interval above belt, so this asks for the parts at exactly this
        // position.
        if (Overlaps(part, belt, std::nextafter(belt, 1e300))) {
            under_laser_.push_back(part);
        }
        // View rays run back along the belt, over what has already passed the laser.
        if (Overlaps(part, belt - reach_, belt + kRayStep) ||
            Overlaps(part, belt - reach_ + length, belt + length + kRayStep)) {
            toward_camera_.push_back(part);
            toward_top_ = std::fmax(toward_top_, SimScene::PartTop(part));
        }
    }
}

bool SceneRenderer::Occluded(double x, double z, double belt) const {
    // The ray only rises, so nothing lower than its start can hide it.
    if (toward_camera_.empty() || z >= toward_top_) {
        return false;
    }
    const auto& camera = geometry_.CameraPosition();
    const double steps = std::ceil(reach_ / kRayStep);
    // Makes each probe move at most kRayStep along the belt: with the camera 300 away, ds is
    // 1/300. The parameter s runs from 0 at the surface to 1 at the camera.
    const double ds = 1.0 / std::max(1.0, std::fabs(camera[1]) / kRayStep);
    // Only a part across the ray's way over the belt can hide it: the probes'
    // x lie between the first's and the last's (a little margin for rounding).
    const double x_first = x + ds * (camera[0] - x);
    const double x_last = x + steps * ds * (camera[0] - x);
    const double margin = 1e-6 * (1.0 + std::fabs(x_first) + std::fabs(x_last));
    const double x_low = std::fmin(x_first, x_last) - margin;
    const double x_high = std::fmax(x_first, x_last) + margin;
    const bool crossed = std::any_of(toward_camera_.begin(), toward_camera_.end(), [&](const ScenePart& part) {
        return part.x <= x_high && part.x + part.width >= x_low;
    });
    if (!crossed) {
        return false;
    }
    // Starts at 1, since the surface point itself lies on the ray and cannot hide it.
    for (double i = 1; i <= steps; ++i) {
        const double s = i * ds;
        const double ray_z = z + s * (camera[2] - z);
        // Above the highest collected part no later probe can be blocked either.
        if (ray_z > toward_top_) {
            return false;
        }
        double y = belt + s * camera[1];
        // The belt is a loop, so positions before its start continue at its end.
        if (y < 0) {
            y += scene_.conveyor_length;
        }
        if (SimScene::HeightAmong(toward_camera_, x + s * (camera[0] - x), y) > ray_z) {
            return true;
        }
    }
    return false;
}

// Returns a reference to a member that the next call overwrites; callers that keep a line must
// copy it. Columns without a line hold NaN. The same arguments and seed give the same line.
const LineImage& SceneRenderer::Render(double belt, const RenderWindow& window, double brightness,
                                       uint64_t seed) {
    // Frames between two encoder counts see the same scene: only their noise differs.
    const bool same = belt == last_belt_ && brightness == last_brightness_ &&
                      window.width == last_window_.width && window.height == last_window_.height &&
                      window.left == last_window_.left && window.top == last_window_.top &&
                      !clean_.rows.empty();
    if (!same) {
        RenderClean(belt, window, brightness);
        last_belt_ = belt;
        last_brightness_ = brightness;
        last_window_ = window;
    }
    // Noise goes onto a copy, so it cannot build up in the cached line from frame to frame.
    line_ = clean_;
    if (scene_.noise > 0) {
        // Standard normal numbers from a fixed table, picked by the frame's seed.
        uint64_t state = seed * 0x2545F4914F6CDD1Dull + 1;
        const uint64_t offset = SplitMix(state);
        const size_t mask = noise_table_.size() - 1;
        // The odd multiplier gives neighbouring columns distant table entries, and no entry
        // repeats within 65536 columns.
        for (size_t c = 0; c < line_.rows.size(); ++c) {
            float& row = line_.rows[c];
            if (!std::isnan(row)) {
                const double jitter = scene_.noise * noise_table_[(offset + c * 0x9E3779B1u) & mask];
                // Keeps a jittered row inside the image; columns without a line stay NaN.
                row = static_cast<float>(std::clamp(row + jitter, 0.0, window.height - 1.0));
            }
        }
    }
    return line_;
}

// Fills clean_ in two passes: the first projects every sample, the second draws the stretch
// between each pair of neighbours into the columns it crosses.
void SceneRenderer::RenderClean(double belt, const RenderWindow& window, double brightness) {
    CollectParts(belt);
    for (size_t i = 0; i < sample_count_; ++i) {
        Sample& sample = samples_[i];
        const double x = x_begin_ + x_step_ * static_cast<double>(i);
        const SimScene::Surface surface = SimScene::SurfaceAmong(under_laser_, scene_.reflectance, x, belt);
        sample.z = surface.height;
        sample.reflectance = surface.reflectance;
        // A sample's x never changes, so its projection is redone only when its height does.
        // Written as a negation so that a NaN height also counts as changed.
        if (!(sample.projected_z == sample.z)) {
            sample.pixel = geometry_.ToPixel(PlanePoint{x, sample.z});
            sample.projected_z = sample.z;
        }
        const auto& pixel = sample.pixel;
        // Occlusion is tested last because it walks along the ray, and only for samples that have
        // a pixel.
        sample.visible = pixel.has_value() && !(scene_.occlusion && Occluded(x, sample.z, belt));
        if (pixel) {
            sample.u = pixel->u - window.left;
            sample.v = pixel->v - window.top;
        }
    }
    const float no_line = std::numeric_limits<float>::quiet_NaN();
    clean_.rows.assign(window.width, no_line);
    clean_.intensity.assign(window.width, 0);
    // Minus infinity lets the first candidate for a column win whatever its height.
    best_height_.assign(window.width, -std::numeric_limits<float>::infinity());
    for (size_t i = 0; i + 1 < sample_count_; ++i) {
        const Sample* a = &samples_[i];
        const Sample* b = &samples_[i + 1];
        // A gap stays open unless both ends are visible, so no line is drawn across hidden
        // surface.
        if (!a->visible || !b->visible) {
            continue;
        }
        // Orders the pair by column, because the projection may run against x and a height step
        // can fold it back.
        if (a->u > b->u) {
            std::swap(a, b);
        }
        // Columns from ceil(a->u) up to but not including b->u: 3.2 to 5.0 fills column 4 and
        // leaves 5 to the next pair. Two equal positions fill none, so the division below never
        // has a zero divisor.
        const double first = std::max(0.0, std::ceil(a->u));
        const double last = std::min(static_cast<double>(window.width), b->u);
        for (double c = first; c < last; ++c) {
            const double t = (c - a->u) / (b->u - a->u);
            const double v = a->v + t * (b->v - a->v);
            const float z = static_cast<float>(a->z + t * (b->z - a->z));
            const size_t column = static_cast<size_t>(c);
            // Where folded stretches share a column the higher surface wins, and on equal height
            // the first one drawn stays.
            if (v < 0 || v > window.height - 1.0 || z <= best_height_[column]) {
                continue;
            }
            best_height_[column] = z;
            clean_.rows[column] = static_cast<float>(v);
            // Reflectance is taken from the nearer sample rather than blended, so edges stay
            // sharp. Brightness 0.5 on reflectance 0.8 gives 255 * 0.4 = 102.
            const double light =
                255.0 * std::clamp(brightness * (t < 0.5 ? a->reflectance : b->reflectance), 0.0, 1.0);
            clean_.intensity[column] = static_cast<uint8_t>(std::lround(light));
        }
    }
}

// Writes window.width * window.height bytes, row after row without padding, so pixels must have
// room for them.
void SceneRenderer::DrawLine(const LineImage& line, const RenderWindow& window, uint8_t* pixels) {
    std::memset(pixels, 0, static_cast<size_t>(window.width) * window.height);
    // Four sigma is 4.8 rows; a line at row 100 touches rows 95 to 105 before clipping to the
    // image.
    const double reach = 4 * kLineSigma;
    for (size_t c = 0; c < line.rows.size() && c < window.width; ++c) {
        const double v = line.rows[c];
        if (std::isnan(v) || line.intensity[c] == 0) {
            continue;
        }
        const long first = std::max(0L, static_cast<long>(std::floor(v - reach)));
        const long last =
            std::min(static_cast<long>(window.height) - 1, static_cast<long>(std::ceil(v + reach)));
        for (long r = first; r <= last; ++r) {
            // Pixel r covers rows r to r + 1, as the head's line-centre search
            // counts them (its eight-row window k - 4 .. k + 3 is centred on
            // row k), so the light is taken at the pixel's middle.
            const double d = (static_cast<double>(r) + 0.5 - v) / kLineSigma;
            // At v = 100 and intensity 200, rows 99 and 100 are both half a row off centre and get
            // 200 * 0.917, rounded to 183.
            const double value = line.intensity[c] * std::exp(-0.5 * d * d);
            uint8_t& pixel = pixels[static_cast<size_t>(r) * window.width + c];
            pixel = std::max(pixel, static_cast<uint8_t>(std::lround(value)));
        }
    }
}

}  // namespace QuorvaneSDK::Simulation
