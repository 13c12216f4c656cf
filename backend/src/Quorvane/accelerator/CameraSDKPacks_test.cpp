#include "Quorvane/accelerator/CameraSDKPacks.h"

#include <gtest/gtest.h>
#include <msgpack.hpp>

#include <string>

namespace Quorvane {
namespace {

std::string HexOf(const std::string& bytes, std::size_t limit = 64) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text += (text.empty() ? "" : " ");
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::shared_ptr<ICameraDataChannel::ImagePacket> Image(std::uint32_t width, std::uint32_t height,
                                                       std::size_t bytes) {
    return std::make_shared<ICameraDataChannel::ImagePacket>(width, height, std::vector<char>(bytes, '\x5a'));
}

TEST(CameraSDKPacks, ImagePacksMatchTheWorkedExamplesAndReadBack) {
    const struct {
        std::uint32_t width, height;
        std::size_t bytes;
        const char* head;
    } examples[] = {{1280, 1024, 1310744, "cd 05 00 cd 04 00 c6 00 14 00 18"},
                    {4096, 8, 32792, "cd 10 00 08 c5 80 18"},
                    {100, 2, 224, "64 02 c4 e0"},
                    {127, 128, 0, "7f cc 80 c4 00"},
                    {255, 256, 255, "cc ff cd 01 00 c4 ff"},
                    {65535, 65536, 256, "cd ff ff ce 00 01 00 00 c5 01 00"},
                    {1, 1, 65536, "01 01 c6 00 01 00 00"}};
    for (const auto& example : examples) {
        const auto image = Image(example.width, example.height, example.bytes);
        const auto pack = CameraSDKImagePack::FastSerialization(image);
        const std::string head = example.head;
        EXPECT_EQ(HexOf(*pack, (head.size() + 1) / 3), head);
        EXPECT_EQ(pack->size(), (head.size() + 1) / 3 + example.bytes);
        // msgpack-c's own reader sees the three objects.
        std::size_t offset = 0;
        EXPECT_EQ(msgpack::unpack(pack->data(), pack->size(), offset)->as<std::uint32_t>(), example.width);
        EXPECT_EQ(msgpack::unpack(pack->data(), pack->size(), offset)->as<std::uint32_t>(), example.height);
        EXPECT_EQ(msgpack::unpack(pack->data(), pack->size(), offset)->via.bin.size, example.bytes);
        const auto back =
            CameraSDKImagePack::FastDeserialization(pack->data(), static_cast<unsigned>(pack->size()));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, *image);
    }
}

TEST(CameraSDKPacks, ImageReadingTakesAnyUnsignedFormAndStrAndRefusesTheRest) {
    auto read = [](const std::string& bytes) {
        return CameraSDKImagePack::FastDeserialization(bytes.data(), static_cast<unsigned>(bytes.size()));
    };
    // Width as uint 64 below 2^32, bytes as str, trailing bytes ignored.
    const auto wide = read(std::string("\xcf\x00\x00\x00\x00\x00\x00\x00\x02\x03\xa2xy\xff", 14));
    ASSERT_TRUE(wide);
    EXPECT_EQ(*wide, ICameraDataChannel::ImagePacket(2, 3, {'x', 'y'}));
    EXPECT_FALSE(read(std::string()));
    EXPECT_FALSE(read("\xc0"));
    EXPECT_FALSE(read("\x02\xc0"));
    EXPECT_FALSE(read("\x02\x03\xc0"));
    EXPECT_THROW(read(std::string("\xcf\x00\x00\x00\x01\x00\x00\x00\x00\x02\xc4\x00", 12)),
                 msgpack::type_error);
    EXPECT_THROW(read("\xff\x02\xc4\x00"), msgpack::type_error) << "negative width";
    EXPECT_THROW(read("\x02\x03\xc4\x05xy"), msgpack::insufficient_bytes) << "cut inside the bytes";
    EXPECT_THROW(read(std::string("\x02\x03\xc6\xff\xff\xff\xff", 7)), std::exception) << "a claimed 4 GiB";
}

TEST(CameraSDKPacks, DaAndPulsePacksByteForByte) {
    EXPECT_EQ(HexOf(*CameraSDKDaPack::FastSerialization(std::make_shared<std::uint8_t>(0))), "00");
    EXPECT_EQ(HexOf(*CameraSDKDaPack::FastSerialization(std::make_shared<std::uint8_t>(200))), "cc c8");
    EXPECT_EQ(*CameraSDKDaPack::FastDeserialization("\xcc\xc8", 2), 200);
    EXPECT_EQ(*CameraSDKDaPack::FastDeserialization("\x07", 1), 7);
    EXPECT_THROW(CameraSDKDaPack::FastDeserialization("\xcd\x01\x00", 3), msgpack::type_error) << "256";
    EXPECT_FALSE(CameraSDKDaPack::FastDeserialization("\xc0", 1));

    EXPECT_EQ(HexOf(*CameraSDKPulsePack::FastSerialization(std::make_shared<bool>(true))), "c3");
    EXPECT_EQ(HexOf(*CameraSDKPulsePack::FastSerialization(std::make_shared<bool>(false))), "c2");
    EXPECT_TRUE(*CameraSDKPulsePack::FastDeserialization("\xc3", 1));
    EXPECT_FALSE(*CameraSDKPulsePack::FastDeserialization("\xc2", 1));
    EXPECT_THROW(CameraSDKPulsePack::FastDeserialization("\x01", 1), msgpack::type_error);
    EXPECT_FALSE(CameraSDKPulsePack::FastDeserialization("", 0));
}

TEST(CameraSDKPacks, ProfileMessagesCarryTheirCountInAnEightByteTrailer) {
    const std::vector<char> message = MakeProfileMessage(300, "abc", 3);
    EXPECT_EQ(HexOf(std::string(message.begin(), message.end())), "61 62 63 2c 01 00 00 00 00 00 00");
    const auto record = SplitProfileMessage(message.data(), message.size());
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, RawLineBuffer(300, 0, {'a', 'b', 'c'}));
    const auto empty = SplitProfileMessage("\x05\x00\x00\x00\xff\xff\xff\xff", 8);
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, RawLineBuffer(5, 0, {}));
    EXPECT_FALSE(SplitProfileMessage("1234567", 7));
}

}  // namespace
}  // namespace Quorvane
