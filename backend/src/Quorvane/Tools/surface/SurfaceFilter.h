#pragma once

#include "Quorvane/Tools/PointCloud/CloudFilterTool.h"
#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/CubeDraggerLogic.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
class GroupParameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

// Surface Filter tool: a chain of one to seven filters (local mean removal,
// morphology, negation, equalisation, binarisation, percentile and
// relative-height clipping, input masking) over its input cloud, cropped to
// a box first when told, offered to later tools as "Filter Cloud". Each run
// offers a new cloud; a run without one withdraws the offer. Used on the
// thread that runs the job.
class SurfaceFilter : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 43;
    static constexpr std::uint32_t kUseRegionInput = 1;
    static constexpr std::uint32_t kKernelUnitsInput = 2;
    static constexpr std::uint32_t kFilterNumInput = 3;
    // Filter n's group is input n + 3.
    static constexpr std::uint32_t kFirstFilterInput = 4;
    static constexpr std::size_t kMostFilters = CloudFilterTool::kSteps;
    static constexpr std::uint32_t kCropDragger = 1;
    template <class T>
    using PerFilter = std::array<T, kMostFilters>;

    SurfaceFilter(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceFilter() override;

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override {
        return CommonPointCloudTool::UpdatePrimitiveBatch(batch);
    }
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void UpdateToolsConfluence() override;
    void PostConfluenceProcess() override;
    void PreToolDestory() override;
    void ClearRealTimeResource() override;

    const CloudFilterTool::MyStruct& GetFilterInput() const { return filter_input_; }
    // The cloud later tools read now (null while none is offered).
    const std::shared_ptr<scan::ScanPointCloudMesh>& GetPublishedCloud() const { return published_.first; }

private:
    // One child of a filter group: its index, kind and the setting it shows.
    struct Child {
        enum class Kind { Level, Float, Symmetry, Bool, ReferenceGroup } kind;
        std::uint32_t index;
        const char* name;
        void* setting;
    };
    std::vector<Child> ChildrenOf(std::uint8_t type, std::size_t i);
    void AddChildren(parameter::GroupParameter& group, std::size_t i);
    void ReadChildren(const parameter::GroupParameter& group, std::size_t i);
    std::shared_ptr<parameter::GroupParameter> MakeFilterGroup(std::size_t i);
    void UpdateCropRegion();
    void RefreshReference(parameter::GroupParameter& filter, std::size_t i);
    void CacheCropRegion();
    // Boxes from their draggers; a box switched on without its dragger
    // counts as off.
    void ReadBoxes();
    void FillFilterInput(bool readArea = true);
    void Publish(const std::shared_ptr<scan::ScanPointCloudMesh>& cloud);
    void Withdraw();
    void Unregister();

    std::uint8_t kernel_unit_ = 1;
    std::int32_t filter_count_ = 1;
    PerFilter<std::uint8_t> filter_types_;
    PerFilter<std::uint8_t> built_filter_types_{};
    std::uint8_t region_type_ = 0;
    PerFilter<std::uint8_t> level_types_{};
    PerFilter<float> mean_kernel_{5.0F};
    PerFilter<std::uint8_t> erode_symmetry_{2};
    PerFilter<std::uint8_t> dilate_symmetry_{2};
    PerFilter<std::uint8_t> gradient_symmetry_{2};
    PerFilter<float> open_kernel_{5.0F};
    PerFilter<float> close_kernel_{5.0F};
    PerFilter<float> erode_kernel_{5.0F};
    PerFilter<float> dilate_kernel_{5.0F};
    PerFilter<float> gradient_kernel_{5.0F};
    PerFilter<float> binarize_threshold_{};
    PerFilter<bool> use_nulls_{};
    PerFilter<float> high_percentile_{90.0F};
    PerFilter<float> low_percentile_{10.0F};
    PerFilter<CloudFilterTool::Reference> reference_regions_{};
    PerFilter<bool> reference_ready_{};
    PerFilter<float> relative_high_{30.0F};
    PerFilter<float> relative_low_{-30.0F};
    bool use_region_ = false;
    bool crop_ready_ = false;
    CubeDraggerLogic::Area crop_region_{};
    std::shared_ptr<parameter::DoubleValueParameter> processing_time_;
    CloudFilterTool::MyStruct filter_input_;
    std::shared_ptr<scan::ScanPointCloudMesh> filtered_cloud_;
    // What later tools read: the cloud and its packed form.
    std::pair<std::shared_ptr<scan::ScanPointCloudMesh>, std::shared_ptr<std::string>> published_;
    // The run-time GUID the offer is registered under.
    std::string registered_guid_;
};

}  // namespace Quorvane::tools
