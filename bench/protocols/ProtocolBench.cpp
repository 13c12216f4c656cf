// The Modbus output's cost per frame: CollectResult over 250 mapped outputs,
// the server fed at a frame rate while a PLC polls the results, and a new
// PLC's first answer while other connections hold half-sent requests.

#include "CommonLib/protocol/AnalogProtocol.h"
#include "CommonLib/protocol/DigitalProtocol.h"
#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "CommonLib/protocol/EthernetIpProtocol.h"
#include "CommonLib/protocol/ModbusProtocol.h"
#include "CommonLib/protocol/ModebusBufferMapImp.h"
#include "CommonLib/protocol/ProfinetProtocol.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "CommonLib/protocol/SerialPortAsciiProtocol.h"
#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/StringTableManager.h"
#include "bench/CountingAllocator.h"
#include "common/runtime/UUID.h"

#include <benchmark/benchmark.h>
#include <concurrentqueue/concurrentqueue.h>
#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace Quorvane;

// Measures what the output protocols spend on collecting one frame's results, and how the Modbus
// TCP server keeps up with its clients. The collection benchmarks publish a BenchTool through
// RegisterBenchJob, replace the protocols' sources and sinks with small lambdas, and time only the
// CollectResult calls. The server benchmarks need no job: they give ModebusBufferMapImp hooks with
// fixed answers and talk to it over loopback with libmodbus. The string table, the registered job
// and the protocol manager are process-wide, so each benchmark that starts them also takes them
// down before it returns.
class BenchTool : public tools::CommonProfileTool {
public:
    explicit BenchTool(std::uint32_t outputs)
        : CommonProfileTool("FF2B4261-4CD2-453F-A197-DD67AD1935AF", utility::UUID::GenerateUUID(), 1) {
        SetName("bench");
        for (std::uint32_t k = 0; k < outputs; ++k) {
            // Outputs are keyed from 0 and named alike, so 250 of them run from v0 to v249. Each
            // one's value parameter is switched on as well.
            GetOutputParameters()[k] = tools::ParameterUtility::MakeOutputParameter("v" + std::to_string(k));
            tools::ParameterUtility::GetOutputValueParameter(GetOutputParameters()[k])->SetActive(true);
        }
    }
    // Computes nothing and returns 0, so the outputs keep what the constructor gave them.
    std::int32_t Vek(const ProfileGroup&, const ProfileGroup&) override { return 0; }
};

// The running job's tools, as the job manager would give them.
void RegisterBenchJob(std::vector<std::shared_ptr<tools::Tool>>& tools) {
    tools::ToolJobAccess::Jobs jobs;
    // The lambdas hold the caller's vector by reference and return a copy of it on each call. The
    // vector must therefore outlive the registration, which is why callers unregister before they
    // clear it.
    jobs.default_job_tools = [&tools] { return tools; };
    jobs.default_job_tools_by_index = [&tools] { return tools; };
    // Lookups by string find nothing: a null tool here, and below false with the caller's set left
    // as it was.
    jobs.default_job_tool = [](const std::string&) { return nullptr; };
    jobs.job_tool_guids = [](const std::string&, std::unordered_set<std::string>&) { return false; };
    tools::ToolJobAccess::RegisterJobs(std::move(jobs));
}

void CollectResult250(benchmark::State& state) {
    localization::StringTableManager::StartUp();
    std::vector<std::shared_ptr<tools::Tool>> tools = {std::make_shared<BenchTool>(250)};
    RegisterBenchJob(tools);
    outpro::ModbusProtocol modbus;
    // Done once before the loop, with the job already registered, so its cost is not part of the
    // time per frame.
    modbus.UpdateProtocol();
    modbus.image_source = [] { return std::make_shared<outpro::ModbusProtocol::Image>(); };
    std::size_t handed = 0;
    // Adding up one word of each result gives the sink a visible effect, which DoNotOptimize below
    // then keeps alive.
    modbus.image_sink = [&](std::shared_ptr<outpro::ModbusProtocol::ResultTuple> result) {
        handed += std::get<2>(*result)[201];
    };
    modbus.resolution_source = [] { return 1.0; };
    for (auto _ : state) {
        modbus.CollectResult();
    }
    benchmark::DoNotOptimize(handed);
    // The order matters: the registered lambdas refer to the vector, so they go first, and this
    // function's hold on the tools is dropped while the string table is still up.
    tools::ToolJobAccess::UnRegisterJobs();
    tools.clear();
    localization::StringTableManager::ShutDown();
}
BENCHMARK(CollectResult250);

// One frame's collection by all eight protocols of a job at once, each with
// the sinks its worker installs (here counting only), over 250 outputs: time
// and heap allocations per frame.
void AllProtocolsCollectResult250(benchmark::State& state) {
    localization::StringTableManager::StartUp();
    std::vector<std::shared_ptr<tools::Tool>> tools = {std::make_shared<BenchTool>(250)};
    RegisterBenchJob(tools);
    outpro::ProtocolManager::StartUp();
    auto& manager = outpro::ProtocolManager::Instance();
    // The key is set and the protocols are initialised and updated before any is fetched, since
    // the hooks below are put on the objects the manager hands out.
    manager.SetCurrentKey("bench");
    manager.InitProtocols();
    manager.UpdateProtocl();
    std::size_t handed = 0;
    // Fetches one protocol and enables it in the same step. The result is the base type; each
    // caller casts it to the class that belongs to the type and subtype it asked for, and a pair
    // that does not match would give a null pointer.
    auto get = [&manager](outpro::EProtocolType type, outpro::EThernetSubType subType) {
        auto protocol = manager.GetProtocol(type, subType);
        protocol->protocol_enable = true;
        return protocol;
    };
    auto modbus = std::dynamic_pointer_cast<outpro::ModbusProtocol>(
        get(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Modbus));
    modbus->image_source = [] { return std::make_shared<outpro::ModbusProtocol::Image>(); };
    modbus->image_sink = [&](std::shared_ptr<outpro::ModbusProtocol::ResultTuple>) { ++handed; };
    modbus->resolution_source = [] { return 1.0; };
    auto eip = std::dynamic_pointer_cast<outpro::EthernetIpProtocol>(
        get(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetIp));
    eip->image_source = [] { return std::make_shared<outpro::EthernetIpProtocol::Image>(); };
    eip->image_sink = [&](std::shared_ptr<outpro::EthernetIpProtocol::ResultTuple>) { ++handed; };
    eip->resolution_source = [] { return 1.0; };
    auto pnet = std::dynamic_pointer_cast<outpro::ProfinetProtocol>(
        get(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Profinet));
    pnet->image_source = [] { return std::make_shared<outpro::ProfinetProtocol::Image>(); };
    // This sink takes the bare image, where the two above take a result tuple.
    pnet->image_sink = [&](std::shared_ptr<outpro::ProfinetProtocol::Image>) { ++handed; };
    // Both ASCII outputs are reached through their common base class, so one loop can fit them
    // with the same fixed frame key and counting sink.
    for (const auto& [type, subType] :
         {std::pair{outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetAscii},
          std::pair{outpro::EProtocolType_SerialPort, outpro::EThernetSubType_SerialPortAscii}}) {
        auto ascii = std::dynamic_pointer_cast<outpro::AsciiOutputProtocol>(get(type, subType));
        ascii->frame_key_source = [] { return std::make_shared<FrameKey>(1, 2, 3); };
        ascii->send_callback = [&](std::shared_ptr<std::string>) { ++handed; };
    }
    for (const auto channel : {outpro::EThernetSubType_Digital3, outpro::EThernetSubType_Digital4}) {
        auto digital =
            std::dynamic_pointer_cast<outpro::DigitalProtocol>(get(outpro::EProtocolType_Digital, channel));
        digital->frame_key_hook = [] { return std::make_shared<FrameKey>(1, 2, 3); };
        digital->output_hook = [&](std::shared_ptr<outpro::DigitalProtocol::Position>) { ++handed; };
    }
    auto analog = std::dynamic_pointer_cast<outpro::AnalogProtocol>(
        get(outpro::EProtocolType_Analog, outpro::EThernetSubType_Analog));
    analog->frame_key_hook = [] { return std::make_shared<FrameKey>(1, 2, 3); };
    analog->output_hook = [&](std::shared_ptr<outpro::AnalogProtocol::CodeAndPosition>) { ++handed; };
    // Read after all the set-up, so that only the loop's allocations are counted. What the source
    // lambdas allocate themselves, a new image or frame key per call, is part of the figure.
    const std::size_t allocationsBefore = quorvane_bench::Allocations();
    for (auto _ : state) {
        manager.CollectResult();
    }
    const std::size_t allocations = quorvane_bench::Allocations() - allocationsBefore;
    // The mean over the frames: 5000 allocations in 100 iterations give 50. With no iterations it
    // is 0 instead of a division by zero.
    state.counters["allocations_per_frame"] =
        state.iterations() != 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                                : 0.0;
    benchmark::DoNotOptimize(handed);
    // The manager goes first, while the job, the tools and the counter its sinks refer to still
    // exist.
    outpro::ProtocolManager::ShutDown();
    tools::ToolJobAccess::UnRegisterJobs();
    tools.clear();
    localization::StringTableManager::ShutDown();
}
BENCHMARK(AllProtocolsCollectResult250)->Unit(benchmark::kMicrosecond);

// Both ASCII outputs' string per frame over 250 outputs in a custom format
// (one value and decision placeholder each, with the stamp): time per frame.
void AsciiCollectResult250(benchmark::State& state) {
    localization::StringTableManager::StartUp();
    auto tool = std::make_shared<BenchTool>(250);
    std::string custom = "F%frame,T%time,E%encoder";
    // Ids start at 1 while the keys start at 0, and the placeholders are written with the id. Key
    // 0 gets id 1 and adds ",%value[1],%decision[1]"; key 249 adds the pair for 250.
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
    // The casts give both addresses one pointer type, which the braced list needs for its element
    // type to be deduced.
    for (outpro::AsciiOutputProtocol* protocol :
         {static_cast<outpro::AsciiOutputProtocol*>(&ethernet), static_cast<outpro::AsciiOutputProtocol*>(&serial)}) {
        protocol->UpdateProtocol();
        // The settings are read, changed and written back whole, so those not named here stay as
        // they were after UpdateProtocol.
        outpro::AsciiOutputSettings settings = protocol->GetSettings();
        // The chosen format and the slot that receives the custom text must be the same number,
        // here 2.
        settings.format = 2;
        settings.format_strings[2] = custom;
        protocol->SetSettings(settings);
        // The stamp is the same in every frame, so the work does not vary with the number of
        // digits to print.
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
    // try_enqueue never allocates, so once the space reserved here is used up it fails, and the
    // producer counts a drop instead of letting the queue grow.
    moodycamel::ConcurrentQueue<std::shared_ptr<ModebusBufferMapImp::Entry>> queue(1024);
    ModebusBufferMapImp::Hooks hooks;
    // An empty queue gives a null entry, the sign that there is nothing to take.
    hooks.take_entry = [&]() -> std::shared_ptr<ModebusBufferMapImp::Entry> {
        std::shared_ptr<ModebusBufferMapImp::Entry> entry;
        return queue.try_dequeue(entry) ? entry : nullptr;
    };
    hooks.playing = [] { return true; };
    hooks.job_index = [] { return 0U; };
    hooks.request_in_progress = [] { return false; };
    hooks.job_run_count = [] { return 0ULL; };
    constexpr std::uint16_t kPort = 15620;  // loopback only
    // Declared after the queue and therefore destroyed before it, so take_entry never outlives
    // what it refers to.
    ModebusBufferMapImp server("127.0.0.1", kPort, hooks);
    // The client below tries to connect only once, so the server has to be listening before the
    // first iteration.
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
            // The producer writes 0 up to rate - 1, at most 4999 with the rates registered below,
            // so this start value differs from every produced word and the first of them counts as
            // a change.
            std::uint16_t last = 0xFFFF;
            while (!stop.load()) {
                // Counts changes seen, not answers: reading 0, 0, 1, 3 adds three. A value
                // overwritten between two polls is missed, so the count can stay below the number
                // of frames.
                if (modbus_read_input_registers(context, 300, 1, &word) == 1 && word != last) {
                    last = word;
                    ++read;
                }
            }
            modbus_close(context);
            modbus_free(context);
        });
        // At a rate of 1000 the period is 1,000,000 ns, at 5000 it is 200,000 ns; rate times
        // period makes the one second of an iteration.
        const auto period = std::chrono::nanoseconds(1'000'000'000LL / rate);
        auto next = std::chrono::steady_clock::now();
        for (std::uint32_t i = 0; i < rate; ++i) {
            auto entry = std::make_shared<ModebusBufferMapImp::Entry>();
            std::get<0>(*entry).fill(0);
            std::get<0>(*entry)[200] = static_cast<std::uint16_t>(i);
            // The clock starts after the entry has been made and filled, so only the hand-over to
            // the queue is timed.
            const auto begin = std::chrono::steady_clock::now();
            if (!queue.try_enqueue(std::move(entry))) {
                ++dropped;
            }
            produceNs +=
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
            // Counts refused entries too, so ns_per_frame is the mean over all attempts.
            ++produced;
            // The deadline moves by whole periods from the start, not from the moment of waking. A
            // late wake-up is made up by shorter sleeps afterwards, and the mean rate holds.
            next += period;
            std::this_thread::sleep_until(next);
        }
        // The client thread refers to this iteration's flag and must end before the flag does. The
        // join also makes its plain counter readable here without an atomic.
        stop = true;
        plc.join();
    }
    state.counters["ns_per_frame"] = produced != 0 ? produceNs / static_cast<double>(produced) : 0.0;
    state.counters["drops"] = static_cast<double>(dropped);
    state.counters["read"] = static_cast<double>(read);
    // What the server has not taken yet at this moment; an estimate, since the server is still
    // running.
    state.counters["waiting"] = static_cast<double>(queue.size_approx());
}
// One iteration already lasts a second and holds a full run of frames, so the count is fixed at
// one.
BENCHMARK(ServerFedAndPolled)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A new PLC's connect and first state read while other connections each
// hold the first 5 bytes of a request header. The server is given a long
// time-out for them so they stay half-open through the whole row (the
// configured 1 s would close them between repetitions).
void NewClientBesideHalfRequests(benchmark::State& state) {
    const auto halfOpen = static_cast<int>(state.range(0));
    // take_entry is left unset, as no results are fed here and the client reads only the state
    // registers.
    ModebusBufferMapImp::Hooks hooks;
    hooks.playing = [] { return true; };
    hooks.job_index = [] { return 0U; };
    hooks.request_in_progress = [] { return false; };
    hooks.job_run_count = [] { return 0ULL; };
    constexpr std::uint16_t kPort = 15621;  // loopback only
    ModebusBufferMapImp server("127.0.0.1", kPort, hooks, std::chrono::minutes(10));
    if (!server.WaitListening()) {
        state.SkipWithError("the server does not listen");
        return;
    }
    std::vector<int> halves;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A Modbus TCP header has 7 bytes: transaction id, protocol id, length and unit. These five
    // end in the middle of the length, so the server cannot yet know how much is to follow.
    const std::uint8_t header[] = {0, 1, 0, 0, 0};
    for (int i = 0; i < halfOpen; ++i) {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // MSG_NOSIGNAL turns a connection closed by the server into a failed send; without it the
        // signal would end the process.
        if (socket < 0 || ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::send(socket, header, sizeof header, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof header)) {
            state.SkipWithError("a half-open connection could not be made");
            break;
        }
        halves.push_back(socket);
    }
    std::uint16_t words[15] = {};
    for (auto _ : state) {
        modbus_t* context = modbus_new_tcp("127.0.0.1", kPort);
        // The wait for an answer is stretched to 30 seconds, so that a slow one shows up as a long
        // time and not as an error.
        modbus_set_response_timeout(context, 30, 0);
        // Evaluated left to right and stopped at the first failure, so nothing is read without a
        // connection. Only a full answer of 15 registers counts.
        const bool answered = context != nullptr && modbus_connect(context) == 0 &&
                              modbus_read_input_registers(context, 100, 15, words) == 15;
        // Closed and freed before the outcome is looked at, so a failed attempt also gives its
        // context back. The close is part of the measured time.
        if (context != nullptr) {
            modbus_close(context);
            modbus_free(context);
        }
        if (!answered) {
            state.SkipWithError("the new client got no answer");
            break;
        }
    }
    // The half-open connections are held until here, so every iteration meets the same number of
    // them.
    for (int socket : halves) {
        ::close(socket);
    }
    state.counters["half_open"] = halfOpen;
}
// The row with 0 is the baseline for the other two. Real time is used because the client mostly
// waits for the server's thread.
BENCHMARK(NewClientBesideHalfRequests)->Arg(0)->Arg(20)->Arg(200)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
