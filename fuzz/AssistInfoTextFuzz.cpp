// The texts an assist sensor sends its main sensor during job
// synchronisation: its initial data and its answer to the scan settings.

#include "Quorvane/route/control/AssistInfoText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Quorvane::route::AssistInfoText;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const AssistInfoText::Initial initial = AssistInfoText::ReadInitial(text);
    if (initial.image_size && (initial.image_size->first < 0 || initial.image_size->second < 0)) {
        std::abort();  // a negative extent must never be taken
    }
    if (initial.base_area) {
        // What was read writes and reads back as the same area.
        const std::string again = AssistInfoText::WriteInitial("A", initial.base_area->second, 1, 1);
        const auto reread = AssistInfoText::ReadInitial(again);
        if (!reread.base_area || reread.base_area->second != initial.base_area->second) {
            std::abort();
        }
    }
    const AssistInfoText::Current current = AssistInfoText::ReadCurrent(text);
    if (current.y_offset && !std::isfinite(*current.y_offset)) {
        std::abort();
    }
    if (current.measure) {
        for (double value : *current.measure) {
            if (!std::isfinite(value)) {
                std::abort();
            }
        }
    }
    return 0;
}
