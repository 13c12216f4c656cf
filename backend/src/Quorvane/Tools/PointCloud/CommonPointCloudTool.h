#pragma once

#include "Quorvane/Tools/PointCloud/CubeDraggerLogic.h"
#include "Quorvane/Tools/framework/OutputProcessSet.h"
#include "Quorvane/Tools/framework/ProfileAnchor.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane::tools {

// The run status of a point-cloud tool: 0 success, 2 the run slot is not
// used by this kind of tool or there is no input cloud, 4 anchoring failed.
constexpr std::int32_t kPointCloudStatusOk = 0;
constexpr std::int32_t kPointCloudStatusNoInput = 2;
constexpr std::int32_t kPointCloudStatusAnchoringFailed = 4;

// What a cloud-stream offering tool's callback fills: the cloud and, when
// it has one, its packed form for transmission.
struct PointCloudStreamResult {
    std::shared_ptr<scan::ScanPointCloudMesh> cloud;
    std::shared_ptr<std::string> packed;
};

// A cloud a tool built in its run and hands on for display and transfer.
enum EReGenPointCloudBindTarget : std::uint8_t { ReGenBindToTool = 0 };
struct SReGenPointCloudInfo {
    std::string label;
    float a = 0.0F;
    float b = 0.0F;
    float c = 0.0F;
    EReGenPointCloudBindTarget bind_target = ReGenBindToTool;
    std::string name;
    std::shared_ptr<scan::ScanPointCloudMesh> cloud;
    std::shared_ptr<std::string> packed;
};

// Base of every 3-D tool: the choice of input clouds (top, bottom, both, or
// the cloud another tool offers as a stream), anchoring to x, y, z and
// z-angle values other tools share, box regions that follow the anchors,
// regenerated clouds, post-processing of every output and the drawing of
// the anchoring axes. Derived tools call the base part of each operation
// first. Sources are held weakly: once the offering tool is gone a source
// counts as failed. Used on the thread that runs the job.
class CommonPointCloudTool : public Tool {
public:
    using DataSourceType = std::uint8_t;
    enum : DataSourceType { DataSourceTop = 0, DataSourceBottom = 1, DataSourceTopAndBottom = 2 };
    enum Axis : std::size_t { AxisX = 0, AxisY = 1, AxisZ = 2, AxisZAngle = 3 };
    using Color = std::array<double, 3>;

    // The share tags a tool of this kind takes its sources from.
    struct ShareTags {
        std::array<std::uint64_t, 4> anchors;  // x, y, z, z angle
        std::uint64_t stream;
        std::uint64_t stream_recorded;  // the tag the stream reference is recorded under
        std::uint64_t mask;
    };
    static constexpr ShareTags kShareTags{{0x1000, 0x2000, 0x4000, 0x8000}, 0x10000, 0x800, 0x1F000};

    CommonPointCloudTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type);

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Needs the four anchoring objects with a numeric "last_value" and a
    // "cube_dragger" that is an array when present: else false and
    // nothing changed.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    // The data-source list (input 0), the anchoring group (reference 0) and
    // the stream list (reference 1); needs the core settings.
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void PreToolDestory() override;
    void CopyTo(const std::shared_ptr<Tool>& target) const override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override {
        return NeedPrimitiveDraw();
    }
    void MakeInteractivePrimitiveBatch(
        const std::shared_ptr<primitive::InteractivePrimitiveBatch>& batch) override;
    scan::ProfileData* GetCrossProfileData() override { return nullptr; }
    std::shared_ptr<std::string> GetPointCloudStreamData() override;
    void PreVek() override { Tool::PreVek(); }
    // Point-cloud tools do not run on profiles.
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override {
        return kPointCloudStatusNoInput;
    }
    // The anchoring step: kPointCloudStatusOk or kPointCloudStatusAnchoringFailed.
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    // A frame of keyed part clouds: the gridded run with no meshes.
    std::int32_t Vek(const RawCloudMap& clouds) override {
        const MeshGroup none(false, {});
        return Vek(none, none);
    }
    void PostVek() override;
    std::vector<std::shared_ptr<scan::ProfileData>> GetVekProfileData(const ProfileGroup& top,
                                                                     const ProfileGroup& bottom) override {
        return {};
    }
    // With a stream chosen, its offered cloud, or none when it offers none;
    // otherwise the clouds of the chosen data source, top before bottom.
    std::vector<std::shared_ptr<scan::ScanPointCloudMesh>> GetVekPointCloudData(const MeshGroup& top,
                                                                               const MeshGroup& bottom) override;
    bool IsReferenceDataSource() const override { return static_cast<bool>(stream_.provider); }
    // Applies the saved region state once the regions exist, then re-bases.
    void PostConfluenceProcess() override;
    void ClearRealTimeResource() override { regenerated_.clear(); }

    // Updates the anchors and places the regions: the run status.
    std::int32_t AnchoringVek();
    // Whether an anchor source is chosen (usable or not).
    bool IsAnchoringValid() const;
    const ProfileAnchor& GetAnchor(Axis axis) const { return anchors_[axis]; }
    std::int32_t GetDataSource() const { return data_source_; }

    // Registers a cloud built in this run. Without a packed form, the
    // serialisers of the event manager pack a 16-bit copy of it; the cloud
    // itself is left as it is for the tools that read it later.
    void AddReGenPointCloud(EReGenPointCloudBindTarget target, const std::string& name,
                            const std::shared_ptr<scan::ScanPointCloudMesh>& cloud, const std::string& label,
                            float a, float b, float c, const std::shared_ptr<std::string>& packed);
    const std::unordered_map<std::string, std::shared_ptr<SReGenPointCloudInfo>>& GetReGenPointClouds()
        const {
        return regenerated_;
    }

    // Box regions, by index. A new region whose parameters are not double
    // values is not made; an existing one stays as it was.
    void AddOrUpdateCubeDraggerPrimitive(
        std::uint32_t index, const std::string& name, const std::shared_ptr<parameter::Parameter>& x,
        const std::shared_ptr<parameter::Parameter>& y, const std::shared_ptr<parameter::Parameter>& z,
        const std::shared_ptr<parameter::Parameter>& w, const std::shared_ptr<parameter::Parameter>& d,
        const std::shared_ptr<parameter::Parameter>& h, const std::shared_ptr<parameter::Parameter>& zAngle);
    // Nothing for an index without region.
    void EnableCubeDragger(std::uint32_t index, bool enable);
    void SetCubeDraggerColor(std::uint32_t index, double r, double g, double b) {
        colours_[index] = {r, g, b};
    }
    void RemoveCubeDraggerPrimitive(std::uint32_t index);
    bool IsCubeDraggerExisted(std::uint32_t index) const { return draggers_.count(index) != 0; }
    // std::out_of_range for an index without region.
    const CubeDraggerLogic::Area& GetCubeDraggerValidRect(std::uint32_t index) const {
        return draggers_.at(index)->GetCubeDraggerValidArea();
    }
    CubeDraggerLogic::Box GetCubeDraggerValidRectWithoutAngle(std::uint32_t index) const;
    std::shared_ptr<const CubeDraggerLogic> GetCubeDragger(std::uint32_t index) const;

protected:
    // For derived constructors: withholds (or offers again) a data source.
    void AllowDataSource(DataSourceType source, bool allowed) { allowed_data_sources_[source] = allowed; }
    const OutputProcessSet& OutputProcesses() const { return output_processes_; }
    // The share tags of this kind of tool.
    virtual const ShareTags& Tags() const { return kShareTags; }
    // Registers the reference refresh with the parameter share manager once.
    void ObserveParameterShares();

private:
    std::vector<ReferenceRuleUtility::Selection> ChooseReferences(
        const ReferenceRuleUtility::ParameterCandidates& candidates);
    void ChooseStream(const ReferenceRuleUtility::ParameterCandidates& candidates,
                      std::vector<ReferenceRuleUtility::Selection>& selected);
    bool RestoreDraggers();
    PointCloudStreamResult FetchStream() const;
    Json::Value DraggerState() const;

    std::int32_t data_source_ = DataSourceTop;
    std::unordered_map<std::uint8_t, bool> allowed_data_sources_{
        {DataSourceTop, true}, {DataSourceBottom, true}, {DataSourceTopAndBottom, true}};
    OutputProcessSet output_processes_;
    // x, y, z and z angle; declared before the regions that refer to them.
    CubeDraggerLogic::Anchors anchors_{};
    std::unordered_map<std::uint32_t, std::shared_ptr<CubeDraggerLogic>> draggers_;
    std::unordered_map<std::uint32_t, Color> colours_;
    // "cube_dragger" as read or copied, applied at the next confluence.
    std::shared_ptr<Json::Value> pending_dragger_state_;
    std::unordered_map<std::string, std::shared_ptr<SReGenPointCloudInfo>> regenerated_;
    // The offered stream: the offering tool's callable, called with the
    // text value of the offered parameter and where to put the cloud.
    ToolReferenceChoice::OfferedSource stream_;
};

}  // namespace Quorvane::tools
