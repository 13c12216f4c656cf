#pragma once

// One device's side of an upgrade run: on its own thread it connects,
// announces the package, pushes every file and then reads the device's
// answers; the manager sends the later control steps on the same socket.

#include "dialogs/upgrade/UpgradePackage.h"
#include "dialogs/upgrade/UpgradeTypes.h"
#include "dialogs/upgrade/UpgradeWire.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Quorvane::upgrade_core {

class FileTransferClient {
public:
    using Clock = std::chrono::steady_clock;
    // How long the device may take to answer one of our steps.
    static constexpr std::chrono::milliseconds kAnswerTimeout{10000};

    FileTransferClient() = default;
    ~FileTransferClient();
    FileTransferClient(const FileTransferClient&) = delete;
    FileTransferClient& operator=(const FileTransferClient&) = delete;

    // Lists and filters the package; no connection yet. The files, the
    // version and the names must fit the protocol's fields.
    bool Init(const UpgradeTarget& target, const std::string& packageFolder,
              const std::string& packageVersion, const std::string& deviceVersion, std::uint16_t port,
              Clock::duration silenceLimit);
    // Starts the thread that connects and pushes the files.
    void Start();
    struct Status {
        int progress = 0;
        QString text;
        ClientStatus code = Default;
    };
    Status GetStatus() const;
    void SetStatus(ClientStatus code);
    void SendStartPostProcess();
    void SendStartWriteScript();
    void SendStartReboot();
    // Ends the thread: the socket closes and a pending read returns.
    void Quit();
    void Join();
    void Cleanup();

    const PackageFiles& Files() const { return files_; }
    const QString& Address() const { return address_; }

private:
    void Run();
    bool Connect();
    bool SendAll(const Bytes& packet);
    bool SendControl(ClientMsgType subType);
    bool PushFile(const PackageFile& file);
    // Waits for the next whole server message within the time-outs.
    bool Receive(std::uint8_t& code);
    void SetProgress(int progress);

    PackageFiles files_;
    std::string folder_;
    std::string version_;
    std::uint16_t file_count_ = 0;
    QString address_;
    std::uint16_t port_ = kUpgradePort;
    // How long the device may stay silent while we wait for it.
    Clock::duration silence_limit_{};
    bool initialised_ = false;

    std::atomic<int> socket_{-1};
    std::atomic<bool> running_{false};
    std::mutex send_mutex_;
    ServerMessageReader reader_;
    // Set when we sent a step the device must answer; zero while none is due.
    std::atomic<Clock::rep> answer_due_since_{0};
    std::atomic<bool> reboot_sent_{false};

    mutable std::mutex status_mutex_;
    Status status_;
    std::thread thread_;
};

}  // namespace Quorvane::upgrade_core
