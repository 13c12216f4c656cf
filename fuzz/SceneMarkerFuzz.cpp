// A scene's marker file ("M.txt" or "S.txt") as the emulator launcher reads
// its description: bounded, without line ends.

#include "emulator/scene/SceneTable.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvane::emulator;
    const std::string text = MarkerTextFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (text.size() > kMaxMarkerBytes || text.find_first_of("\r\n") != std::string::npos) {
        __builtin_trap();
    }
    return 0;
}
