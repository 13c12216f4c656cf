#pragma once

// The one table that turns a sensor's model text (its serial number) into a
// hardware series and point format. The camera library and the backend's
// series strategies both read it, so they always agree on a head.
// Plain C++17, no dependencies.

#include <array>
#include <cstdint>
#include <string_view>

namespace Quorvane::series {

// Series numbers as the camera library selects them; 10 is an unknown model.
enum SeriesNumberValue : std::int32_t {
    kSeries21 = 0,
    kSeries22 = 1,
    kSeries22Tx48 = 2,
    kSeries22Tx48ArmRebuild = 3,
    kSeries23 = 4,
    kSeries2320 = 5,
    kSeries24 = 6,
    kSeries24ArmRebuild = 7,
    kSeries25 = 8,
    kSeries25ArmRebuild = 9,
    kUnknownSeries = 10,
};

inline constexpr std::string_view kArmRebuildMarker = "arm_rebuild";
inline constexpr std::string_view kTx48Marker = "tx48";

struct ModelCode {
    std::string_view code;
    std::int32_t series;
};

// Five three-character family prefixes and the one complete family-23 model
// code that selects its own series logic.
inline constexpr std::array<ModelCode, 6> kModelCodes{{
    {"Q21", kSeries21},
    {"Q22", kSeries22},
    {"Q23", kSeries23},
    {"Q2320", kSeries2320},
    {"Q24", kSeries24},
    {"Q25", kSeries25},
}};

// The series-24 models whose images are not flipped.
inline constexpr std::array<std::string_view, 2> kUnflippedSeries24Models{{"Q2410", "Q2416"}};

// Serial number of the simulated head: series 22, tx48 with processor rebuild.
inline constexpr std::string_view kDefaultSimulatedModel = "Q2205-tx48-arm_rebuild-SIM0001";

struct SeriesInfo {
    std::int32_t series;          // selection number, 0 to 9
    std::int32_t family;          // 21 to 25
    std::int32_t familySeries;    // the number the device factories see: 0, 1, 4, 6 or 8
    bool rebuildOnCpu;            // line rows computed by the processor, not the FPGA
    std::uint32_t bytesPerPoint;  // strip point size with no intensity or continuous flag
};

inline constexpr std::array<SeriesInfo, 10> kSeriesInfo{{
    {kSeries21, 21, kSeries21, false, 8},
    {kSeries22, 22, kSeries22, false, 8},
    {kSeries22Tx48, 22, kSeries22, false, 8},
    {kSeries22Tx48ArmRebuild, 22, kSeries22, true, 2},
    {kSeries23, 23, kSeries23, false, 8},
    {kSeries2320, 23, kSeries23, false, 8},
    {kSeries24, 24, kSeries24, false, 8},
    {kSeries24ArmRebuild, 24, kSeries24, true, 2},
    {kSeries25, 25, kSeries25, false, 8},
    {kSeries25ArmRebuild, 25, kSeries25, true, 2},
}};

constexpr const ModelCode* FindModelCode(std::string_view text) {
    for (const ModelCode& entry : kModelCodes) {
        if (entry.code == text) {
            return &entry;
        }
    }
    return nullptr;
}

constexpr bool Contains(std::string_view text, std::string_view marker) {
    return text.find(marker) != std::string_view::npos;
}

// The selection: the first three characters choose the family (a shorter
// model is looked up whole), then the variant markers refine it.
constexpr std::int32_t SeriesNumberForModel(std::string_view model) {
    const ModelCode* family = FindModelCode(model.substr(0, 3));
    if (family == nullptr) {
        return kUnknownSeries;
    }
    switch (family->series) {
        case kSeries23: {
            const ModelCode* whole = FindModelCode(model);
            return whole != nullptr ? whole->series : kSeries23;
        }
        case kSeries22:
            if (Contains(model, kTx48Marker)) {
                return Contains(model, kArmRebuildMarker) ? kSeries22Tx48ArmRebuild : kSeries22Tx48;
            }
            return kSeries22;
        case kSeries24:
            return Contains(model, kArmRebuildMarker) ? kSeries24ArmRebuild : kSeries24;
        case kSeries25:
            return Contains(model, kArmRebuildMarker) ? kSeries25ArmRebuild : kSeries25;
        default:
            return family->series;
    }
}

// Null for an unknown series number.
constexpr const SeriesInfo* FindSeriesInfo(std::int32_t series) {
    for (const SeriesInfo& info : kSeriesInfo) {
        if (info.series == series) {
            return &info;
        }
    }
    return nullptr;
}

constexpr bool IsUnflippedSeries24Model(std::string_view model) {
    const std::string_view head = model.substr(0, 5);
    for (std::string_view code : kUnflippedSeries24Models) {
        if (code == head) {
            return true;
        }
    }
    return false;
}

}  // namespace Quorvane::series
