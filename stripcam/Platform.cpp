/*
 * Selects the simulated head or the real devices and hands out the matching system and FPGA
 * objects. All accessors ask IsSimulatedPlatform, so they cannot disagree within one process.
 */
#include "stripcam/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stripcam/Devices/SystemInterface.h"
#include "stripcam/Simulation/SimulatedHead.h"
#include "stripcam/function/DevMemRegisters.h"
#include "stripcam/function/fpga.h"

namespace QuorvaneSDK {
namespace {

// Only the exact text "hardware" selects the devices; "Hardware", for example, prints the notice
// and gives the simulated head.
bool ReadPlatformChoice() {
    const char* choice = std::getenv("STRIPCAM_PLATFORM");
    if (choice == nullptr || std::strcmp(choice, "sim") == 0) {
        return true;
    }
    if (std::strcmp(choice, "hardware") == 0) {
        return false;
    }
    printf("STRIPCAM_PLATFORM=%s unknown, using the simulated head\n", choice);
    return true;
}

}  // namespace

bool IsSimulatedPlatform() {
    static const bool simulated = ReadPlatformChoice();
    return simulated;
}

void UseModelOnPlatform(const std::string& model) {
    if (IsSimulatedPlatform()) {
        Simulation::SimulatedHead::Instance().ConfigureForModel(model);
    }
}

SystemInterface& System() {
    if (IsSimulatedPlatform()) {
        return Simulation::SimulatedHead::Instance().System();
    }
    // Built on first use, and not deleted, so references stay valid until the process ends.
    static KernelSystem* kernel = new KernelSystem();
    return *kernel;
}

FpgaRegisterBackend& ActiveFpgaBackend() {
    if (IsSimulatedPlatform()) {
        return Simulation::SimulatedHead::Instance().Fpga();
    }
    static DevMemRegisters* registers = new DevMemRegisters();
    return *registers;
}

}  // namespace QuorvaneSDK
