#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane::utility {

void LeftStripString(std::string& text, const std::string& characters);
void RightStripString(std::string& text, const std::string& characters);
void StripString(std::string& text, const std::string& characters);

// Appends the pieces between delimiters; the output list is not cleared.
void SplitString(std::vector<std::string>& tokens, const std::string& text, const std::string& delimiters,
                 bool trimEmpty);

std::size_t WordLength(const std::string& text, std::size_t start, const std::string& extraCharacters);

void Sleep(std::int32_t milliseconds);
void USleep(std::int32_t microseconds);

// Uniform in [lowest, highest], one generator per thread.
std::int32_t UniformRandInt(std::int32_t lowest, std::int32_t highest);

class Convert {
public:
    static std::string ConvertIntToString(std::uint32_t value);
    // Fixed point with exactly three decimals; throws for infinities and NaN.
    static std::string ConvertDoubleToString3p(double value);
    static std::string ConvertFloatToString3p(float value);
};

}  // namespace Quorvane::utility
