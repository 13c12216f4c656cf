#include "Quorvane/system/Statistics.h"

#include <cmath>

namespace Quorvane {

void Statistics::insertDataFrame(const DataFrame& frame) {
    if (!frame.valid) {
        reset();
        return;
    }
    history.push_back(frame);
    if (history.size() > getAverageWindow()) {
        history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(getAverageWindow()));
    }
    const std::size_t count = history.size();
    if (count == 1) {
        return;
    }
    const std::size_t secondStart = count > getSecondWindow() ? count - getSecondWindow() - 1 : 0;
    calculateAverage(history[secondStart], history.back(), secondFrame);
    calculateAverage(history.front(), history.back(), averageFrame);
    if (count == 2) {
        minFrame = secondFrame;
        maxFrame = secondFrame;
        return;
    }
    calculateMinMax(secondFrame, minFrame, maxFrame);
}

void Statistics::reset() {
    secondFrame = DataFrame();
    averageFrame = DataFrame();
    minFrame = DataFrame();
    maxFrame = DataFrame();
    history.clear();
}

void Statistics::calculateAverage(const DataFrame& first, const DataFrame& last, DataFrame& out) {
    const auto seconds = static_cast<float>(
        (static_cast<double>(last.timeStampSeconds) - static_cast<double>(first.timeStampSeconds)) +
        static_cast<double>(last.timeStampMicroseconds) * 1e-6 -
        static_cast<double>(first.timeStampMicroseconds) * 1e-6);
    if (!(seconds > 0.0F)) {
        return;
    }
    const float perSecond = 1.0F / seconds;
    for (const auto counter : kFrameCounters) {
        // The device keeps each history's counters from falling, so the
        // difference does not wrap.
        const float rate = static_cast<float>(last.*counter - first.*counter) * perSecond;
        // A rate beyond 64 bits (a time step of microseconds) would not convert.
        out.*counter = rate < 1.8e19F ? static_cast<std::uint64_t>(rate) : UINT64_MAX;
    }
}

void Statistics::calculateMinMax(const DataFrame& frame, DataFrame& min, DataFrame& max) {
    for (const auto counter : kFrameCounters) {
        if (frame.*counter < min.*counter) {
            min.*counter = frame.*counter;
        }
        if (max.*counter < frame.*counter) {
            max.*counter = frame.*counter;
        }
    }
}

std::uint32_t Statistics::getLatestTimeStampSeconds() const {
    return history.empty() ? 0 : history.back().timeStampSeconds;
}

std::uint32_t Statistics::getLatestTimeStampMicroseconds() const {
    return history.empty() ? 0 : history.back().timeStampMicroseconds;
}

float Statistics::getUnitFactor(dataUnit unit, std::uint64_t value) {
    const float base = (static_cast<int>(unit) & 1) != 0 ? 1.0f : 0.125f;
    switch (unit) {
        case AutoBit:
        case AutoByte: {
            const float v = static_cast<float>(value);
            float factor = base;
            for (int step = 0; step < 3 && v / factor >= 1024.0f; ++step) {
                factor *= 1024.0f;
            }
            return factor;
        }
        case Bit:
            return 0.125f;
        case Byte:
            return 1.0f;
        case KiloBit:
            return 128.0f;
        case KiloByte:
            return 1024.0f;
        case MegaBit:
            return 131072.0f;
        case MegaByte:
            return 1048576.0f;
        case GigaBit:
            return 134217728.0f;
        case GigaByte:
            return 1073741824.0f;
    }
    return base;
}

std::string Statistics::getUnitString(dataUnit unit, std::uint64_t value) {
    const bool bytes = (static_cast<int>(unit) & 1) != 0;
    const std::string word = bytes ? "Byte" : "Bit";
    std::string prefix;
    switch (unit) {
        case AutoBit:
        case AutoByte: {
            const std::uint64_t w = unit == AutoBit ? value * 8 : value;
            if (w <= 1023) {
                prefix = "";
            } else if ((w >> 10) <= 1023) {
                prefix = "k";
            } else if ((w >> 20) <= 1023) {
                prefix = "M";
            } else {
                prefix = "G";
            }
            break;
        }
        case KiloBit:
        case KiloByte:
            prefix = "k";
            break;
        case MegaBit:
        case MegaByte:
            prefix = "M";
            break;
        case GigaBit:
        case GigaByte:
            prefix = "G";
            break;
        default:
            break;
    }
    return prefix + word;
}

}  // namespace Quorvane
