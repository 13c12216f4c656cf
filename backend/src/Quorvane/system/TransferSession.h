#pragma once

#include "Quorvane/system/UpgradeTargetFolder.h"
#include "common/upgrade/UpgradeProtocol.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Quorvane::upgrade_core {

class IPostProcess;

// One upgrade server's side of the file-transfer protocol, apart from its
// sockets: cuts received bytes into packets in a fixed ring, writes the files
// into the target folder and steps through transfer, post-process, marker
// files and reboot, each step only after the one before succeeded on the
// same connection. Any refused packet ends the connection.
class TransferSession {
public:
    // Sends one ServerInfo packet with the message; false when it did not go out whole.
    using ReplySender = std::function<bool(ServerMsg)>;

    TransferSession(std::string runningFolder, std::string targetFolder, IPostProcess& hook,
                    ReplySender reply);

    // A new connection: nothing of the last one carries over but the version.
    void Reset();
    // The connection ended: a file still open is dropped with its temporary name.
    void EndConnection();
    // Received bytes, any number; false when the connection is to end.
    bool Feed(const std::uint8_t* bytes, std::size_t count);

    // The package version of the last StartSendData; "0.0.2" before any.
    const std::string& Version() const { return version_; }
    const std::string& TargetFolder() const { return target_.Path(); }

private:
    enum class Stage { Idle, Receiving, Received, PostProcessed, ScriptWritten, Rebooting };

    static constexpr std::size_t kRingBytes = 4096;
    static constexpr std::size_t kSpillBytes = 2048;

    // Stores at most kMaxPacketBytes received bytes in the ring.
    bool CopyBuffer(const std::uint8_t* bytes, std::size_t count);
    // Decodes every complete packet in the ring.
    bool ProcessPacket();
    bool DecodePacket(const Packet& packet);
    bool OnFileSize(const Packet& packet);
    bool OnFileName(const Packet& packet);
    bool OnFileData(const Packet& packet);
    bool OnClientMsg(const Packet& packet);
    bool OnStartSendData(const std::uint8_t* record);
    bool OnSendFileFinished();
    bool OnStartPostProcess();
    bool OnStartReboot();
    // Closes a complete file and counts it.
    bool OnCloseSentFile();
    // Writes "md5Check" and "updateInfo" into the target folder and reads them back.
    bool OnStartWriteScript();
    // Sends the reply and says which step failed.
    bool Refuse(ServerMsg reply, const std::string& why);

    std::string running_folder_;
    UpgradeTargetFolder target_;
    IPostProcess& hook_;
    ReplySender reply_;
    std::string version_ = "0.0.2";

    std::array<std::uint8_t, kRingBytes + kSpillBytes> ring_{};
    std::size_t write_position_ = 0;
    std::size_t cur_proc_relative_pos_ = 0;
    std::uint64_t stored_bytes_ = 0;
    std::uint64_t consumed_bytes_ = 0;
    std::uint64_t decoded_bytes_ = 0;
    std::uint64_t received_bytes_ = 0;

    Stage stage_ = Stage::Idle;
    std::uint16_t announced_files_ = 0;
    std::uint16_t completed_files_ = 0;
    bool size_announced_ = false;
    std::uint64_t expected_size_ = 0;
};

}  // namespace Quorvane::upgrade_core
