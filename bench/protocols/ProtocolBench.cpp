// The Modbus output's cost per frame: CollectResult over 250 mapped outputs,
// and the server fed at a frame rate while a PLC polls the results.

#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "CommonLib/protocol/ModbusProtocol.h"
#include "CommonLib/protocol/SerialPortAsciiProtocol.h"
#include "CommonLib/protocol/ModebusBufferMapImp.h"
#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/core/UUID.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/StringTableManager.h"

#include <benchmark/benchmark.h>
#include <concurrentqueue/concurrentqueue.h>
#include <modbus.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace Quorvane;

class BenchTool : public tools::CommonProfileTool {
public:
    explicit BenchTool(std::uint32_t outputs)
        : CommonProfileTool("FF2B4261-4CD2-453F-A197-DD67AD1935AF", utility::UUID::GenerateUUID(), 1) {
        SetName("bench");
        for (std::uint32_t k = 0; k < outputs; ++k) {
            GetOutputParameters()[k] = tools::ParameterUtility::MakeOutputParameter("v" + std::to_string(k));
            tools::ParameterUtility::GetOutputValueParameter(GetOutputParameters()[k])->SetActive(true);
        }
    }
    std::int32_t Vek(const ProfileGroup&, const ProfileGroup&) override { return 0; }
};

// The running job's tools, as the job manager would give them.
void RegisterBenchJob(std::vector<std::shared_ptr<tools::Tool>>& tools) {
    tools::ToolJobAccess::Jobs jobs;
    jobs.default_job_tools = [&tools] { return tools; };
    jobs.default_job_tools_by_index = [&tools] { return tools; };
    jobs.default_job_tool = [](const std::string&) { return nullptr; };
    jobs.job_tool_guids = [](const std::string&, std::unordered_set<std::string>&) { return false; };
    tools::ToolJobAccess::RegisterJobs(std::move(jobs));
}

void CollectResult250(benchmark::State& state) {
    localization::StringTableManager::StartUp();
    std::vector<std::shared_ptr<tools::Tool>> tools = {std::make_shared<BenchTool>(250)};
    RegisterBenchJob(tools);
    outpro::ModbusProtocol modbus;
    modbus.UpdateProtocol();
    modbus.image_source = [] { return std::make_shared<outpro::ModbusProtocol::Image>(); };
    std::size_t handed = 0;
    modbus.image_sink = [&](std::shared_ptr<outpro::ModbusProtocol::ResultTuple> result) {
        handed += std::get<2>(*result)[201];
    };
    modbus.resolution_source = [] { return 1.0; };
    for (auto _ : state) {
        modbus.CollectResult();
    }
    benchmark::DoNotOptimize(handed);
    tools::ToolJobAccess::UnRegisterJobs();
    tools.clear();
    localization::StringTableManager::ShutDown();
}
BENCHMARK(CollectResult250);

// Both ASCII outputs' string per frame over 250 outputs in a custom format
// (one value and decision placeholder each, with the stamp): time per frame.
void AsciiCollectResult250(benchmark::State& state) {
    localization::StringTableManager::StartUp();
    auto tool = std::make_shared<BenchTool>(250);
    std::string custom = "F%frame,T%time,E%encoder";
    for (auto& [index, output] : tool->GetOutputParameters()) {
        output->SetId(index + 1);
        custom += ",%value[" + std::to_string(index + 1) + "],%decision[" + std::to_string(index + 1) + "]";
    }
    std::vector<std::shared_ptr<tools::Tool>> tools = {tool};
    RegisterBenchJob(tools);
    outpro::EthernetAsciiProtocol ethernet;
    outpro::SerialPortAsciiProtocol serial;
    ethernet.resolution_source = [] { return 1.0; };
    std::size_t bytes = 0;
    for (outpro::AsciiOutputProtocol* protocol :
         {static_cast<outpro::AsciiOutputProtocol*>(&ethernet), static_cast<outpro::AsciiOutputProtocol*>(&serial)}) {
        protocol->UpdateProtocol();
        outpro::AsciiOutputSettings settings = protocol->GetSettings();
        settings.format = 2;
        settings.format_strings[2] = custom;
        protocol->SetSettings(settings);
        protocol->frame_key_source = [] { return std::make_shared<FrameKey>(FrameKey{7, 1000, 4000}); };
        protocol->send_callback = [&](std::shared_ptr<std::string> text) { bytes += text->size(); };
    }
    for (auto _ : state) {
        ethernet.CollectResult();
        serial.CollectResult();
    }
    benchmark::DoNotOptimize(bytes);
    tools::ToolJobAccess::UnRegisterJobs();
    tools.clear();
    localization::StringTableManager::ShutDown();
}
BENCHMARK(AsciiCollectResult250)->Unit(benchmark::kMicrosecond);

// A producer at the given rate fills a capped queue for one second while a
// PLC reads the results as fast as the server answers.
void ServerFedAndPolled(benchmark::State& state) {
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    moodycamel::ConcurrentQueue<std::shared_ptr<ModebusBufferMapImp::Entry>> queue(1024);
    ModebusBufferMapImp::Hooks hooks;
    hooks.take_entry = [&]() -> std::shared_ptr<ModebusBufferMapImp::Entry> {
        std::shared_ptr<ModebusBufferMapImp::Entry> entry;
        return queue.try_dequeue(entry) ? entry : nullptr;
    };
    hooks.playing = [] { return true; };
    hooks.job_index = [] { return 0U; };
    hooks.request_in_progress = [] { return false; };
    hooks.job_run_count = [] { return 0ULL; };
    constexpr std::uint16_t kPort = 15620;  // loopback only
    ModebusBufferMapImp server("127.0.0.1", kPort, hooks);
    while (!server.Listening()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::uint64_t produced = 0;
    std::uint64_t dropped = 0;
    std::uint64_t read = 0;
    double produceNs = 0.0;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::thread plc([&] {
            modbus_t* context = modbus_new_tcp("127.0.0.1", kPort);
            if (context == nullptr || modbus_connect(context) != 0) {
                return;
            }
            std::uint16_t word = 0;
            std::uint16_t last = 0xFFFF;
            while (!stop.load()) {
                if (modbus_read_input_registers(context, 300, 1, &word) == 1 && word != last) {
                    last = word;
                    ++read;
                }
            }
            modbus_close(context);
            modbus_free(context);
        });
        const auto period = std::chrono::nanoseconds(1'000'000'000LL / rate);
        auto next = std::chrono::steady_clock::now();
        for (std::uint32_t i = 0; i < rate; ++i) {
            auto entry = std::make_shared<ModebusBufferMapImp::Entry>();
            std::get<0>(*entry).fill(0);
            std::get<0>(*entry)[200] = static_cast<std::uint16_t>(i);
            const auto begin = std::chrono::steady_clock::now();
            if (!queue.try_enqueue(std::move(entry))) {
                ++dropped;
            }
            produceNs +=
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
            ++produced;
            next += period;
            std::this_thread::sleep_until(next);
        }
        stop = true;
        plc.join();
    }
    state.counters["ns_per_frame"] = produced != 0 ? produceNs / static_cast<double>(produced) : 0.0;
    state.counters["drops"] = static_cast<double>(dropped);
    state.counters["read"] = static_cast<double>(read);
    state.counters["waiting"] = static_cast<double>(queue.size_approx());
}
BENCHMARK(ServerFedAndPolled)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
