#pragma once

#include "CommonLib/protocol/IProtocol.h"
#include "CommonLib/protocol/MapEntityScheme.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace Quorvane::outpro {

// The EtherNet/IP output's model: its byte order and enable settings, the
// assembly map the desktop program shows, and per frame a fresh 420-byte
// input-assembly image with every mapped output's value x 1000 and decision,
// handed to the adapter's sink. Used on the core module's thread.
class EthernetIpProtocol : public IProtocol {
public:
    static constexpr std::size_t kImageBytes = 420;
    static constexpr std::uint32_t kResultBase = 100;
    // 100 + 5 x 64 = 420: the results that fit the image.
    static constexpr std::uint32_t kMaxResultCount = 64;

    using Image = std::array<std::uint8_t, kImageBytes>;
    // Big endian, encoder resolution, the image.
    using ResultTuple = std::tuple<bool, double, Image>;
    using ImageSource = std::function<std::shared_ptr<Image>()>;
    using ImageSink = std::function<void(std::shared_ptr<ResultTuple>)>;
    using ResolutionSource = std::function<double()>;
    using MapEntity = outpro::MapEntity;

    EthernetIpProtocol();

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void UpdateProtocol() override;
    void CollectResult() const override;

    void UpdateControlMapEntity();
    void UpdateStateMapEntity();
    void UpdateMeasureResultMapEntity();

    const MapGroups& GetMapGroups() const { return map_groups_; }
    const std::vector<ResultSlot>& GetResultSlots() const { return result_slots_; }

    ImageSource image_source;
    ImageSink image_sink;
    std::uint32_t max_result_count = kMaxResultCount;
    // 0: least significant byte first; any other value: most significant first.
    std::uint32_t byte_order = 0;
    bool enable = false;
    std::uint16_t result_base = kResultBase;
    std::uint8_t visitor_flag = 0;
    // The encoder resolution of the motion calibration in use.
    ResolutionSource resolution_source;

private:
    MapGroups map_groups_;
    std::vector<ResultSlot> result_slots_;
};

}  // namespace Quorvane::outpro
