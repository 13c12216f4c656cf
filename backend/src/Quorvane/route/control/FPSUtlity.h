#pragma once

#include <cstdint>

namespace Quorvane {

// Tells the modules whose main loops are paced by the acquisition frame rate
// the new rate: all of them (core, logic, reconstruction, synchronisation,
// point-cloud generation) or only logic and reconstruction. The rate is the
// acquisition rate plus 2, at least 30.
class FPSUtlity {
public:
    static void NotifyModuleFpsWithFps(bool allModules, std::uint32_t fps);
    // From a frame period in microseconds; a period of 0 tells nothing.
    static void NotifyModuleFps(bool allModules, std::uint64_t periodMicroseconds);

    static constexpr std::uint32_t kAllModulesMask = 31;
    static constexpr std::uint32_t kLogicAndReconstructionMask = 6;
    static constexpr std::uint32_t kMinimumRate = 30;
};

}  // namespace Quorvane
