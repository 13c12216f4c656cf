/*
 * Checks the paging of the configuration store against simulated I2C chips on bus 0. The tests
 * call the store's functions, then look at the writes the chips recorded and at their registers.
 * The chips belong to one process-wide head, so the fixture clears the records before a test and
 * lifts a bus failure after it.
 */
#include "stripcam/function/eeprom.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Testing::Head;

std::shared_ptr<Simulation::SimI2cChip> Block(uint16_t address) {
    return Head().I2cBus(0).Chip(address);
}

// Sizes of the page writes each block received.
std::vector<size_t> PageSizes(uint16_t address) {
    std::vector<size_t> sizes;
    for (const auto& write : Block(address)->Writes()) {
        // The first byte of a recorded write is the offset, not data.
        sizes.push_back(write.size() - 1);
    }
    return sizes;
}

class EepromTest : public ::testing::Test {
protected:
    void SetUp() override {
        Block(0x50)->ClearWrites();
        Block(0x51)->ClearWrites();
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        output = testing::internal::GetCapturedStdout();
        Head().I2cBus(0).SetFailing(false);
    }
    std::string output;
};

TEST_F(EepromTest, TheStoreIsSplitIntoPagesOfBothBlocks) {
    struct Case {
        int length;
        size_t low_pages;
        size_t high_pages;
        size_t last_high_page;
    };
    // 260 bytes fill the 16 pages of the low block and leave one page of 4 bytes for the high one;
    // 512 bytes fill both.
    for (const Case& c :
         std::vector<Case>{{10, 1, 0, 0}, {256, 16, 0, 0}, {260, 16, 1, 4}, {512, 16, 16, 16}}) {
        Block(0x50)->ClearWrites();
        Block(0x51)->ClearWrites();
        std::vector<char> data(static_cast<size_t>(c.length));
        // The values wrap with the char type, so the pattern repeats every 256 bytes and byte 256
        // is 0 again.
        std::iota(data.begin(), data.end(), 0);
        ASSERT_EQ(ConfigSave(data.data(), c.length), 0) << c.length;
        EXPECT_EQ(PageSizes(0x50).size(), c.low_pages);
        EXPECT_EQ(PageSizes(0x51).size(), c.high_pages);
        if (c.high_pages > 0) {
            EXPECT_EQ(PageSizes(0x51).back(), c.last_high_page);
        }
        std::vector<char> back(data.size(), 0);
        ASSERT_EQ(ConfigRead(back.data(), c.length), 0);
        EXPECT_EQ(back, data);
    }
    EXPECT_EQ(Block(0x51)->Register(0), 0);  // byte 256 sits at offset 0 of the second block
    EXPECT_EQ(static_cast<char>(Block(0x50)->Register(255)), static_cast<char>(255));
}

TEST_F(EepromTest, SizesOutsideTheStoreAreRefusedAndAPageGoesOutAsGiven) {
    char data[600] = {};
    EXPECT_EQ(ConfigSave(data, 0), -1);
    EXPECT_EQ(ConfigSave(data, 513), -1);
    EXPECT_EQ(ConfigRead(data, -4), -1);
    EXPECT_EQ(ConfigSave(nullptr, 10), -1);
    // The length and null checks turn all four calls down before any transfer, so the chip has
    // recorded nothing.
    EXPECT_TRUE(Block(0x50)->Writes().empty());
    // A page function sends what it is given in one transfer; the chip's
    // page size is the caller's concern.
    EXPECT_EQ(eeprom_page_write(0, data, 17, 0x50), 0);
    EXPECT_EQ(PageSizes(0x50), (std::vector<size_t>{17}));
    EXPECT_EQ(eeprom_page_read(250, data, 16, 0x50), 16);  // the chip's own addressing past its end
    EXPECT_EQ(eeprom_page_read(0, data, 8, 0x50), 8);
}

TEST_F(EepromTest, AFailedPageStopsTheSaveWithAnError) {
    Head().I2cBus(0).SetFailing(true);
    // 40 bytes would be two full pages and one of 8; the first page already fails.
    char data[40] = {};
    EXPECT_EQ(ConfigSave(data, 40), -1);
    EXPECT_EQ(eeprom_page_read(0, data, 4, 0x50), -1);
}

}  // namespace
}  // namespace QuorvaneSDK
