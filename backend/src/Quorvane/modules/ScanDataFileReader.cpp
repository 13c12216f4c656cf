#include "Quorvane/modules/ScanDataFileReader.h"

#include "Quorvane/core/Base64.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"

#include <msgpack.hpp>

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

// Consecutive msgpack objects with a running offset. Every object is
// unpacked with limits drawn from the bytes that remain, so a size in the
// data cannot make the unpacker reserve more than the data could hold.
class ObjectCursor {
public:
    explicit ObjectCursor(std::string_view bytes) : bytes_(bytes) {}

    bool AtEnd() const { return offset_ >= bytes_.size(); }
    std::size_t Remaining() const { return bytes_.size() - offset_; }

    msgpack::object_handle Next() {
        if (AtEnd()) {
            throw std::runtime_error("data ends early");
        }
        const std::size_t remaining = Remaining();
        const msgpack::unpack_limit limit(remaining, remaining / 2, remaining, remaining, remaining, 8);
        return msgpack::unpack(bytes_.data(), bytes_.size(), offset_, nullptr, nullptr, limit);
    }

    template <class T>
    T Read() {
        return Next().get().as<T>();
    }

    std::string Bytes() {
        const msgpack::object_handle handle = Next();
        const msgpack::object& object = handle.get();
        if (object.type == msgpack::type::STR) {
            return std::string(object.via.str.ptr, object.via.str.size);
        }
        if (object.type == msgpack::type::BIN) {
            return std::string(object.via.bin.ptr, object.via.bin.size);
        }
        throw msgpack::type_error();
    }

    std::vector<std::int16_t> Int16Array() {
        const msgpack::object_handle handle = Next();
        const msgpack::object& object = handle.get();
        if (object.type != msgpack::type::ARRAY) {
            throw msgpack::type_error();
        }
        std::vector<std::int16_t> values;
        values.reserve(object.via.array.size);  // the unpacker already holds this many objects
        for (std::uint32_t i = 0; i < object.via.array.size; ++i) {
            values.push_back(object.via.array.ptr[i].as<std::int16_t>());
        }
        return values;
    }

    template <std::size_t N>
    void Doubles(const std::array<double*, N>& targets) {
        for (double* target : targets) {
            *target = Read<double>();
        }
    }

private:
    std::string_view bytes_;
    std::size_t offset_ = 0;
};

std::shared_ptr<scan::ProfileData> ReadProfile(ObjectCursor& in) {
    auto profile = std::make_shared<scan::ProfileData>();
    scan::ProfileData& p = *profile;
    p.order_ = in.Read<bool>();
    p.uniform_sampling = in.Read<bool>();
    in.Doubles<13>({&p.resolution, &p.resolution_x, &p.resolution_z, &p.x_begin, &p.x_end, &p.z_bottom,
                    &p.z_top, &p.alignment_angle_x, &p.alignment_angle_y, &p.alignment_angle_z,
                    &p.alignment_shift_x, &p.alignment_shift_y, &p.alignment_shift_z});
    const std::uint32_t count = in.Read<std::uint32_t>();
    p.profile_data_z = in.Int16Array();
    bool consistent = p.profile_data_z.size() == count;
    if (!p.uniform_sampling) {
        p.profile_data_x = in.Int16Array();
        consistent = consistent && p.profile_data_x.size() == count;
    }
    p.has_intensity = in.Read<bool>();
    in.Read<std::uint32_t>();  // size hint of the byte block
    const std::string block = in.Bytes();
    p.intensity.assign(block.begin(), block.end());
    in.Bytes();  // not used
    if (!consistent) {
        throw InconsistentFrame("profile point count and arrays differ");
    }
    if (p.uniform_sampling && count > 0) {
        p.profile_data_x32.resize(count);
        double x = p.x_begin;
        for (std::uint32_t i = 0; i < count; ++i) {
            p.profile_data_x32[i] = x;
            x += p.resolution;
        }
    }
    return profile;
}

MatchedProfileTypePtr ReadProfileFrame(ObjectCursor& in) {
    auto frame = std::make_shared<MatchedProfileType>();
    const std::uint64_t number = in.Read<std::uint64_t>();
    const std::uint64_t time = in.Read<std::uint64_t>();
    const auto encoder = static_cast<std::int64_t>(in.Read<std::uint64_t>());
    frame->first = FrameKey{number, time, encoder};
    const std::uint32_t entries = in.Read<std::uint32_t>();
    bool consistent = true;
    for (std::uint32_t i = 0; i < entries; ++i) {
        std::string sensor = in.Bytes();
        const std::uint32_t row = in.Read<std::uint32_t>();
        const std::uint32_t column = in.Read<std::uint32_t>();
        try {
            frame->second[std::move(sensor)] = std::make_tuple(row, column, ReadProfile(in));
        } catch (const InconsistentFrame&) {
            consistent = false;  // the rest of the frame is still read, to stay in step
        }
    }
    if (!consistent) {
        throw InconsistentFrame("profile frame with an inconsistent entry");
    }
    return frame;
}

std::shared_ptr<scan::ScanPointCloudMesh> ReadMesh(ObjectCursor& in) {
    auto mesh = std::make_shared<scan::ScanPointCloudMesh>();
    scan::ScanPointCloudMesh& m = *mesh;
    // Written in the crossed order: the first value is the row count.
    m.height_ = in.Read<std::int32_t>();
    m.width_ = in.Read<std::int32_t>();
    m.is_16bit_type_ = in.Read<bool>();
    m.y_centre_ = in.Read<double>();
    m.x_centred_ = in.Read<bool>();
    // Column axis, row axis, pitches, x and y range, z range and origin.
    in.Doubles<15>({&m.rotation_[0], &m.rotation_[1], &m.rotation_[2], &m.rotation_[3], &m.x_pitch_,
                    &m.y_pitch_, &m.z_pitch_, &m.x_origin_, &m.x_end_, &m.y_origin_, &m.y_end_,
                    &m.header_reserved_, &m.z_min_, &m.z_max_, &m.z_offset_});
    m.has_intensity_ = in.Read<bool>();
    const std::string block = in.Bytes();
    m.intensity_.assign(block.begin(), block.end());
    m.heights16_ = in.Int16Array();
    // The grid is addressed as column + row x width: every cell must be there.
    if (m.width_ < 0 || m.height_ < 0 || (!m.heights16_.empty() && m.heights16_.size() != m.CellCount()) ||
        (m.has_intensity_ && !m.intensity_.empty() && m.intensity_.size() != m.CellCount())) {
        throw InconsistentFrame("mesh grid and heights differ");
    }
    return mesh;
}

std::shared_ptr<scan::ScanProPointCloud> ReadRawCloud(ObjectCursor& in) {
    auto cloud = std::make_shared<scan::ScanProPointCloud>();
    scan::ScanProPointCloud& c = *cloud;
    c.y_count_ = in.Read<std::int32_t>();
    c.x_count_ = in.Read<std::int32_t>();
    c.is_grid_ = in.Read<bool>();
    c.x_centred_ = in.Read<bool>();
    in.Doubles<12>({&c.x_pitch_, &c.y_pitch_, &c.z_pitch_, &c.x_min_, &c.x_max_, &c.y_min_, &c.y_max_,
                    &c.z_min_, &c.z_max_, &c.offset_z_, &c.max_distance_, &c.extra_distance_});
    c.has_intensity_ = in.Read<bool>();
    const std::string block = in.Bytes();
    c.intensity_.assign(block.begin(), block.end());
    const std::uint32_t count = in.Read<std::uint32_t>();
    // Each point needs at least four bytes, so the hint is held to what remains.
    c.points16_.reserve(std::min<std::size_t>(count, in.Remaining() / 4));
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::vector<std::int16_t> xyz = in.Int16Array();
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

std::shared_ptr<ScanDataFileReader::PointCloudFrame> ReadPointCloudFrame(ObjectCursor& in) {
    auto frame = std::make_shared<ScanDataFileReader::PointCloudFrame>();
    for (int i = 0; i < 4; ++i) {
        in.Bytes();
    }
    const std::uint64_t number = in.Read<std::uint64_t>();
    const std::uint64_t time = in.Read<std::uint64_t>();
    const auto encoder = static_cast<std::int64_t>(in.Read<std::uint64_t>());
    std::get<4>(*frame) = FrameKey{number, time, encoder};
    auto& sequence = std::get<0>(*frame);
    std::get<0>(sequence.first) = in.Bytes();
    std::get<1>(sequence.first) =
        static_cast<FrameMemoryManager::PointCloudSequenceType>(in.Read<std::uint8_t>());
    std::get<2>(sequence.first) = in.Read<std::uint64_t>();
    sequence.second = in.Read<std::uint64_t>();
    const bool meshes = in.Read<bool>();
    const std::uint32_t entries = in.Read<std::uint32_t>();
    bool consistent = true;
    for (std::uint32_t i = 0; i < entries; ++i) {
        std::string sensor = in.Bytes();
        const std::uint32_t row = in.Read<std::uint32_t>();
        const std::uint32_t column = in.Read<std::uint32_t>();
        try {
            if (meshes) {
                std::get<1>(*frame)[std::move(sensor)] = std::make_tuple(row, column, ReadMesh(in));
            } else {
                std::get<2>(*frame)[std::move(sensor)] = std::make_tuple(row, column, ReadRawCloud(in));
            }
        } catch (const InconsistentFrame&) {
            consistent = false;
        }
    }
    if (!consistent) {
        throw InconsistentFrame("point-cloud frame with an inconsistent entry");
    }
    return frame;
}

}  // namespace

ScanDataFileReader::Result ScanDataFileReader::Read(std::string_view bytes, const ProfileSink& profiles,
                                                    const PointCloudSink& pointClouds) {
    Result result;
    ObjectCursor in(bytes);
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
