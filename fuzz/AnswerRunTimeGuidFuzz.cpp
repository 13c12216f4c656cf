// The desktop program's look-up of an overlong answer's run-time GUID: the
// walk over any bytes ends, and what it finds is a quote-free piece of them.

#include "shell/AnswerRunTimeGuid.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string guid = Quorvane::logic::AnswerRunTimeGuid(text);
    if (guid.find_first_of("\"\\") != std::string::npos || (!guid.empty() && text.find(guid) == text.npos)) {
        __builtin_trap();
    }
    return 0;
}
