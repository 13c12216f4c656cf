#pragma once

// The record's MessagePack form, as it travels over the accelerator link: an
// array of its 17 fields in declaration order, each float as a 32-bit float
// and each counter as an unsigned integer in its shortest encoding. Included
// only by sources, never by widely used headers.

#include "Quorvane/system/SensorSystemInfo.h"
#include "common/utility/MsgPackBody.h"

#include <msgpack.hpp>

#include <cmath>
#include <cstdint>

namespace Quorvane {

constexpr std::uint32_t kSensorSystemInfoFields = 17;

}  // namespace Quorvane

namespace msgpack {
MSGPACK_API_VERSION_NAMESPACE(MSGPACK_DEFAULT_API_NS) {
namespace adaptor {

template <>
struct pack<Quorvane::SensorSystemInfo> {
    template <class Stream>
    packer<Stream>& operator()(packer<Stream>& out, const Quorvane::SensorSystemInfo& info) const {
        out.pack_array(Quorvane::kSensorSystemInfoFields);
        Quorvane::utility::PackFloat32(out, info.cpuUsage);
        Quorvane::utility::PackFloat32(out, info.memoryUtilization);
        out.pack_uint64(info.upTime);
        Quorvane::utility::PackFloat32(out, info.storageUsed);
        Quorvane::utility::PackFloat32(out, info.storageTotal);
        Quorvane::utility::PackFloat32(out, info.dataOutPerSecond);
        Quorvane::utility::PackFloat32(out, info.dataOutAverage);
        Quorvane::utility::PackFloat32(out, info.dataOutMax);
        Quorvane::utility::PackFloat32(out, info.dataOutTotal);
        out.pack_uint64(info.errorsOutTotal);
        out.pack_uint64(info.dropsOutTotal);
        Quorvane::utility::PackFloat32(out, info.dataInPerSecond);
        Quorvane::utility::PackFloat32(out, info.dataInAverage);
        Quorvane::utility::PackFloat32(out, info.dataInMax);
        Quorvane::utility::PackFloat32(out, info.dataInTotal);
        out.pack_uint64(info.errorsInTotal);
        out.pack_uint64(info.dropsInTotal);
        return out;
    }
};

// Only the whole record converts: another length, a counter that is not an
// unsigned integer or a figure that is no finite number throws type_error
// and leaves the target untouched, so a caller never sees half a record.
template <>
struct convert<Quorvane::SensorSystemInfo> {
    const msgpack::object& operator()(const msgpack::object& object,
                                      Quorvane::SensorSystemInfo& info) const {
        if (object.type != msgpack::type::ARRAY ||
            object.via.array.size != Quorvane::kSensorSystemInfoFields) {
            throw msgpack::type_error();
        }
        const msgpack::object* field = object.via.array.ptr;
        auto figure = [](const msgpack::object& element) {
            if (element.type != msgpack::type::FLOAT32 && element.type != msgpack::type::FLOAT64 &&
                element.type != msgpack::type::POSITIVE_INTEGER &&
                element.type != msgpack::type::NEGATIVE_INTEGER) {
                throw msgpack::type_error();
            }
            const float value = element.as<float>();
            if (!std::isfinite(value)) {
                throw msgpack::type_error();
            }
            return value;
        };
        auto counter = [](const msgpack::object& element) {
            if (element.type != msgpack::type::POSITIVE_INTEGER) {
                throw msgpack::type_error();
            }
            return element.via.u64;
        };
        Quorvane::SensorSystemInfo read;
        read.cpuUsage = figure(field[0]);
        read.memoryUtilization = figure(field[1]);
        read.upTime = counter(field[2]);
        read.storageUsed = figure(field[3]);
        read.storageTotal = figure(field[4]);
        read.dataOutPerSecond = figure(field[5]);
        read.dataOutAverage = figure(field[6]);
        read.dataOutMax = figure(field[7]);
        read.dataOutTotal = figure(field[8]);
        read.errorsOutTotal = counter(field[9]);
        read.dropsOutTotal = counter(field[10]);
        read.dataInPerSecond = figure(field[11]);
        read.dataInAverage = figure(field[12]);
        read.dataInMax = figure(field[13]);
        read.dataInTotal = figure(field[14]);
        read.errorsInTotal = counter(field[15]);
        read.dropsInTotal = counter(field[16]);
        info = read;
        return object;
    }
};

}  // namespace adaptor
}  // MSGPACK_API_VERSION_NAMESPACE(MSGPACK_DEFAULT_API_NS)
}  // namespace msgpack
