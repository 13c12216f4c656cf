#include "shell/UnpackMsgPackStringPair.h"

#include <msgpack.hpp>

#include <cstddef>

namespace Quorvane::logic {

namespace {

// A GUID is 36 characters; the limits only stop a hostile header from
// making the unpacker allocate for huge containers before the type check.
constexpr std::size_t kMaxText = 4096;
const msgpack::unpack_limit kLimits(/*array*/ 16, /*map*/ 16, /*str*/ kMaxText, /*bin*/ kMaxText, /*ext*/ 16,
                                    /*depth*/ 4);

bool ReadText(const std::string& message, std::size_t& offset, std::string& text) {
    msgpack::object_handle handle =
        msgpack::unpack(message.data(), message.size(), offset, nullptr, nullptr, kLimits);
    const msgpack::object& object = handle.get();
    if (object.type == msgpack::type::STR) {
        text.assign(object.via.str.ptr, object.via.str.size);
        return true;
    }
    if (object.type == msgpack::type::BIN) {
        text.assign(object.via.bin.ptr, object.via.bin.size);
        return true;
    }
    return false;
}

}  // namespace

MsgPackStringPair UnpackMsgPackStringPair(const std::string& message) {
    MsgPackStringPair pair;
    if (message.empty()) {
        return pair;
    }
    try {
        std::size_t offset = 0;
        if (!ReadText(message, offset, pair.first) || !ReadText(message, offset, pair.second)) {
            return MsgPackStringPair();
        }
    } catch (const std::exception&) {
        // Truncated data, a size beyond the limits, or anything else the unpacker refuses.
        return MsgPackStringPair();
    }
    pair.valid = !pair.first.empty() && !pair.second.empty();
    return pair;
}

}  // namespace Quorvane::logic
