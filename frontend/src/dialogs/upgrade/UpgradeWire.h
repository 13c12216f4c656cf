#pragma once

// The client's side of the upgrade file-transfer protocol (its wire tables
// are the device's): the packets it writes and the reassembly of the
// device's 22-byte messages from a byte stream.

#include "common/upgrade/UpgradeProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane::upgrade_core {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kUpgradePort = 8989;
// The version's field keeps a NUL; the two bytes after it stay zero.
inline constexpr std::size_t kVersionFieldBytes = 28;
inline constexpr std::size_t kMaxVersionChars = kVersionFieldBytes - 1;

Bytes FileSizePacket(std::uint64_t size);
// The name zero-padded in its 400-byte field; the caller keeps it shorter.
Bytes FileNamePacket(const std::string& name);
// 1 to 1020 bytes.
Bytes FileDataPacket(const std::uint8_t* data, std::size_t count);
// File count, version (at most 27 characters) and sub-type.
Bytes ControlPacket(std::uint16_t fileCount, const std::string& version, ClientMsgType subType);

// Reassembles server messages from received bytes, however they are cut.
class ServerMessageReader {
public:
    enum class Result { NeedMore, Message, Malformed };
    void Feed(const std::uint8_t* data, std::size_t count);
    // The next whole message's code. Malformed: a header that is not a
    // 22-byte server message; the stream cannot be read on after it.
    Result Next(std::uint8_t& code);
    std::size_t Buffered() const { return buffer_.size() - start_; }

private:
    Bytes buffer_;
    std::size_t start_ = 0;
};

}  // namespace Quorvane::upgrade_core
