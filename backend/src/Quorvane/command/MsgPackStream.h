#pragma once

#include "common/utility/MsgPackCursor.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The backend's own msgpack buffers: consecutive objects with no enclosing
// array, each in msgpack's shortest form (msgpack-c's packer writes them). Byte bodies go as bin, so strict
// decoders accept them.
namespace Quorvane::command {

class MsgPackWriter {
public:
    explicit MsgPackWriter(std::string& out) : out_(out) {}

    void Str(const std::string& text);
    void Bin(const std::uint8_t* bytes, std::size_t size);
    void Int(std::int64_t value);
    void UInt(std::uint64_t value);
    void ArrayHeader(std::size_t count);
    void Float32(float value);
    void Float64(double value);

private:
    std::string& out_;
};

// Reads such a stream from bytes of outside origin, each object unpacked by
// msgpack-c with limits drawn from the bytes that remain; a value of another
// type than asked for is refused. A refused read leaves the position where it
// was; the caller stops there.
class MsgPackReader {
public:
    MsgPackReader(const char* bytes, std::size_t size);

    bool Str(std::string& text);
    bool Bin(std::string& bytes);
    bool Int(std::int64_t& value);
    bool UInt(std::uint64_t& value);
    // The count, after checking that count entries of at least
    // minEntryBytes each fit in what remains.
    bool ArrayHeader(std::size_t& count, std::size_t minEntryBytes);
    bool Float64(double& value);
    std::size_t Remaining() const { return cursor_.Remaining(); }

private:
    utility::MsgPackCursor cursor_;
};

}  // namespace Quorvane::command
