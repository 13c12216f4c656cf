#include "CommonLib/protocol/Frequency.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Quorvane::rawc::util {
namespace {

TEST(Frequency, UnitsAndMakers) {
    const Frequency f(1500);
    EXPECT_EQ(f.as_hertz(), 1500);
    EXPECT_EQ(f.as_kilohertz(), 1);
    EXPECT_DOUBLE_EQ(f.as_megahertz(), 0.0015);
    EXPECT_EQ(Frequency(-1500).as_kilohertz(), -1);
    EXPECT_EQ(Frequency().as_hertz(), 0);
    EXPECT_EQ(megahertz(2.5), Frequency(2500000));
    EXPECT_EQ(kilohertz(3), hertz(3000));
    EXPECT_EQ(megahertz(1e300), Frequency::Inf);
    EXPECT_EQ(Frequency::Zero.as_hertz(), 0);
    EXPECT_EQ(Frequency::Inf.as_hertz(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(50_Hz, hertz(50));
    EXPECT_EQ(2_kHz, hertz(2000));
    EXPECT_EQ(3_MHz, hertz(3000000));
    EXPECT_EQ(0.5_MHz, hertz(500000));
}

TEST(Frequency, TimeBothWays) {
    EXPECT_EQ(Frequency::Zero.to_time(), kTimeInf);
    EXPECT_EQ(Frequency::Inf.to_time(), Time::Zero);
    EXPECT_EQ(Frequency(50).to_time().asMilliseconds(), 20);
    EXPECT_EQ(to_frequency(kTimeInf), Frequency::Zero);
    EXPECT_EQ(to_frequency(Time::Zero), Frequency::Inf);
    EXPECT_EQ(to_frequency(sf::microseconds(20000)), Frequency(50));
    EXPECT_EQ(to_frequency(Frequency(1000).to_time()), Frequency(1000));
}

TEST(Frequency, Printed) {
    std::ostringstream text;
    text << Frequency(50);
    EXPECT_EQ(text.str(), "50 Hz");
}

}  // namespace
}  // namespace Quorvane::rawc::util
