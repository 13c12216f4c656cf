#pragma once

// Byte helpers shared by the command tests.

#include <cstddef>
#include <string>

namespace Accelerator::test_bytes {

// "a3 61" -> the two bytes.
inline std::string FromHex(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 3) {
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// Each byte as two digits and a blank, for readable failures.
inline std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
        text += ' ';
    }
    return text;
}

// A GUID text always takes the header d9 24.
inline std::string GuidForm(const std::string& guid) {
    return FromHex("d9 24") + guid;
}

}  // namespace Accelerator::test_bytes
