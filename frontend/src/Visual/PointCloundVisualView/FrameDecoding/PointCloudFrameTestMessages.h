/*
 * Builds point-cloud messages as a flat run of msgpack objects, with no outer array around them.
 * Each call appends to one shared buffer, so the order of the calls is the field order: envelope,
 * key, one body, and last the copy of the bytes. The envelope's four strings and the key's eight
 * fields put the start of a body at field 13. GridFrame runs that whole chain for a synthetic
 * grid.
 */
#pragma once

// Point-cloud messages for the decoder's tests, the fuzz seeds and the
// benchmark, written field by field with msgpack-c's packer.

#include <msgpack.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::visual::testing {

struct CloudScales {
    double x_scale = 1, y_scale = 1, z_scale = 1, x_min = 0, x_max = 0, y_min = 0, y_max = 0, aux = 0,
           z_min = 0, z_max = 0, z_offset = 0;
};

class MessageWriter {
public:
    msgpack::packer<msgpack::sbuffer>& Pack() { return packer_; }
    MessageWriter& Text(const std::string& text) {
        packer_.pack(text);
        return *this;
    }
    MessageWriter& Envelope() {
        return Text("41AF0E35-502E-4104-A845-503B05A00FE3")
            .Text("run")
            .Text("ScanPointCloudTransmissionCmd")
            .Text("d");
    }
    // Frame key and flags: fields 5 to 12.
    MessageWriter& Key(const std::string& key, std::uint64_t type, std::uint64_t group, std::uint64_t frame,
                       bool grid, bool first, bool second, std::uint64_t named) {
        Text(key);
        packer_.pack_uint64(type);
        packer_.pack_uint64(group);
        packer_.pack_uint64(frame);
        packer_.pack(grid);
        packer_.pack(first);
        packer_.pack(second);
        packer_.pack_uint64(named);
        return *this;
    }
    using Scales = CloudScales;
    // Fields 13 to 28: two sizes, eleven doubles, the intensity flag, its bytes, and the heights
    // as one array. The array takes its length from heights, not from rows x columns, so the two
    // can disagree in a message.
    MessageWriter& GridBody(int rows, int columns, const std::vector<std::int16_t>& heights,
                            const CloudScales& s = CloudScales(), const std::string* intensity = nullptr) {
        packer_.pack_int32(rows);
        packer_.pack_int32(columns);
        for (double v : {s.x_scale, s.y_scale, s.z_scale, s.x_min, s.x_max, s.y_min, s.y_max, s.aux, s.z_min,
                         s.z_max, s.z_offset}) {
            packer_.pack_double(v);
        }
        Intensity(intensity);
        packer_.pack_array(static_cast<std::uint32_t>(heights.size()));
        for (std::int16_t h : heights) {
            packer_.pack_int16(h);
        }
        return *this;
    }
    // Unlike the grid body this has ten doubles, without aux, and no array around the points: a
    // plain count, then one array per point, as long as that point's vector.
    MessageWriter& XyzBody(int rows, int columns, const std::vector<std::vector<std::int16_t>>& points,
                           const CloudScales& s = CloudScales(), const std::string* intensity = nullptr) {
        packer_.pack_int32(rows);
        packer_.pack_int32(columns);
        for (double v : {s.x_scale, s.y_scale, s.z_scale, s.x_min, s.x_max, s.y_min, s.y_max, s.z_min,
                         s.z_max, s.z_offset}) {
            packer_.pack_double(v);
        }
        Intensity(intensity);
        packer_.pack_uint64(points.size());
        for (const auto& point : points) {
            packer_.pack_array(static_cast<std::uint32_t>(point.size()));
            for (std::int16_t v : point) {
                packer_.pack_int16(v);
            }
        }
        return *this;
    }
    // The length is passed explicitly, so zero bytes inside the message survive the copy.
    std::shared_ptr<std::string> Bytes() const {
        return std::make_shared<std::string>(buffer_.data(), buffer_.size());
    }

private:
    // The byte field is written even without intensity, then empty, so the fields after it keep
    // their positions.
    void Intensity(const std::string* intensity) {
        packer_.pack(intensity != nullptr);
        const std::string bytes = intensity ? *intensity : std::string();
        packer_.pack_bin(static_cast<std::uint32_t>(bytes.size()));
        packer_.pack_bin_body(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }

    msgpack::sbuffer buffer_;
    msgpack::packer<msgpack::sbuffer> packer_{buffer_};
};

// One grid frame of rows x columns cells: a tilted plane in 16-bit codes,
// every tenth cell without value, intensity when asked.
inline std::shared_ptr<std::string> GridFrame(int rows, int columns, bool intensity,
                                              std::uint64_t frame = 1) {
    // Widened before the product, which int could overflow. With zero columns the vector is empty
    // and the loop's division by columns is never reached.
    std::vector<std::int16_t> heights(static_cast<std::size_t>(rows) * columns);
    std::string bytes(heights.size(), '\0');
    for (std::size_t i = 0; i < heights.size(); ++i) {
        // With 100 columns, cell 257 is column 57 of row 2 and gets code 59, while cell 253 gets
        // 32000. The row part wraps at 1000, so up to 31001 columns the plane's codes stay below
        // 32000.
        heights[i] = i % 10 == 3 ? 32000 : static_cast<std::int16_t>((i % columns) + (i / columns) % 1000);
        bytes[i] = static_cast<char>(i & 0xFF);
    }
    MessageWriter::Scales scales;
    scales.x_scale = 0.05;
    scales.y_scale = 0.05;
    scales.z_scale = 0.001;
    MessageWriter writer;
    writer.Envelope().Key("seq", 4, 1, frame, true, true, false, 0);
    writer.GridBody(rows, columns, heights, scales, intensity ? &bytes : nullptr);
    return writer.Bytes();
}

}  // namespace Quorvane::visual::testing
