#include "Quorvane/accelerator/RpcArgs.h"

#include "common/utility/MsgPackSequence.h"

namespace Quorvane::rpc {

msgpack::object_handle UnpackBounded(const char* data, std::size_t size, std::size_t& offset) {
    const std::size_t remaining = size > offset ? size - offset : 0;
    return msgpack::unpack(data, size, offset, nullptr, nullptr,
                           utility::MsgPackSequence::LimitsFor(remaining, kMaxNesting));
}

std::string PackSuccess() {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(1);
    packer.pack(0);
    return std::string(buffer.data(), buffer.size());
}

std::string PackFailure(const std::string& text) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(2);
    packer.pack(1);
    packer.pack(text);
    return std::string(buffer.data(), buffer.size());
}

DecodedReply DecodeReply(const std::string& body) {
    DecodedReply reply;
    try {
        reply.handle = UnpackBounded(body.data(), body.size());
    } catch (const std::exception&) {
        throw ArgsMismatch();
    }
    const msgpack::object& array = reply.handle.get();
    if (array.type != msgpack::type::ARRAY || array.via.array.size == 0) {
        throw ArgsMismatch();
    }
    ArgConverter<std::int64_t>::Convert(array.via.array.ptr[0], reply.code);
    if (array.via.array.size > 1) {
        reply.value = array.via.array.ptr[1];
    }
    return reply;
}

}  // namespace Quorvane::rpc
