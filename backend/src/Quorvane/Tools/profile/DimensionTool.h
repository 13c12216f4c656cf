#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/RegionPointPicker.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Quorvane::tools {

class ParameterProcess;
class SpecialParameterCallback;

// Profile dimension tool: two points, each from its own region by its own
// mode, and between them width, height, distance and centre. Width and
// height may be judged as absolute values. Used on the thread that runs the
// job.
class DimensionTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 3;
    static constexpr std::uint32_t kModeIndex1 = 1;
    static constexpr std::uint32_t kRegionIndex1 = 2;
    static constexpr std::uint32_t kModeIndex2 = 3;
    static constexpr std::uint32_t kRegionIndex2 = 4;
    enum Output : std::uint32_t { Width = 0, Height, Distance, CenterX, CenterZ, OutputCount };

    DimensionTool(const std::string& typeGuid, const std::string& runTimeGuid);
    ~DimensionTool() override;

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const RegionPointPicker& Picker(std::size_t point) const { return pickers_.at(point); }

private:
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    using Point = std::array<double, 2>;

    void InstallAbsolute(std::uint32_t output);
    void WriteOutput(std::uint32_t index, double value);
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;
    void DrawGeometry(std::uint32_t index, BoundDrawing& drawing, const DisplayRange& range) const;

    std::array<RegionPointPicker, 2> pickers_{};
    std::array<std::int32_t, 2> modes_{kMaxZPoint, kMaxZPoint};
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    // The "Absolute" steps of Width and Height and the processes they sit in.
    std::array<std::shared_ptr<SpecialParameterCallback>, 2> absolute_{};
    std::array<std::weak_ptr<ParameterProcess>, 2> absolute_process_{};
    Point last_p1_{kNone, kNone};
    Point last_p2_{kNone, kNone};
    Point last_centre_{kNone, kNone};
};

}  // namespace Quorvane::tools
