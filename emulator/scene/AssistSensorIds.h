#pragma once

// The assist sensors of an unpacked scene, from the main backend's
// "Settings.json": global_setting / list[0] / sensor_layout / assist_sensor[].sensor_id.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvane::emulator {

struct AssistSensorIds {
    // In file order; empty for a standalone scene and for a file that is
    // missing, broken or of other types.
    std::vector<std::string> ids;
    // Set when an id is unfit for a folder name; the run must not start.
    std::optional<std::string> refused;
};

// [A-Za-z0-9_-]{1,64}: ids become folder and file names.
bool IsValidAssistId(std::string_view id);

AssistSensorIds ParseAssistSensorIds(std::string_view settingsText);
AssistSensorIds ReadAssistSensorIds(const std::filesystem::path& settingsFile);

}  // namespace Quorvane::emulator
