#include "Quorvane/route/control/AssistInfoText.h"

#include "common/utility/JsonText.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::route {
namespace {

template <class Integer>
std::optional<Integer> WholeNumber(const Json::Value& value) {
    if (!value.isNumeric()) {
        return std::nullopt;
    }
    const double number = value.asDouble();
    if (!(number >= 0.0) || number > static_cast<double>(std::numeric_limits<Integer>::max()) ||
        number != std::floor(number)) {
        return std::nullopt;
    }
    return static_cast<Integer>(number);
}

template <class Integer>
std::optional<std::pair<Integer, Integer>> Extent(const Json::Value& object, const char* widthKey,
                                                  const char* heightKey) {
    if (!object.isObject()) {
        return std::nullopt;
    }
    const auto width = WholeNumber<Integer>(object[widthKey]);
    const auto height = WholeNumber<Integer>(object[heightKey]);
    if (!width || !height) {
        return std::nullopt;
    }
    return std::make_pair(*width, *height);
}

// None when a value is no finite number at the precision it is read at: an
// area with an infinite corner measures nothing.
std::optional<AssistInfoText::Area> ReadArea(const Json::Value& values, bool singlePrecision) {
    AssistInfoText::Area area{};
    const Json::ArrayIndex count =
        std::min<Json::ArrayIndex>(values.size(), static_cast<Json::ArrayIndex>(area.size()));
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        if (!values[i].isNumeric()) {
            continue;
        }
        const double value = values[i].asDouble();
        if (!std::isfinite(value) ||
            (singlePrecision && std::fabs(value) > std::numeric_limits<float>::max())) {
            return std::nullopt;
        }
        area[i] = singlePrecision ? static_cast<double>(static_cast<float>(value)) : value;
    }
    return area;
}

Json::Value AreaValue(const AssistInfoText::Area& area) {
    Json::Value values(Json::arrayValue);
    for (double value : area) {
        values.append(value);
    }
    return values;
}

bool ReadObject(const std::string& text, Json::Value& value) {
    return !text.empty() && utility::ParseJsonText(text, value) && value.isObject();
}

}  // namespace

std::string AssistInfoText::WriteInitial(const std::string& deviceId, const Area& baseArea,
                                         std::uint32_t width, std::uint32_t height) {
    Json::Value info(Json::objectValue);
    info["base_measure_area"]["device_id"] = deviceId;
    info["base_measure_area"]["values"] = AreaValue(baseArea);
    info["init_image_size"]["init_w"] = width;
    info["init_image_size"]["init_h"] = height;
    return utility::JsonToStdString(info);
}

AssistInfoText::Initial AssistInfoText::ReadInitial(const std::string& text) {
    Initial initial;
    Json::Value info;
    if (!ReadObject(text, info)) {
        return initial;
    }
    const Json::Value& area = info["base_measure_area"];
    if (!area.isObject() || !area["device_id"].isString() || !area["values"].isArray()) {
        return initial;
    }
    const std::optional<Area> values = ReadArea(area["values"], true);
    if (!values) {
        return initial;
    }
    initial.base_area = std::make_pair(area["device_id"].asString(), *values);
    initial.image_size = Extent<std::int32_t>(info["init_image_size"], "init_w", "init_h");
    return initial;
}

std::string AssistInfoText::WriteCurrent(const Area& measure, std::uint32_t width, std::uint32_t height,
                                         double yOffset) {
    Json::Value answer(Json::objectValue);
    answer["current_measure"] = AreaValue(measure);
    answer["cur_img_size"]["cur_img_width"] = width;
    answer["cur_img_size"]["cur_img_height"] = height;
    answer["y_offset"] = yOffset;
    return utility::JsonToStdString(answer);
}

AssistInfoText::Current AssistInfoText::ReadCurrent(const std::string& text) {
    Current current;
    Json::Value info;
    if (!ReadObject(text, info)) {
        return current;
    }
    if (info["current_measure"].isArray()) {
        current.measure = ReadArea(info["current_measure"], false);
    }
    current.image_size = Extent<std::uint32_t>(info["cur_img_size"], "cur_img_width", "cur_img_height");
    if (info["y_offset"].isNumeric() && std::isfinite(info["y_offset"].asDouble())) {
        current.y_offset = info["y_offset"].asDouble();
    }
    return current;
}

}  // namespace Quorvane::route
