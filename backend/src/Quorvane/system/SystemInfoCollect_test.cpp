/*
 * Drives the collectors through a private files root and a stepped clock, so that every expected
 * figure follows from numbers the tests write themselves. The load test steps through the pairs of
 * readings, the storage test feeds sizes through the space query, and the record test checks a
 * whole collection before and after its interface disappears. A further test lets two threads
 * collect at once to exercise the collection lock. The fixture resets the process-wide samplers
 * around each of its tests, so no test sees another's readings.
 */
#include "Quorvane/system/SystemInfoCollect.h"

#include "Quorvane/system/Device.h"
#include "Quorvane/system/SensorSystemInfo.h"
#include "Quorvane/system/SystemFiguresTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane {
namespace {

using namespace std::chrono_literals;
using CollectorFiles = testing::SystemFilesRoot;

// StatWith(1000, 1000) writes user 970, system 10 and guest 20, which add up to 1000 active, and
// idle 995 with iowait 5, which add up to 1000 idle. Active must be at least 30 and idle at least
// 5, or the unsigned subtraction wraps. The cpu0 line holds tiny values, so reading it by mistake
// would show.
std::string StatWith(std::uint64_t active, std::uint64_t idle) {
    // Spread over user, system, iowait and guest: every summed column counts.
    return "cpu  " + std::to_string(active - 30) + " 0 10 " + std::to_string(idle - 5) +
           " 5 0 0 0 20 0\ncpu0 1 1 1 1\n";
}

TEST_F(CollectorFiles, ProcessorLoadComesFromPairsOfReadingsAtLeastTwoSecondsApart) {
    const std::uint64_t base = 5000000000u;  // counters beyond 32 bits
    SystemInfoCollect collect;
    Put("/proc/stat", StatWith(base, base));
    EXPECT_EQ(collect.GetCPuUsage(), 0.0f) << "the first call only stamps the time";
    Advance(2500ms);
    EXPECT_EQ(collect.GetCPuUsage(), 0.0f) << "the first reading of a pair";
    Put("/proc/stat", StatWith(base + 300, base + 700));
    Advance(2500ms);
    // Between the two readings active grew by 300 and idle by 700, so the load is 300 / 1000.
    EXPECT_FLOAT_EQ(collect.GetCPuUsage(), 0.3f);

    Put("/proc/stat", StatWith(base + 1300, base + 700));
    Advance(1900ms);
    // The file already holds new counters, so a read made too early would spoil the pair that
    // follows.
    EXPECT_FLOAT_EQ(collect.GetCPuUsage(), 0.3f) << "within 2 s nothing is read";
    Advance(100ms);
    EXPECT_FLOAT_EQ(collect.GetCPuUsage(), 0.3f) << "a first reading again";
    Put("/proc/stat", StatWith(base + 2300, base + 700));
    Advance(2s);
    // Active grew by 1000 since the opening reading and idle not at all, so the load is exactly 1.
    EXPECT_FLOAT_EQ(collect.GetCPuUsage(), 1.0f);

    // Readings that say nothing keep the last load.
    const std::pair<const char*, std::string> silent[] = {
        {"no aggregate line", "cpu0 1 2 3\nintr 5\n"},
        {"no file", ""},
        {"no time passed", StatWith(base + 2300, base + 700)},
    };
    for (const auto& [what, stat] : silent) {
        if (stat.empty()) {
            Remove("/proc/stat");
        } else {
            Put("/proc/stat", stat);
        }
        // Two steps per case, because unchanged counters show only once both readings of a pair
        // are taken. The two cases without an aggregate line leave the cycle position alone, so
        // the last case starts with an opening reading.
        for (int step = 0; step < 2; ++step) {
            Advance(2s);
            const float load = collect.GetCPuUsage();
            EXPECT_FLOAT_EQ(load, 1.0f) << what;
            EXPECT_FALSE(std::isnan(load)) << what;
        }
    }
    Put("/proc/stat", StatWith(base + 9000, base + 9000));
    Advance(2s);
    collect.GetCPuUsage();
    // Idle rises by 500 here while active falls by 8900. One falling counter is enough to discard
    // the pair, so the load from before stands.
    Put("/proc/stat", StatWith(base + 100, base + 9500));
    Advance(2s);
    EXPECT_FLOAT_EQ(collect.GetCPuUsage(), 1.0f) << "counters that went back";
}

TEST_F(CollectorFiles, StorageTruncatesToWholeMebibytes) {
    struct Case {
        std::uint64_t capacity;
        std::uint64_t free;
        float used;
        float total;
    };
    // 1073741824 bytes are 1024 MiB, and taking off 268435456 free bytes leaves 768 MiB used.
    // 1572863 is one byte short of 1.5 MiB, so it has to come out as 1.
    const Case cases[] = {
        {1073741824u, 268435456u, 768.0f, 1024.0f},
        {1572863u, 1572863u, 0.0f, 1.0f},
        {1572863u, 0u, 1.0f, 1.0f},
        {100u, 200u, 0.0f, 0.0f},  // more free than there is: no figure
    };
    SystemInfoCollect collect;
    for (const Case& c : cases) {
        SystemInfoCollect::SetSpaceQuery([c](const std::string&) {
            return std::optional<std::pair<std::uint64_t, std::uint64_t>>({c.capacity, c.free});
        });
        const auto [used, total] = collect.StorageInfo();
        EXPECT_EQ(used, c.used) << c.capacity << " " << c.free;
        EXPECT_EQ(total, c.total) << c.capacity << " " << c.free;
    }
    SystemInfoCollect::SetSpaceQuery([](const std::string&) { return std::nullopt; });
    EXPECT_EQ(collect.StorageInfo(), std::make_pair(0.0f, 0.0f)) << "a failed query";
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit the query type.
    SystemInfoCollect::SetSpaceQuery(
        [](const std::string&) -> std::optional<std::pair<std::uint64_t, std::uint64_t>> {
            throw std::runtime_error("gone");
        });
    EXPECT_EQ(collect.StorageInfo(), std::make_pair(0.0f, 0.0f)) << "a query that throws";
}

TEST_F(CollectorFiles, ARecordCarriesOneNetworkSampleAndEveryFigure) {
    Put("/proc/meminfo", "MemTotal: 1000 kB\nMemFree: 250 kB\n");
    Put("/proc/uptime", "4321.9 1.0\n");
    Put("/proc/stat", StatWith(1000, 1000));
    SystemInfoCollect::SetSpaceQuery([](const std::string&) {
        return std::optional<std::pair<std::uint64_t, std::uint64_t>>({1073741824u, 268435456u});
    });
    const auto counters = [this](std::uint64_t received, std::uint64_t sent) {
        const std::string folder = "/sys/class/net/eth9/statistics/";
        Put(folder + "rx_bytes", std::to_string(received));
        Put(folder + "tx_bytes", std::to_string(sent));
        Put(folder + "rx_errors", "7");
        Put(folder + "tx_errors", "8");
        Put(folder + "rx_dropped", "9");
        Put(folder + "tx_dropped", "10");
    };
    // The received count lies beyond 32 bits, so a narrower counter along the way would change the
    // total.
    counters(6000000000u, 1000);
    LocalSystemInfoCollect local;
    SensorSystemInfo first = local.GetSensorSystemInfo();
    // 250 of 1000 kB are free, which leaves 0.75 in use.
    EXPECT_FLOAT_EQ(first.memoryUtilization, 0.75f);
    EXPECT_EQ(first.upTime, 4321u);
    EXPECT_EQ(first.storageUsed, 768.0f);
    EXPECT_EQ(first.storageTotal, 1024.0f);
    EXPECT_EQ(first.dataInTotal, 6000000000.0f);
    EXPECT_EQ(first.dataInPerSecond, 0.0f) << "one sample has no rate";
    EXPECT_EQ(first.errorsInTotal, 7u);
    EXPECT_EQ(first.errorsOutTotal, 8u);
    EXPECT_EQ(first.dropsInTotal, 9u);
    EXPECT_EQ(first.dropsOutTotal, 10u);

    counters(6000004000u, 3000);
    Advance(2s);
    const SensorSystemInfo second = local.GetSensorSystemInfo();
    // 4000 more bytes received and 2000 more sent over a step of 2 s give 2000 and 1000 per
    // second.
    EXPECT_EQ(second.dataInPerSecond, 2000.0f);
    EXPECT_EQ(second.dataOutPerSecond, 1000.0f);
    // There is only one rate so far, so average and maximum equal it.
    EXPECT_EQ(second.dataInAverage, 2000.0f);
    EXPECT_EQ(second.dataInMax, 2000.0f);
    EXPECT_EQ(second.dataOutTotal, 3000.0f);

    // The interface goes away: every network figure is 0.
    Remove("/sys/class/net/eth9");
    Advance(2s);
    const SensorSystemInfo gone = local.GetSensorSystemInfo();
    for (const float figure :
         {gone.dataInPerSecond, gone.dataInAverage, gone.dataInMax, gone.dataInTotal, gone.dataOutPerSecond,
          gone.dataOutAverage, gone.dataOutMax, gone.dataOutTotal}) {
        EXPECT_EQ(figure, 0.0f);
    }
    EXPECT_EQ(gone.errorsInTotal + gone.errorsOutTotal + gone.dropsInTotal + gone.dropsOutTotal, 0u);
    // Memory does not depend on the interface, so the rest of the record is still filled in.
    EXPECT_FLOAT_EQ(gone.memoryUtilization, 0.75f);
}

TEST_F(CollectorFiles, TwoThreadsCollectAtOnce) {
    Put("/proc/stat", StatWith(1000, 1000));
    Put("/sys/class/net/eth9/statistics/rx_bytes", "100");
    const auto collectMany = [] {
        LocalSystemInfoCollect local;
        for (int i = 0; i < 150; ++i) {
            const SensorSystemInfo info = local.GetSensorSystemInfo();
            // The received counter stays at 100, so any other total means that a getter ran
            // without a finished sample behind it.
            if (info.dataInTotal != 100.0f) {
                ADD_FAILURE() << "a record without its sample";
                return;
            }
        }
    };
    std::thread other(collectMany);
    collectMany();
    other.join();
    // The shared device is read directly below, which calls for the same lock the collectors take.
    const auto lock = SystemInfoCollect::CollectionLock();
    ASSERT_NE(g_net_device_ptr, nullptr);
    // Two threads of 150 collections each feed the one shared device.
    EXPECT_EQ(g_net_device_ptr->getStatistics().history.size(), 100u) << "300 samples, the newest 100 kept";
}

// Uses no fixture, since it touches neither files nor samplers. Only the ordinary policy is asked
// for, because the real-time one depends on the privileges of the account running the test.
TEST(SchedulingPolicy, TheOrdinaryPolicyCanAlwaysBeTakenBack) {
    EXPECT_TRUE(DisableRealtime());
}

}  // namespace
}  // namespace Quorvane
