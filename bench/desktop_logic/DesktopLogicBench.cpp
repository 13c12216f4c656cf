// Publications from the transport's side into the logic module, through its
// logic thread (100 frames a second, five publications a frame) to the GUI
// command router, which this program drives every 50 ms as the main window
// does. Reports the latency from arrival to the command's GUI step and the
// longest queues seen, per publication rate.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/VekCommand.h"
#include "common/utility/JsonText.h"
#include "shell/LogicModule.h"
#include "shell/UICmdRouter.h"

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Quorvane;
using Clock = std::chrono::steady_clock;

// Ties the two ends together: the factory creates a TimedPublication for this id and publish
// writes it into each message.
const std::string kGuid = "87D80DA7-170C-4C45-A385-2DF1608430A1";

// Guards latencies_ms, and each access below takes it.
std::mutex latencies_mutex;
std::vector<double> latencies_ms;

// A steady clock, so a change of the system time cannot distort a latency. Both ends are read in
// this process, which makes the difference meaningful.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Reads the arrival time the publication carries; records the latency in its GUI step.
class TimedPublication : public command::VekCommand {
public:
    explicit TimedPublication(const std::string& guid) : VekCommand(guid, 0, "TimedPublication", "") {
        SetNeedRunLogic(true);
        SetNetType(command::CommandObjectType::NET_READ);
    }
    void RunLogic() override {
        RunPublicationLogic([this](const std::string& text) {
            Json::Value value;
            // The time is taken over only if the text parses and holds a 64-bit integer. UpdateUI
            // later subtracts it from the current time.
            if (utility::ParseJsonText(text, value) && value["sent_ns"].isInt64()) {
                sent_ns_ = value["sent_ns"].asInt64();
            }
        });
    }
    void UpdateUI() override {
        // Nanoseconds to milliseconds: 2500000 ns becomes 2.5.
        const double latency = static_cast<double>(NowNs() - sent_ns_) / 1e6;
        {
            std::lock_guard<std::mutex> lock(latencies_mutex);
            latencies_ms.push_back(latency);
        }
        FinishUI();
    }

private:
    std::int64_t sent_ns_ = 0;
};

void DesktopPublications(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    // Registered before the logic module starts, so the id is known when the first publication
    // arrives.
    command::CommandFactory::SetTestFamilies([](command::CommandFactory& factory) {
        factory.RegisterCmd(kGuid, command::CommandFactory::MakeCreator<TimedPublication>(kGuid));
    });
    auto desc = std::make_shared<logic::LogicSatrtUpDesc>();
    // The process id keeps two benchmark processes running at once from sharing a partition.
    desc->partition_id = "desktop-bench" + std::to_string(::getpid());
    desc->device_id = desc->partition_id;
    logic::LogicModule::StartUp(std::shared_ptr<logic::StartUpDesc>(desc));
    ui::UICmdRouter::StartUp();
    // The logic thread's first frame waits for its transport node: measure from the first delivery on.
    const auto publish = [](std::int64_t index) {
        Json::Value value;
        value["guid"] = kGuid;
        value["run_time_guid"] = std::to_string(index);
        // Stamped before the text is written, so the latency includes serialising and queueing the
        // message.
        value["sent_ns"] = static_cast<Json::Int64>(NowNs());
        logic::LogicModule::Instance().EnqueuePublication(logic::kJsonPublication,
                                                          utility::JsonToStdString(value));
    };
    {
        std::lock_guard<std::mutex> lock(latencies_mutex);
        latencies_ms.clear();
    }
    publish(-1);
    // Waits up to 600 * 50 ms, about 30 s, for the first delivery. That publication's latency is
    // then cleared so that start-up does not count in the results.
    for (int wait = 0; wait < 600; ++wait) {
        ui::UICmdRouter::Instance().ProcessCommands();
        std::lock_guard<std::mutex> lock(latencies_mutex);
        if (!latencies_ms.empty()) {
            latencies_ms.clear();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::size_t longestPublications = 0;
    std::size_t longestRouter = 0;
    std::int64_t sent = 0;
    for (auto _ : state) {
        std::atomic<bool> producing{true};
        std::thread producer([&] {
            // The gap between messages in whole nanoseconds: a rate of 300 gives 3333333.
            const auto period = std::chrono::nanoseconds(1000000000LL / rate);
            auto next = Clock::now();
            const auto end = next + std::chrono::seconds(3);
            while (Clock::now() < end) {
                publish(sent);
                ++sent;
                // Counted from the planned time rather than the actual one, so after a late
                // wake-up the producer catches up and keeps the average rate.
                next += period;
                std::this_thread::sleep_until(next);
            }
            producing = false;
        });
        // The GUI thread's timer: every 50 ms, at most 20 GUI steps.
        const auto drainEnd = Clock::now() + std::chrono::seconds(6);
        while (Clock::now() < drainEnd) {
            // Sampled once a turn, before the router is drained, so a peak between two samples is
            // not seen.
            longestPublications =
                std::max(longestPublications, logic::LogicModule::Instance().GetQueuedPublications());
            longestRouter = std::max(longestRouter, ui::UICmdRouter::Instance().GetQueueSize());
            ui::UICmdRouter::Instance().ProcessCommands();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard<std::mutex> lock(latencies_mutex);
            // The order of the test matters: sent is a plain integer written by the producer, and
            // it is read here only once the atomic flag shows that the producer has finished with
            // it.
            if (!producing && static_cast<std::int64_t>(latencies_ms.size()) >= sent) {
                break;
            }
        }
        // Needed even after the loop ends, since destroying a thread that is still joinable
        // terminates the program.
        producer.join();
    }
    // Taken down in the reverse of the start order: router, logic module, then the test
    // registration.
    ui::UICmdRouter::ShutDown();
    logic::LogicModule::ShutDown();
    command::CommandFactory::SetTestFamilies(nullptr);

    std::vector<double> sorted;
    {
        std::lock_guard<std::mutex> lock(latencies_mutex);
        // Copied under the lock so that the sorting runs without it.
        sorted = latencies_ms;
    }
    std::sort(sorted.begin(), sorted.end());
    // Picks the sample at fraction * count, rounded down and held to the last index. With 1800
    // samples the median is index 900. An empty list gives 0.
    const auto at = [&sorted](double fraction) {
        return sorted.empty()
                   ? 0.0
                   : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(fraction * sorted.size()))];
    };
    state.counters["sent"] = static_cast<double>(sent);
    state.counters["delivered"] = static_cast<double>(sorted.size());
    state.counters["latency_p50_ms"] = at(0.5);
    state.counters["latency_p99_ms"] = at(0.99);
    state.counters["latency_max_ms"] = sorted.empty() ? 0.0 : sorted.back();
    state.counters["longest_publication_queue"] = static_cast<double>(longestPublications);
    state.counters["longest_router_queue"] = static_cast<double>(longestRouter);
}

// One iteration each, as a run already sends for 3 s. By the figures at the top the logic thread
// takes 500 a second and the GUI timer 400, so 100 and 300 fit while 600 makes the queues grow.
BENCHMARK(DesktopPublications)->Arg(100)->Arg(300)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
