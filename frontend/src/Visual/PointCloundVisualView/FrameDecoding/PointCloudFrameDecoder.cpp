/*
 * Turns the MessagePack bytes of a point-cloud message into clouds and, as a second step, their
 * 16-bit values into coordinates. A StreamReader walks the objects in a fixed order through a
 * shared position, so a field read out of turn misaligns what follows. Envelope and frame key come
 * first, then flags and counts, then bodies whose layout depends on the key's grid flag. Faults
 * travel as exceptions inside and become false plus a message at the decoding methods.
 * DecodeRawFrame and DecodeSingleCloud leave raw values, so ConvertRawValues has to run before
 * ExpandToPoints; DecodeToolStream converts by itself.
 */
#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameDecoder.h"

#include <msgpack.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>
#include <vector>

namespace Quorvane::visual {

namespace {

// A field that is missing or of another kind; caught at the decoder's edge.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Answering true makes msgpack point texts and binaries into the message buffer instead of copying
// them into the handle's zone. The buffer must therefore outlive the handle, and a value that is
// kept has to be copied out, as AsText does.
bool ReferenceEverything(msgpack::type::object_type, std::size_t, void*) {
    return true;
}

// MessagePack objects one after another from a running position. Each
// object's announced sizes are bounded by the bytes left, so no count in the
// message drives an allocation beyond the message's own length.
class StreamReader {
public:
    // Neither the bytes nor the position are owned: the position is held by reference, so the
    // caller sees how far reading got, and both must outlive the reader.
    StreamReader(const char* bytes, std::size_t length, std::size_t& position)
        : bytes_(bytes), length_(length), position_(position) {}

    // Gives 0 for a position at or past the end, where the plain subtraction would wrap to a huge
    // unsigned value and defeat the count checks built on it.
    std::size_t Left() const { return position_ < length_ ? length_ - position_ : 0; }

    // Unpacks one object at the position and moves the position behind it. Library exceptions are
    // rethrown as FieldError with the field's name in front, so the reported reason tells where
    // the message broke.
    msgpack::object_handle Next(const char* field) {
        const std::size_t left = Left();
        if (left == 0) {
            throw FieldError(std::string("message ends before ") + field);
        }
        // MessagePack length fields have at most 32 bits, so the cap takes nothing away.
        const auto bound = static_cast<std::size_t>(std::min<std::size_t>(left, 0xFFFFFFFFu));
        // The same bound serves for arrays, maps, texts, binaries and extensions; the last
        // argument limits the nesting depth. With 10 bytes left, an array announcing 1000000
        // elements is refused before room for them is allocated.
        const msgpack::unpack_limit limit(bound, bound, bound, bound, bound, 4);
        bool referenced = false;
        try {
            return msgpack::unpack(bytes_, length_, position_, referenced, &ReferenceEverything, nullptr,
                                   limit);
        } catch (const std::exception& e) {
            throw FieldError(std::string(field) + ": " + e.what());
        }
    }

    // The returned string is a copy, so it stays valid after the handle is gone.
    std::string Text(const char* field) {
        const auto handle = Next(field);
        return AsText(handle.get(), field);
    }

    // Accepts both the text and the binary kind, and copies by pointer and size, so zero bytes
    // inside the data survive. That matters for intensities and nested streams, which pass through
    // here too.
    static std::string AsText(const msgpack::object& object, const char* field) {
        if (object.type == msgpack::type::STR) {
            return std::string(object.via.str.ptr, object.via.str.size);
        }
        if (object.type == msgpack::type::BIN) {
            return std::string(object.via.bin.ptr, object.via.bin.size);
        }
        throw FieldError(std::string(field) + " is not a text");
    }

    std::string Bytes(const char* field) { return Text(field); }

    bool Boolean(const char* field) {
        const auto handle = Next(field);
        if (handle.get().type != msgpack::type::BOOLEAN) {
            throw FieldError(std::string(field) + " is not a boolean");
        }
        return handle.get().via.boolean;
    }

    // The library files non-negative values under POSITIVE_INTEGER whatever width or signedness
    // they were written in, so a 5 in a signed form passes while -1 is refused.
    std::uint64_t Unsigned(const char* field) {
        const auto handle = Next(field);
        if (handle.get().type != msgpack::type::POSITIVE_INTEGER) {
            throw FieldError(std::string(field) + " is not an unsigned integer");
        }
        return handle.get().via.u64;
    }

    // Checked before the cast, because 256 would otherwise turn silently into 0.
    std::uint8_t Byte(const char* field) {
        const std::uint64_t value = Unsigned(field);
        if (value > 255) {
            throw FieldError(std::string(field) + " is 256 or more");
        }
        return static_cast<std::uint8_t>(value);
    }

    std::int32_t Integer(const char* field) {
        const auto handle = Next(field);
        return AsInteger(handle.get(), field);
    }

    // The library splits integers by sign, hence two branches with a limit each: 2147483647 passes
    // the first, 2147483648 fits neither and throws.
    static std::int32_t AsInteger(const msgpack::object& object, const char* field) {
        if (object.type == msgpack::type::POSITIVE_INTEGER &&
            object.via.u64 <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return static_cast<std::int32_t>(object.via.u64);
        }
        if (object.type == msgpack::type::NEGATIVE_INTEGER &&
            object.via.i64 >= std::numeric_limits<std::int32_t>::min()) {
            return static_cast<std::int32_t>(object.via.i64);
        }
        throw FieldError(std::string(field) + " is not a 32-bit integer");
    }

    // A 32-bit float is widened on unpacking, so via.f64 holds the value for both float kinds.
    // Integers are taken as well, since a writer may pack a whole number such as -2 as an integer,
    // but they must fit 32 bits.
    static double AsNumber(const msgpack::object& object, const char* field) {
        if (object.type == msgpack::type::FLOAT64 || object.type == msgpack::type::FLOAT32) {
            return object.via.f64;
        }
        return AsInteger(object, field);
    }

    double Number(const char* field) {
        const auto handle = Next(field);
        return AsNumber(handle.get(), field);
    }

    // Narrows in two steps, so a value such as 40000 passes AsInteger and is then refused here
    // instead of wrapping to a negative height.
    static std::int16_t AsInt16(const msgpack::object& object, const char* field) {
        const std::int32_t value = AsInteger(object, field);
        if (value < std::numeric_limits<std::int16_t>::min() ||
            value > std::numeric_limits<std::int16_t>::max()) {
            throw FieldError(std::string(field) + " is out of the 16-bit range");
        }
        return static_cast<std::int16_t>(value);
    }

    // An array of exactly count integers of the 16-bit range read straight
    // from the bytes: a grid's heights are millions of numbers, and an
    // object per number costs most of a frame's decoding. Anything else
    // (another kind, another count, a value out of range, bytes missing)
    // reads nothing and answers false: the caller takes the general road,
    // which tells the fault as before.
    bool Int16Array(std::size_t count, std::vector<std::int16_t>& out) {
        const auto* at = reinterpret_cast<const unsigned char*>(bytes_) + position_;
        const auto* const end = reinterpret_cast<const unsigned char*>(bytes_) + length_;
        if (position_ >= length_) {
            return false;
        }
        // The element count sits in the low four bits of the first byte, or in two or four
        // big-endian bytes behind it: 0xDC 0x03 0xE8 announces 3 * 256 + 232 = 1000.
        std::size_t announced = 0;
        if ((*at & 0xF0) == 0x90) {
            announced = *at & 0x0F;
            at += 1;
        } else if (*at == 0xDC && end - at >= 3) {
            announced = (std::size_t(at[1]) << 8) | at[2];
            at += 3;
        } else if (*at == 0xDD && end - at >= 5) {
            announced =
                (std::size_t(at[1]) << 24) | (std::size_t(at[2]) << 16) | (std::size_t(at[3]) << 8) | at[4];
            at += 5;
        } else {
            return false;
        }
        // An element takes at least one byte, so a count above the bytes left cannot be met.
        // Testing this before the resize keeps the allocation within the message's length.
        if (announced != count || count > static_cast<std::size_t>(end - at)) {
            return false;
        }
        out.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (at >= end) {
                return false;
            }
            const unsigned char tag = *at;
            // The writer's 16-bit forms first, without the general loop below.
            if ((tag == 0xD1 || tag == 0xCD) && end - at >= 3) {
                // The bytes are big-endian: 0xD1 0xFF 0x38 gives 0xFF38, which the signed cast
                // below turns into -200. The unsigned form is refused above 32767 first, since
                // that cast would make such a value negative.
                const auto bits = static_cast<std::uint16_t>((at[1] << 8) | at[2]);
                if (tag == 0xCD && bits > std::numeric_limits<std::int16_t>::max()) {
                    return false;
                }
                out[i] = static_cast<std::int16_t>(bits);
                at += 3;
                continue;
            }
            std::int64_t value = 0;
            // Small values are their own tag: 0x05 is 5, and from 0xE0 up the byte is a signed
            // number, so 0xFD is -3.
            if (tag <= 0x7F) {
                value = tag;
                at += 1;
            } else if (tag >= 0xE0) {
                value = static_cast<std::int8_t>(tag);
                at += 1;
            } else {
                std::size_t width = 0;
                switch (tag) {
                    case 0xCC:
                    case 0xD0:
                        width = 1;
                        break;
                    case 0xCD:
                    case 0xD1:
                        width = 2;
                        break;
                    case 0xCE:
                    case 0xD2:
                        width = 4;
                        break;
                    default:
                        // Wider or not an integer: the general road judges it.
                        return false;
                }
                // The tag itself counts as one byte, hence width + 1. Without this test the loop
                // below would read past the end of a truncated message.
                if (static_cast<std::size_t>(end - at) < width + 1) {
                    return false;
                }
                std::uint32_t bits = 0;
                for (std::size_t k = 1; k <= width; ++k) {
                    bits = (bits << 8) | at[k];
                }
                // In the tags left here the signed forms start at 0xD0 and the unsigned ones end
                // at 0xCE. The signed ones need a cast at their own width to extend the sign: one
                // byte 0x9C is 156 as bits but -100 as a value.
                const bool isSigned = tag >= 0xD0;
                if (!isSigned) {
                    value = bits;
                } else if (width == 1) {
                    value = static_cast<std::int8_t>(bits);
                } else if (width == 2) {
                    value = static_cast<std::int16_t>(bits);
                } else {
                    value = static_cast<std::int32_t>(bits);
                }
                at += width + 1;
            }
            if (value < std::numeric_limits<std::int16_t>::min() ||
                value > std::numeric_limits<std::int16_t>::max()) {
                return false;
            }
            out[i] = static_cast<std::int16_t>(value);
        }
        // The shared position moves here alone, after the last element was accepted. A false
        // answer leaves it on the array's header; out may then hold some values, which the general
        // road overwrites.
        position_ = static_cast<std::size_t>(at - reinterpret_cast<const unsigned char*>(bytes_));
        return true;
    }

private:
    const char* bytes_;
    std::size_t length_;
    std::size_t& position_;
};

// What the clouds of one message have in common. It is read once and copied into each cloud by
// NewCloud; is_grid also decides how the bodies are laid out.
struct FrameKey {
    std::string sequence_key;
    std::uint8_t sequence_type = 0;
    std::uint64_t group_index = 0;
    std::uint64_t frame_id = 0;
    bool is_grid = true;
};

// The four texts are dropped, but they must still be read: the stream carries no field names, and
// what follows is found by its place alone.
void ReadEnvelope(StreamReader& reader) {
    reader.Text("command GUID");
    reader.Text("run-time GUID");
    reader.Text("command name");
    reader.Text("command description");
}

FrameKey ReadFrameKey(StreamReader& reader) {
    FrameKey key;
    key.sequence_key = reader.Text("sequence key");
    key.sequence_type = reader.Byte("sequence type");
    key.group_index = reader.Unsigned("group index");
    key.frame_id = reader.Unsigned("frame id");
    key.is_grid = reader.Boolean("grid flag");
    return key;
}

// Has to come before ReadBody, which looks at the cloud's is_grid to choose between the two
// layouts.
std::shared_ptr<FramePointCloud> NewCloud(const FrameKey& key) {
    auto cloud = std::make_shared<FramePointCloud>();
    cloud->sequence_key = key.sequence_key;
    cloud->sequence_type = key.sequence_type;
    cloud->group_index = key.group_index;
    cloud->frame_id = key.frame_id;
    cloud->is_grid = key.is_grid;
    return cloud;
}

// Fills one cloud from the position on. A grid body has eleven numbers between columns and the
// intensity flag, an xyz body ten, because the aux value is absent there. Throws on a fault and
// leaves the cloud partly filled, so callers drop it.
void ReadBody(StreamReader& reader, FramePointCloud& cloud) {
    // The low 16 bits are kept, so 65537 becomes 1; the cell count below is formed from these kept
    // values.
    cloud.rows = static_cast<std::uint16_t>(reader.Integer("rows") & 0xFFFF);
    cloud.columns = static_cast<std::uint16_t>(reader.Integer("columns") & 0xFFFF);
    cloud.x_scale = reader.Number("x scale");
    cloud.y_scale = reader.Number("y scale");
    cloud.z_scale = reader.Number("z scale");
    cloud.x_min = reader.Number("x min");
    cloud.x_max = reader.Number("x max");
    cloud.y_min = reader.Number("y min");
    cloud.y_max = reader.Number("y max");
    if (cloud.is_grid) {
        cloud.aux_value = reader.Number("aux value");
    }
    cloud.z_min = reader.Number("z min");
    cloud.z_max = reader.Number("z max");
    cloud.z_offset = reader.Number("z offset");
    cloud.has_intensity = reader.Boolean("intensity flag");
    cloud.intensity = reader.Bytes("intensity");
    if (cloud.is_grid) {
        // The cast comes before the multiplication because two 16-bit operands would be multiplied
        // as int, which large grids overflow. The largest product, 65535 * 65535 = 4294836225,
        // still fits 32 unsigned bits.
        const std::size_t cells = static_cast<std::size_t>(cloud.rows) * cloud.columns;
        // The writer's empty record has neither rows nor columns.
        if (cloud.columns == 0 && cloud.rows != 0) {
            throw FieldError("grid without columns");
        }
        // When this answers false the position has not moved, so Next below reads the same array
        // again, either accepting forms the fast road leaves aside, such as 64-bit integers, or
        // naming the fault.
        if (reader.Int16Array(cells, cloud.raw_heights)) {
            if (cloud.has_intensity && cloud.intensity.size() != cells) {
                throw FieldError("intensity is not one byte per cell");
            }
            return;
        }
        const auto handle = reader.Next("heights");
        const msgpack::object& heights = handle.get();
        if (heights.type != msgpack::type::ARRAY) {
            throw FieldError("heights are not an array");
        }
        if (heights.via.array.size != cells) {
            throw FieldError("heights do not number rows x columns");
        }
        if (cloud.has_intensity && cloud.intensity.size() != cells) {
            throw FieldError("intensity is not one byte per cell");
        }
        cloud.raw_heights.resize(cells);
        for (std::size_t i = 0; i < cells; ++i) {
            cloud.raw_heights[i] = StreamReader::AsInt16(heights.via.array.ptr[i], "height");
        }
        return;
    }
    // The xyz form brings its own count; rows and columns are stored but not compared with it.
    const std::uint64_t count = reader.Unsigned("point count");
    // Every point takes one byte at least.
    if (count > reader.Left()) {
        throw FieldError("point count exceeds the message");
    }
    if (cloud.has_intensity && cloud.intensity.size() != count) {
        throw FieldError("intensity is not one byte per point");
    }
    cloud.raw_points.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto handle = reader.Next("point");
        const msgpack::object& point = handle.get();
        if (point.type != msgpack::type::ARRAY || point.via.array.size > 3) {
            throw FieldError("point is not an array of up to three values");
        }
        // Elements the array leaves out stay 0, so a point written as (1, 2) becomes (1, 2, 0).
        FramePointCloud::Raw16 triple{0, 0, 0};
        for (std::uint32_t k = 0; k < point.via.array.size; ++k) {
            triple[k] = StreamReader::AsInt16(point.via.array.ptr[k], "point value");
        }
        cloud.raw_points.push_back(triple);
    }
}

// Callers may pass no error string. It is written on failure alone, so the returned flag, not the
// text, tells whether decoding worked.
void SetError(std::string* error, const char* what) {
    if (error != nullptr) {
        *error = what;
    }
}

// Reads exactly one body, whatever the two flags and the count say; they are stepped over to reach
// it.
std::shared_ptr<FramePointCloud> ReadSingleCloud(StreamReader& reader) {
    ReadEnvelope(reader);
    const FrameKey key = ReadFrameKey(reader);
    reader.Boolean("first cloud flag");
    reader.Boolean("second cloud flag");
    reader.Unsigned("named cloud count");
    auto cloud = NewCloud(key);
    ReadBody(reader, *cloud);
    return cloud;
}

}  // namespace

std::pair<bool, std::shared_ptr<FrameMulitPointCloud>> PointCloudFrameDecoder::DecodeRawFrame(
    const std::shared_ptr<const std::string>& raw, std::string* error) {
    auto frame = std::make_shared<FrameMulitPointCloud>();
    if (!raw || raw->empty()) {
        return {true, frame};
    }
    // Declared before the reader, which keeps a reference to it.
    std::size_t position = 0;
    StreamReader reader(raw->data(), raw->size(), position);
    try {
        ReadEnvelope(reader);
        const FrameKey key = ReadFrameKey(reader);
        const bool first = reader.Boolean("first cloud flag");
        const bool second = reader.Boolean("second cloud flag");
        const std::uint64_t named = reader.Unsigned("named cloud count");
        // A named cloud takes two bytes at least (its name and its body).
        if (named > reader.Left()) {
            throw FieldError("named cloud count exceeds the message");
        }
        // Bodies carry no mark of their own, so they must be taken in the writer's order: first,
        // second, then the named ones. With first absent and second present, the second cloud
        // lands at index 0.
        for (bool present : {first, second}) {
            if (present) {
                auto cloud = NewCloud(key);
                ReadBody(reader, *cloud);
                frame->clouds.push_back(std::move(cloud));
            }
        }
        for (std::uint64_t i = 0; i < named; ++i) {
            // The name is read to get past it and is not stored; a named cloud is known by its
            // place in the list.
            reader.Text("cloud name");
            auto cloud = NewCloud(key);
            ReadBody(reader, *cloud);
            frame->clouds.push_back(std::move(cloud));
        }
    } catch (const std::exception& e) {
        SetError(error, e.what());
        return {false, nullptr};
    }
    return {true, frame};
}

std::pair<bool, std::shared_ptr<FramePointCloud>> PointCloudFrameDecoder::DecodeSingleCloud(
    const char* bytes, std::size_t length, std::size_t& position, std::string* error) {
    if (bytes == nullptr || length == 0) {
        SetError(error, "no bytes");
        return {false, nullptr};
    }
    // Reading starts at the caller's position and moves it directly. After a failure it may
    // already stand behind the objects read before the fault.
    StreamReader reader(bytes, length, position);
    try {
        return {true, ReadSingleCloud(reader)};
    } catch (const std::exception& e) {
        SetError(error, e.what());
        return {false, nullptr};
    }
}

bool PointCloudFrameDecoder::DecodeToolStream(const std::shared_ptr<const std::string>& raw,
                                              std::vector<ToolCloudEntry>& entries, std::string* error) {
    entries.clear();
    if (!raw || raw->empty()) {
        SetError(error, "no bytes");
        return false;
    }
    std::size_t position = 0;
    StreamReader reader(raw->data(), raw->size(), position);
    try {
        ReadEnvelope(reader);
        const std::uint64_t count = reader.Unsigned("entry count");
        if (count > reader.Left()) {
            throw FieldError("entry count exceeds the message");
        }
        entries.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            // The entry is appended before its fields are read, so after a malformed message the
            // last entry may be partly filled and without its cloud.
            ToolCloudEntry& entry = entries.emplace_back();
            entry.cloud_id = reader.Text("cloud id");
            entry.bind_target = reader.Byte("bind target");
            entry.bind_key = reader.Text("bind key");
            entry.second_text = reader.Text("second text");
            {
                // The offsets reference points into what the handle owns, so the handle has to
                // live until the loop is done. Offsets the array leaves out keep the entry's
                // defaults.
                const auto handle = reader.Next("offsets");
                const msgpack::object& offsets = handle.get();
                if (offsets.type != msgpack::type::ARRAY || offsets.via.array.size > 3) {
                    throw FieldError("offsets are not an array of up to three numbers");
                }
                float* targets[] = {&entry.offset_x, &entry.offset_y, &entry.offset_z};
                for (std::uint32_t k = 0; k < offsets.via.array.size; ++k) {
                    *targets[k] =
                        static_cast<float>(StreamReader::AsNumber(offsets.via.array.ptr[k], "offset"));
                }
            }
            const std::string nested = reader.Text("nested cloud");
            if (nested.empty()) {
                break;
            }
            // The text holds a complete stream with its own envelope and key, hence a second
            // reader starting at 0; the outer position already stands behind the text.
            std::size_t nestedPosition = 0;
            StreamReader nestedReader(nested.data(), nested.size(), nestedPosition);
            entry.cloud = ReadSingleCloud(nestedReader);
            ConvertRawValues(*entry.cloud);
        }
    } catch (const std::exception& e) {
        SetError(error, e.what());
        return false;
    }
    return true;
}

// Real value = raw * scale + base, where raw values from kNoValue16 up mean no value. The base is
// the middle of the range for x and y, and z_offset for z. With x from 4 to 8 and a scale of 0.1,
// a raw 50 gives 6 + 5 = 11.
bool PointCloudFrameDecoder::ConvertRawValues(FramePointCloud& cloud) {
    if (!cloud.is_grid && !cloud.raw_points.empty()) {
        cloud.points.assign(cloud.raw_points.size(), {kNoValue, kNoValue, kNoValue});
        const double xCentre = (cloud.x_min + cloud.x_max) * 0.5;
        const double yCentre = (cloud.y_min + cloud.y_max) * 0.5;
        for (std::size_t i = 0; i < cloud.raw_points.size(); ++i) {
            const auto& raw = cloud.raw_points[i];
            // One missing coordinate voids the whole point, which keeps the marker in all three
            // places.
            if (raw[0] < kNoValue16 && raw[1] < kNoValue16 && raw[2] < kNoValue16) {
                cloud.points[i] = {xCentre + raw[0] * cloud.x_scale, raw[1] * cloud.y_scale + yCentre,
                                   raw[2] * cloud.z_scale + cloud.z_offset};
            }
        }
        // With the raw points gone, a second call skips this branch and leaves the converted
        // points alone. The grid branch keeps its raw heights and recomputes the same result from
        // them.
        cloud.raw_points.clear();
    } else if (cloud.is_grid && !cloud.raw_heights.empty()) {
        cloud.heights.assign(cloud.raw_heights.size(), kNoValue);
        for (std::size_t i = 0; i < cloud.raw_heights.size(); ++i) {
            const std::int16_t h = cloud.raw_heights[i];
            if (h < kNoValue16) {
                cloud.heights[i] = h * cloud.z_scale + cloud.z_offset;
            }
        }
    }
    return true;
}

// Needs the converted heights, so a grid still in raw form passes through unchanged. Cells run row
// by row: with 4 columns, index 6 is column 2 of row 1. Unlike the xyz form, x and y count from
// the minimum, not from the centre.
bool PointCloudFrameDecoder::ExpandToPoints(FramePointCloud& cloud) {
    if (!cloud.is_grid || cloud.heights.empty() || cloud.columns == 0) {
        return true;
    }
    cloud.points.resize(cloud.heights.size());
    for (std::size_t i = 0; i < cloud.heights.size(); ++i) {
        const double z =
            cloud.heights[i] >= 999999999.0 ? std::numeric_limits<double>::quiet_NaN() : cloud.heights[i];
        cloud.points[i] = {static_cast<double>(i % cloud.columns) * cloud.x_scale + cloud.x_min,
                           static_cast<double>(i / cloud.columns) * cloud.y_scale + cloud.y_min, z};
    }
    return true;
}

}  // namespace Quorvane::visual
