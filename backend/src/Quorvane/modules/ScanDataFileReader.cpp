#include "Quorvane/modules/ScanDataFileReader.h"

#include "Quorvane/core/Base64.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"
#include "common/utility/MsgPackSequence.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace Quorvane {
namespace {

// A frame whose arrays disagree with its counts: the stream is still in
// step, so the next frame can be read.
struct InconsistentFrame : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Texts are read as std::string, which takes str and bin alike: the files
// hold either.
using utility::MsgPackSequence;

// The deepest objects of a scan-data file are arrays of numbers.
constexpr std::size_t kMaxDepth = 8;

template <std::size_t N>
void ReadDoubles(MsgPackSequence& in, const std::array<double*, N>& targets) {
    for (double* target : targets) {
        *target = in.Read<double>();
    }
}

std::shared_ptr<scan::ProfileData> ReadProfile(MsgPackSequence& in) {
    auto profile = std::make_shared<scan::ProfileData>();
    scan::ProfileData& p = *profile;
    p.order_ = in.Read<bool>();
    p.uniform_sampling = in.Read<bool>();
    ReadDoubles<13>(in, {&p.resolution, &p.resolution_x, &p.resolution_z, &p.x_begin, &p.x_end, &p.z_bottom,
                         &p.z_top, &p.alignment_angle_x, &p.alignment_angle_y, &p.alignment_angle_z,
                         &p.alignment_shift_x, &p.alignment_shift_y, &p.alignment_shift_z});
    const std::uint32_t count = in.Read<std::uint32_t>();
    p.profile_data_z = in.Read<std::vector<std::int16_t>>();
    bool consistent = p.profile_data_z.size() == count;
    if (!p.uniform_sampling) {
        p.profile_data_x = in.Read<std::vector<std::int16_t>>();
        consistent = consistent && p.profile_data_x.size() == count;
    }
    p.has_intensity = in.Read<bool>();
    in.Read<std::uint32_t>();  // size hint of the byte block
    const std::string block = in.Read<std::string>();
    p.intensity.assign(block.begin(), block.end());
    in.Read<std::string>();  // not used
    if (!consistent) {
        throw InconsistentFrame("profile point count and arrays differ");
    }
    if (p.uniform_sampling) {
        // Without points, or with one, the single value x start.
        const std::uint32_t positions = std::max<std::uint32_t>(count, 1);
        p.profile_data_x32.resize(positions);
        double x = p.x_begin;
        for (std::uint32_t i = 0; i < positions; ++i) {
            p.profile_data_x32[i] = x;
            x += p.resolution;
        }
    }
    return profile;
}

FrameKey ReadFrameKey(MsgPackSequence& in) {
    const std::uint64_t number = in.Read<std::uint64_t>();
    const std::uint64_t time = in.Read<std::uint64_t>();
    const auto encoder = static_cast<std::int64_t>(in.Read<std::uint64_t>());
    return FrameKey{number, time, encoder};
}

// A frame's count of sources, then per source its id, row, column and
// record. A record that does not hold together is left out and the rest of
// the frame still read, to stay in step; the frame then counts as
// inconsistent.
template <class Entries, class ReadRecord>
void ReadSourceEntries(MsgPackSequence& in, Entries& entries, ReadRecord readRecord) {
    const std::uint32_t count = in.Read<std::uint32_t>();
    bool consistent = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string sensor = in.Read<std::string>();
        const std::uint32_t row = in.Read<std::uint32_t>();
        const std::uint32_t column = in.Read<std::uint32_t>();
        try {
            entries[std::move(sensor)] = std::make_tuple(row, column, readRecord(in));
        } catch (const InconsistentFrame&) {
            consistent = false;
        }
    }
    if (!consistent) {
        throw InconsistentFrame("frame with an inconsistent entry");
    }
}

MatchedProfileTypePtr ReadProfileFrame(MsgPackSequence& in) {
    auto frame = std::make_shared<MatchedProfileType>();
    frame->first = ReadFrameKey(in);
    ReadSourceEntries(in, frame->second, ReadProfile);
    return frame;
}

std::shared_ptr<scan::ScanPointCloudMesh> ReadMesh(MsgPackSequence& in) {
    auto mesh = std::make_shared<scan::ScanPointCloudMesh>();
    scan::ScanPointCloudMesh& m = *mesh;
    // Written in the crossed order: the first value is the row count.
    m.height_ = in.Read<std::int32_t>();
    m.width_ = in.Read<std::int32_t>();
    m.is_16bit_type_ = in.Read<bool>();
    m.y_centre_ = in.Read<double>();
    m.x_centred_ = in.Read<bool>();
    // Column axis, row axis, pitches, x and y range, z range and origin.
    ReadDoubles<15>(in, {&m.rotation_[0], &m.rotation_[1], &m.rotation_[2], &m.rotation_[3], &m.x_pitch_,
                         &m.y_pitch_, &m.z_pitch_, &m.x_origin_, &m.x_end_, &m.y_origin_, &m.y_end_,
                         &m.header_reserved_, &m.z_min_, &m.z_max_, &m.z_offset_});
    m.has_intensity_ = in.Read<bool>();
    const std::string block = in.Read<std::string>();
    m.intensity_.assign(block.begin(), block.end());
    m.heights16_ = in.Read<std::vector<std::int16_t>>();
    // The grid is addressed as column + row x width: every cell must be there.
    if (m.width_ < 0 || m.height_ < 0 || (!m.heights16_.empty() && m.heights16_.size() != m.CellCount()) ||
        (m.has_intensity_ && !m.intensity_.empty() && m.intensity_.size() != m.CellCount())) {
        throw InconsistentFrame("mesh grid and heights differ");
    }
    return mesh;
}

std::shared_ptr<scan::ScanProPointCloud> ReadRawCloud(MsgPackSequence& in) {
    auto cloud = std::make_shared<scan::ScanProPointCloud>();
    scan::ScanProPointCloud& c = *cloud;
    c.y_count_ = in.Read<std::int32_t>();
    c.x_count_ = in.Read<std::int32_t>();
    c.is_grid_ = in.Read<bool>();
    c.x_centred_ = in.Read<bool>();
    ReadDoubles<12>(in, {&c.x_pitch_, &c.y_pitch_, &c.z_pitch_, &c.x_min_, &c.x_max_, &c.y_min_, &c.y_max_,
                         &c.z_min_, &c.z_max_, &c.offset_z_, &c.max_distance_, &c.extra_distance_});
    c.has_intensity_ = in.Read<bool>();
    const std::string block = in.Read<std::string>();
    c.intensity_.assign(block.begin(), block.end());
    const std::uint32_t count = in.Read<std::uint32_t>();
    // Each point needs at least four bytes, so the hint is held to what remains.
    c.points16_.reserve(std::min<std::size_t>(count, in.Remaining() / 4));
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::vector<std::int16_t> xyz = in.Read<std::vector<std::int16_t>>();
        if (xyz.size() != 3) {
            throw std::runtime_error("a point is not three coordinates");
        }
        c.points16_.push_back(scan::ScanPoint16Type{xyz[0], xyz[1], xyz[2]});
    }
    // The file holds every cloud as its point list, whatever its form; the
    // points are kept as stored and decoded by the type.
    const bool grid = c.is_grid_;
    c.is_grid_ = false;
    c.TransToPoints64();
    c.is_grid_ = grid;
    if (c.has_intensity_ && !c.intensity_.empty() && c.intensity_.size() != c.points16_.size()) {
        throw InconsistentFrame("cloud intensity and points differ");
    }
    return cloud;
}

std::shared_ptr<ScanDataFileReader::PointCloudFrame> ReadPointCloudFrame(MsgPackSequence& in) {
    auto frame = std::make_shared<ScanDataFileReader::PointCloudFrame>();
    for (int i = 0; i < 4; ++i) {
        in.Read<std::string>();
    }
    std::get<4>(*frame) = ReadFrameKey(in);
    auto& sequence = std::get<0>(*frame);
    std::get<0>(sequence.first) = in.Read<std::string>();
    std::get<1>(sequence.first) =
        static_cast<FrameMemoryManager::PointCloudSequenceType>(in.Read<std::uint8_t>());
    std::get<2>(sequence.first) = in.Read<std::uint64_t>();
    sequence.second = in.Read<std::uint64_t>();
    if (in.Read<bool>()) {  // meshes, else raw clouds
        ReadSourceEntries(in, std::get<1>(*frame), ReadMesh);
    } else {
        ReadSourceEntries(in, std::get<2>(*frame), ReadRawCloud);
    }
    return frame;
}

}  // namespace

ScanDataFileReader::Result ScanDataFileReader::Read(std::string_view bytes, const ProfileSink& profiles,
                                                    const PointCloudSink& pointClouds) {
    Result result;
    MsgPackSequence in(bytes.data(), bytes.size(), kMaxDepth);
    std::uint32_t count = 0;
    try {
        result.record_kind = in.Read<std::int32_t>();
        count = in.Read<std::uint32_t>();
    } catch (const std::exception&) {
        result.record_kind = 0;
        return result;
    }
    if (result.record_kind != 1 && result.record_kind != 2) {
        return result;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        try {
            if (result.record_kind == 1) {
                MatchedProfileTypePtr frame = ReadProfileFrame(in);
                ++result.frames_read;
                if (profiles)
                    profiles(std::move(frame));
            } else {
                std::shared_ptr<PointCloudFrame> frame = ReadPointCloudFrame(in);
                ++result.frames_read;
                if (pointClouds)
                    pointClouds(std::move(frame));
            }
        } catch (const InconsistentFrame&) {
            ++result.malformed_frames;
        } catch (const std::exception&) {
            // Wrong kind, out of range or cut short: nothing after it can be trusted.
            ++result.malformed_frames;
            break;
        }
    }
    return result;
}

ScanDataFileReader::Result ScanDataFileReader::ReadFile(const std::string& path, const ProfileSink& profiles,
                                                        const PointCloudSink& pointClouds) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        return {};
    }
    std::string line;
    std::getline(file, line);
    file.close();
    std::string bytes;
    if (!utility::Base64Decode(line, bytes) || bytes.empty()) {
        return {};
    }
    line.clear();
    line.shrink_to_fit();
    return Read(bytes, profiles, pointClouds);
}

}  // namespace Quorvane
