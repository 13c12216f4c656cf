/*
 * Saves and loads a configuration by cutting it into pages and moving each page in one I2C
 * transfer. ConfigSave and ConfigRead give ForEachPage a lambda for a single page; it calls
 * eeprom_page_write or eeprom_page_read, which build the messages and pass them to Transfer.
 * Nothing is kept between calls, since the bus is opened and closed for each transfer. A failed
 * page ends the run with -1, and the pages moved before it stay moved.
 */
#include "stripcam/function/eeprom.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "stripcam/Devices/SystemInterface.h"

namespace {

constexpr const char* kBus = "/dev/i2c-0";
constexpr unsigned int kPageBytes = 16;
constexpr unsigned int kBlockBytes = 256;
constexpr unsigned int kStoreBytes = 512;
constexpr unsigned int kLowBlock = 0x50;
constexpr unsigned int kHighBlock = 0x51;
// Pause after each page, because an EEPROM needs time to finish a page write before it answers
// again. 512 bytes are 32 pages, so saving them takes at least 320 ms.
constexpr useconds_t kPagePauseUs = 10000;
constexpr unsigned long kTimeout = 4;  // units of 10 ms
constexpr unsigned long kRetries = 2;

// One I2C_RDWR transfer of `count` messages on a freshly opened bus.
bool Transfer(i2c_msg* messages, unsigned count, const char* failure) {
    QuorvaneSDK::SystemInterface& system = QuorvaneSDK::System();
    const int fd = system.Open(kBus, O_RDWR);
    if (fd < 0) {
        perror("open eeprom");
        return false;
    }
    // These two requests take the number itself in the pointer argument, not an address. They come
    // before I2C_RDWR so that the timeout and the retry count apply to it.
    system.Ioctl(fd, I2C_TIMEOUT, reinterpret_cast<void*>(kTimeout));
    system.Ioctl(fd, I2C_RETRIES, reinterpret_cast<void*>(kRetries));
    i2c_rdwr_ioctl_data data{messages, count};
    const int result = system.Ioctl(fd, I2C_RDWR, &data);
    // A count of 1 marks a page write, since a read sends two messages; a successful read prints
    // nothing here.
    if (result < 0) {
        perror("ioctl");
        puts(failure);
    } else if (count == 1) {
        printf("write byte ioctl ret = %d\n", result);
    }
    system.Close(fd);
    return result >= 0;
}

// A transfer needs the caller's buffer; a length must fit one I2C message.
bool PageFits(unsigned int length, const void* data) {
    // 0xFFFF itself is refused because a write adds the offset byte: 65534 data bytes make 65535,
    // the most a 16-bit message length can hold.
    return data != nullptr && length < 0xFFFFu;
}

// Runs page(block address, offset in the block, position in data, bytes) over
// the store's addressing for `length` bytes; stops at the first failed page.
template <class Page>
int ForEachPage(int length, const char* size_error, const char* failure, const char* success, bool announce,
                Page page) {
    if (length <= 0 || length > static_cast<int>(kStoreBytes)) {
        puts(size_error);
        return -1;
    }
    const unsigned int total = static_cast<unsigned int>(length);
    const unsigned int pages = total / kPageBytes;
    const unsigned int rest = total % kPageBytes;
    if (announce && total > kBlockBytes) {
        printf("a = %d\n", pages);
    }
    // Since 16 divides 256, no page straddles the two blocks. For 260 bytes there are 16 full
    // pages and a rest of 4, which goes to position 256: block 0x51, offset 0.
    for (unsigned int i = 0; i < pages; ++i) {
        const unsigned int position = kPageBytes * i;
        const unsigned int block = position < kBlockBytes ? kLowBlock : kHighBlock;
        // A page read returns its length and a page write 0, so only a negative value means
        // failure.
        if (page(block, position % kBlockBytes, position, kPageBytes) < 0) {
            puts(failure);
            return -1;
        }
        usleep(kPagePauseUs);
    }
    if (rest > 0) {
        const unsigned int position = kPageBytes * pages;
        const unsigned int block = position < kBlockBytes ? kLowBlock : kHighBlock;
        if (page(block, position % kBlockBytes, position, rest) < 0) {
            puts(failure);
            return -1;
        }
        usleep(kPagePauseUs);
    }
    puts(success);
    return 0;
}

}  // namespace

extern "C" {

int eeprom_page_read(unsigned int offset, void* destination, unsigned int length,
                     unsigned int device_address) {
    if (!PageFits(length, destination)) {
        puts("page_read error");
        return -1;
    }
    uint8_t address = static_cast<uint8_t>(offset);
    std::vector<uint8_t> buffer(length);
    // The first message sets the chip's read offset and the second reads from there. Sending both
    // in one transfer keeps another bus user from moving the offset in between.
    i2c_msg messages[2] = {
        {static_cast<__u16>(device_address), 0, 1, &address},
        {static_cast<__u16>(device_address), I2C_M_RD, static_cast<__u16>(length), buffer.data()}};
    if (!Transfer(messages, 2, "page_read error")) {
        return -1;
    }
    // Copied only after the transfer succeeded, so a failed read leaves destination as it was.
    std::memcpy(destination, buffer.data(), length);
    return static_cast<int>(length);
}

int eeprom_page_write(unsigned int offset, const void* source, unsigned int length,
                      unsigned int device_address) {
    if (!PageFits(length, source)) {
        puts("page_write error");
        return -1;
    }
    // Offset and data share one message: the chip takes the first byte as the offset and stores
    // the rest.
    std::vector<uint8_t> buffer(length + 1);
    buffer[0] = static_cast<uint8_t>(offset);
    std::memcpy(buffer.data() + 1, source, length);
    i2c_msg message{static_cast<__u16>(device_address), 0, static_cast<__u16>(length + 1), buffer.data()};
    return Transfer(&message, 1, "page_write error") ? 0 : -1;
}

int ConfigSave(const char* data, int length) {
    if (data == nullptr) {
        puts("ConfigSave size error!");
        return -1;
    }
    return ForEachPage(
        length, "ConfigSave size error!", "ConfigSave error!", "ConfigSave successful!", true,
        [data](unsigned int block, unsigned int offset, unsigned int position, unsigned int bytes) {
            return eeprom_page_write(offset, data + position, bytes, block);
        });
}

int ConfigRead(char* data, int length) {
    if (data == nullptr) {
        puts("ConfigRead size error!");
        return -1;
    }
    return ForEachPage(
        length, "ConfigRead size error!", "ConfigRead error!", "ConfigRead successful!", false,
        [data](unsigned int block, unsigned int offset, unsigned int position, unsigned int bytes) {
            return eeprom_page_read(offset, data + position, bytes, block);
        });
}

}  // extern "C"
