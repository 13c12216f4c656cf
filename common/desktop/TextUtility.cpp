/*
 * Implements text conversions and checks that mostly report bad input through their result: an
 * empty text, false or 0. The version functions share SplitDots, and IsHostInSubnet builds on
 * Ipv4ToUInt32. Apart from the random generator kept for each thread, the functions hold no
 * changing state between calls.
 */
#include "common/desktop/TextUtility.h"

#include "common/runtime/UUID.h"

#include <json/value.h>
#include <json/writer.h>
#include <Eigen/Core>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace Quorvane::utility {

// The header spells the matrix type out from a forward declaration; this stops the build if that
// spelling ever differs from Eigen::Vector3f.
static_assert(std::is_same_v<Eigen::Matrix<float, 3, 1, 0, 3, 1>, Eigen::Vector3f>);

namespace desktop {

std::string JsonToStdString(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["commentStyle"] = "None";
    builder["indentation"] = "   ";
    // newStreamWriter hands ownership to the caller, hence the unique_ptr.
    const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::ostringstream stream;
    writer->write(value, &stream);
    return stream.str();
}

}  // namespace desktop

namespace {

std::string MemberText(const Json::Value& value, const char* key) {
    // Looking up a member by name is an error on a number, text or array, so such values are
    // answered first. A missing key yields null, which is no string and reads as empty.
    if (!value.isObject()) {
        return {};
    }
    const Json::Value& member = value[key];
    // A number or an object under the key is no identity; asString would throw for an object.
    return member.isString() ? member.asString() : std::string();
}

// Empty parts are dropped: "2..7." gives "2" and "7", and ".." gives no parts at all.
std::vector<std::string> SplitDots(const std::string& text) {
    std::vector<std::string> parts;
    std::string current;
    for (const char c : text) {
        if (c == '.') {
            if (!current.empty()) {
                parts.push_back(current);
            }
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) {
        parts.push_back(current);
    }
    return parts;
}

}  // namespace

CommandGuids GetCommandGuidsFromJson(const Json::Value& value) {
    return {MemberText(value, "guid"), MemberText(value, "run_time_guid")};
}

std::string CreateGuidString() {
    // Made in the process: the program makes a command for every message it
    // receives, and the kernel's source is a file opened and read each time.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        // Eight draws seed the generator, because a single 32-bit value would allow far fewer
        // distinct sequences.
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    std::uint8_t value[16];
    // Two 64-bit draws fill the 16 bytes, at offsets 0 and 8.
    for (int i = 0; i < 16; i += 8) {
        const std::uint64_t bits = generator();
        std::memcpy(value + i, &bits, sizeof(bits));
    }
    // The low half of the byte stays random: 0xAB becomes 0x4B, so the third group of the text
    // starts with 4.
    value[6] = static_cast<std::uint8_t>((value[6] & 0x0F) | 0x40);  // random, version 4
    value[8] = static_cast<std::uint8_t>((value[8] & 0x3F) | 0x80);  // the standard's variant
    char text[36];
    uuid_to_string(value, text);
    // The array has room for the 36 characters and no terminator, so the length must be given.
    return std::string(text, sizeof(text));
}

bool IsVersionNotLower(const std::string& a, const std::string& b) {
    const std::vector<std::string> left = SplitDots(a);
    const std::vector<std::string> right = SplitDots(b);
    if (left.empty() || right.empty()) {
        return false;
    }
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Parts compare as numbers, so 10 beats 9. atoi reads a part without leading digits as 0,
        // which makes "2.x" equal to "2.0".
        const int l = std::atoi(left[i].c_str());
        const int r = std::atoi(right[i].c_str());
        if (l > r) {
            return true;
        }
        if (l < r) {
            return false;
        }
    }
    return true;
}

std::string JoinWithDots(const std::string& a, const std::string& b, const std::string& c) {
    std::string joined = a + "." + b;
    if (!c.empty()) {
        joined += "." + c;
    }
    return joined;
}

bool IsValidSubnetMask(const QString& mask) {
    static const int kAllowed[] = {0, 128, 192, 224, 240, 248, 252, 254, 255};
    const QStringList parts = mask.split('.');
    // Starting at 255 lets the first octet pass the test against its predecessor.
    int previous = 255;
    int ones = 0;
    int zeros = 0;
    int first = -1;
    for (int i = 0; i < 4; ++i) {
        if (i >= parts.size()) {
            return false;
        }
        bool ok = false;
        const int value = parts[i].toInt(&ok, 10);
        // Each octet must be a run of leading one bits and no larger than the one before, which
        // turns down 255.0.255.0.
        if (!ok || std::find(std::begin(kAllowed), std::end(kAllowed), value) == std::end(kAllowed) ||
            value > previous) {
            return false;
        }
        if (i == 0) {
            first = value;
        }
        ones += value == 255 ? 1 : 0;
        zeros += value == 0 ? 1 : 0;
        previous = value;
    }
    return ones + zeros >= 3 && first != 0 && ones != 4;
}

std::uint32_t Ipv4ToUInt32(const std::string& text) {
    int octets[4] = {};
    // sscanf returns the count of numbers read, so "1.2.3" gives 3 and is refused.
    if (std::sscanf(text.c_str(), "%d.%d.%d.%d", &octets[0], &octets[1], &octets[2], &octets[3]) != 4) {
        return 0;
    }
    std::uint32_t value = 0;
    for (const int octet : octets) {
        // An octet out of range names no address; without the check 300.1.1.1 wraps into another one.
        if (octet < 0 || octet > 255) {
            return 0;
        }
        value = value * 256u + static_cast<std::uint32_t>(octet);
    }
    return value;
}

bool IsHostInSubnet(const std::string& address, const std::string& gateway, const std::string& mask) {
    const std::uint32_t host = Ipv4ToUInt32(address);
    const std::uint32_t netmask = Ipv4ToUInt32(mask);
    const std::uint32_t network = Ipv4ToUInt32(gateway) & netmask;
    const std::uint32_t broadcast = network | ~netmask;
    return network < host && host < broadcast;
}

bool EigenVector3fFromJsonArray(Eigen::Matrix<float, 3, 1, 0, 3, 1>& target, const Json::Value& value) {
    if (!value.isArray() || value.size() != 3) {
        return false;
    }
    // Collected apart from target, so a bad second or third element leaves the caller's vector
    // untouched.
    Eigen::Vector3f read;
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        if (!value[i].isNumeric()) {
            return false;
        }
        read[static_cast<Eigen::Index>(i)] = value[i].asFloat();
    }
    target = read;
    return true;
}

}  // namespace Quorvane::utility
