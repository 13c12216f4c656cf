/*
 * Frames a command as its GUID text followed by the class's body, and reads it back through an
 * offset that starts the body where the GUID ended.
 */
#include "accelerator/service/Command.h"

#include "accelerator/service/MsgpackCodec.h"

namespace Accelerator {

std::shared_ptr<std::string> Command::Pack() const {
    codec::Buffer buffer;
    codec::Packer packer(buffer);
    packer.pack(guid);
    // The body is msgpack already, so it is copied raw.
    if (const std::shared_ptr<std::string> body = PackBody()) {
        buffer.write(body->data(), body->size());
    }
    return codec::ToBytes(buffer);
}

bool Command::Unpack(const char* bytes, std::size_t count) {
    if (count == 0) {
        return false;
    }
    std::size_t offset = 0;
    if (!codec::ReadText(bytes, count, offset, guid)) {
        return false;
    }
    return UnpackBody(bytes, count, offset);
}

}  // namespace Accelerator
