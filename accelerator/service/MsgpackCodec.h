#pragma once

// msgpack reading and writing of the accelerator commands; included only by
// the command .cpp files, so msgpack stays out of the widely included headers.

#include <msgpack.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Accelerator::codec {

// The next object at offset, which moves behind it. No object may claim more
// elements or bytes than remain, so a forged header cannot make the unpacker
// allocate beyond the message's own size. Raises "insufficient bytes" at the
// end of the bytes.
msgpack::object_handle ReadObject(const char* bytes, std::size_t count, std::size_t& offset);

// A str or bin object's bytes; any other type raises "bad cast".
std::string TextOf(const msgpack::object& object);

// Reads one text field; false (field unchanged) for a nil object.
bool ReadText(const char* bytes, std::size_t count, std::size_t& offset, std::string& into);

using Buffer = msgpack::sbuffer;
using Packer = msgpack::packer<msgpack::sbuffer>;

void PackArrayHeader(Packer& packer, std::size_t size);
std::shared_ptr<std::string> ToBytes(const Buffer& buffer);

}  // namespace Accelerator::codec
