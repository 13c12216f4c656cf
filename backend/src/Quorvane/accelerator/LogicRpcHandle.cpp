#include "Quorvane/accelerator/LogicRpcHandle.h"

#include "Quorvane/accelerator/RpcHandleManager.h"
#include "Quorvane/accelerator/RpcServer.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Quorvane {
namespace {

namespace fs = std::filesystem;

std::mutex& JoinRequestsMutex() {
    static std::mutex mutex;
    return mutex;
}
AcceleratorJoinRequests& JoinRequests() {
    static AcceleratorJoinRequests requests;
    return requests;
}

// Posts a join request to the logic module and waits for its answer; none
// when nobody answered in time (or nothing can post it).
template <class Request, class... Args>
std::optional<bool> AskLogicModule(Request AcceleratorJoinRequests::*request, std::chrono::milliseconds wait,
                                   const Args&... args) {
    AcceleratorJoinRequests::Wait answer;
    {
        std::lock_guard<std::mutex> lock(JoinRequestsMutex());
        if (JoinRequests().*request) {
            answer = (JoinRequests().*request)(args...);
        }
    }
    return answer ? answer(wait) : std::nullopt;
}

// A heartbeat counter may run ahead of the last accepted one by this much.
constexpr std::uint64_t kHeartbeatCounterStep = 5;

bool IsWithin(const fs::path& folder, const fs::path& path) {
    auto folderPart = folder.begin();
    auto pathPart = path.begin();
    for (; folderPart != folder.end(); ++folderPart, ++pathPart) {
        if (pathPart == path.end() || *pathPart != *folderPart) {
            return false;
        }
    }
    return pathPart != path.end();  // strictly below the folder
}

void RunSystemCommand(const char* command, const std::string& reason) {
    platform::DevicePlatform::RunSystemCommand(command, reason);
}

std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// An empty path, or one of "." components only, names the data folder.
bool NamesDataFolder(const std::string& relativePath) {
    // Appended to the data folder's path, a leading "/" adds nothing.
    const fs::path path = fs::path(relativePath).relative_path();
    for (const auto& part : path) {
        if (part != "." && !part.empty()) {
            return false;
        }
    }
    return true;
}

}  // namespace

LogicRpcHandle::LogicRpcHandle(bool acceleratorJoined, std::string dataFolder)
    : work_mode_(acceleratorJoined ? 1u : 0u), data_folder_(std::move(dataFolder)) {
    heartbeat_sink_ = [] {
        if (RpcHandleManager::IsStartedUp() && !RpcHandleManager::IsDestroyed()) {
            RpcHandleManager::Instance().ActiveAccConnStatus();
        }
    };
}

void LogicRpcHandle::SetJoinRequests(AcceleratorJoinRequests requests) {
    std::lock_guard<std::mutex> lock(JoinRequestsMutex());
    JoinRequests() = std::move(requests);
}

void LogicRpcHandle::RegisterRpcServerHandle(std::shared_ptr<rpc::RpcServer> server) {
    using rpc::ExecMode;
    server->Register("ModifyAcceleratorJoined", this, &LogicRpcHandle::ModifyAcceleratorJoined,
                     ExecMode::Async);
    server->Register("DownloadDataDir", this, &LogicRpcHandle::DownloadDataDir);
    server->Register("Ping", this, &LogicRpcHandle::Ping);
    server->Register("UploadFile", this, &LogicRpcHandle::UploadFile);
    server->Register("RemovePath", this, &LogicRpcHandle::RemovePath);
    server->Register("AcceleratorHeartbeat", this, &LogicRpcHandle::AcceleratorHeartbeat);
    server->Register("TryHandShake", this, &LogicRpcHandle::TryHandShake, ExecMode::Async);
    server->Register("Reboot", this, &LogicRpcHandle::Reboot, ExecMode::Async);
    server->Register("SensorWorkMode", this, &LogicRpcHandle::SensorWorkMode);
}

std::string LogicRpcHandle::DataFolder() const {
    return data_folder_.empty() ? utility::filesystem::GetWorkingDirectory() + "/Data" : data_folder_;
}

std::optional<std::string> LogicRpcHandle::ResolveDataPath(const std::string& relativePath) const {
    // The path is appended to the data folder's: a leading "/" names the
    // folder itself, as in ".../Data//a".
    const fs::path requested = fs::path(relativePath).relative_path().lexically_normal();
    if (relativePath.empty() || requested.empty()) {
        return std::nullopt;
    }
    for (const auto& part : fs::path(relativePath)) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(DataFolder(), error);
    if (error) {
        return std::nullopt;
    }
    // The parent with its links resolved must lie in the folder; the last
    // component itself is never followed (a link there is replaced or
    // removed, not what it points to).
    const fs::path target = folder / requested;
    const fs::path name = target.filename();
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    const fs::path parent = fs::weakly_canonical(target.parent_path(), error);
    if (error || (parent != folder && !IsWithin(folder, parent))) {
        return std::nullopt;
    }
    return (parent / name).string();
}

void LogicRpcHandle::ModifyAcceleratorJoined(Connection connection, bool joined, std::string deviceId,
                                             std::string address, std::vector<std::string> ports) {
    auto caller = connection.lock();
    if (!caller) {
        return;
    }
    const std::uint64_t requestId = caller->CurrentRequestId();
    const std::optional<bool> result =
        AskLogicModule(&AcceleratorJoinRequests::modify_joined, join_wait_, joined, deviceId, address, ports);
    if (!result) {
        spdlog::error("LogicRpcHandle::ModifyAcceleratorJoined timeout");
    }
    const bool changed = result.value_or(false);
    caller->Reply(requestId, changed);
    if (changed) {
        RunSystemCommand("reboot", "an accelerator joined or left this sensor head");
    }
}

std::vector<LogicRpcHandle::PathAndContent> LogicRpcHandle::DownloadDataDir(Connection) {
    std::vector<PathAndContent> files;
    const fs::path folder = fs::canonical(DataFolder());
    for (fs::recursive_directory_iterator entry(folder), end; entry != end; ++entry) {
        if (entry->is_directory()) {
            continue;
        }
        // A link's target counts, but only inside the folder.
        std::error_code error;
        const fs::path real = fs::canonical(entry->path(), error);
        if (error || !IsWithin(folder, real) || !fs::is_regular_file(real)) {
            continue;
        }
        files.emplace_back(entry->path().lexically_relative(folder).generic_string(), ReadWholeFile(real));
    }
    return files;
}

bool LogicRpcHandle::Ping(Connection) {
    return true;
}

bool LogicRpcHandle::UploadFile(Connection, PathAndContent file) {
    const std::optional<std::string> target = ResolveDataPath(file.first);
    if (!target) {
        spdlog::warn("UploadFile refused the path \"{}\"", file.first);
        return false;
    }
    std::error_code error;
    fs::remove_all(*target, error);
    fs::create_directories(fs::path(*target).parent_path(), error);
    std::string why;
    if (!utility::filesystem::WriteFileAtomically(*target, file.second, &why)) {
        spdlog::error("UploadFile could not write {}: {}", *target, why);
        return false;
    }
    RunSystemCommand("sync", "a file was uploaded");
    return true;
}

bool LogicRpcHandle::RemovePath(Connection, std::string relativePath) {
    if (NamesDataFolder(relativePath)) {
        // The whole data folder goes; the next start builds it afresh.
        fs::remove_all(DataFolder());
        RunSystemCommand("sync", "the data folder was removed");
        return true;
    }
    const std::optional<std::string> target = ResolveDataPath(relativePath);
    if (!target) {
        spdlog::warn("RemovePath refused the path \"{}\"", relativePath);
        return false;
    }
    fs::remove_all(*target);
    RunSystemCommand("sync", "a path was removed");
    return true;
}

bool LogicRpcHandle::AcceleratorHeartbeat(Connection, std::uint64_t counter) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (counter - last_heartbeat_counter_ > kHeartbeatCounterStep) {
            return false;
        }
        last_heartbeat_counter_ = counter;
    }
    if (heartbeat_sink_) {
        heartbeat_sink_();
    }
    return true;
}

void LogicRpcHandle::TryHandShake(Connection connection, std::string deviceId, std::string address,
                                  std::vector<std::string> ports) {
    auto caller = connection.lock();
    if (!caller) {
        return;
    }
    const std::uint64_t requestId = caller->CurrentRequestId();
    const std::optional<bool> result =
        AskLogicModule(&AcceleratorJoinRequests::try_hand_shake, join_wait_, deviceId, address, ports);
    bool answer = false;
    bool reboot = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!result) {
            handshaken_ = false;
            spdlog::error("LogicRpcHandle::TryHandShake timeout");
            return;  // the caller's own wait runs out
        }
        if (handshaken_) {
            // A second handshake means the accelerator started afresh.
            handshaken_ = *result ? handshaken_ : false;
            reboot = *result;
        } else {
            handshaken_ = *result;
            answer = *result;
        }
    }
    caller->Reply(requestId, answer);
    if (reboot) {
        RunSystemCommand("reboot", "a second handshake from the accelerator");
    }
}

void LogicRpcHandle::Reboot(Connection connection) {
    if (auto caller = connection.lock()) {
        caller->Reply(caller->CurrentRequestId(), std::string());
    }
    RunSystemCommand("reboot", "the accelerator asked for it");
}

std::uint32_t LogicRpcHandle::SensorWorkMode(Connection) {
    return work_mode_;
}

}  // namespace Quorvane
