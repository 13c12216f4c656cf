#pragma once

#include "Quorvane/system/DataFrame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane {

// The sample history of one interface and the rates drawn from it: over the
// last 20 intervals, over the whole history (at most 100 samples), and the
// lowest and highest short-window rates since the history started.
class Statistics {
public:
    enum dataUnit : int {
        AutoBit = -2,
        AutoByte = -1,
        Bit = 0,
        Byte = 1,
        KiloBit = 2,
        KiloByte = 3,
        MegaBit = 4,
        MegaByte = 5,
        GigaBit = 6,
        GigaByte = 7,
    };

    // An invalid sample clears everything and is not kept.
    void insertDataFrame(const DataFrame& frame);
    void reset();
    // Rates per second between two samples; out is left as it is when no
    // time passed between them.
    static void calculateAverage(const DataFrame& first, const DataFrame& last, DataFrame& out);
    static void calculateMinMax(const DataFrame& frame, DataFrame& min, DataFrame& max);

    static constexpr std::size_t getSecondWindow() { return 20; }
    static constexpr std::size_t getAverageWindow() { return 100; }
    std::uint32_t getLatestTimeStampSeconds() const;
    std::uint32_t getLatestTimeStampMicroseconds() const;

    static float getUnitFactor(dataUnit unit, std::uint64_t value);
    static std::string getUnitString(dataUnit unit, std::uint64_t value);

    DataFrame secondFrame;
    DataFrame averageFrame;
    DataFrame minFrame;
    DataFrame maxFrame;
    std::vector<DataFrame> history;
};

}  // namespace Quorvane
