// One run-time message as the controller reads it on the feed's receive
// thread: a fresh model per message.

#include "accelerator/service/RuntimeInfoModel.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string Device(int index) {
    const std::string n = std::to_string(index);
    return R"("SN":"SN)" + n + R"(","Series":"V7","Version":"2.6.0.1","IPAddr":"192.168.)" +
           std::to_string(index / 250) + "." + std::to_string(index % 250) + "\"";
}

std::string RuntimeMessage(int sensors, int interfaces) {
    std::string visible;
    std::string accelerated;
    for (int i = 0; i < sensors; ++i) {
        visible += (i ? "," : "") + std::string("{") + Device(i) + "}";
        accelerated += (i ? "," : "") + std::string("{") + Device(i) + R"(,"ANetworkInterfaceName":"eth)" +
                       std::to_string(i % interfaces) + R"(","ANetworkInterfaceIP":"10.0.)" +
                       std::to_string(i % interfaces) + ".1\"}";
    }
    std::string resources;
    std::string cpu;
    for (int i = 0; i < interfaces; ++i) {
        resources +=
            (i ? "," : "") + std::string(R"({"ANetworkInterfaceName":"eth)") + std::to_string(i) +
            R"(","ANetworkInterfaceIP":"10.0.)" + std::to_string(i) +
            R"(.1","CurrentBandWidth":1000000000,"BytesReceivedPerSec":123456.5,"BytesSentPerSec":2345.25,)"
            R"("BytesTotalPerSec":125801.75,"PacketOutboundDiscarded":0,"PacketOutboundErrors":1,)"
            R"("PacketReceivedDiscarded":2,"PacketReceivedErrors":3})";
        cpu += (i ? "," : "") + std::to_string(0.125 * i);
    }
    return R"({"MemroyTotal":32768,"MemroyAvailable":20480.5,"MemroyUtilisation":0.375,"Visible":[)" +
           visible + R"(],"Accelerated":[)" + accelerated + R"(],"Exception":[],"CpuUtilisation":[)" + cpu +
           R"(],"CpuSpeed":[3600,3600,3600,3600],"NetResource":[)" + resources + "]}";
}

void BM_RuntimeJson2Model(benchmark::State& state) {
    const std::string message = RuntimeMessage(256, 8);
    for (auto _ : state) {
        Accelerator::RuntimeInfoModel model;
        if (!model.Json2Model(message)) {
            state.SkipWithError("message refused");
            break;
        }
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * message.size()));
    state.counters["message_bytes"] = static_cast<double>(message.size());
}
BENCHMARK(BM_RuntimeJson2Model)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
