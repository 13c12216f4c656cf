/*
 * Turns the measure-range JSON into a table of depth ranges by series, and cuts a serial number
 * down to the form of that table's keys. Both functions work on their arguments alone and keep no
 * state.
 */
#include "Visual/PointCloundVisualView/ViewPage/MeasureRangeTable.h"

#include "common/utility/JsonText.h"

#include <json/value.h>

#include <cmath>

namespace Quorvane::visual {

MeasureRangeTable ParseMeasureRange(std::string_view text) {
    MeasureRangeTable table;
    Json::Value root;
    if (!utility::ParseJsonText(text, root) || !root.isObject() || !root["sensor"].isObject()) {
        return table;
    }
    const Json::Value& sensors = root["sensor"];
    for (const std::string& key : sensors.getMemberNames()) {
        const Json::Value& entry = sensors[key];
        // asFloat throws on a string or an object, so the type is tested first. A bad entry is
        // dropped by itself and the rest are kept.
        if (!entry.isObject() || !entry["min"].isNumeric() || !entry["max"].isNumeric()) {
            continue;
        }
        // The finite and order tests below run on the narrowed floats, because two different
        // doubles can become equal here.
        const float low = entry["min"].asFloat();
        const float high = entry["max"].asFloat();
        // An equal pair would divide by zero when the depth is scaled.
        if (!std::isfinite(low) || !std::isfinite(high) || !(low < high)) {
            continue;
        }
        table[key] = {low, high};
    }
    return table;
}

// "AB12-34-5" gives "AB12", a serial without a dash is its own key, and "-5" gives an empty key.
std::string MeasureRangeKey(const std::string& serial) {
    const auto dash = serial.find('-');
    return dash == std::string::npos ? serial : serial.substr(0, dash);
}

}  // namespace Quorvane::visual
