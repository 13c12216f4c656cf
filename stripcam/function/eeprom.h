#pragma once

// The configuration store of up to 512 bytes in the head's I2C EEPROM: bytes
// 0 to 255 at address 0x50, 256 to 511 at 0x51, in pages of at most 16 bytes.
// Every function reports failure with -1; nothing ends the process.

#include "stripcam/QuorvaneApi.h"

#ifdef __cplusplus
extern "C" {
#endif

// The length on success, -1 on failure (also for a length above 16 or a page past the block).
STRIPCAM_API int eeprom_page_read(unsigned int offset, void* destination, unsigned int length,
                                  unsigned int device_address);
// 0 on success, -1 on failure.
STRIPCAM_API int eeprom_page_write(unsigned int offset, const void* source, unsigned int length,
                                   unsigned int device_address);
STRIPCAM_API int ConfigSave(const char* data, int length);
STRIPCAM_API int ConfigRead(char* data, int length);

#ifdef __cplusplus
}
#endif
