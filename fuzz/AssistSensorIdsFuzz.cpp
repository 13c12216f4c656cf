// The unpacked scene's "Settings.json" as the emulator launcher reads its
// assist sensors: every id it hands on fits a folder name.

#include "emulator/scene/AssistSensorIds.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvane::emulator;
    const AssistSensorIds read =
        ParseAssistSensorIds(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& id : read.ids) {
        if (!IsValidAssistId(id)) {
            __builtin_trap();
        }
    }
    if (read.refused && !read.ids.empty()) {
        __builtin_trap();
    }
    return 0;
}
