#pragma once

#include "CommonLib/protocol/IoOutputProtocol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>

namespace Quorvane::outpro {

// One digital line's stored settings beside the selection.
struct DigitalOutputSettings {
    bool invert_output_signal = false;
    std::uint64_t scheduled_encoder_value = 200;
    std::uint64_t scheduled_time_value = 100;
    std::uint32_t scheduled_type = 0;
    bool scheduled_enable = false;
    std::uint32_t pulsed_width_max = 2097151;
    std::uint32_t pulsed_width_min = 250;
    std::uint32_t pulsed_width = 500;
    std::uint32_t signal = 0;
    std::uint32_t assert_on = 0;  // the rule, DigitalProtocol::AssertOn
    std::uint32_t trigger_event = 0;
    // Kept and reported; the line follows "protocol_enable".
    bool enable = false;
};

// One digital output line's model (channel 3 or 4): its stored settings and
// per frame the decisions of the selected outputs combined under
// "assert_on"; a true combination hands the frame's time stamp or encoder
// position to the line's worker, which fires the line. Core module's thread.
class DigitalProtocol : public IoOutputProtocol {
public:
    using Position = std::tuple<std::int64_t>;
    using OutputHook = std::function<void(std::shared_ptr<Position>)>;

    // Rules of "assert_on".
    enum AssertOn : std::uint32_t {
        kAllPass = 0,
        kAnyPass = 1,
        kAnyFailOrInvalid = 2,
        kAnyValid = 3,
    };

    explicit DigitalProtocol(std::uint8_t outputChannel);

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void CollectResult() const override;

    // Whether the selected live outputs' readings, in order, fire the line
    // under the rule.
    static bool Combine(std::uint32_t rule, const std::vector<Reading>& readings);

    OutputHook output_hook;

    DigitalOutputSettings settings;
    std::uint8_t channel;
};

}  // namespace Quorvane::outpro
