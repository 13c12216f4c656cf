#pragma once

#include <cstddef>
#include <string>

namespace Quorvane {

// Collects the bytes a msgpack packer writes into one string.
class StreamSourceForMsgPack {
public:
    void write(const char* bytes, std::size_t size) { buffer_.append(bytes, size); }

    std::size_t Size() const { return buffer_.size(); }
    const std::string& Buffer() const { return buffer_; }
    std::string& Buffer() { return buffer_; }

private:
    std::string buffer_;
};

}  // namespace Quorvane
