#pragma once

// MessagePack bodies of the accelerator link: argument arrays, replies and
// their bounded decoding. Included only by the link's own sources.

#include "Quorvane/accelerator/RpcWireFormat.h"

#include <msgpack.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Quorvane::rpc {

// Arguments or a result that do not decode into the wanted types.
class ArgsMismatch : public std::runtime_error {
public:
    ArgsMismatch() : std::runtime_error(kArgsMismatch) {}
};

// Nesting deeper than this is no argument list of ours.
constexpr std::size_t kMaxNesting = 16;

// Unpacks one object from a body, every count bounded by the body's own
// size (an element takes at least one byte), so a header that claims 2^32
// elements fails before anything is allocated. Throws msgpack's errors.
msgpack::object_handle UnpackBounded(const char* data, std::size_t size, std::size_t& offset);
inline msgpack::object_handle UnpackBounded(const char* data, std::size_t size) {
    std::size_t offset = 0;
    return UnpackBounded(data, size, offset);
}

// Converts one value; ArgsMismatch on a wrong kind or a value out of range.
template <class T>
struct ArgConverter {
    static void Convert(const msgpack::object& object, T& value) {
        try {
            object.convert(value);
        } catch (const msgpack::type_error&) {
            throw ArgsMismatch();
        }
    }
};

// A fixed block: fewer elements leave zeros, more are a mismatch.
template <class T, std::size_t N>
struct ArgConverter<std::array<T, N>> {
    static void Convert(const msgpack::object& object, std::array<T, N>& value) {
        if (object.type != msgpack::type::ARRAY || object.via.array.size > N) {
            throw ArgsMismatch();
        }
        value.fill(T{});
        for (std::uint32_t i = 0; i < object.via.array.size; ++i) {
            ArgConverter<T>::Convert(object.via.array.ptr[i], value[i]);
        }
    }
};

// The argument array into the parameter types: missing trailing elements
// keep their defaults, surplus ones are ignored.
template <class... Args>
std::tuple<Args...> DecodeArgs(const msgpack::object& array) {
    if (array.type != msgpack::type::ARRAY) {
        throw ArgsMismatch();
    }
    std::tuple<Args...> values{};
    if constexpr (sizeof...(Args) == 0) {
        return values;
    } else {
        std::apply(
            [&array](auto&... value) {
                std::uint32_t index = 0;
                auto one = [&array, &index](auto& slot) {
                    if (index < array.via.array.size) {
                        ArgConverter<std::decay_t<decltype(slot)>>::Convert(array.via.array.ptr[index], slot);
                    }
                    ++index;
                };
                (one(value), ...);
            },
            values);
        return values;
    }
}

template <class... Args>
std::string PackArgs(const Args&... args) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(sizeof...(Args));
    (packer.pack(args), ...);
    return std::string(buffer.data(), buffer.size());
}

// [0, value]
template <class T>
std::string PackSuccess(const T& value) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(2);
    packer.pack(0);
    packer.pack(value);
    return std::string(buffer.data(), buffer.size());
}
// [0]
std::string PackSuccess();
// [1, text]
std::string PackFailure(const std::string& text);

// A reply body taken apart: the code and, when there is one, the second
// element (kept alive by the handle).
struct DecodedReply {
    msgpack::object_handle handle;
    std::int64_t code = 1;
    std::optional<msgpack::object> value;
};
// Throws ArgsMismatch when the body is no reply array.
DecodedReply DecodeReply(const std::string& body);

}  // namespace Quorvane::rpc
