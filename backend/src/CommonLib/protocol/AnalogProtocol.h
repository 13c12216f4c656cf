#pragma once

#include "CommonLib/protocol/IoOutputProtocol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Quorvane::outpro {

// The analog output's stored settings beside the selection.
struct AnalogOutputSettings {
    std::uint16_t da_val = 0;
    bool enable_da = false;
    std::int16_t ad_max = 4000;
    std::int16_t ad_min = 100;
    bool is_none = true;
    std::uint32_t scheduled_encoder_value = 200;
    std::uint32_t scheduled_time_value = 100;
    std::uint32_t scheduled_type = 0;
    bool scheduled_enable = false;
    float invalid_value = 4.0F;
    bool invalid = false;
    float current_range_max = 20.0F;
    float current_range_min = 4.0F;
    std::int32_t data_scale_max = 100;
    std::int32_t data_scale_min = -100;
    std::uint32_t trigger_event = 0;
    // Kept and reported; the output follows "protocol_enable".
    bool enable = false;
};

// The current-loop analog output's model: its stored settings and per frame
// the selected output's value scaled from the data range to the current
// range as a DA code, handed with the frame's time stamp or encoder
// position to the analog worker's output hook. Core module's thread.
class AnalogProtocol : public IoOutputProtocol {
public:
    // DA code, position.
    using CodeAndPosition = std::pair<std::uint32_t, std::int64_t>;
    using OutputHook = std::function<void(std::shared_ptr<CodeAndPosition>)>;

    // The fixed current span of the output stage, mA.
    static constexpr float kSpanBottom = 4.0F;
    static constexpr float kSpanTop = 20.0F;

    AnalogProtocol();

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void CollectResult() const override;

    // The code of a valid value, the value clamped to the data range; none
    // when the data range is empty or reversed or the value is not a number.
    std::optional<std::uint32_t> ValueCode(double value) const;
    // The code of an invalid value when `invalid` is set.
    std::optional<std::uint32_t> InvalidCode() const;
    std::uint32_t LastCode() const { return last_code_; }

    OutputHook output_hook;

    AnalogOutputSettings settings;

private:
    // The code as a DA code: never below 0, none for a code that is no number.
    static std::optional<std::uint32_t> ClampedCode(float code);

    mutable std::uint32_t last_code_ = 0;
};

}  // namespace Quorvane::outpro
