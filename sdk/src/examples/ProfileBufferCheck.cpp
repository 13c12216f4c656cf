// The FlatBuffers verifier for the C example, which cannot use the
// generated C++ code itself.
#include "velnor_sdk_generated.h"

#include <cstddef>
#include <cstdint>

extern "C" int velnor_example_check_profiles(const void* buffer, std::size_t length, std::size_t* frames) {
    flatbuffers::Verifier verifier(static_cast<const std::uint8_t*>(buffer), length);
    if (!verifier.VerifyBuffer<velnor::fb::ProfileFrameList>(nullptr)) {
        return 0;
    }
    const auto* list = flatbuffers::GetRoot<velnor::fb::ProfileFrameList>(buffer);
    *frames += list->frames() ? list->frames()->size() : 0;
    return 1;
}
