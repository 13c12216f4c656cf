#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {

// Profile missing area tool: the convex hull of every valid point of the
// chosen profile, the minimum-area rectangle around it and, when that
// rectangle has the expected size (within 20 %), the hull's area, the
// rectangle's area and their difference. Used on the thread that runs the
// job.
class MissingAreaTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 5;
    enum Output : std::uint32_t { MissingArea = 0, Area, MinRectArea, OutputCount };

    MissingAreaTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;

protected:
    // The rectangle and the hull, in the live view only.
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    using Corner = std::array<double, 2>;

    void NoResult();

    double expected_width_ = 20.0;
    double expected_height_ = 20.0;
    bool ready_ = true;
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    // The hull and the rectangle of the last accepted frame.
    std::vector<Corner> hull_;
    std::array<Corner, 4> corners_{};
};

}  // namespace Quorvane::tools
