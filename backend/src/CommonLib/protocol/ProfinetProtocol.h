#pragma once

#include "CommonLib/protocol/IProtocol.h"
#include "CommonLib/protocol/MapEntityScheme.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Quorvane::outpro {

// The PROFINET output's model: the data map the desktop program shows and,
// per frame, a fresh 800-byte measurement image (values x 1000 most
// significant byte first, decisions) handed to the device worker's sink.
// Used on the core module's thread.
class ProfinetProtocol : public IProtocol {
public:
    static constexpr std::size_t kImageBytes = 800;
    // The measurement submodule carries the first 300 bytes: 60 results.
    static constexpr std::size_t kSubmoduleBytes = 300;
    static constexpr std::uint32_t kMaxResultCount = kSubmoduleBytes / 5;

    using Image = std::array<std::uint8_t, kImageBytes>;
    using ImageSource = std::function<std::shared_ptr<Image>()>;
    using ImageSink = std::function<void(std::shared_ptr<Image>)>;
    using MapEntity = outpro::MapEntity;

    ProfinetProtocol();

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

private:
    MapGroups map_groups_;
    std::vector<ResultSlot> result_slots_;
};

}  // namespace Quorvane::outpro
