#pragma once

// Included by the readers' source files only, so msgpack stays out of the
// headers others include.

#include <msgpack.hpp>

#include <cstddef>
#include <string>

namespace Quorvane::utility {

// Consecutive MessagePack objects from outside with a running offset, each
// unpacked by msgpack-c within limits drawn from the bytes that remain and a
// bound on nesting, so no count or length can make the unpacker set aside
// more than the bytes could hold. Strings and bins stay in place: the
// caller's bytes outlive the sequence. Malformed bytes, a limit exceeded or
// a read past the end throw msgpack-c's errors, as do its conversions
// (`as<T>()` checks type and range); a reader catches them at its one entry.
class MsgPackSequence {
public:
    MsgPackSequence(const char* data, std::size_t size, std::size_t maxDepth)
        : data_(data), size_(size), max_depth_(maxDepth) {}
    MsgPackSequence(const MsgPackSequence&) = delete;
    MsgPackSequence& operator=(const MsgPackSequence&) = delete;

    // What one object may declare when this many bytes are left for it.
    static msgpack::unpack_limit LimitsFor(std::size_t remaining, std::size_t maxDepth) {
        return msgpack::unpack_limit(/*array=*/remaining, /*map=*/remaining / 2, /*str=*/remaining,
                                     /*bin=*/remaining, /*ext=*/remaining, maxDepth);
    }

    bool AtEnd() const { return offset_ >= size_; }
    std::size_t Remaining() const { return size_ - offset_; }

    // The next object, valid until the next Next or Peek.
    const msgpack::object& Next() { return Unpack(offset_); }
    // The next object without taking it.
    const msgpack::object& Peek() {
        std::size_t offset = offset_;
        return Unpack(offset);
    }

    // The next object converted by msgpack-c; throws as Next does.
    template <class T>
    T Read() {
        return Next().as<T>();
    }
    // An object's elements; throws msgpack::type_error for anything but an
    // array.
    static const msgpack::object_array& Elements(const msgpack::object& object) {
        if (object.type != msgpack::type::ARRAY) {
            throw msgpack::type_error();
        }
        return object.via.array;
    }

private:
    const msgpack::object& Unpack(std::size_t& offset) {
        if (offset >= size_) {
            throw msgpack::insufficient_bytes("no object left");
        }
        // One zone for every object, cleared between them: the readers take
        // many small objects, and a zone per object would cost an
        // allocation each.
        zone_.clear();
        bool referenced = false;
        object_ = msgpack::unpack(zone_, data_, size_, offset, referenced, &ReferenceInPlace, nullptr,
                                  LimitsFor(size_ - offset, max_depth_));
        return object_;
    }

    static bool ReferenceInPlace(msgpack::type::object_type type, std::size_t, void*) {
        return type == msgpack::type::STR || type == msgpack::type::BIN;
    }

    const char* data_;
    std::size_t size_;
    std::size_t max_depth_;
    std::size_t offset_ = 0;
    msgpack::zone zone_;
    msgpack::object object_;
};

}  // namespace Quorvane::utility
