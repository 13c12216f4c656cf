#pragma once

#include <cstddef>
#include <string>

namespace Quorvane::upgrade_core {

// The RFC 1321 digest that the upgrade's marker file carries.
class MD5Calculator {
public:
    // 32 lower-case hexadecimal digits; empty when the digest cannot be made.
    static std::string ComputeStringMd5(const void* bytes, std::size_t length);
    static std::string ComputeStringMd5(const std::string& text) {
        return ComputeStringMd5(text.data(), text.size());
    }
};

}  // namespace Quorvane::upgrade_core
