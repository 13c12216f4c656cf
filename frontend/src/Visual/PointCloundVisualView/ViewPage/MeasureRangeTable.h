#pragma once

// The measure-range file of the desktop program's folder: per serial-number
// series, the depth range that depth-image exports are scaled between.

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Quorvane::visual {

using MeasureRangeTable = std::unordered_map<std::string, std::pair<float, float>>;

// {"sensor": {"<series>": {"min": m, "max": M}, ...}}. An entry counts only
// with two finite numbers and min < max; text that is no such object gives
// an empty table.
MeasureRangeTable ParseMeasureRange(std::string_view text);

// The series key of a serial number: the part before its first "-".
std::string MeasureRangeKey(const std::string& serial);

}  // namespace Quorvane::visual
