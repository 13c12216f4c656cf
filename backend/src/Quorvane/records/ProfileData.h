#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane::scan {

// One reconstructed profile: the laser line of one camera frame in
// millimetres, carried twice: as doubles for computation and as 16-bit codes
// (with their resolutions and offsets) for the wire. Held by shared_ptr
// wherever it crosses threads; a holder that wants to modify a profile other
// holders may read makes its own copy.
class ProfileData {
public:
    ProfileData() = default;
    ProfileData(const ProfileData&) = default;
    ProfileData& operator=(const ProfileData&) = default;
    ~ProfileData() = default;

    // Empties every per-point vector (capacity kept) and the three flags;
    // resolutions, range and alignment stay, so a refill needs no setup.
    void Clear();

    // Codes to millimetres; false, with nothing changed, when there is
    // nothing to decode.
    bool DecodeData32();

    // Millimetres to codes, the inverse of DecodeData32; false, with nothing
    // changed, when there is nothing to encode.
    bool EncodeData16();

    bool order_ = true;
    bool uniform_sampling = false;
    double resolution = 0.0;    // X step of the uniform grid, mm
    double resolution_x = 0.0;  // mm per X code
    double resolution_z = 0.0;  // mm per Z code
    double x_begin = 0.0;
    double x_end = 0.0;
    double z_bottom = 0.0;
    double z_top = 0.0;
    double alignment_angle_x = 0.0;
    double alignment_angle_y = 0.0;
    double alignment_angle_z = 0.0;
    double alignment_shift_x = 0.0;  // also the X code offset
    double alignment_shift_y = 0.0;
    double alignment_shift_z = 0.0;  // also the Z code offset
    std::vector<double> profile_data_x32;
    std::vector<std::int16_t> profile_data_x;
    std::vector<double> profile_data_z32;
    std::vector<std::int16_t> profile_data_z;
    std::vector<double> y_values;
    bool has_exposure_index = false;
    std::vector<std::uint32_t> exposure_index;
    bool has_intensity = false;
    std::vector<std::uint8_t> intensity;
    std::string name;
};

}  // namespace Quorvane::scan
