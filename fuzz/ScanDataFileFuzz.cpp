// A scan-data file's decoded bytes: a record kind, a frame count and the
// frames as consecutive msgpack objects. Whatever the counts and sizes say,
// the reader may only take what the bytes hold; the frames it hands out
// must hold together (every grid cell present, every stored point decoded). The
// first input byte chooses whether the rest is read as Base64 text first.

#include "Quorvane/core/Base64.h"
#include "Quorvane/modules/ScanDataFileReader.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace Quorvane;

void CheckProfiles(const MatchedProfileTypePtr& frame) {
    for (const auto& [sensor, entry] : frame->second) {
        const auto& profile = std::get<2>(entry);
        if (!profile->profile_data_x32.empty() &&
            profile->profile_data_x32.size() != profile->profile_data_z.size()) {
            std::abort();
        }
        if (!profile->uniform_sampling && profile->profile_data_x.size() != profile->profile_data_z.size()) {
            std::abort();
        }
    }
}

void CheckClouds(const std::shared_ptr<ScanDataFileReader::PointCloudFrame>& frame) {
    for (const auto& [sensor, entry] : std::get<1>(*frame)) {
        const auto& mesh = std::get<2>(entry);
        if (!mesh->heights16_.empty() && mesh->heights16_.size() != mesh->CellCount()) {
            std::abort();
        }
    }
    for (const auto& [sensor, entry] : std::get<2>(*frame)) {
        const auto& cloud = std::get<2>(entry);
        if (cloud->points64_.size() != cloud->points16_.size()) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) != 0) {
        std::string decoded;
        if (!utility::Base64Decode(bytes, decoded)) {
            return 0;
        }
        bytes = std::move(decoded);
    }
    ScanDataFileReader::Read(bytes, CheckProfiles, CheckClouds);
    return 0;
}
