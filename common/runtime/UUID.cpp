/*
 * Makes 16-byte identifiers and converts them to and from their 36-character dashed text. A new
 * one is read as text from the path DevicePlatform supplies and parsed by uuid_from_string; if the
 * open, the read or the parse fails, random bytes take its place. UUID::GenerateUUID then formats
 * the bytes with uuid_to_string. The text functions work on exactly 36 characters and neither
 * write nor need a terminator.
 */
#include "common/runtime/UUID.h"

#include "common/runtime/DevicePlatform.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// The -1 also covers the terminator, so uuid_from_string stops at the end of a text that is too
// short.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDashPosition(int i) { return i == 8 || i == 13 || i == 18 || i == 23; }

bool ReadSystemUuid(std::uint8_t out[16]) {
    const std::string path = Quorvane::platform::DevicePlatform::GetUuidSourcePath();
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    char text[36];
    const std::size_t read = std::fread(text, 1, sizeof(text), file);
    std::fclose(file);
    return read == sizeof(text) && uuid_from_string(text, out) == 1;
}

// Used where the system's source cannot be read, so that objects never share
// the nil identifier.
void RandomUuid(std::uint8_t out[16]) {
    // One generator per thread, seeded on first use there, so concurrent callers need no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    for (int i = 0; i < 16; i += 8) {
        const std::uint64_t value = generator();
        std::memcpy(out + i, &value, 8);
    }
    // Version 4 goes into the high nibble: 0xAB becomes 0x4B.
    out[6] = static_cast<std::uint8_t>((out[6] & 0x0F) | 0x40);
    // The top two bits become 10, which puts the high nibble in 8 to 11, the range uuid_type
    // accepts: 0xFF becomes 0xBF.
    out[8] = static_cast<std::uint8_t>((out[8] & 0x3F) | 0x80);
}

}  // namespace

extern "C" {

void uuid4_generate(std::uint8_t out[16]) {
    std::memset(out, 0, 16);
    if (!ReadSystemUuid(out)) {
        RandomUuid(out);
    }
}

void uuid0_generate(std::uint8_t out[16]) { std::memset(out, 0, 16); }

void uuid_to_string(const std::uint8_t uuid[16], char* out) {
    static const char digits[] = "0123456789abcdef";
    int byte = 0;
    for (int i = 0; i < 36; ++i) {
        if (IsDashPosition(i)) {
            out[i] = '-';
            continue;
        }
        out[i] = digits[uuid[byte] >> 4];
        // Both digits of a byte are written in one pass; an even number of digits precedes each
        // dash, so a pair is never split.
        out[++i] = digits[uuid[byte] & 0x0F];
        ++byte;
    }
}

int uuid_from_string(const char* text, std::uint8_t out[16]) {
    // The whole text is checked before the first write, so a failed parse leaves out unchanged.
    for (int i = 0; i < 36; ++i) {
        const bool ok = IsDashPosition(i) ? text[i] == '-' : HexValue(text[i]) >= 0;
        if (!ok) {
            return 0;
        }
    }
    int byte = 0;
    for (int i = 0; i < 36; ++i) {
        if (IsDashPosition(i)) {
            continue;
        }
        out[byte++] = static_cast<std::uint8_t>((HexValue(text[i]) << 4) | HexValue(text[i + 1]));
        ++i;
    }
    return 1;
}

void uuid_copy(const std::uint8_t source[16], std::uint8_t destination[16]) {
    std::memcpy(destination, source, 16);
}

int uuid_type(const std::uint8_t uuid[16]) {
    const int version = uuid[6] >> 4;
    switch (version) {
        // Version 0 counts only for the nil identifier; one non-zero byte elsewhere gives -1.
        case 0:
            for (int i = 0; i < 16; ++i) {
                if (uuid[i] != 0) return -1;
            }
            return 0;
        case 1:
        case 2:
        case 5:
            return version;
        case 3:
        case 4: {
            // Name-based (3) and random (4) identifiers share the variant check.
            const int variant = uuid[8] >> 4;
            return (variant >= 8 && variant <= 11) ? version : -1;
        }
        default:
            return -1;
    }
}

}  // extern "C"

namespace Quorvane::utility {

std::string UUID::GenerateUUID() {
    std::uint8_t value[16];
    uuid4_generate(value);
    char text[36];
    uuid_to_string(value, text);
    return std::string(text, sizeof(text));
}

}  // namespace Quorvane::utility
