#pragma once

// Test support for the output-protocol setting controls and the analog and
// digital outputs: a stand-alone main sensor with its current job and that
// job's protocol set, on the recording head, and the run-time controls.

#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ProtocolTestSupport.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/route/testing/ControlTestSupport.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace Quorvane::testing {

class OutputControlRig {
public:
    OutputControlRig() : scope_("MAIN", {}, false), head_(scope_.Layout()), protocols_(scope_.JobGuid()) {}
    ~OutputControlRig() { ProtocolFrameKey::Set(FrameKey{0, 0, 0}); }
    OutputControlRig(const OutputControlRig&) = delete;
    OutputControlRig& operator=(const OutputControlRig&) = delete;

    RecordingHeadCamera& Camera() { return head_.Camera(); }
    const SensorLayoutInfoType& Layout() const { return scope_.Layout(); }
    FakePeers& Peers() { return scope_.Peers(); }
    RouteTestHub& Hub() { return hub_; }
    template <class T>
    std::shared_ptr<T> Protocol(outpro::EProtocolType type, outpro::EThernetSubType subType) const {
        return protocols_.Get<T>(type, subType);
    }

    // Waits (generously) until the condition holds.
    static bool Eventually(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    RouteTestHub hub_;
    ManualControlClock clock_;
    SettingControlScope scope_;
    SimulatedHead head_;
    outpro::testing::ProtocolSetScope protocols_;
};

}  // namespace Quorvane::testing
