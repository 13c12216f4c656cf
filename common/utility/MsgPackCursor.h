#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Quorvane::utility {

// Walks a run of consecutive MessagePack objects from outside, value by
// value in document order (an array's header, then its elements). Each
// top-level object is unpacked whole by msgpack-c with limits drawn from the
// bytes that remain, so no count or length can ask for more than the bytes
// hold; strings and bins stay in place.
class MsgPackCursor {
public:
    enum class Kind { End, Nil, Bool, Integer, Float32, Float64, Str, Bin, Array, Map, Extension, Invalid };
    struct Token {
        Kind kind = Kind::Invalid;
        bool boolean = false;
        bool negative = false;
        std::uint64_t magnitude = 0;  // of an integer
        double number = 0;            // of a float
        const char* bytes = nullptr;  // of a str or bin, in place
        std::uint32_t size = 0;       // bytes of a str or bin, elements of an array or map

        // An integer's value when it fits a signed 64-bit one.
        bool Signed(std::int64_t& value) const;
    };

    // maxDepth bounds the nesting of arrays and maps.
    MsgPackCursor(const char* data, std::size_t size, std::size_t maxDepth);
    ~MsgPackCursor();
    MsgPackCursor(const MsgPackCursor&) = delete;
    MsgPackCursor& operator=(const MsgPackCursor&) = delete;

    // The next value without taking it: End after the last object, Invalid
    // on malformed bytes or a limit exceeded.
    Token Peek();
    // Takes the value Peek reports; an array's elements follow it.
    void Take();
    // Takes the next value with all it contains; false at the end or on
    // malformed bytes.
    bool Skip();
    // The bytes not yet taken; inside a top-level object, counted from its
    // start.
    std::size_t Remaining() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Quorvane::utility
