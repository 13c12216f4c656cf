#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools::testing {

// The 3-D share tags of the x, y, z and z-angle anchors.
inline constexpr std::uint64_t kCloudXTag = 0x1000;
inline constexpr std::uint64_t kCloudYTag = 0x2000;
inline constexpr std::uint64_t kCloudZTag = 0x4000;
inline constexpr std::uint64_t kCloudZAngleTag = 0x8000;

// The tool modules with the event manager the regenerated clouds use.
class CloudToolModulesScope {
public:
    CloudToolModulesScope() { event::EventManager::StartUp(); }
    ~CloudToolModulesScope() { event::EventManager::ShutDown(); }
    CloudToolModulesScope(const CloudToolModulesScope&) = delete;
    CloudToolModulesScope& operator=(const CloudToolModulesScope&) = delete;

private:
    ToolModulesScope tools_;
};

// A point-cloud tool with one box region (index 0) in input 1, declared at
// every parameter refresh; with a z angle unless told otherwise.
class RegionCloudTool : public CommonPointCloudTool {
public:
    static constexpr const char* kGuid = "0C5E5C1B-0E11-4C9D-9B1B-3F3C2D7A2E10";

    explicit RegionCloudTool(bool withZAngle = true)
        : CommonPointCloudTool(kGuid, utility::UUID::GenerateUUID(), 200), with_z_angle_(withZAngle) {}

    void InitTool() override {
        CommonPointCloudTool::InitTool();
        GetInputParameters()[1] = with_z_angle_
                                      ? PointCloudParameterUtility::CreateInteractionAreaParameter(
                                            false, false, true, 10.0, 20.0, 1.0, 4.0, 5.0, 6.0, 30.0)
                                      : PointCloudParameterUtility::CreateInteractionAreaParameter(
                                            false, false, true, 10.0, 20.0, 1.0, 4.0, 5.0, 6.0);
    }
    void CacheParamers() override {
        CommonPointCloudTool::CacheParamers();
        const auto region = Region();
        AddOrUpdateCubeDraggerPrimitive(0, "Region", region->GetParameter(0), region->GetParameter(1),
                                        region->GetParameter(2), region->GetParameter(3),
                                        region->GetParameter(4), region->GetParameter(5),
                                        region->GetParameter(6));
    }
    std::shared_ptr<parameter::GroupParameter> Region() const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(GetInputParameters().at(1));
    }
    double& RegionValue(std::uint32_t child) const { return RawValueOf(*Region()->GetParameter(child)); }
    // The anchor list of an axis (child of reference 0).
    std::shared_ptr<parameter::StringListOneActiveValueParameter> AnchorList(std::uint32_t axis) const {
        const auto group =
            std::dynamic_pointer_cast<parameter::GroupParameter>(GetReferenceParameters().at(0));
        return std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            group->GetParameter(axis));
    }
    std::shared_ptr<parameter::StringListOneActiveValueParameter> StreamList() const {
        return std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            GetReferenceParameters().at(1));
    }

private:
    bool with_z_angle_;
};

// A tool sharing one value under a tag; the test writes its value and state.
inline std::shared_ptr<TestTool> MakeSharedValueTool(std::uint64_t tag, double value) {
    auto tool = MakeTestTool();
    tool->OutputValue()->SetTag(tag);
    RawValueOf(*tool->OutputValue()) = value;
    tool->OutputValue()->SetValid(0);
    return tool;
}

// A flat mesh of float heights, every cell at `height`, cell (c, r) at
// (x0 + c dx, y0 + r dy).
inline std::shared_ptr<scan::ScanPointCloudMesh> MakeFlatMesh(std::int32_t columns, std::int32_t rows,
                                                              double dx, double dy, double x0, double y0,
                                                              float height) {
    auto mesh = std::make_shared<scan::ScanPointCloudMesh>();
    mesh->width_ = columns;
    mesh->height_ = rows;
    mesh->x_pitch_ = dx;
    mesh->y_pitch_ = dy;
    mesh->z_pitch_ = 0.01;
    mesh->x_origin_ = x0;
    mesh->y_origin_ = y0;
    mesh->x_end_ = x0 + columns * dx;
    mesh->y_end_ = y0 + rows * dy;
    mesh->heights_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), height);
    return mesh;
}

inline Tool::MeshGroup MeshesOf(const std::shared_ptr<scan::ScanPointCloudMesh>& mesh) {
    return Tool::MeshGroup(true, {mesh});
}

}  // namespace Quorvane::tools::testing
