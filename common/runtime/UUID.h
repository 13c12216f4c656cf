#pragma once

#include <cstdint>
#include <string>


extern "C" {
void uuid4_generate(std::uint8_t out[16]);
void uuid0_generate(std::uint8_t out[16]);
void uuid_to_string(const std::uint8_t uuid[16], char* out);  // 36 characters, no terminator
int uuid_from_string(const char* text, std::uint8_t out[16]);  // 1 on success
void uuid_copy(const std::uint8_t source[16], std::uint8_t destination[16]);
int uuid_type(const std::uint8_t uuid[16]);
}

namespace Quorvane::utility {

class UUID {
public:
    // A fresh lower-case 36-character run-time identifier.
    static std::string GenerateUUID();
};

}  // namespace Quorvane::utility
