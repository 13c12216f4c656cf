/*
 * Turns a sensor frame with its profile into a msgpack byte string and back. The bytes are a bare
 * sequence of objects without field names, so PackProfile and ReadProfile must handle the same
 * fields in the same order, and a change to one needs the matching change in the other. On the way
 * in, ObjectReader takes one object at a time and throws on a wrong type or range,
 * FastDeserialization turns that into a null record, and IsConsistent then checks the array
 * lengths before the record is handed out.
 */
#include "Quorvane/camera/SensorFrameProfileData.h"

#include "Quorvane/records/ProfileData.h"

#include <msgpack.hpp>

#include <cstddef>
#include <exception>
#include <limits>
#include <vector>

namespace Quorvane {
namespace {

using Packer = msgpack::packer<msgpack::sbuffer>;

void PackProfile(Packer& packer, const scan::ProfileData& profile) {
    packer.pack(profile.order_);
    packer.pack(profile.uniform_sampling);
    packer.pack_double(profile.resolution);
    packer.pack_double(profile.x_begin);
    packer.pack_double(profile.x_end);
    packer.pack_double(profile.resolution_x);
    packer.pack_double(profile.resolution_z);
    auto packCodes = [&packer](const std::vector<std::int16_t>& codes) {
        packer.pack_array(static_cast<std::uint32_t>(codes.size()));
        for (std::int16_t code : codes) {
            packer.pack_int16(code);
        }
    };
    packCodes(profile.profile_data_z);
    // X codes are sent only for non-uniform sampling; the reader has already read uniform_sampling
    // by then and so knows whether to expect them.
    if (!profile.uniform_sampling) {
        packCodes(profile.profile_data_x);
    }
    packer.pack_double(profile.alignment_angle_x);
    packer.pack_double(profile.alignment_angle_y);
    packer.pack_double(profile.alignment_angle_z);
    packer.pack_double(profile.alignment_shift_x);
    packer.pack_double(profile.alignment_shift_y);
    packer.pack_double(profile.alignment_shift_z);
    packer.pack(profile.has_exposure_index);
    packer.pack_array(static_cast<std::uint32_t>(profile.exposure_index.size()));
    for (std::uint32_t index : profile.exposure_index) {
        packer.pack_uint32(index);
    }
    // The flag and the bytes share one array of two, which ReadIntensity takes as a single object.
    // pack_bin writes just the length header, so the body has to follow with the same size.
    packer.pack_array(2);
    packer.pack(profile.has_intensity);
    packer.pack_bin(static_cast<std::uint32_t>(profile.intensity.size()));
    packer.pack_bin_body(reinterpret_cast<const char*>(profile.intensity.data()),
                         static_cast<std::uint32_t>(profile.intensity.size()));
}

// Reads the objects one after another. Every failure throws; the caller turns
// it into "no record".
class ObjectReader {
public:
    ObjectReader(const char* data, std::size_t length) : data_(data), length_(length) {}

    // No count in the bytes may make the unpacker allocate more elements
    // than the message could hold; maps and extensions never occur.
    msgpack::object_handle Next() {
        const msgpack::unpack_limit limit(length_, 0, length_, length_, 0, 4);
        // offset_ is passed by reference and moves past the object just read, which is what makes
        // successive calls walk through the message; reading beyond the end throws. The returned
        // handle owns the memory behind its object, so callers keep it while they look at the
        // object.
        return msgpack::unpack(data_, length_, offset_, nullptr, nullptr, limit);
    }

    // Accepts both the string and the binary type and copies the bytes out, since the handle is
    // gone after the return.
    std::string ReadSensorId() {
        const auto handle = Next();
        const msgpack::object& object = handle.get();
        if (object.type == msgpack::type::STR) {
            return std::string(object.via.str.ptr, object.via.str.size);
        }
        if (object.type == msgpack::type::BIN) {
            return std::string(object.via.bin.ptr, object.via.bin.size);
        }
        throw msgpack::type_error();
    }

    // Refuses a value above maximum instead of letting the caller's cast cut it: 4294967296 for
    // row_index throws, where a cast to 32 bits would give 0.
    std::uint64_t ReadUnsigned(std::uint64_t maximum) {
        const auto handle = Next();
        const msgpack::object& object = handle.get();
        if (object.type != msgpack::type::POSITIVE_INTEGER || object.via.u64 > maximum) {
            throw msgpack::type_error();
        }
        return object.via.u64;
    }

    // msgpack reports a non-negative number as POSITIVE_INTEGER even if it was packed as signed,
    // so both types occur: -5 arrives in i64 and 5 in u64. Positive values above the int64 maximum
    // are refused, since the cast could not represent them.
    std::int64_t ReadSigned() {
        const auto handle = Next();
        const msgpack::object& object = handle.get();
        if (object.type == msgpack::type::NEGATIVE_INTEGER) {
            return object.via.i64;
        }
        if (object.type == msgpack::type::POSITIVE_INTEGER &&
            object.via.u64 <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(object.via.u64);
        }
        throw msgpack::type_error();
    }

    bool ReadBool() {
        const auto handle = Next();
        if (handle.get().type != msgpack::type::BOOLEAN) {
            throw msgpack::type_error();
        }
        return handle.get().via.boolean;
    }

    template <class T>
    T Read() {
        const auto handle = Next();
        // nil is refused here for whichever T is asked for; as<T>() then throws when the object
        // does not convert.
        if (handle.get().type == msgpack::type::NIL) {
            throw msgpack::type_error();
        }
        return handle.get().as<T>();
    }

    // (has_intensity, intensity): an array of exactly a boolean and the bytes.
    void ReadIntensity(scan::ProfileData& profile) {
        const auto handle = Next();
        const msgpack::object& object = handle.get();
        if (object.type != msgpack::type::ARRAY || object.via.array.size != 2 ||
            object.via.array.ptr[0].type != msgpack::type::BOOLEAN ||
            object.via.array.ptr[1].type != msgpack::type::BIN) {
            throw msgpack::type_error();
        }
        profile.has_intensity = object.via.array.ptr[0].via.boolean;
        profile.intensity = object.via.array.ptr[1].as<std::vector<std::uint8_t>>();
    }

private:
    const char* data_;
    std::size_t length_;
    std::size_t offset_ = 0;
};

void ReadProfile(ObjectReader& reader, scan::ProfileData& profile) {
    profile.order_ = reader.ReadBool();
    profile.uniform_sampling = reader.ReadBool();
    profile.resolution = reader.Read<double>();
    profile.x_begin = reader.Read<double>();
    profile.x_end = reader.Read<double>();
    profile.resolution_x = reader.Read<double>();
    profile.resolution_z = reader.Read<double>();
    profile.profile_data_z = reader.Read<std::vector<std::int16_t>>();
    const std::size_t count = profile.profile_data_z.size();
    if (profile.uniform_sampling) {
        // Uniform X positions are not in the bytes and are rebuilt here: with x_begin = -10 and
        // resolution = 0.5, point 4 lies at -8.
        profile.profile_data_x32.resize(count);
        for (std::size_t j = 0; j < count; ++j) {
            profile.profile_data_x32[j] = profile.x_begin + static_cast<double>(j) * profile.resolution;
        }
    } else {
        profile.profile_data_x = reader.Read<std::vector<std::int16_t>>();
    }
    profile.alignment_angle_x = reader.Read<double>();
    profile.alignment_angle_y = reader.Read<double>();
    profile.alignment_angle_z = reader.Read<double>();
    profile.alignment_shift_x = reader.Read<double>();
    profile.alignment_shift_y = reader.Read<double>();
    profile.alignment_shift_z = reader.Read<double>();
    profile.has_exposure_index = reader.ReadBool();
    profile.exposure_index = reader.Read<std::vector<std::uint32_t>>();
    reader.ReadIntensity(profile);
    // Y values are not sent either; they start at zero, one per point, so the array matches the Z
    // count.
    profile.y_values.assign(count, 0.0);
}

// Every reader of a profile indexes its arrays by the Z codes' count; an
// array of another length (or a flagged one that is missing) would send it
// past the end.
template <class Vector>
bool MatchesPointCount(const Vector& values, bool required, std::size_t count) {
    // An empty array passes when its flag is clear or there are no points. With 500 Z codes, 499
    // intensity bytes fail whatever the flag says.
    if (values.empty()) {
        return !required || count == 0;
    }
    return values.size() == count;
}

bool IsConsistent(const scan::ProfileData& profile) {
    const std::size_t count = profile.profile_data_z.size();
    return MatchesPointCount(profile.profile_data_x, !profile.uniform_sampling, count) &&
           MatchesPointCount(profile.exposure_index, profile.has_exposure_index, count) &&
           MatchesPointCount(profile.intensity, profile.has_intensity, count);
}

}  // namespace

std::shared_ptr<std::string> SensorFrameProfileData::FastSerialization(
    const std::shared_ptr<SensorFrameProfileData>& record) {
    if (!record || !record->profile) {
        return std::make_shared<std::string>();  // an empty string is never sent
    }
    msgpack::sbuffer buffer;
    // The packer appends to buffer through a reference, so buffer is declared first and outlives
    // it.
    Packer packer(buffer);
    packer.pack(record->sensor_id);
    packer.pack_uint64(record->frame_number);
    packer.pack_uint64(record->time_stamp);
    packer.pack_int64(record->encoder_value);
    packer.pack_uint32(record->row_index);
    packer.pack_uint32(record->column_index);
    PackProfile(packer, *record->profile);
    // The size is passed because the packed bytes may contain zeros.
    return std::make_shared<std::string>(buffer.data(), buffer.size());
}

std::shared_ptr<SensorFrameProfileData> SensorFrameProfileData::FastDeserialization(const char* data,
                                                                                    std::uint32_t length) {
    if (data == nullptr || length == 0) {
        return nullptr;
    }
    auto record = std::make_shared<SensorFrameProfileData>();
    // ReadProfile fills this object in place, so it must exist before reading starts.
    record->profile = std::make_shared<scan::ProfileData>();
    try {
        ObjectReader reader(data, length);
        record->sensor_id = reader.ReadSensorId();
        record->frame_number = reader.ReadUnsigned(std::numeric_limits<std::uint64_t>::max());
        record->time_stamp = reader.ReadUnsigned(std::numeric_limits<std::uint64_t>::max());
        record->encoder_value = reader.ReadSigned();
        record->row_index = static_cast<std::uint32_t>(reader.ReadUnsigned(std::numeric_limits<std::uint32_t>::max()));
        record->column_index =
            static_cast<std::uint32_t>(reader.ReadUnsigned(std::numeric_limits<std::uint32_t>::max()));
        ReadProfile(reader, *record->profile);
    } catch (const std::exception&) {
        // Bytes cut short, malformed, of the wrong type, or larger than memory.
        return nullptr;
    }
    // Well-formed bytes can still carry arrays of differing lengths, so this check comes after
    // parsing has succeeded.
    if (!IsConsistent(*record->profile)) {
        return nullptr;
    }
    return record;
}

}  // namespace Quorvane
