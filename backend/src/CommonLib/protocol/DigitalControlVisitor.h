#pragma once

#include "CommonLib/protocol/DigitalProtocol.h"
#include "Quorvane/core/IModuleVisitor.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Quorvane {

// Applies one digital output line's settings. In the core module it copies
// them into the current job's protocol of the channel and the core
// settings' digital-output table, and starts or stops the line's thread with
// the protocol's hooks; in the reconstruction module it programs the line.
// Channel 3 is output index 0, channel 4 output index 1; any other channel
// has no line and is refused.
class DigitalControlVisitor : public IModuleVisitor {
public:
    DigitalControlVisitor() : IModuleVisitor(EModuleTyp_Core) {}

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override {
        return cur_module_ == EModuleTyp_Core ? EModuleTyp_ReConstruction : EModuleTyp_None;
    }

    // The visitor that re-applies the stored settings of the protocol's channel.
    static std::shared_ptr<DigitalControlVisitor> FromProtocol(const outpro::DigitalProtocol& protocol);
    static std::uint8_t OutputIndexOf(std::uint8_t channel) { return channel == 3 ? 0 : 1; }
    // The output hook of a line: queues the position for its thread, counted.
    static void HandOver(std::uint8_t outputIndex,
                         const std::shared_ptr<outpro::DigitalProtocol::Position>& position);

    bool protocol_enable = false;
    bool notify_config_finished = true;
    bool notify_all_stopped = false;
    std::uint8_t channel = 3;
    outpro::DigitalOutputSettings settings;
    std::map<std::uint64_t, bool> send_selection;

private:
    void CorePass();
    void ReconstructionPass();

    std::shared_ptr<outpro::DigitalProtocol> protocol_;
    bool alignment_state_ = false;
};

// Stops both lines' threads, drops their subscriptions and forgets their
// delays (core module shutdown).
void StopDigitalOutputs();

}  // namespace Quorvane
