#pragma once

#include "Quorvane/Tools/framework/OutputProcessSet.h"
#include "Quorvane/Tools/framework/ProfileAnchor.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/framework/RectDraggerLogic.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane::parameter {
class StringListOneActiveValueParameter;
}

namespace Quorvane::tools {

// Which profiles a profile tool measures.
using DataSourceType = std::uint8_t;
enum : DataSourceType { DataSourceTop = 0, DataSourceBottom = 1, DataSourceTopAndBottom = 2 };

// Base of the tools that measure on profiles: the choice of input profiles
// (top, bottom, both, or a profile another tool offers), anchoring to the x
// and z values other tools share, rectangular regions of interest that
// follow the anchors, post-processing of every output and the drawing of
// the anchoring axes. Derived tools call the base part of each operation
// first. Used on the thread that runs the job.
class CommonProfileTool : public Tool {
public:
    // The share tags a profile tool takes: x positions, gaps and flushes
    // (1 to 16), the same in z (64 to 1024) and the cross profile (2048).
    static constexpr std::uint64_t kShareTagMask = 0xFDF;
    static constexpr std::uint64_t kCrossProfileTag = 0x800;

    CommonProfileTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type);

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Checks the anchoring keys first: without "x_anchoring" or
    // "z_anchoring", or with a key of the wrong type, false and nothing
    // changed; then the tool's keys.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    // Creates the data-source list (input 0), the anchoring group
    // (reference 0) and the cross-profile list (reference 1); needs the
    // core settings for the device's data sources.
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void PreToolDestory() override;
    void CopyTo(const std::shared_ptr<Tool>& target) const override;
    // The anchoring axes, then the tool's own drawing (DrawResults).
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    // The tool's drawing of its pinned outputs (DrawResults, pinned).
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    void MakeInteractivePrimitiveBatch(const std::shared_ptr<primitive::InteractivePrimitiveBatch>& batch) override;
    scan::ProfileData* GetCrossProfileData() override;
    std::shared_ptr<std::string> GetPointCloudStreamData() override { return nullptr; }
    // Updates the anchors and places the regions: kStatusOk, or
    // kStatusAnchoringFailed.
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    // Profile tools do not run on clouds.
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override { return 2; }
    std::int32_t Vek(const RawCloudMap& clouds) override { return 2; }
    void PostVek() override;
    // The cross profile when one is offered and delivered; otherwise the
    // profiles of the chosen sources, top before bottom. The entries stay
    // valid for the frame; the groups (or the offering tool) own them.
    std::vector<std::shared_ptr<scan::ProfileData>> GetVekProfileData(const ProfileGroup& top,
                                                                     const ProfileGroup& bottom) override;
    std::vector<std::shared_ptr<scan::ScanPointCloudMesh>> GetVekPointCloudData(const MeshGroup& top,
                                                                               const MeshGroup& bottom) override {
        return {};
    }
    bool IsReferenceDataSource() const override;
    // Restores the regions' stored anchoring, or re-bases them.
    void PostConfluenceProcess() override;

    // Whether an x or a z anchor source is chosen (usable or not).
    bool IsAnchoringValid() const { return x_anchor_.IsBound() || z_anchor_.IsBound(); }
    DataSourceType GetDataSource() const { return data_source_; }
    const ProfileAnchor& GetXAnchor() const { return x_anchor_; }
    const ProfileAnchor& GetZAnchor() const { return z_anchor_; }

    // Regions of interest, by index.
    void AddOrUpdateRectDraggerPrimitive(std::uint32_t index, const std::string& name,
                                         const std::shared_ptr<parameter::Parameter>& x,
                                         const std::shared_ptr<parameter::Parameter>& z,
                                         const std::shared_ptr<parameter::Parameter>& width,
                                         const std::shared_ptr<parameter::Parameter>& height);
    void RemoveRectDraggerPrimitive(std::uint32_t index) { regions_.erase(index); }
    // The index must exist (std::out_of_range otherwise).
    void EnableRectDragger(std::uint32_t index, bool enable) { regions_.at(index)->EnableRectDragger(enable); }
    bool IsRectDraggerExisted(std::uint32_t index) const { return regions_.count(index) != 0; }
    // (x, z, width, height); std::out_of_range for an index that does not exist.
    const RectDraggerLogic::Rect& GetRectDraggerValidRect(std::uint32_t index) const {
        return regions_.at(index)->GetRectDraggerValidRect();
    }

protected:
    // For derived constructors: withholds (or offers again) a data source.
    void AllowDataSource(DataSourceType source, bool allowed) { allowed_data_sources_[source] = allowed; }
    const OutputProcessSet& OutputProcesses() const { return output_processes_; }
    // What the tool draws of its results into a batch that is being filled;
    // `pinned` for the batch of pinned outputs only. Nothing by default.
    virtual void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {}

private:
    // The reference choices, run by the parameter share observer with the
    // values this tool may reference.
    std::vector<ReferenceRuleUtility::Selection> ChooseReferences(
        const ReferenceRuleUtility::ParameterCandidates& candidates);
    void ChooseCrossProfile(const ReferenceRuleUtility::ParameterCandidates& candidates,
                            std::vector<ReferenceRuleUtility::Selection>& selected);
    bool RestoreRegions();
    void AddAnchorAxis(primitive::PrimitiveBatch& batch, const ProfileAnchor& anchor, bool xAxis) const;
    Json::Value RegionState() const;

    DataSourceType data_source_ = DataSourceTop;
    std::unordered_map<std::uint8_t, bool> allowed_data_sources_{
        {DataSourceTop, true}, {DataSourceBottom, true}, {DataSourceTopAndBottom, true}};
    ProfileAnchor x_anchor_;
    ProfileAnchor z_anchor_;
    OutputProcessSet output_processes_;
    // The offered profile: the offering tool's callable, called with the
    // text value of the offered parameter and where to put the profile.
    ToolReferenceChoice::OfferedSource cross_profile_;
    // Declared after the anchors they refer to.
    std::unordered_map<std::uint32_t, std::shared_ptr<RectDraggerLogic>> regions_;
    // "rect_dragger" as read or copied, applied at the next confluence.
    std::shared_ptr<Json::Value> pending_region_state_;
};

}  // namespace Quorvane::tools
