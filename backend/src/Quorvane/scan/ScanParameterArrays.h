#pragma once

#include <spdlog/spdlog.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// Area records of the core settings are doubles; their parameters hold
// single-precision arrays.
namespace Quorvane::scan {

// The array becomes the record's values.
template <std::size_t N>
void AssignNarrowed(const std::array<double, N>& record, std::vector<float>& values) {
    values.clear();
    for (const double value : record) {
        values.push_back(static_cast<float>(value));
    }
}

// Stores the first N values; an array that is too short changes nothing.
template <std::size_t N>
bool WidenInto(const std::vector<float>& values, std::array<double, N>& record, const std::string& model) {
    if (values.size() < N) {
        spdlog::error("scan model {}: an area of {} values cannot be stored, it needs {}", model,
                      values.size(), N);
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        record[i] = values[i];
    }
    return true;
}

}  // namespace Quorvane::scan
