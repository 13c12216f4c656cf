// The accelerator link's speed on loopback: the round trip of one camera
// call ("GetImageWidth") from an accelerator's remote camera to a head's
// camera procedures, and 1280 x 1024 camera images streamed from a head's
// data channel to an accelerator's for 10 s, offered as fast as the head's
// queue takes them (frames per second received, images dropped on the way).

#include "../PrivateNetwork.h"
#include "Quorvane/accelerator/CameraDataChannel.h"
#include "Quorvane/accelerator/CameraRpcHandle.h"
#include "Quorvane/accelerator/RemoteCameraSDK.h"
#include "Quorvane/accelerator/RpcClient.h"
#include "Quorvane/accelerator/RpcServer.h"
#include "Quorvane/camera/NonCameraSDK.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Quorvane;
using namespace std::chrono_literals;

// A head's camera that knows its width.
class WidthCamera : public NonCameraSDK {
public:
    std::int32_t GetImageWidth() override { return 1280; }
};

void BM_GetImageWidthRoundTrip(benchmark::State& state) {
    rpc::RpcServerOptions options;
    options.bind_address = "127.0.0.1";
    options.port = 0;
    options.io_threads = 2;
    auto server = std::make_shared<rpc::RpcServer>(options);
    auto handle = std::make_shared<CameraRpcHandle>(std::make_shared<WidthCamera>());
    handle->RegisterRpcServerHandle(server);
    server->AsyncRun();
    rpc::RpcClient client;
    if (!client.Connect("127.0.0.1", server->Port(), 10s)) {
        state.SkipWithError("no connection");
        return;
    }
    RemoteCameraSDK camera(client);
    for (auto _ : state) {
        if (camera.GetImageWidth() != 1280) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
}

void BM_ImageStream1280x1024(benchmark::State& state) {
    constexpr std::uint32_t kWidth = 1280;
    constexpr std::uint32_t kHeight = 1024;
    const std::vector<std::string> ports{"29991", "29992", "29993", "29994"};
    std::atomic<std::uint64_t> received{0};
    CameraDataChannelOptions acceleratorOptions;
    acceleratorOptions.sink.has_image_space = [] { return true; };
    acceleratorOptions.sink.push_image =
        [&received](const std::shared_ptr<ICameraDataChannel::ImagePacket>&) {
            ++received;
            return true;
        };
    CameraDataChannel accelerator("127.0.0.1", ports, acceleratorOptions);
    CameraDataChannelOptions headOptions;
    headOptions.profile_capacity = 1024;
    CameraDataChannel head("127.0.0.1", ports, headOptions);
    if (!accelerator.InitCameraDataServerChannel() || !head.InitCameraDataClientChannel()) {
        state.SkipWithError("no channel");
        return;
    }
    const std::vector<char> pixels(std::size_t{kWidth} * kHeight + 24, 'x');
    std::uint64_t offered = 0;
    for (auto _ : state) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            // As the image callback does: one copy per image into a record.
            head.EnqueueCameraImage(
                std::make_shared<ICameraDataChannel::ImagePacket>(kWidth, kHeight, pixels));
            ++offered;
            std::this_thread::sleep_for(1ms);
        }
    }
    std::this_thread::sleep_for(1s);  // what is on its way arrives
    state.counters["offered_per_s"] = static_cast<double>(offered) / 10.0;
    state.counters["received_per_s"] = static_cast<double>(received.load()) / 10.0;
    state.counters["dropped_on_head"] = static_cast<double>(head.Dropped(CameraDataChannel::Image));
    state.counters["dropped_on_accelerator"] =
        static_cast<double>(accelerator.Dropped(CameraDataChannel::Image));
}

BENCHMARK(BM_GetImageWidthRoundTrip)->UseRealTime();
BENCHMARK(BM_ImageStream1280x1024)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    quorvane_bench::EnterPrivateNetwork(argc, argv, QUORVANE_NETNS_RUN);
    spdlog::set_level(spdlog::level::warn);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
