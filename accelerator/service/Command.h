#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace Accelerator {

// A request to or a reply from an accelerator service: the GUID of its class
// as a msgpack text, followed directly by the class's body objects.
class Command {
public:
    virtual ~Command() = default;

    // The command's bytes; never empty.
    std::shared_ptr<std::string> Pack() const;
    // False for no bytes or a leading nil; otherwise stores the GUID read and
    // reads the body behind it. Malformed bytes raise the msgpack library's
    // decoding errors ("bad cast", "insufficient bytes", "parse error").
    bool Unpack(const char* bytes, std::size_t count);

    virtual bool UnpackBody(const char* bytes, std::size_t count, std::size_t offset) = 0;
    // Empty when the class has no body.
    virtual std::shared_ptr<std::string> PackBody() const = 0;

    std::string guid;
};

}  // namespace Accelerator
