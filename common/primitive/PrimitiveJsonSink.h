#pragma once

#include <json/value.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Quorvane::primitive {

// The two places a primitive writes itself to: a JSON value (the stored and
// command form) or JSON text appended to a buffer that the caller keeps
// between frames (the per-frame form, written without a value tree). The
// kinds write their keys once, through a template over the sink.
//
// Both sinks write an array opened with BeginArray and closed without an
// element as null, the way the desktop program has always received empty
// lists.
class JsonValueSink {
public:
    explicit JsonValueSink(Json::Value& root) { stack_[0] = &root; }

    void Key(const char* key) { key_ = key; }
    void Double(double number) { Emit(Json::Value(number)); }
    void Int(std::int64_t number) { Emit(Json::Value(static_cast<Json::Int64>(number))); }
    void UInt(std::uint64_t number) { Emit(Json::Value(static_cast<Json::UInt64>(number))); }
    void Bool(bool flag) { Emit(Json::Value(flag)); }
    void String(const std::string& text) { Emit(Json::Value(text)); }
    void BeginArray() { Push(); }
    void EndArray() { --depth_; }
    void BeginObject() { Push(); }
    void EndObject() { --depth_; }

private:
    static constexpr std::size_t kMaxDepth = 8;

    Json::Value& Slot() {
        Json::Value& top = *stack_[depth_];
        return top.isArray() || (top.isNull() && key_ == nullptr) ? top.append(Json::Value()) : top[key_];
    }
    void Emit(Json::Value&& value) {
        Slot() = std::move(value);
        key_ = nullptr;
    }
    void Push() {
        Json::Value& child = Slot();
        key_ = nullptr;
        stack_[++depth_] = &child;
    }

    std::array<Json::Value*, kMaxDepth> stack_{};
    std::size_t depth_ = 0;
    const char* key_ = nullptr;
};

// Appends compact JSON text to a buffer: no allocation once the buffer has
// grown to a frame's size. Numbers are written in their shortest exact form,
// NaN as null and infinities as 1e+9999, as the JSON writer of the stored
// form does.
class JsonTextSink {
public:
    explicit JsonTextSink(std::string& text) : text_(text) {}

    void Key(const char* key);
    void Double(double number);
    void Int(std::int64_t number);
    void UInt(std::uint64_t number);
    void Bool(bool flag);
    void String(const std::string& text);
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }

    std::string& Text() { return text_; }

private:
    static constexpr std::size_t kMaxDepth = 8;

    void Separate();
    void Open(char bracket);
    void Close(char bracket);

    std::string& text_;
    // Per open container: whether an element was written into it yet.
    std::array<bool, kMaxDepth> has_element_{};
    std::size_t depth_ = 0;
    bool after_key_ = false;
};

// Key-and-value helpers shared by the kinds.
template <class Sink>
void WriteDouble(Sink& sink, const char* key, double number) {
    sink.Key(key);
    sink.Double(number);
}

template <class Sink>
void WriteInt(Sink& sink, const char* key, std::int64_t number) {
    sink.Key(key);
    sink.Int(number);
}

template <class Sink>
void WriteBool(Sink& sink, const char* key, bool flag) {
    sink.Key(key);
    sink.Bool(flag);
}

template <class Sink>
void WriteString(Sink& sink, const char* key, const std::string& text) {
    sink.Key(key);
    sink.String(text);
}

// A list of numbers as one array; null when empty.
template <class Sink, class List>
void WriteNumbers(Sink& sink, const char* key, const List& values) {
    sink.Key(key);
    sink.BeginArray();
    for (const auto value : values) {
        sink.Double(static_cast<double>(value));
    }
    sink.EndArray();
}

template <class Sink, class T, std::size_t N>
void WriteArray(Sink& sink, const char* key, const std::array<T, N>& values) {
    WriteNumbers(sink, key, values);
}

}  // namespace Quorvane::primitive
