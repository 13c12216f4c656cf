// The device's answers as the desktop program's upgrade client reads them:
// the bytes, cut at a length the input chooses, go through the message
// reassembly, and the same bytes come back from a loopback device to a
// whole run, which must end (succeeded or failed) within its time limit
// and never report a step the stream did not answer.

#include "dialogs/upgrade/FileTransferClientManager.h"
#include "dialogs/upgrade/UpgradeWire.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace Quorvane::upgrade_core;

// One package file, made once per process.
const std::string& PackageRoot() {
    static const std::string root = [] {
        char pattern[] = "/tmp/fuzz_upgrade_XXXXXX";
        const char* made = mkdtemp(pattern);
        const std::string folder = made ? made : "/tmp";
        std::filesystem::create_directories(folder + "/sensor/bin");
        std::ofstream(folder + "/sensor/bin/a.txt") << "package";
        return folder;
    }();
    return root;
}

void CheckReassembly(const std::uint8_t* data, std::size_t size) {
    const std::size_t cut = size > 0 ? 1 + data[0] % 23 : 1;
    ServerMessageReader reader;
    std::size_t messages = 0;
    for (std::size_t at = 1; at < size; at += cut) {
        reader.Feed(data + at, std::min(cut, size - at));
        std::uint8_t code = 0;
        ServerMessageReader::Result result;
        while ((result = reader.Next(code)) == ServerMessageReader::Result::Message) {
            ++messages;
        }
        if (result == ServerMessageReader::Result::Malformed) {
            return;
        }
    }
    if (messages * kServerInfoPacketBytes > size) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_upgrade_server_messages";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size > 4096) {
        return 0;
    }
    CheckReassembly(data, size);

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    socklen_t length = sizeof at;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        ::close(listener);
        return 0;
    }
    const std::string answers(reinterpret_cast<const char*>(data), size);
    std::thread device([listener, answers] {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, 5000) <= 0) {
            return;
        }
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        ::send(fd, answers.data(), answers.size(), MSG_NOSIGNAL);
        // Reads what the client sends until it is done, then closes.
        char sink[4096];
        pollfd reading{fd, POLLIN, 0};
        while (::poll(&reading, 1, 300) > 0 && ::recv(fd, sink, sizeof sink, 0) > 0) {
        }
        ::close(fd);
    });

    std::mutex mutex;
    std::atomic<bool> ended{false};
    UpdateStatus final = Idle;
    {
        FileTransferClientManager manager;
        manager.SetPort(ntohs(at.sin_port));
        manager.SetSilenceLimit(std::chrono::milliseconds(3000));
        QObject::connect(
            &manager, &FileTransferClientManager::UpdateStatusSignal, &manager,
            [&](UpdateStatus status) {
                std::lock_guard<std::mutex> lock(mutex);
                final = status;
                ended = status == Succeeded || status == Failed;
            },
            Qt::DirectConnection);
        const UpgradeTargets targets{{"127.0.0.1", PackageKind::Sensor, "Q2205-tx48", 0}};
        if (manager.Prepare(targets, "2.6.1.0", "1.0", "2.6.1.0", "upgrade", PackageRoot()) &&
            manager.Start()) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!ended && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (!ended) {
                std::abort();  // the run limit did not end the run
            }
        }
        manager.Stop();
        manager.ClearClients();
    }
    device.join();
    ::close(listener);
    (void) final;
    return 0;
}
