// The simulated heads' group trigger announcements, as another process sends them.
#include "stripcam/Simulation/SimGroupTrigger.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto trigger = QuorvaneSDK::Simulation::DecodeGroupTrigger(data, size);
    if (trigger) {
        const auto bytes = QuorvaneSDK::Simulation::EncodeGroupTrigger(*trigger);
        const auto again = QuorvaneSDK::Simulation::DecodeGroupTrigger(bytes.data(), bytes.size());
        if (!again || again->group != trigger->group || again->spacing != trigger->spacing) {
            __builtin_trap();
        }
    }
    return 0;
}
