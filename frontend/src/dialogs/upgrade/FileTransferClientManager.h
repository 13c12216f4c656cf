#pragma once

// One upgrade run over several devices: creates a client per target, starts
// them, polls them every 10 ms and moves all of them to the next step only
// when every one has finished the current one (transfer, post-process,
// script, reboot). Progress, log lines and the outcome leave as signals
// from the manager's thread.

#include "dialogs/upgrade/UpgradeTypes.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::upgrade_core {

class FileTransferClient;

class FileTransferClientManager : public QObject {
    Q_OBJECT

public:
    // How long a device may stay silent while its client waits for it; a
    // slow transfer that keeps answering runs as long as it takes.
    static constexpr std::chrono::minutes kDefaultSilenceLimit{30};

    explicit FileTransferClientManager(QObject* parent = nullptr);
    ~FileTransferClientManager() override;

    // Sets up one client per target with the package below packageRoot
    // ("/sensor" or "/master" by the target's kind); nothing connects yet.
    bool Prepare(const UpgradeTargets& targets, const std::string& sensorVersion,
                 const std::string& masterVersion, const std::string& deviceVersion, const std::string& mode,
                 const std::string& packageRoot);
    // Starts the clients (each connects on its own thread) and the poll.
    bool Start();
    void Stop();
    void ClearClients();

    // Tests: another port than 8989 and a shorter silence.
    void SetPort(std::uint16_t port) { port_ = port; }
    void SetSilenceLimit(std::chrono::milliseconds limit) { silence_limit_ = limit; }
    std::size_t ClientCount() const { return entries_.size(); }
    const FileTransferClient* Client(std::size_t index) const;
    int Phase() const { return phase_; }

signals:
    void ClientsResponseInfoSignal(std::vector<Quorvane::upgrade_core::ClientResponseInfo> info);
    void UpdateStatusSignal(Quorvane::upgrade_core::UpdateStatus status);
    void LogMsgSignal(std::vector<QString> messages);

private:
    struct Entry;
    void Poll();
    void StepPhase();
    void Fail(const QString& line);
    void EmitStatus();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::string sensor_version_ = "0.0.2";
    std::string master_version_ = "0.0.2";
    std::string sensor_folder_ = "./upgrade/sensor";
    std::string master_folder_ = "./upgrade/master";
    std::uint16_t port_ = 8989;
    std::chrono::milliseconds silence_limit_ = kDefaultSilenceLimit;
    std::atomic<bool> running_{false};
    std::atomic<int> phase_{0};
    UpdateStatus status_ = Idle;
    UpdateStatus emitted_status_ = Idle;
    std::vector<QString> pending_log_;
    std::vector<ClientResponseInfo> pending_progress_;
    std::thread thread_;
};

// Connects a page's slots to its manager's reports, queued, so the page may
// stop and delete the manager only after the emitting call has returned;
// reports of a manager the page has since dropped (current no longer names it)
// are ignored.
template <class Page>
void ConnectReports(FileTransferClientManager* manager, Page* page,
                    FileTransferClientManager* Page::*current) {
    QObject::connect(
        manager, &FileTransferClientManager::UpdateStatusSignal, page,
        [page, manager, current](UpdateStatus status) {
            if (page->*current == manager) {
                page->SlotUpdateStatus(status);
            }
        },
        Qt::QueuedConnection);
    QObject::connect(
        manager, &FileTransferClientManager::ClientsResponseInfoSignal, page,
        [page, manager, current](const std::vector<ClientResponseInfo>& info) {
            if (page->*current == manager) {
                page->SlotClientsResponseInfo(info);
            }
        },
        Qt::QueuedConnection);
    QObject::connect(manager, &FileTransferClientManager::LogMsgSignal, page, &Page::SlotLogMsg,
                     Qt::QueuedConnection);
}

}  // namespace Quorvane::upgrade_core
