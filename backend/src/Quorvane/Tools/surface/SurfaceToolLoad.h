#pragma once

// Included by the surface tools' sources only (jsoncpp, logging).

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <string>

namespace Quorvane::tools {

// Reads a stored surface tool into a probe of its kind first and refuses a
// tree that `sound` rejects (logged with `what`), so a refused tree leaves
// the tool as it was.
template <class Kind, class Sound>
bool ConvertSoundFromJsonValue(Kind& tool, const Json::Value& value, const char* what, Sound&& sound) {
    Kind probe(tool.GetGuid(), tool.GetRunTimeGuid());
    if (!probe.CommonPointCloudTool::ConvertFromJsonValue(value)) {
        return false;
    }
    std::string why;
    if (probe.GetState() != 0 && !probe.GetInputParameters().empty() &&
        !sound(probe.GetInputParameters(), why)) {
        spdlog::error("{} {}: stored settings refused: {}", what, value["run_time_guid"].asString(), why);
        return false;
    }
    return tool.CommonPointCloudTool::ConvertFromJsonValue(value);
}

}  // namespace Quorvane::tools
