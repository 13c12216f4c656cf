/*
 * Strips and splits text, sleeps, draws random integers and writes numbers as text. The strip
 * functions change their argument in place, and SplitString appends to the caller's list. The only
 * state kept between calls is the random generator, one per thread.
 */
#include "common/runtime/StringUtility.h"

#include <boost/math/special_functions/round.hpp>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

namespace Quorvane::utility {

void LeftStripString(std::string& text, const std::string& characters) {
    const auto first = text.find_first_not_of(characters);
    if (first == std::string::npos) {
        text.clear();
    } else {
        text.erase(0, first);
    }
}

void RightStripString(std::string& text, const std::string& characters) {
    const auto last = text.find_last_not_of(characters);
    if (last == std::string::npos) {
        text.clear();
    } else {
        text.erase(last + 1);
    }
}

void StripString(std::string& text, const std::string& characters) {
    RightStripString(text, characters);
    LeftStripString(text, characters);
}

void SplitString(std::vector<std::string>& tokens, const std::string& text, const std::string& delimiters,
                 bool trimEmpty) {
    std::size_t position = 0;
    while (true) {
        // With n delimiters there are n + 1 pieces, so a delimiter at the end adds an empty last
        // piece unless trimEmpty is set.
        const std::size_t next = text.find_first_of(delimiters, position);
        const std::size_t end = next == std::string::npos ? text.size() : next;
        if (end != position || !trimEmpty) {
            tokens.emplace_back(text, position, end - position);
        }
        if (next == std::string::npos) {
            break;
        }
        position = next + 1;
    }
}

std::size_t WordLength(const std::string& text, std::size_t start, const std::string& extraCharacters) {
    std::size_t length = 0;
    for (std::size_t i = start; i < text.size(); ++i, ++length) {
        // isalnum is undefined for most negative values, which a signed char gives for bytes above
        // 127.
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && extraCharacters.find(text[i]) == std::string::npos) {
            break;
        }
    }
    return length;
}

void Sleep(std::int32_t milliseconds) {
    // Widened before multiplying: 3000000 ms is 3000000000 microseconds, more than a signed 32-bit
    // integer holds.
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(milliseconds) * 1000));
}

void USleep(std::int32_t microseconds) { std::this_thread::sleep_for(std::chrono::microseconds(microseconds)); }

std::int32_t UniformRandInt(std::int32_t lowest, std::int32_t highest) {
    thread_local std::mt19937 generator{std::random_device{"default"}()};
    // Expects lowest <= highest. The full span of 2^32 values wraps to 0 here and is handled
    // apart, before the division.
    const std::uint32_t range =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(highest) - lowest + 1);
    if (range == 0) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(lowest) + generator());
    }
    const std::uint32_t scale = 4294967295u / range;
    // Draws at or above limit are thrown away so that every result is equally likely. For [-3, 3]
    // the range is 7, scale 613566756 and limit 4294967292: the top four draws are repeated, and
    // each result owns 613566756 draws.
    const std::uint64_t limit = static_cast<std::uint64_t>(range) * scale;
    std::uint32_t value = 0;
    do {
        value = generator();
    } while (value >= limit);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(lowest) + value / scale);
}

std::string Convert::ConvertIntToString(std::uint32_t value) { return std::to_string(value); }

std::string Convert::ConvertDoubleToString3p(double value) {
    const double magnitude = std::fabs(value);
    const double integral = std::floor(magnitude);
    const double fraction = magnitude - integral;
    // For infinities and NaN the fraction is NaN and boost's rounding raises,
    // which is what the callers expect.
    long long thousandths = 0;
    // The negated test also lets NaN through to the rounding; a plain >= would skip it and no
    // exception would come.
    if (!(fraction < 0.0005)) {
        thousandths = boost::math::llround(fraction * 1000.0);
    }
    char integralText[400];
    std::snprintf(integralText, sizeof(integralText), "%.0f", integral);
    std::string digits = integralText;
    // The fraction of 9.9996 rounds to 1000, so it carries: the 9 becomes 0, a 1 goes in front,
    // and the text is 10.000.
    if (thousandths == 1000) {
        thousandths = 0;
        // Add one with carry to the decimal digits.
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    char fractionText[4];
    std::snprintf(fractionText, sizeof(fractionText), "%03lld", thousandths);
    std::string text = digits + "." + fractionText;
    // The sign comes from the value before rounding: -0.0001 gives -0.000, while negative zero
    // gives 0.000.
    if (value < 0) {
        text.insert(text.begin(), '-');
    }
    return text;
}

std::string Convert::ConvertFloatToString3p(float value) {
    return ConvertDoubleToString3p(static_cast<double>(value));
}

}  // namespace Quorvane::utility
