/*
 * Converts a profile between millimetres and 16-bit codes, where millimetre = shift + code *
 * resolution. Both directions follow one scheme: turn away a zero resolution or an empty source
 * first, then size the targets to the Z source and fill them with the invalid marker, then write
 * the points that convert. Uniformly sampled profiles go through Z alone; the others need X and Z
 * for each point.
 */
#include "Quorvane/records/ProfileData.h"

#include "Quorvane/records/LightPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Quorvane::scan {
namespace {

// Taken in 32 bits, -32768 has the absolute value 32768 and is rejected, as is the marker 32000.
bool IsValidCode(std::int16_t code) {
    return std::abs(static_cast<std::int32_t>(code)) <= CodeLimit16;
}

// Rounded through single precision, as the codes were made from floats.
double CodeToMillimetre(double shift, std::int16_t code, double codeResolution) {
    return static_cast<double>(static_cast<float>(shift + code * codeResolution));
}

// The code of a coordinate, or SInvalidValue16 when it has none in range;
// a non-finite or far-away coordinate never reaches an integer conversion.
std::int16_t MillimetreToCode(double value, double shift, double codeResolution) {
    // With shift 2 and resolution 0.001, 32.0 gives 30000 and 32.001 gives 30001, one past the
    // limit. EncodeData16 has already turned away a resolution of 0.
    const double code = std::round((value - shift) * (1.0 / codeResolution));
    // NaN compares false with the limit, so only the isfinite test catches it.
    if (!std::isfinite(code) || std::fabs(code) > CodeLimit16) {
        return SInvalidValue16;
    }
    return static_cast<std::int16_t>(code);
}

}  // namespace

// uniform_sampling falls back to false, so a refill with uniform data must set it again; without X
// data the conversions would otherwise return false.
void ProfileData::Clear() {
    uniform_sampling = false;
    has_exposure_index = false;
    has_intensity = false;
    profile_data_x32.clear();
    profile_data_x.clear();
    profile_data_z32.clear();
    profile_data_z.clear();
    y_values.clear();
    exposure_index.clear();
    intensity.clear();
}

bool ProfileData::DecodeData32() {
    if (resolution_z == 0.0 || profile_data_z.empty()) {
        return false;
    }
    const std::size_t count = profile_data_z.size();
    // The uniform path neither reads nor resizes the X vectors; they keep what they held.
    if (uniform_sampling) {
        profile_data_z32.assign(count, InvalidValue);
        for (std::size_t i = 0; i < count; ++i) {
            if (IsValidCode(profile_data_z[i])) {
                profile_data_z32[i] = CodeToMillimetre(alignment_shift_z, profile_data_z[i], resolution_z);
            }
        }
        return true;
    }
    if (resolution_x == 0.0 || profile_data_x.empty()) {
        return false;
    }
    profile_data_z32.assign(count, InvalidValue);
    profile_data_x32.assign(count, InvalidValue);
    // A point without an X code (shorter X vector) stays invalid.
    const std::size_t withX = std::min(count, profile_data_x.size());
    for (std::size_t i = 0; i < withX; ++i) {
        if (IsValidCode(profile_data_z[i]) && IsValidCode(profile_data_x[i])) {
            profile_data_z32[i] = CodeToMillimetre(alignment_shift_z, profile_data_z[i], resolution_z);
            profile_data_x32[i] = CodeToMillimetre(alignment_shift_x, profile_data_x[i], resolution_x);
        }
    }
    return true;
}

bool ProfileData::EncodeData16() {
    if (resolution_z == 0.0 || profile_data_z32.empty()) {
        return false;
    }
    const std::size_t count = profile_data_z32.size();
    if (uniform_sampling) {
        profile_data_z.assign(count, SInvalidValue16);
        for (std::size_t i = 0; i < count; ++i) {
            profile_data_z[i] = MillimetreToCode(profile_data_z32[i], alignment_shift_z, resolution_z);
        }
        return true;
    }
    if (resolution_x == 0.0 || profile_data_x32.empty()) {
        return false;
    }
    profile_data_z.assign(count, SInvalidValue16);
    profile_data_x.assign(count, SInvalidValue16);
    const std::size_t withX = std::min(count, profile_data_x32.size());
    for (std::size_t i = 0; i < withX; ++i) {
        const std::int16_t zCode = MillimetreToCode(profile_data_z32[i], alignment_shift_z, resolution_z);
        if (zCode == SInvalidValue16) {
            continue;
        }
        const std::int16_t xCode = MillimetreToCode(profile_data_x32[i], alignment_shift_x, resolution_x);
        if (xCode == SInvalidValue16) {
            continue;
        }
        // Stored only once both codes are known, so a point ends with two valid codes or two
        // markers.
        profile_data_z[i] = zCode;
        profile_data_x[i] = xCode;
    }
    return true;
}

}  // namespace Quorvane::scan
