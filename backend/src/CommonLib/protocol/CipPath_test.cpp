#include "CommonLib/protocol/CipPath.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quorvane::outpro {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CipPath, ReadsKeysClassesInstancesPointsAttributesAndData) {
    const Bytes path{0x34, 0x04, 0xED, 0xFE, 0x2B, 0x00, 0x01, 0x00, 0x82, 0x03,  // key
                     0x21, 0x00, 0x04, 0x00,                                      // 16-bit class
                     0x24, 0x97, 0x2C, 0x96, 0x2D, 0x00, 0x64, 0x00,              // instance, points
                     0x30, 0x03, 0x80, 0x01, 0xAA, 0xBB};                         // attribute, data
    CipPath parsed;
    ASSERT_EQ(CipPath::Parse(path.data(), path.size(), parsed), CipPath::Error::None);
    ASSERT_TRUE(parsed.key);
    EXPECT_EQ(parsed.key->vendor_id, 0xFEED);
    EXPECT_EQ(parsed.key->device_type, 43);
    EXPECT_EQ(parsed.key->major_revision, 0x82);
    EXPECT_EQ(parsed.class_id, 4U);
    EXPECT_EQ(parsed.instance, 0x97U);
    EXPECT_EQ(parsed.points, (std::vector<std::uint32_t>{0x97, 0x96, 0x64}));
    EXPECT_EQ(parsed.attribute, 3U);
    EXPECT_TRUE(parsed.has_data);
    EXPECT_EQ(parsed.data, (Bytes{0xAA, 0xBB}));
}

TEST(CipPath, RefusesCutAndUnknownSegmentsAndOtherKeyFormats) {
    const struct {
        const char* what;
        Bytes path;
        CipPath::Error expected;
    } cases[] = {
        {"a key of format 5", {0x34, 0x05, 0, 0, 0, 0, 0, 0, 0, 0}, CipPath::Error::KeyFormat},
        {"a key cut short", {0x34, 0x04, 0, 0, 0}, CipPath::Error::Segment},
        {"a class without its value", {0x20}, CipPath::Error::Segment},
        {"a 16-bit instance cut short", {0x25, 0x00, 0x01}, CipPath::Error::Segment},
        {"a data segment longer than the path", {0x80, 0x05, 0x01}, CipPath::Error::Segment},
        {"a port segment", {0x01, 0x00}, CipPath::Error::Segment},
        {"a symbolic segment", {0x91, 0x01, 'a', 0}, CipPath::Error::Segment},
        {"a reserved logical format", {0x23, 0x01}, CipPath::Error::Segment},
        {"nothing at all", {}, CipPath::Error::None},
    };
    for (const auto& c : cases) {
        CipPath parsed;
        EXPECT_EQ(CipPath::Parse(c.path.data(), c.path.size(), parsed), c.expected) << c.what;
    }
}

// The device: vendor 0xFEED, device type 43, product 1, revision 2.3.
TEST(ElectronicKeyMismatch, FollowsTheCompatibilityRule) {
    const KeyedIdentity device{0xFEED, 43, 1, 2, 3};
    const struct {
        const char* what;
        ElectronicKey key;
        std::uint16_t expected;
    } cases[] = {
        {"the zero key", {0, 0, 0, 0, 0}, 0},
        {"the exact key", {0xFEED, 43, 1, 2, 3}, 0},
        {"vendor only", {0xFEED, 0, 0, 0, 0}, 0},
        {"another vendor", {0x0001, 43, 1, 2, 3}, 0x0114},
        {"another product", {0xFEED, 43, 7, 2, 3}, 0x0114},
        {"another device type", {0xFEED, 12, 1, 2, 3}, 0x0115},
        {"another major revision", {0xFEED, 43, 1, 3, 3}, 0x0116},
        {"another minor revision, exact", {0xFEED, 43, 1, 2, 1}, 0x0116},
        {"an older minor, compatible", {0xFEED, 43, 1, 0x82, 1}, 0},
        {"the same minor, compatible", {0xFEED, 43, 1, 0x82, 3}, 0},
        {"a newer minor, compatible", {0xFEED, 43, 1, 0x82, 4}, 0x0116},
        {"minor 0, compatible", {0xFEED, 43, 1, 0x82, 0}, 0x0116},
        {"another major, compatible", {0xFEED, 43, 1, 0x81, 1}, 0x0116},
        {"any revision of the product", {0xFEED, 43, 1, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ElectronicKeyMismatch(c.key, device), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace Quorvane::outpro
