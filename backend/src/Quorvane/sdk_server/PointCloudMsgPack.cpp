/*
 * Packs point clouds as msgpack packets that begin with a common header. A packet carries either
 * grid records or point-set records, chosen by whether the frame has any mesh. PackPointCloudInfo
 * writes the merged clouds and sensors chosen in the display settings and stores the text in the
 * frame; PackPointCloudData wraps one mesh in the same layout; EmulatorPackPointCloudData writes
 * every sensor of the frame. Values are told apart by position alone, so a missing cloud still
 * gets a full record and the order of the pack calls is the format.
 */
#include "Quorvane/sdk_server/PointCloudMsgPack.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"
#include "common/runtime/UUID.h"
#include "common/utility/MsgPackBody.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Quorvane {

using utility::MsgPackBody;

namespace {

const std::string kCommandGuid = "41AF0E35-502E-4104-A845-503B05A00FE3";
const std::string kCommandName = "ScanPointCloudTransmissionCmd";

// The second field is a new UUID for each packet. The name fills two fields in a row, and both
// must stay, since a reader counts positions.
void PackHeader(MsgPackBody& body) {
    body.PackString(kCommandGuid);
    body.PackString(utility::UUID::GenerateUUID());
    body.PackString(kCommandName);
    body.PackString(kCommandName);
}

void PackSequenceKey(MsgPackBody& body, const PointCloudSequenceKey& key) {
    const auto& [sequenceId, sequenceType, sequenceNumber] = key.first;
    body.PackString(sequenceId);
    body.Packer().pack_int32(static_cast<std::int32_t>(sequenceType));
    body.Packer().pack_uint64(sequenceNumber);
    body.Packer().pack_uint64(key.second);
}

// Sizes of zero or less give no cells instead of turning into a huge unsigned number. Both are
// widened before multiplying: 70000 by 70000 is 4.9e9, too much for 32 bits.
std::size_t CellCount(std::int32_t rows, std::int32_t columns) {
    return rows > 0 && columns > 0 ? static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) : 0;
}

// The 16-bit heights of a grid, from its 16-bit form or converted from its
// float form (1e9 or out of the code range: empty); false when neither holds
// one height per cell.
bool GridHeights16(const scan::ScanPointCloudMesh& mesh, std::vector<std::int16_t>& heights) {
    const std::size_t cells = CellCount(mesh.height_, mesh.width_);
    // The stored 16-bit form is taken unchanged when it has one height per cell; otherwise the
    // float form is tried.
    if (mesh.is_16bit_type_ && mesh.heights16_.size() == cells) {
        heights = mesh.heights16_;
        return true;
    }
    // The pitch is the divisor below, so zero, negative, infinite and NaN pitches are turned down.
    // The caller then writes the empty record.
    if (mesh.heights_.size() != cells || !(mesh.z_pitch_ > 0.0) || !std::isfinite(mesh.z_pitch_)) {
        return false;
    }
    // Each cell starts as invalid, so the heights skipped in the loop stay marked as empty.
    heights.assign(cells, scan::SInvalidValue16);
    for (std::size_t i = 0; i < cells; ++i) {
        const double height = mesh.heights_[i];
        if (!std::isfinite(height) || height >= scan::InvalidValue) {
            continue;
        }
        // With offset 1.0 and pitch 0.5, a height of 3.25 gives 4.5 and is rounded away from zero
        // to code 5.
        const double code = std::round((height - mesh.z_offset_) / mesh.z_pitch_);
        // The range is tested before the cast, because converting a double that does not fit into
        // 16 bits is undefined.
        if (std::isfinite(code) && std::fabs(code) <= scan::CodeLimit16) {
            heights[i] = static_cast<std::int16_t>(code);
        }
    }
    return true;
}

void PackGridDoubles(MsgPackBody& body, const scan::ScanPointCloudMesh& mesh) {
    // These eleven values and their order belong to the record; PackEmptyGridRecord writes eleven
    // zeros in their place.
    for (double value :
         {mesh.x_pitch_, mesh.y_pitch_, mesh.z_pitch_, mesh.x_origin_, mesh.x_end_, mesh.y_origin_,
          mesh.y_end_, mesh.y_centre_, mesh.z_min_, mesh.z_max_, mesh.z_offset_}) {
        body.PackFloat64(value);
    }
}

// Has the same fields as PackGridRecord: two sizes, eleven doubles, the intensity flag, a bin and
// an array. A field added there must be added here as well, or a reader loses its place after the
// first missing cloud.
void PackEmptyGridRecord(MsgPackBody& body) {
    body.Packer().pack_int32(0);
    body.Packer().pack_int32(0);
    for (int i = 0; i < 11; ++i) {
        body.PackFloat64(0.0);
    }
    body.Packer().pack_false();
    body.PackBin(nullptr, 0);
    body.Packer().pack_array(0);
}

void PackGridRecord(MsgPackBody& body, const scan::ScanPointCloudMesh* mesh) {
    std::vector<std::int16_t> heights;
    if (mesh == nullptr || !GridHeights16(*mesh, heights)) {
        PackEmptyGridRecord(body);
        return;
    }
    auto& packer = body.Packer();
    const std::size_t cells = heights.size();
    // Without cells both sizes go out as 0, even if only one of them was: 0 rows by 640 columns
    // becomes 0 by 0.
    packer.pack_int32(cells == 0 ? 0 : mesh->height_);
    packer.pack_int32(cells == 0 ? 0 : mesh->width_);
    PackGridDoubles(body, *mesh);
    // Intensity counts only with one value per cell. Otherwise the flag is false and the bin is
    // written empty, not left out.
    const bool intensity = mesh->has_intensity_ && mesh->intensity_.size() == cells;
    packer.pack(intensity);
    body.PackBin(intensity ? mesh->intensity_.data() : nullptr, intensity ? cells : 0);
    // Announces the number of heights; the loop must pack exactly that many.
    packer.pack_array(static_cast<std::uint32_t>(cells));
    for (std::int16_t height : heights) {
        packer.pack_int16(height);
    }
}

// Writes a cloud as separate points, each with three 16-bit indices. A null cloud is read from a
// static empty one, which gives the same fields without points.
void PackPointSetRecord(MsgPackBody& body, const scan::ScanProPointCloud* cloud) {
    static const scan::ScanProPointCloud kEmpty;
    const scan::ScanProPointCloud& source = cloud ? *cloud : kEmpty;
    // Unless all three pitches are positive, no point is written, but the sizes, ranges and flag
    // still are.
    const bool pitched = source.x_pitch_ > 0.0 && source.y_pitch_ > 0.0 && source.z_pitch_ > 0.0;
    std::vector<std::array<std::int16_t, 3>> points;
    std::vector<std::uint8_t> intensity;
    // Compared with all source points, so that position i means the same point in both lists.
    const bool withIntensity = source.has_intensity_ && source.intensity_.size() == source.points64_.size();
    for (std::size_t i = 0; pitched && i < source.points64_.size(); ++i) {
        // Indices counted from the centres of the x and y ranges, as the type stores them.
        const scan::ScanPoint16Type index = source.CentredPoint16(source.points64_[i]);
        // A point with any index at or above the invalid value is dropped together with its
        // intensity, which keeps the two lists parallel: 5 points with one dropped give 4 points
        // and 4 intensities.
        if (index.x_ < scan::SInvalidValue16 && index.y_ < scan::SInvalidValue16 &&
            index.z_ < scan::SInvalidValue16) {
            points.push_back({index.x_, index.y_, index.z_});
            if (withIntensity) {
                intensity.push_back(source.intensity_[i]);
            }
        }
    }
    auto& packer = body.Packer();
    packer.pack_int32(cloud ? source.y_count_ : 0);
    packer.pack_int32(cloud ? source.x_count_ : 0);
    // Ten values here, not the eleven of a grid: there is no y centre, so the two kinds of record
    // cannot be read alike.
    for (double value : {source.x_pitch_, source.y_pitch_, source.z_pitch_, source.x_min_, source.x_max_,
                         source.y_min_, source.y_max_, source.z_min_, source.z_max_, source.offset_z_}) {
        body.PackFloat64(value);
    }
    packer.pack(withIntensity);
    body.PackBin(intensity.data(), intensity.size());
    // This is a plain number, not an array header as for the grid heights; each point then follows
    // as its own array of three.
    packer.pack_uint32(static_cast<std::uint32_t>(points.size()));
    for (const auto& point : points) {
        packer.pack_array(3);
        for (std::int16_t value : point) {
            packer.pack_int16(value);
        }
    }
}

// Returns a pointer that the map's entry still owns, valid only while the frame keeps that entry.
// An unknown device and an entry without a cloud both give null, which the record packers accept.
template <class Map>
const typename std::tuple_element_t<2, typename Map::mapped_type>::element_type* CloudOf(
    const Map& map, const std::string& deviceId) {
    const auto found = map.find(deviceId);
    return found == map.end() ? nullptr : std::get<2>(found->second).get();
}

// Every entry of a sensor map: device id, the two numbers beside the cloud,
// the cloud's record.
template <class Map, class PackRecord>
void PackSensorEntries(MsgPackBody& body, const Map& map, PackRecord packRecord) {
    body.Packer().pack_uint32(static_cast<std::uint32_t>(map.size()));
    for (const auto& [deviceId, entry] : map) {
        body.PackString(deviceId);
        body.Packer().pack_uint32(std::get<0>(entry));
        body.Packer().pack_uint32(std::get<1>(entry));
        packRecord(body, std::get<2>(entry).get());
    }
}

}  // namespace

// The packet is not returned but stored in the frame's fourth element. A null frame is left
// without a packet.
void PointCloudMsgPackUtility::PackPointCloudInfo(const std::shared_ptr<PointCloudFrame>& frame) {
    if (!frame) {
        return;
    }
    auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
    setting::ProfileDisplaySetting display;
    {
        // The display settings are copied so that packing runs without the lock and one packet
        // uses one consistent selection.
        const auto lock = settings.Lock();
        display = settings.ProfileDisplay;
    }
    // The combined switch turns on both sides: with only top_and_bottom_show set, top and bottom
    // are both true.
    const bool top = display.top_show || display.top_and_bottom_show;
    const bool bottom = display.bottom_show || display.top_and_bottom_show;
    std::vector<std::string> selected;
    for (const auto& [deviceId, row, column, show] : display.sensors) {
        if (show) {
            selected.push_back(deviceId);
        }
    }
    const auto& meshes = std::get<1>(*frame);
    const auto& pointSets = std::get<2>(*frame);
    // One flag covers the whole packet. As soon as the frame has a mesh entry, only grids are
    // written and its point sets are left out.
    const bool grid = !meshes.empty();
    MsgPackBody body;
    PackHeader(body);
    PackSequenceKey(body, std::get<0>(*frame));
    auto& packer = body.Packer();
    packer.pack(grid);
    packer.pack(top);
    packer.pack(bottom);
    // Counts the selected sensors only; the merged records before them are announced by the top
    // and bottom flags.
    packer.pack_uint32(static_cast<std::uint32_t>(selected.size()));
    if (grid) {
        const auto& merged = std::get<5>(*frame);
        if (top)
            PackGridRecord(body, merged.first.get());
        if (bottom)
            PackGridRecord(body, merged.second.get());
        // A selected sensor without a cloud in this frame gets the empty
        // record: with the id alone a reader could not tell where it ends.
        for (const auto& deviceId : selected) {
            body.PackString(deviceId);
            PackGridRecord(body, CloudOf(meshes, deviceId));
        }
    } else {
        const auto& merged = std::get<6>(*frame);
        // A flag set above promises a record, so a merged cloud that is null is written as an
        // empty one.
        if (top)
            PackPointSetRecord(body, merged.first.get());
        if (bottom)
            PackPointSetRecord(body, merged.second.get());
        for (const auto& deviceId : selected) {
            body.PackString(deviceId);
            PackPointSetRecord(body, CloudOf(pointSets, deviceId));
        }
    }
    std::get<3>(*frame) = std::make_shared<std::string>(std::move(body.Text()));
}

// The four values after the key say grid, top, no bottom and no selected sensors, so the mesh
// takes the place of the merged top cloud in the layout of PackPointCloudInfo.
std::shared_ptr<std::string> PointCloudMsgPackUtility::PackPointCloudData(
    const PointCloudSequenceKey& key, const scan::ScanPointCloudMesh& mesh) {
    MsgPackBody body;
    PackHeader(body);
    PackSequenceKey(body, key);
    auto& packer = body.Packer();
    packer.pack_true();
    packer.pack_true();
    packer.pack_false();
    packer.pack_uint32(0);
    PackGridRecord(body, &mesh);
    return std::make_shared<std::string>(std::move(body.Text()));
}

// Unlike PackPointCloudInfo, this ignores the display settings, writes the frame key, time key and
// encoder ahead of the sequence key, and returns the text without changing the frame. A null frame
// gives a null pointer.
std::shared_ptr<std::string> PointCloudMsgPackUtility::EmulatorPackPointCloudData(
    const std::shared_ptr<PointCloudFrame>& frame) {
    if (!frame) {
        return {};
    }
    MsgPackBody body;
    PackHeader(body);
    auto& packer = body.Packer();
    const auto& [frameKey, timeKey, encoder] = std::get<4>(*frame);
    packer.pack_uint64(frameKey);
    packer.pack_uint64(timeKey);
    packer.pack_uint64(static_cast<std::uint64_t>(encoder));
    PackSequenceKey(body, std::get<0>(*frame));
    const auto& meshes = std::get<1>(*frame);
    const auto& pointSets = std::get<2>(*frame);
    const bool grid = !meshes.empty();
    packer.pack(grid);
    if (grid) {
        // The sensor count and each entry's two numbers are written by PackSensorEntries; only the
        // record packer differs between grids and point sets.
        PackSensorEntries(body, meshes, PackGridRecord);
    } else {
        PackSensorEntries(body, pointSets, PackPointSetRecord);
    }
    return std::make_shared<std::string>(std::move(body.Text()));
}

}  // namespace Quorvane
