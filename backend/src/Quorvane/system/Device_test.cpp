#include "Quorvane/system/Device.h"

#include "Quorvane/system/SystemFiguresTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace Quorvane {
namespace {

using namespace std::chrono_literals;

// The interface "eth9" below a private root, sampled with a stepped clock.
class InterfaceCounters : public testing::SystemFilesRoot {
public:
    InterfaceCounters() {
        SetCounters(0, 0);
        reader_.setClock([this] { return Now(); });
    }
    void SetCounters(std::uint64_t received, std::uint64_t sent) const {
        const std::string folder = "/sys/class/net/eth9/statistics/";
        Put(folder + "rx_bytes", std::to_string(received) + "\n");
        Put(folder + "tx_bytes", std::to_string(sent) + "\n");
        Put(folder + "rx_packets", "0\n");
        Put(folder + "tx_packets", "0\n");
        Put(folder + "rx_errors", "3\n");
        Put(folder + "tx_errors", "4\n");
        Put(folder + "rx_dropped", "5\n");
        Put(folder + "tx_dropped", "6\n");
    }
    // One sample a second after the last, with the counters given.
    void Step(std::uint64_t received, std::uint64_t sent = 0, std::chrono::nanoseconds after = 1s) {
        Advance(after);
        SetCounters(received, sent);
        device_.update();
    }
    const Statistics& Stats() const { return device_.getStatistics(); }

    DevReaderLinuxSys reader_{"eth9"};
    Device device_{&reader_};
};

TEST_F(InterfaceCounters, RatesStartWithTheSecondSample) {
    device_.update();
    EXPECT_TRUE(device_.exists());
    EXPECT_EQ(Stats().history.size(), 1u);
    for (const DataFrame* frame :
         {&Stats().secondFrame, &Stats().averageFrame, &Stats().minFrame, &Stats().maxFrame}) {
        EXPECT_EQ(frame->dataIn, 0u);
    }
    Step(1000, 500);
    EXPECT_EQ(Stats().secondFrame.dataIn, 1000u);
    EXPECT_EQ(Stats().secondFrame.dataOut, 500u);
    EXPECT_EQ(Stats().averageFrame.dataIn, 1000u);
    EXPECT_EQ(Stats().minFrame.dataIn, 1000u);
    EXPECT_EQ(Stats().maxFrame.dataIn, 1000u);
    EXPECT_EQ(Stats().history.back().errorsIn, 3u);
    EXPECT_EQ(Stats().history.back().dropsOut, 6u);
}

TEST_F(InterfaceCounters, TheShortWindowSpansTwentyIntervalsAndTheHistoryAHundredSamples) {
    // Sample k holds 10 k² bytes, so every window has its own rate.
    device_.update();
    for (std::uint64_t k = 1; k <= 20; ++k) {
        Step(10 * k * k);
    }
    ASSERT_EQ(Stats().history.size(), 21u);
    EXPECT_EQ(Stats().secondFrame.dataIn, 10u * 400 / 20) << "samples 0 to 20";
    EXPECT_EQ(Stats().averageFrame.dataIn, 10u * 400 / 20);
    EXPECT_EQ(Stats().minFrame.dataIn, 10u) << "the first short window";
    for (std::uint64_t k = 21; k < 150; ++k) {
        Step(10 * k * k);
    }
    ASSERT_EQ(Stats().history.size(), 100u);
    EXPECT_EQ(Stats().secondFrame.dataIn, (10u * 149 * 149 - 10u * 129 * 129) / 20);
    EXPECT_EQ(Stats().averageFrame.dataIn, (10u * 149 * 149 - 10u * 50 * 50) / 99)
        << "the newest 100 samples";
    EXPECT_EQ(Stats().maxFrame.dataIn, Stats().secondFrame.dataIn);
}

TEST_F(InterfaceCounters, WrapsAreRepairedResetsRestartWithoutAJump) {
    device_.update();
    Step(4294967000u);
    Step(200);
    EXPECT_EQ(Stats().history.back().dataIn, 4294967496u) << "2^32 + 200";
    // In single precision, as rates are reckoned: 4294967496 rounds to 2^32
    // (floats that large lie 512 apart), over 2 s that is 2^31.
    EXPECT_EQ(Stats().secondFrame.dataIn, 2147483648u);
    Step(5000000000u);
    EXPECT_EQ(Stats().history.back().dataIn, 5000000000u) << "a 64-bit counter is taken as read";

    // The interface was reset: its counters start again near 0.
    Step(1000);
    EXPECT_EQ(Stats().history.size(), 1u) << "the history starts again";
    EXPECT_EQ(Stats().history.back().dataIn, 1000u);
    EXPECT_EQ(Stats().secondFrame.dataIn, 0u);
    EXPECT_EQ(Stats().maxFrame.dataIn, 0u) << "no 4 GiB jump";
    Step(3000);
    EXPECT_EQ(Stats().secondFrame.dataIn, 2000u);
}

TEST_F(InterfaceCounters, RepairOfOneCounter) {
    struct Case {
        std::uint64_t previous;
        std::uint64_t reading;
        std::uint64_t repaired;
        bool restarted;
    };
    const Case cases[] = {
        {100, 200, 200, false},
        {4294967000u, 200, 4294967496u, false},
        {(1ull << 32) + 4294967000u, 100, (2ull << 32) + 100, false},
        {(1ull << 32) + 50, 60, (1ull << 32) + 60, false},
        {1000000, 10, 10, true},
        {5000000000u, 100, 100, true},
        {5000000000u, 6000000000u, 6000000000u, false},
        {6000000000u, 5000000000u, 5000000000u, true},
    };
    for (const Case& c : cases) {
        bool restarted = false;
        EXPECT_EQ(Device::fixOverflow(c.reading, c.previous, &restarted), c.repaired)
            << c.previous << " " << c.reading;
        EXPECT_EQ(restarted, c.restarted) << c.previous << " " << c.reading;
    }
}

TEST_F(InterfaceCounters, AnUnreadableEntryKeepsItsValueAndAVanishedInterfaceClearsEverything) {
    device_.update();
    Step(500, 0, 0s);
    EXPECT_EQ(Stats().secondFrame.dataIn, 0u) << "two samples of one time stamp give no rate";
    Step(1000);
    Advance(1s);
    Remove("/sys/class/net/eth9/statistics/rx_bytes");
    device_.update();
    EXPECT_EQ(Stats().history.back().dataIn, 1000u) << "kept, not read as 0";
    EXPECT_EQ(Stats().history.size(), 4u);

    Remove("/sys/class/net/eth9");
    Advance(1s);
    device_.update();
    EXPECT_FALSE(device_.exists());
    EXPECT_TRUE(Stats().history.empty());
    for (const DataFrame* frame :
         {&Stats().secondFrame, &Stats().averageFrame, &Stats().minFrame, &Stats().maxFrame}) {
        EXPECT_EQ(frame->dataIn, 0u);
        EXPECT_EQ(frame->dataOut, 0u);
    }
}

TEST(NetworkUnits, FactorsAndTexts) {
    EXPECT_EQ(Statistics::getUnitString(Statistics::AutoByte, 1023), "Byte");
    EXPECT_EQ(Statistics::getUnitString(Statistics::AutoByte, 1024), "kByte");
    EXPECT_EQ(Statistics::getUnitString(Statistics::AutoBit, 128), "kBit");
    EXPECT_EQ(Statistics::getUnitString(Statistics::MegaByte, 0), "MByte");
    EXPECT_EQ(Statistics::getUnitString(Statistics::Bit, 0), "Bit");
    EXPECT_FLOAT_EQ(Statistics::getUnitFactor(Statistics::AutoBit, 128), 128.0f);
    EXPECT_FLOAT_EQ(Statistics::getUnitFactor(Statistics::AutoByte, 5000000), 1048576.0f);
    EXPECT_FLOAT_EQ(Statistics::getUnitFactor(Statistics::GigaBit, 0), 134217728.0f);
    EXPECT_FLOAT_EQ(Statistics::getUnitFactor(static_cast<Statistics::dataUnit>(9), 0), 1.0f);
    EXPECT_FLOAT_EQ(Statistics::getUnitFactor(static_cast<Statistics::dataUnit>(8), 0), 0.125f);
}

}  // namespace
}  // namespace Quorvane
