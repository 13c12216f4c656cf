#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace Json {
class Value;
}

// Steps the geometry controls' visitors share: single frames taken inside a
// module's own frame, the per-device tables handed to the point-cloud
// generator, and the models a reply carries.
namespace Quorvane::route {

// Asks the reconstruction (core) module for one frame and runs its frame
// step itself, up to `tries` times with 100 ms between tries; a frame that
// does not come leaves the request cleared. No-ops without the module.
void RunReconstructionSingleFrames(int tries);
void RunCoreSingleFrames(int tries);

// Gives the point-cloud generator the tables that differ from its own (a
// changed alignment or y offset makes it rebuild) and lets it update.
void HandTablesToPointCloudGenerator(
    const std::unordered_map<std::string, setting::SensorTransformationSetting>& alignment,
    const std::unordered_map<std::string, setting::MeasurementAreaSetting>& areas,
    const std::unordered_map<std::string, double>& yOffsets);

// An assist's measurement area: the first eight numbers of the array; none
// when it is no array, holds fewer than eight values or one of them is not a
// finite number.
std::optional<setting::MeasurementAreaSetting> ReadMeasure(const Json::Value& array);

// Whether an assist's answer object says it measured what it carries: its
// "vek_result" must be true; an answer without the key (assists that mark
// only a missing measurement send it so) and anything but an object count
// as measured, left to the reader of its values.
bool AnswerMarkedMeasured(const Json::Value& answer);

// {"models": [...]}: the default job's models related to settingGuid's model,
// each refreshed from the settings; an empty list when there is no job or
// no such model.
Json::Value RelatedModelsJson(const std::string& settingGuid);

}  // namespace Quorvane::route
