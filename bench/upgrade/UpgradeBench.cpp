// One upgrade package of about 100 MiB (a few large programs and libraries,
// many small data files) pushed through the upgrade server on loopback, from
// StartSendData to RecvFileSucceed. Reports MiB/s of package content.

#include "Quorvane/system/FileTransferServer.h"
#include "Quorvane/system/UpgradeClientTestSupport.h"
#include "common/runtime/DevicePlatform.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Quorvane;
namespace fs = std::filesystem;

class AcceptingHook : public upgrade_core::IPostProcess {
public:
    PostProcessResult& Process(const std::string&, const std::string&) override {
        result_.success = true;
        return result_;
    }
    void SetUpgradeVersion(const std::string&) override {}
};

std::vector<testing::PackageFile> Package(std::size_t& bytes) {
    std::mt19937 generator(11);
    std::vector<testing::PackageFile> files;
    const auto add = [&](const std::string& name, std::size_t size) {
        std::string content(size, '\0');
        for (char& c : content) {
            c = static_cast<char>(generator());
        }
        bytes += size;
        files.push_back({name, std::move(content)});
    };
    for (int i = 0; i < 9; ++i) {
        add("/lib/libpart" + std::to_string(i) + ".so", 10u << 20);
    }
    for (int i = 0; i < 2000; ++i) {
        add("/Data/Vek/Tools/folder" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".json",
            1000 + (i * 977) % 9000);
    }
    return files;
}

void BM_UpgradePackageOverLoopback(benchmark::State& state) {
    std::string root = (fs::temp_directory_path() / "quorvane-upgrade-bench-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    platform::DevicePlatform::SetDeviceRoot(root);
    platform::DevicePlatform::SetSystemCommandHandler(
        [](const std::string&, const std::string&) { return 0; });
    upgrade_core::FileTransferServer::StartUp();
    auto* server = upgrade_core::FileTransferServer::InstancePtr();
    if (!server->Init(root + "/app1", upgrade_core::DeviceType::Sensor, upgrade_core::SensorType::Main,
                      "BENCH", std::make_unique<AcceptingHook>(), 0, "127.0.0.1") ||
        !server->Start()) {
        state.SkipWithError("the server does not start");
        return;
    }
    std::size_t packageBytes = 0;
    const auto files = Package(packageBytes);
    testing::Bytes stream = testing::ClientMsgPacket(upgrade_core::ClientMsgType::StartSendData,
                                                     static_cast<std::uint16_t>(files.size()));
    testing::Bytes body;
    for (const auto& file : files) {
        testing::Append(body, testing::FilePackets(file));
    }
    testing::Append(body, testing::ClientMsgPacket(upgrade_core::ClientMsgType::SendFileFinished,
                                                   static_cast<std::uint16_t>(files.size())));
    // The server's lines go to /dev/null while it runs; the results still print.
    std::fflush(stdout);
    const int console = ::dup(STDOUT_FILENO);
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(quiet, STDOUT_FILENO);
    for (auto _ : state) {
        testing::UpgradeTestClient client(server->GetListeningPort());
        if (!client.Send(stream) || client.ReadMessage() != upgrade_core::ServerMsg::FirstServerInfo ||
            !client.Send(body) || client.ReadMessage() != upgrade_core::ServerMsg::RecvFileSucceed) {
            state.SkipWithError("the package was refused");
            break;
        }
    }
    std::fflush(stdout);
    ::dup2(console, STDOUT_FILENO);
    ::close(console);
    ::close(quiet);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packageBytes));
    state.counters["files"] = static_cast<double>(files.size());
    upgrade_core::FileTransferServer::ShutDown();
    platform::DevicePlatform::ResetSystemCommandHandler();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

BENCHMARK(BM_UpgradePackageOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
