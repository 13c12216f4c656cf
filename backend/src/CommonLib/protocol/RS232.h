#pragma once

#include <cstddef>

// The serial line under the serial ASCII output: ports by table index
// (0 "/dev/ttyPS0", 1 "/dev/ttyPS1", ...), opened raw, locked and
// non-blocking. Device paths resolve through the device platform, so a test
// can put a pseudo terminal below its device root.
namespace Quorvane::rawc::com {

constexpr int kComportCount = 38;

// 0 on success, 1 when refused (index, baud rate, mode, device, lock).
int RS232_OpenComport(int port, int baud, const char* mode);
// Bytes read; 0 when nothing waits; negative on error.
int RS232_PollComport(int port, unsigned char* buffer, int size);
// Bytes written; 0 when the device would block; -1 on error.
int RS232_SendBuf(int port, const unsigned char* buffer, int size);
int RS232_SendByte(int port, unsigned char byte);
void RS232_cputs(int port, const char* text);
void RS232_CloseComport(int port);
int RS232_IsDCDEnabled(int port);
int RS232_IsCTSEnabled(int port);
int RS232_IsDSREnabled(int port);
void RS232_enableDTR(int port);
void RS232_disableDTR(int port);
void RS232_enableRTS(int port);
void RS232_disableRTS(int port);
int RS232_flushRX(int port);
int RS232_flushTX(int port);
int RS232_flushRXTX(int port);
// The table index of "/dev/" + name, or -1.
int RS232_GetPortnr(const char* name);

// The device path of a table index as the platform resolves it; empty for
// an index outside the table.
const char* RS232_TablePath(int port);

}  // namespace Quorvane::rawc::com
