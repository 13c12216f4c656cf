#include "dialogs/upgrade/FileTransferClientManager.h"

#include "dialogs/upgrade/FileTransferClient.h"

namespace Quorvane::upgrade_core {

struct FileTransferClientManager::Entry {
    UpgradeTarget target;
    std::unique_ptr<FileTransferClient> client;
    ClientStatus code = Default;
    QString text;
    int progress = 0;
};

namespace {

struct PhaseRule {
    ClientStatus wait;
    ClientStatus done;
};

// Per phase 1 to 4: the code that means "still at it" and the one that
// means "finished this step". A client still connecting shows Default.
constexpr PhaseRule kPhaseRules[] = {
    {SendingData, RecvFileSucceed},
    {RecvFileSucceed, RecvPostProcessSucceed},
    {RecvPostProcessSucceed, RecvWriteScriptSucceed},
    {RecvWriteScriptSucceed, SendRebootSucceed},
};

}  // namespace

FileTransferClientManager::FileTransferClientManager(QObject* parent) : QObject(parent) {
    RegisterUpgradeMetaTypes();
}

FileTransferClientManager::~FileTransferClientManager() {
    Stop();
    ClearClients();
}

const FileTransferClient* FileTransferClientManager::Client(std::size_t index) const {
    return index < entries_.size() ? entries_[index]->client.get() : nullptr;
}

void FileTransferClientManager::Fail(const QString& line) {
    if (!line.isEmpty()) {
        pending_log_.push_back(line);
    }
    if (!pending_log_.empty()) {
        emit LogMsgSignal(pending_log_);
        pending_log_.clear();
    }
    status_ = Failed;
    EmitStatus();
}

void FileTransferClientManager::EmitStatus() {
    if (status_ != emitted_status_) {
        emitted_status_ = status_;
        emit UpdateStatusSignal(status_);
    }
}

bool FileTransferClientManager::Prepare(const UpgradeTargets& targets, const std::string& sensorVersion,
                                        const std::string& masterVersion, const std::string& deviceVersion,
                                        const std::string& /*mode*/, const std::string& packageRoot) {
    if (running_ || !entries_.empty()) {
        return false;
    }
    if (targets.empty()) {
        Fail(tr("Server ip list is null!"));
        return false;
    }
    // Paths are UTF-8 on every mode: no code page for "downgrade".
    sensor_folder_ = packageRoot + "/sensor";
    master_folder_ = packageRoot + "/master";
    sensor_version_ = sensorVersion;
    master_version_ = masterVersion;
    for (const UpgradeTarget& target : targets) {
        auto entry = std::make_unique<Entry>();
        entry->target = target;
        entry->client = std::make_unique<FileTransferClient>();
        const bool sensor = target.package_kind == PackageKind::Sensor;
        const bool ready = entry->client->Init(target, sensor ? sensor_folder_ : master_folder_,
                                               sensor ? sensor_version_ : master_version_, deviceVersion,
                                               port_, silence_limit_);
        const QString text = entry->client->GetStatus().text;
        entries_.push_back(std::move(entry));
        if (!ready) {
            ClearClients();
            Fail(text);
            return false;
        }
    }
    return true;
}

bool FileTransferClientManager::Start() {
    if (entries_.empty() || running_) {
        return false;
    }
    for (const auto& entry : entries_) {
        entry->client->Start();
    }
    phase_ = 1;
    status_ = Running;
    running_ = true;
    thread_ = std::thread([this] {
        while (running_) {
            Poll();
            if (status_ != Running) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    return true;
}

void FileTransferClientManager::Poll() {
    for (const auto& entry : entries_) {
        const FileTransferClient::Status now = entry->client->GetStatus();
        entry->code = now.code;
        if (now.text != entry->text) {
            entry->text = now.text;
            pending_log_.push_back(tr("server ip: ") + entry->target.address + tr("  status: ") + now.text);
        }
        if (now.progress != entry->progress) {
            entry->progress = now.progress;
            pending_progress_.push_back({entry->target.address, now.progress});
        }
    }
    StepPhase();
    if (!pending_progress_.empty()) {
        emit ClientsResponseInfoSignal(pending_progress_);
        pending_progress_.clear();
    }
    EmitStatus();
    if (!pending_log_.empty()) {
        emit LogMsgSignal(pending_log_);
        pending_log_.clear();
    }
}

void FileTransferClientManager::StepPhase() {
    const int phase = phase_;
    if (phase < 1 || phase > 4 || entries_.empty()) {
        return;
    }
    const PhaseRule& rule = kPhaseRules[phase - 1];
    for (const auto& entry : entries_) {
        if (entry->code == rule.wait || (phase == 1 && entry->code == Default)) {
            return;
        }
        if (entry->code != rule.done) {
            status_ = Failed;
            return;
        }
    }
    for (const auto& entry : entries_) {
        switch (phase) {
            case 1:
                entry->client->SendStartPostProcess();
                break;
            case 2:
                entry->client->SendStartWriteScript();
                break;
            case 3:
                entry->client->SendStartReboot();
                break;
            default:
                break;
        }
    }
    if (phase == 4) {
        status_ = Succeeded;
    } else {
        phase_ = phase + 1;
    }
}

void FileTransferClientManager::Stop() {
    for (const auto& entry : entries_) {
        entry->client->Quit();
    }
    running_ = false;
    // The poll may still send a step: it ends before the sockets close.
    if (thread_.joinable()) {
        thread_.join();
    }
    for (const auto& entry : entries_) {
        entry->client->Join();
    }
    phase_ = 0;
    status_ = Idle;
    pending_log_.clear();
    pending_progress_.clear();
}

void FileTransferClientManager::ClearClients() {
    for (const auto& entry : entries_) {
        entry->client->Cleanup();
    }
    entries_.clear();
}

}  // namespace Quorvane::upgrade_core
