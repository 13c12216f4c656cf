#include "accelerator/service/MsgpackCodec.h"

#include "common/utility/MsgPackSequence.h"

#include <limits>

namespace Accelerator::codec {

namespace {

// Nesting as deep as the unpacker takes by default; only the counts are
// bounded by the bytes left.
constexpr std::size_t kMaxDepth = 0xffffffff;

}  // namespace

msgpack::object_handle ReadObject(const char* bytes, std::size_t count, std::size_t& offset) {
    if (offset >= count) {
        throw msgpack::insufficient_bytes("insufficient bytes");
    }
    const std::size_t remaining = count - offset;
    return msgpack::unpack(bytes, count, offset, nullptr, nullptr,
                           Quorvane::utility::MsgPackSequence::LimitsFor(remaining, kMaxDepth));
}

std::string TextOf(const msgpack::object& object) {
    if (object.type == msgpack::type::STR) {
        return std::string(object.via.str.ptr, object.via.str.size);
    }
    if (object.type == msgpack::type::BIN) {
        return std::string(object.via.bin.ptr, object.via.bin.size);
    }
    throw msgpack::type_error();
}

bool ReadText(const char* bytes, std::size_t count, std::size_t& offset, std::string& into) {
    const msgpack::object_handle handle = ReadObject(bytes, count, offset);
    if (handle.get().is_nil()) {
        return false;
    }
    into = TextOf(handle.get());
    return true;
}

void PackArrayHeader(Packer& packer, std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw msgpack::container_size_overflow("container size overflow");
    }
    packer.pack_array(static_cast<std::uint32_t>(size));
}

std::shared_ptr<std::string> ToBytes(const Buffer& buffer) {
    return std::make_shared<std::string>(buffer.data(), buffer.size());
}

}  // namespace Accelerator::codec
