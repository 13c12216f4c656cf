#pragma once

#include "CommonLib/protocol/IProtocol.h"
#include "CommonLib/protocol/MapEntityScheme.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::outpro {

// The Modbus TCP output's model: its stored settings, the register map the
// desktop program shows, and per frame a fresh image of input registers
// 100-1599 with every mapped output's value x 1000 and decision, handed to
// the worker's sink. Used on the core module's thread.
class ModbusProtocol : public IProtocol {
public:
    static constexpr std::size_t kImageWords = 1500;
    static constexpr std::uint32_t kFirstResultAddress = 300;
    static constexpr std::uint32_t kResultImageIndex = 200;
    static constexpr std::uint32_t kMaxResultCount = 250;

    using Image = std::array<std::uint16_t, kImageWords>;
    // Little endian, encoder resolution, the image, enable cache.
    using ResultTuple = std::tuple<bool, double, Image, bool>;
    using ImageSource = std::function<std::shared_ptr<Image>()>;
    using ImageSink = std::function<void(std::shared_ptr<ResultTuple>)>;
    using ResolutionSource = std::function<double()>;

    using MapEntity = outpro::MapEntity;
    using MapGroups = outpro::MapGroups;
    using ResultSlot = outpro::ResultSlot;

    ModbusProtocol();

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void UpdateProtocol() override;
    void CollectResult() const override;

    void UpdateControlMapEntity();
    void UpdateStateMapEntity();
    void UpdateMeasureResultMapEntity();

    // Value x 1000 truncated toward zero into a signed 32-bit integer; out of
    // range (infinities too) gives the nearest limit, NaN gives 0.
    static std::int32_t ScaledValue(double value);
    // The decision register: 2 invalid (NaN too), 3 overflow, else the decision.
    static std::uint16_t DecisionCode(std::uint8_t validity, bool decision, double value);
    // Writes one slot's three registers at image index i; false, nothing
    // written, when they would lie beyond the image.
    static bool WriteSlot(Image& image, std::size_t i, double value, std::uint8_t validity, bool decision,
                          bool littleEndian);

    const MapGroups& GetMapGroups() const { return map_groups_; }
    const std::vector<ResultSlot>& GetResultSlots() const { return result_slots_; }

    bool enable = false;
    bool enable_cache = false;
    std::uint32_t server_port = 10051;
    bool little_endian = false;
    std::uint32_t state_base_address = 100;
    std::uint32_t result_image_index = kResultImageIndex;
    std::uint32_t max_result_count = kMaxResultCount;

    // Installed by the worker's control visitor; both unset: nothing is collected.
    ImageSource image_source;
    ImageSink image_sink;
    // The encoder resolution of the motion calibration in use; 0 when unset.
    ResolutionSource resolution_source;

private:
    MapGroups map_groups_;
    // In map order: the order in which the slots are written.
    std::vector<ResultSlot> result_slots_;
};

}  // namespace Quorvane::outpro
