#pragma once

#include "CommonLib/protocol/AnalogProtocol.h"
#include "Quorvane/core/IModuleVisitor.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Quorvane {

// Applies the analog output's settings and runs the output. In the core
// module it copies the settings into the current job's analog protocol and
// installs or removes its hooks; in the reconstruction module it programs
// the DA stage and registers or removes the DA output callback, which writes
// the queued codes from the reconstruction loop.
class AnalogControlVisitor : public IModuleVisitor {
public:
    // The key of the DA output callback in the reconstruction loop.
    static constexpr const char* kDaCallbackKey = "B8034970-5D08-4C97-84D4-5A5F89134A4C";
    // The DA output's index in SetExtTriDelayStandard.
    static constexpr std::uint32_t kDaIoIndex = 2;

    AnalogControlVisitor() : IModuleVisitor(EModuleTyp_Core) {}

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override {
        return cur_module_ == EModuleTyp_Core ? EModuleTyp_ReConstruction : EModuleTyp_None;
    }

    // The visitor that re-applies the protocol's stored settings.
    static std::shared_ptr<AnalogControlVisitor> FromProtocol(const outpro::AnalogProtocol& protocol);
    // The output hook: queues the pair for the DA output callback, counted.
    static void HandOver(std::shared_ptr<outpro::AnalogProtocol::CodeAndPosition> code);
    // The DA output callback (reconstruction loop): without a schedule the
    // newest queued code is written and older ones dropped; with one, a code
    // waits for the camera's report of the previous DA output and is
    // programmed to come out the scheduled delay after its frame.
    static void WriteNextCode();
    // The encoder resolution the encoder-domain delays use.
    static double Resolution();

    bool protocol_enable = false;
    bool notify_config_finished = true;
    bool notify_all_stopped = false;
    outpro::AnalogOutputSettings settings;
    std::map<std::uint64_t, bool> send_selection;

private:
    void CorePass();
    void ReconstructionPass();

    std::shared_ptr<outpro::AnalogProtocol> protocol_;
};

// Drops the analog output's resolution subscription and forgets its delay
// (core module shutdown).
void StopAnalogOutput();

}  // namespace Quorvane
