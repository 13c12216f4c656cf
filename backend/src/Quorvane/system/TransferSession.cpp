/*
 * Turns the byte stream of an upgrade connection into packets and carries out the transfer they
 * describe. Feed copies bytes into a ring, ProcessPacket cuts whole packets out of it, and
 * DecodePacket hands each one to its handler. stage_ keeps the client's requests in order: start,
 * files, finished, post-process, marker files, reboot. Within the file phase each file needs a
 * size, then a name, then its data. A handler that returns false stops the feed, and the false
 * result reaches Feed's caller.
 */
#include "Quorvane/system/TransferSession.h"

#include "Quorvane/system/FileTransferServer.h"
#include "Quorvane/system/MD5Calculator.h"
#include "Quorvane/system/UpgradeLog.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Quorvane::upgrade_core {
namespace {

// One byte of the version field is kept for the terminator.
constexpr std::size_t kMaxVersionCharacters = kClientMsgVersionBytes - 1;

// The system's reason on a line of its own, after the message the client's
// operators know.
void SayReason(const std::string& why) {
    if (!why.empty()) {
        UpgradeSay(why);
    }
}

}  // namespace

TransferSession::TransferSession(std::string runningFolder, std::string targetFolder, IPostProcess& hook,
                                 ReplySender reply)
    : running_folder_(std::move(runningFolder)),
      target_(std::move(targetFolder)),
      hook_(hook),
      reply_(std::move(reply)) {}

// Puts back everything tied to one stream. The byte counters and both ring positions have to be
// cleared together, since the positions are derived from the counters. version_ is kept, so the
// next start can still log the version received before.
void TransferSession::Reset() {
    target_.AbortFile();
    ring_.fill(0);
    write_position_ = 0;
    cur_proc_relative_pos_ = 0;
    stored_bytes_ = 0;
    consumed_bytes_ = 0;
    decoded_bytes_ = 0;
    received_bytes_ = 0;
    stage_ = Stage::Idle;
    announced_files_ = 0;
    completed_files_ = 0;
    size_announced_ = false;
    expected_size_ = 0;
}

// Gives up a half-written file and the progress made, but leaves the ring and its counters alone;
// a new stream needs Reset to start at a packet boundary.
void TransferSession::EndConnection() {
    target_.AbortFile();
    stage_ = Stage::Idle;
}

// Takes any number of bytes, whatever the packet boundaries are. Handling the packets after every
// chunk of at most kMaxPacketBytes empties the ring again before the next copy, so input longer
// than the ring still fits. On a refusal the remaining bytes are dropped.
bool TransferSession::Feed(const std::uint8_t* bytes, std::size_t count) {
    received_bytes_ += count;
    while (count > 0) {
        const std::size_t chunk = std::min(count, kMaxPacketBytes);
        if (!CopyBuffer(bytes, chunk) || !ProcessPacket()) {
            UpgradeSay("process packet error");
            return false;
        }
        bytes += chunk;
        count -= chunk;
    }
    return true;
}

bool TransferSession::CopyBuffer(const std::uint8_t* bytes, std::size_t count) {
    // Unconsumed bytes are always less than one packet, so a chunk never
    // overwrites them; checked all the same.
    if (count > kMaxPacketBytes || stored_bytes_ - consumed_bytes_ + count > kRingBytes) {
        return false;
    }
    // A chunk that reaches the end of the ring continues at its start. With 10 bytes left and a
    // chunk of 24, 10 go to the end and 14 to the front; without a wrap the second copy has length
    // 0.
    const std::size_t first = std::min(count, kRingBytes - write_position_);
    std::memcpy(ring_.data() + write_position_, bytes, first);
    std::memcpy(ring_.data(), bytes + first, count - first);
    stored_bytes_ += count;
    write_position_ = static_cast<std::size_t>(stored_bytes_ % kRingBytes);
    return true;
}

// Handles every complete packet in the ring and returns true when only a partial one is left.
// stored_bytes_ and consumed_bytes_ only grow between resets, so their difference is the number of
// waiting bytes, and their remainders by kRingBytes are the write and read positions.
bool TransferSession::ProcessPacket() {
    while (stored_bytes_ - consumed_bytes_ >= kPacketHeaderBytes) {
        const std::size_t start = cur_proc_relative_pos_;
        if (start == kRingBytes - 1) {
            UpgradeSay("cur_proc_relative_pos_ is last byte!");
        }
        // A header split by the end of the ring is made contiguous by copying its missing bytes
        // from the front to just behind the ring. With a start one byte before the end, 3 of the 4
        // header bytes are copied.
        if (start + kPacketHeaderBytes > kRingBytes) {
            std::memcpy(ring_.data() + kRingBytes, ring_.data(), start + kPacketHeaderBytes - kRingBytes);
        }
        Packet packet;
        packet.length = ReadU16(ring_.data() + start);
        packet.type = ReadU16(ring_.data() + start + 2);
        // The length counts the header too. A smaller value would make the payload size wrap below
        // zero, and a length of 0 would never move the loop forward.
        if (packet.length < kPacketHeaderBytes || packet.length > kMaxPacketBytes) {
            UpgradeSay("packet length " + std::to_string(packet.length) + " is outside 4..1024");
            return false;
        }
        if (consumed_bytes_ + packet.length > stored_bytes_) {
            return true;  // the rest is still on its way
        }
        // The same copy for the whole packet, made only once all of it has arrived, so handlers
        // can read the payload as one block.
        if (start + packet.length > kRingBytes) {
            std::memcpy(ring_.data() + kRingBytes, ring_.data(), start + packet.length - kRingBytes);
        }
        // Points into the ring, so a handler has to use the payload before the next chunk is
        // copied in.
        packet.payload = ring_.data() + start + kPacketHeaderBytes;
        // Counted before the handler runs, so the totals it logs include the current packet.
        decoded_bytes_ += packet.length;
        if (!DecodePacket(packet)) {
            UpgradeSay("Decode packet failed!");
            return false;
        }
        // Reached only after the handler succeeded. A refused packet stays unconsumed and would be
        // decoded again by a further Feed unless Reset comes first.
        consumed_bytes_ += packet.length;
        cur_proc_relative_pos_ = static_cast<std::size_t>(consumed_bytes_ % kRingBytes);
    }
    return true;
}

bool TransferSession::DecodePacket(const Packet& packet) {
    switch (static_cast<PacketType>(packet.type)) {
        case PacketType::FileSize:
            return OnFileSize(packet);
        case PacketType::FileName:
            return OnFileName(packet);
        case PacketType::FileData:
            return OnFileData(packet);
        case PacketType::ClientMsg:
            return OnClientMsg(packet);
        default:
            UpgradeSay("packet type error, packet size = " + std::to_string(packet.length) +
                       ", packet type = " + std::to_string(packet.type));
            return false;
    }
}

// Announces the size of the next file. A second size before a name simply replaces the first.
bool TransferSession::OnFileSize(const Packet& packet) {
    if (packet.length != kPacketHeaderBytes + kFileSizePayloadBytes || stage_ != Stage::Receiving ||
        target_.IsFileOpen()) {
        UpgradeSay("file size refused: wrong length, no StartSendData first or a file still open");
        return false;
    }
    expected_size_ = ReadU64(packet.payload);
    size_announced_ = true;
    return true;
}

bool TransferSession::OnFileName(const Packet& packet) {
    if (stage_ != Stage::Receiving || !size_announced_ || target_.IsFileOpen()) {
        UpgradeSay("file name refused: no StartSendData or file size first, or a file still open");
        return false;
    }
    if (completed_files_ >= announced_files_) {
        UpgradeSay("file name refused: all " + std::to_string(announced_files_) + " announced files are in");
        return false;
    }
    // The name must end within its field and within the packet; bytes after the terminator are
    // ignored. An empty payload searches 0 bytes and is refused.
    const std::size_t payloadBytes = packet.length - kPacketHeaderBytes;
    const std::size_t field = std::min(payloadBytes, kFileNameFieldBytes);
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(packet.payload, 0, field));
    if (end == nullptr) {
        UpgradeSay("file name refused: it does not end within its field");
        return false;
    }
    const std::string name(reinterpret_cast<const char*>(packet.payload), end - packet.payload);
    // Each size serves one name, so the next file has to announce its own.
    size_announced_ = false;
    std::string why;
    if (!target_.OpenFile(name, expected_size_, &why)) {
        UpgradeSay("Open file failed, file name is " + TargetFolder() + name);
        SayReason(why);
        return false;
    }
    // An empty file gets no data packet that could complete it, so it is closed at once.
    return expected_size_ == 0 ? OnCloseSentFile() : true;
}

bool TransferSession::OnFileData(const Packet& packet) {
    std::string why;
    const std::size_t asked = packet.length - kPacketHeaderBytes;
    std::size_t written = 0;
    if (!target_.Write(packet.payload, asked, &written, &why)) {
        UpgradeSay("File: " + TargetFolder() + target_.FileName() + " write failed, cur write size is " +
                   std::to_string(asked) + ", fwrite return value is " + std::to_string(written) +
                   " ! cur total write size is " + std::to_string(target_.Written()) +
                   ", cur decoded bytes is " + std::to_string(decoded_bytes_) + ", cur recv bytes is " +
                   std::to_string(received_bytes_) + "!");
        SayReason(why);
        return false;
    }
    // The announced size decides where a file ends; no closing packet is needed.
    return target_.FileComplete() ? OnCloseSentFile() : true;
}

bool TransferSession::OnCloseSentFile() {
    std::string why;
    // Read before FinishFile, so the logged size does not depend on what closing leaves behind.
    const std::uint64_t size = target_.Written();
    if (!target_.FinishFile(&why)) {
        UpgradeSay(why);
        // A file that could not be finished is given up and not counted, so the later check of the
        // file count cannot pass because of it.
        target_.AbortFile();
        return false;
    }
    ++completed_files_;
    UpgradeSay("write file " + target_.FileName() + " successful, size is " + std::to_string(size) +
               ", cur decoded bytes is " + std::to_string(decoded_bytes_) + ", cur recv bytes is " +
               std::to_string(received_bytes_) + "!");
    return true;
}

// The record has a fixed size, and checking it first lets every handler read its fields by offset
// without further length checks.
bool TransferSession::OnClientMsg(const Packet& packet) {
    if (packet.length != kPacketHeaderBytes + kClientMsgRecordBytes) {
        UpgradeSay("client message of " + std::to_string(packet.length) + " bytes refused");
        return false;
    }
    const std::uint8_t* record = packet.payload;
    switch (static_cast<ClientMsgType>(ReadU16(record + kClientMsgCodeOffset))) {
        case ClientMsgType::StartSendData:
            return OnStartSendData(record);
        case ClientMsgType::SendFileFinished:
            return OnSendFileFinished();
        case ClientMsgType::SendFileNotFinished:
            UpgradeSay("client send file failed!");
            return false;
        case ClientMsgType::StartPostProcess:
            return OnStartPostProcess();
        case ClientMsgType::StartWriteScript:
            if (stage_ != Stage::PostProcessed) {
                return Refuse(ServerMsg::WriteScriptFailed, "marker files asked for before a post-process");
            }
            return OnStartWriteScript();
        case ClientMsgType::StartReboot:
            return OnStartReboot();
        default:
            UpgradeSay("recv client msg error!");
            return false;
    }
}

// Accepted at any stage, so a client can begin again on the same connection. The stage moves to
// Receiving only after the target was emptied; if that fails, the earlier stage and counts remain.
bool TransferSession::OnStartSendData(const std::uint8_t* record) {
    // A text that fills its field without a terminator is cut to the 29
    // characters the field holds besides one.
    const char* text = reinterpret_cast<const char*>(record + kClientMsgVersionOffset);
    const auto* end = static_cast<const char*>(std::memchr(text, 0, kClientMsgVersionBytes));
    const std::string version(text, end != nullptr ? end : text + kMaxVersionCharacters);
    // Each transfer starts from an empty target, and nothing of an earlier
    // start on this connection counts.
    std::string why;
    if (!target_.Empty(&why)) {
        UpgradeSay("delete files in current copy path error!");
        SayReason(why);
        return false;
    }
    announced_files_ = ReadU16(record + kClientMsgFileCountOffset);
    completed_files_ = 0;
    size_announced_ = false;
    expected_size_ = 0;
    stage_ = Stage::Receiving;
    UpgradeSay("decoded update version is " + version + " !");
    // Logs the version from the previous start, which is why version_ is replaced only afterwards.
    UpgradeSay("current update version is " + version_ + " !");
    version_ = version;
    if (!reply_(ServerMsg::FirstServerInfo)) {
        UpgradeSay("send first server info to client failed!");
        return false;
    }
    return true;
}

// Requires every announced file to be complete: with 3 announced and 2 closed the transfer is
// refused. An announcement of 0 files passes without any file.
bool TransferSession::OnSendFileFinished() {
    if (stage_ != Stage::Receiving || target_.IsFileOpen() || completed_files_ != announced_files_) {
        return Refuse(ServerMsg::RecvFileFailed,
                      "server write file num not equal to the client sended file num!");
    }
    stage_ = Stage::Received;
    reply_(ServerMsg::RecvFileSucceed);
    return true;
}

// Runs the hook once per complete transfer. The version is handed over before Process, so the hook
// knows it while it works on the folders. On failure the stage stays at Received.
bool TransferSession::OnStartPostProcess() {
    if (stage_ != Stage::Received) {
        return Refuse(ServerMsg::PostProcessFailed, "post process asked for before a complete transfer");
    }
    hook_.SetUpgradeVersion(version_);
    const IPostProcess::PostProcessResult& result = hook_.Process(running_folder_, target_.Path());
    if (!result.success) {
        return Refuse(ServerMsg::PostProcessFailed, "post process failed, error msg is: " + result.message);
    }
    stage_ = Stage::PostProcessed;
    reply_(ServerMsg::PostProcessSucceed);
    return true;
}

// For version 1.2 updateInfo holds version=1.2 and md5Check holds the MD5 digest of exactly that
// text, so the two files have to be written from the same string.
bool TransferSession::OnStartWriteScript() {
    const std::string content = "version=" + version_;
    const std::string digest = MD5Calculator::ComputeStringMd5(content);
    UpgradeSay("string - " + content + " md5 value: " + digest);
    const std::pair<std::string, std::string> markers[] = {
        {target_.Path() + "/md5Check", digest},
        {target_.Path() + "/updateInfo", content},
    };
    for (const auto& [path, text] : markers) {
        std::string why;
        std::string readBack;
        // Each marker is read back and compared, so success is reported only for text that can be
        // read from disk. An empty digest is refused before anything is written.
        if (digest.empty() || !utility::filesystem::WriteFileAtomically(path, text, &why) ||
            !utility::filesystem::ReadTextFile(path, readBack, &why) || readBack != text) {
            SayReason(why);
            return Refuse(ServerMsg::WriteScriptFailed, "File: " + path + " write failed!");
        }
    }
    stage_ = Stage::ScriptWritten;
    reply_(ServerMsg::WriteScriptSucceed);
    UpgradeSay("write script file succeed!");
    return true;
}

// Allowed only once the new markers exist, because the running installation loses its own here.
// The stage changes first, so a second request is refused.
bool TransferSession::OnStartReboot() {
    if (stage_ != Stage::ScriptWritten) {
        UpgradeSay("reboot asked for before the marker files were written");
        return false;
    }
    stage_ = Stage::Rebooting;
    // The running installation gives up its markers, so the start-up takes the new one.
    for (const char* marker : {"/md5Check", "/updateInfo"}) {
        ::unlink((running_folder_ + marker).c_str());
    }
    // Flushes the written files and the removed markers to disk before the reboot is asked for.
    platform::DevicePlatform::RunSystemCommand("sync", "upgrade installed");
    UpgradeSay("start reboot now!");
    platform::DevicePlatform::RunSystemCommand("reboot", "upgrade installed");
    return true;
}

// Logs the reason, tells the client which step failed and returns false, so a handler can refuse
// in a single return statement. The stage is left as it was.
bool TransferSession::Refuse(ServerMsg reply, const std::string& why) {
    UpgradeSay(why);
    reply_(reply);
    return false;
}

}  // namespace Quorvane::upgrade_core
