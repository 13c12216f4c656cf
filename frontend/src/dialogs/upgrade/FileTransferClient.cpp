/*
 * Sends an upgrade package to a device over TCP and reports how far it got. Init gathers and
 * checks the files, Start hands Run to a worker thread, and Run connects, announces the transfer,
 * pushes the files and turns the device's answers into status and progress. The later orders, from
 * post-processing to reboot, come through the SendStart methods, so packets go out under
 * send_mutex_ and the status is kept under status_mutex_. Quit clears running_ and shuts the
 * socket down; Join then waits for the worker and closes it.
 */
#include "dialogs/upgrade/FileTransferClient.h"

#include <QCoreApplication>
#include <QDebug>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace Quorvane::upgrade_core {

namespace {

// Longest single wait in poll, so a cleared running_ is noticed within about a tenth of a second.
constexpr int kPollSliceMs = 100;
// Size of one read, not of a message: reader_ collects the bytes, so a message may span several
// reads.
constexpr std::size_t kReceiveBytes = 255;

QString Translated(ClientStatus code) {
    const char* text = ClientStatusText(code);
    return *text ? QCoreApplication::translate("upgrade_core::FileTransferClient", text) : QString();
}

}  // namespace

// Quit must come before Join, which would otherwise wait for a worker nobody told to stop.
// Destroying a thread that is still joinable would end the program.
FileTransferClient::~FileTransferClient() {
    Quit();
    Join();
}

bool FileTransferClient::Init(const UpgradeTarget& target, const std::string& packageFolder,
                              const std::string& packageVersion, const std::string& deviceVersion,
                              std::uint16_t port, Clock::duration silenceLimit) {
    folder_ = packageFolder;
    files_.clear();
    if (!WalkPackageFolder(packageFolder, files_) || files_.empty()) {
        SetStatus(NoFileFound);
        return false;
    }
    version_ = packageVersion;
    if (!CollectUpgradeFiles(target.package_kind, target.serial.toStdString(), packageVersion, deviceVersion,
                             files_)) {
        SetStatus(NoFileFound);
        return false;
    }
    // The fields cannot carry more: refused before any connection.
    bool fits = !files_.empty() && files_.size() <= 0xFFFF && version_.size() <= kMaxVersionChars;
    // A destination must be shorter than its field, so at least one byte stays free, while the
    // version may fill its limit exactly.
    for (const PackageFile& file : files_) {
        fits = fits && file.destination.size() < kFileNameFieldBytes;
    }
    if (!fits) {
        SetStatus(NoFileFound);
        return false;
    }
    // The check against 0xFFFF above keeps this cast from losing anything.
    file_count_ = static_cast<std::uint16_t>(files_.size());
    qDebug().noquote() << QString::asprintf("current update vesion is %s!", version_.c_str());
    address_ = target.address;
    port_ = port;
    silence_limit_ = silenceLimit;
    in_addr parsed{};
    // Accepts only a dotted IPv4 address; a host name is refused here, before a thread exists.
    if (inet_pton(AF_INET, address_.toStdString().c_str(), &parsed) != 1) {
        SetStatus(SocketInitFailed);
        return false;
    }
    initialised_ = true;
    return true;
}

void FileTransferClient::Start() {
    // A thread that has finished stays joinable until Join, so a second Start before that does
    // nothing.
    if (!initialised_ || thread_.joinable()) {
        return;
    }
    // Set before the thread starts, or the worker could read false and give up at once.
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

FileTransferClient::Status FileTransferClient::GetStatus() const {
    std::lock_guard<std::mutex> lock(status_mutex_);
    return status_;
}

void FileTransferClient::SetStatus(ClientStatus code) {
    std::lock_guard<std::mutex> lock(status_mutex_);
    status_.code = code;
    status_.text = Translated(code);
}

void FileTransferClient::SetProgress(int progress) {
    std::lock_guard<std::mutex> lock(status_mutex_);
    status_.progress = progress;
}

bool FileTransferClient::Connect() {
    if (!initialised_) {
        qDebug().noquote() << "Need init first!";
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetStatus(CreateSocketFailed);
        return false;
    }
    // Stored before connecting, so Quit can reach the socket and Join closes it even when the
    // connection fails.
    socket_ = fd;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    inet_pton(AF_INET, address_.toStdString().c_str(), &address.sin_addr);
    // Non-blocking while connecting, so Quit is seen within a poll slice.
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result != 0 && errno == EINPROGRESS) {
        const auto limit = Clock::now() + kAnswerTimeout;
        // Assume failure, so that a timeout, Quit or a poll error all end as ConnectFailed.
        result = -1;
        while (running_ && Clock::now() < limit) {
            pollfd waiting{fd, POLLOUT, 0};
            const int ready = ::poll(&waiting, 1, kPollSliceMs);
            if (ready > 0) {
                // Writable means only that the attempt is over. SO_ERROR tells how: 0 for
                // connected, or an error such as a refused connection.
                int error = 0;
                socklen_t length = sizeof error;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                result = error == 0 ? 0 : -1;
                break;
            }
            if (ready < 0 && errno != EINTR) {
                break;
            }
        }
    }
    // Back to blocking mode, because SendAll treats a full send buffer on a non-blocking socket as
    // a failure.
    fcntl(fd, F_SETFL, flags);
    if (result != 0) {
        SetStatus(ConnectFailed);
        return false;
    }
    SetStatus(SendingData);
    return true;
}

bool FileTransferClient::SendAll(const Bytes& packet) {
    // Held for the whole packet, as send may take only part of it and an order from another thread
    // must not land in between.
    std::lock_guard<std::mutex> lock(send_mutex_);
    const int fd = socket_;
    std::size_t sent = 0;
    while (sent < packet.size()) {
        // MSG_NOSIGNAL turns a connection closed by the device into an error result instead of a
        // SIGPIPE that would end the program.
        const ssize_t result = ::send(fd, packet.data() + sent, packet.size() - sent, MSG_NOSIGNAL);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(result);
    }
    return true;
}

bool FileTransferClient::SendControl(ClientMsgType subType) {
    return SendAll(ControlPacket(file_count_, version_, subType));
}

// Sends size, name and then content in blocks. An empty file sends just the first two and
// succeeds.
bool FileTransferClient::PushFile(const PackageFile& file) {
    std::ifstream in(folder_ + file.source, std::ios::binary);
    if (!in) {
        SetStatus(OpenSendFileFailed);
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !SendAll(FileSizePacket(static_cast<std::uint64_t>(size)))) {
        SetStatus(SendSizePacketFailed);
        return false;
    }
    if (!SendAll(FileNamePacket(file.destination))) {
        SetStatus(SendNamePacketFailed);
        return false;
    }
    std::uint8_t block[kMaxPayloadBytes];
    std::streamoff left = size;
    while (left > 0 && running_) {
        const std::streamsize want =
            static_cast<std::streamsize>(std::min<std::streamoff>(left, sizeof block));
        in.read(reinterpret_cast<char*>(block), want);
        // A file that became shorter since it was measured fails here, as fewer bytes than
        // announced would follow.
        if (in.gcount() != want || !SendAll(FileDataPacket(block, static_cast<std::size_t>(want)))) {
            SetStatus(SendDataPacketFailed);
            return false;
        }
        left -= want;
    }
    // Bytes are left over only when Quit stopped the loop.
    return left == 0;
}

bool FileTransferClient::Receive(std::uint8_t& code) {
    // A slow device that keeps answering is waited for; only silence ends the wait.
    Clock::time_point heard = Clock::now();
    for (;;) {
        // Buffered messages are taken first, since one read can bring several and poll would not
        // report those again.
        switch (reader_.Next(code)) {
            case ServerMessageReader::Result::Message:
                answer_due_since_ = 0;
                return true;
            case ServerMessageReader::Result::Malformed:
                SetStatus(RecvInfoTypeError);
                return false;
            case ServerMessageReader::Result::NeedMore:
                break;
        }
        if (!running_) {
            return false;
        }
        const auto now = Clock::now();
        // Copied once, as a SendStart method on another thread may change it between the two uses.
        const Clock::rep due = answer_due_since_;
        // The answer limit runs from the later of the order and the last bytes heard: with an
        // order at 0 s and bytes at 5 s, it counts from 5 s. The silence limit holds even when no
        // answer is due.
        if ((due != 0 && now - std::max(Clock::time_point(Clock::duration(due)), heard) > kAnswerTimeout) ||
            now - heard > silence_limit_) {
            SetStatus(RecvTimedOut);
            return false;
        }
        pollfd waiting{socket_, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, kPollSliceMs);
        if (ready < 0 && errno != EINTR) {
            SetStatus(RecvOthers);
            return false;
        }
        if (ready <= 0) {
            continue;
        }
        std::uint8_t bytes[kReceiveBytes];
        const ssize_t got = ::recv(socket_, bytes, sizeof bytes, 0);
        if (got == 0) {
            // After the reboot order a closing device is what we expect.
            if (!reboot_sent_ && running_) {
                SetStatus(RecvServerDisconnected);
            }
            return false;
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            if (!reboot_sent_ && running_) {
                SetStatus(RecvOthers);
            }
            return false;
        }
        heard = Clock::now();
        reader_.Feed(bytes, static_cast<std::size_t>(got));
    }
}

void FileTransferClient::Run() {
    if (!Connect()) {
        return;
    }
    answer_due_since_ = Clock::now().time_since_epoch().count();
    if (!SendControl(ClientMsgType::StartSendData)) {
        SetStatus(SendStartSendDataFailed);
        return;
    }
    std::uint8_t code = 0;
    if (!Receive(code)) {
        // After Quit the status is left alone; otherwise this code replaces the one Receive set.
        if (running_) {
            SetStatus(RecvFirstInfoFailed);
        }
        return;
    }
    if (code != static_cast<std::uint8_t>(ServerMsg::FirstServerInfo)) {
        SetStatus(RecvFirstInfoTypeError);
        return;
    }
    std::size_t sent = 0;
    for (const PackageFile& file : files_) {
        if (!running_) {
            return;
        }
        if (!PushFile(file)) {
            // The device is told that the transfer is incomplete, and the result of that message
            // replaces the status from PushFile.
            SetStatus(SendControl(ClientMsgType::SendFileNotFinished) ? SendNotFinishedSucceed
                                                                      : SendNotFinishedFailed);
            return;
        }
        ++sent;
        // Sending fills the first 70 percent: 3 of 4 files give 52.5, cut to 52.
        SetProgress(static_cast<int>(static_cast<float>(sent) / static_cast<float>(file_count_) * 70.0f));
    }
    answer_due_since_ = Clock::now().time_since_epoch().count();
    if (!SendControl(ClientMsgType::SendFileFinished)) {
        SetStatus(SendFileFinishedFailed);
        return;
    }
    // After a success the loop waits for the answer to the caller's next order. A failure, a lost
    // connection or Quit ends it.
    while (running_ && Receive(code)) {
        switch (static_cast<ServerMsg>(code)) {
            case ServerMsg::RecvFileSucceed:
                // Progress goes first, so whoever sees the new code does not read the old progress
                // with it.
                SetProgress(70);
                SetStatus(RecvFileSucceed);
                break;
            case ServerMsg::PostProcessSucceed:
                SetProgress(80);
                SetStatus(RecvPostProcessSucceed);
                break;
            case ServerMsg::WriteScriptSucceed:
                SetProgress(90);
                SetStatus(RecvWriteScriptSucceed);
                break;
            case ServerMsg::RecvFileFailed:
                SetStatus(RecvFileFailed);
                return;
            case ServerMsg::PostProcessFailed:
                SetStatus(RecvPostProcessFailed);
                return;
            case ServerMsg::WriteScriptFailed:
                SetStatus(RecvWriteScriptFailed);
                return;
            default:
                SetStatus(RecvInfoTypeError);
                return;
        }
    }
}

void FileTransferClient::SendStartPostProcess() {
    // Marked before sending: the worker may receive the answer at once, and a mark set after that
    // would wait for an answer already taken.
    answer_due_since_ = Clock::now().time_since_epoch().count();
    if (!SendControl(ClientMsgType::StartPostProcess)) {
        SetStatus(RecvPostProcessFailed);
    }
}

void FileTransferClient::SendStartWriteScript() {
    answer_due_since_ = Clock::now().time_since_epoch().count();
    if (!SendControl(ClientMsgType::StartWriteScript)) {
        SetStatus(SendWriteScriptFailed);
    }
}

void FileTransferClient::SendStartReboot() {
    // Set before sending, so a device that closes the connection at once is not reported as lost.
    reboot_sent_ = true;
    if (!SendControl(ClientMsgType::StartReboot)) {
        SetStatus(SendRebootFailed);
        return;
    }
    // Code, text and progress change under one lock, so no reader sees 100 with an older code.
    std::lock_guard<std::mutex> lock(status_mutex_);
    status_.code = SendRebootSucceed;
    status_.text = Translated(SendRebootSucceed);
    status_.progress = 100;
}

void FileTransferClient::Quit() {
    if (running_.exchange(false)) {
        qDebug().noquote() << QString::asprintf("client quit : server ip is %s", address_.toUtf8().constData());
    }
    // Shutdown wakes a worker blocked on the socket. Closing is left to Join, as the descriptor's
    // number could be reused while the worker still holds it.
    const int fd = socket_;
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
    }
}

void FileTransferClient::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
    // The exchange leaves -1 behind, so a second Join, such as the destructor's, closes nothing
    // twice.
    const int fd = socket_.exchange(-1);
    if (fd >= 0) {
        ::close(fd);
    }
}

// Call it after Join, since Run walks files_ without a lock. Start then does nothing until Init
// succeeds again.
void FileTransferClient::Cleanup() {
    initialised_ = false;
    files_.clear();
}

}  // namespace Quorvane::upgrade_core
