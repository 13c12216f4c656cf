#pragma once

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace Quorvane::parameter {
class Parameter;
}
namespace Quorvane::localization {
class HString;
}
namespace Quorvane::primitive {
class PrimitiveBatch;
class InteractivePrimitiveBatch;
}  // namespace Quorvane::primitive
namespace Quorvane::scan {
class ProfileData;
class ScanPointCloudMesh;
class ScanProPointCloud;
}  // namespace Quorvane::scan

namespace Quorvane::tools {

class Feature;
class BlockData;

// Base of every measurement tool: identity, the four parameter maps, the
// outputs, the tools it takes data from, the per-frame run protocol with its
// timing and the stored JSON form. A tool is used by one thread at a time.
class Tool : public utility::IJsonConvertible, public std::enable_shared_from_this<Tool> {
public:
    using ToolType = std::uint8_t;
    enum EToolClassify : std::uint8_t { ClassifyProfile = 1, ClassifyPointCloud = 2, ClassifyScript = 3 };

    using ParameterMap = std::map<std::uint32_t, std::shared_ptr<parameter::Parameter>>;
    using FeatureMap = std::map<std::uint32_t, std::shared_ptr<Feature>>;
    using BlockDataMap = std::map<std::uint32_t, std::shared_ptr<BlockData>>;

    // Flag types of a reference entry.
    static constexpr std::uint8_t kParameterReference = 1;
    static constexpr std::uint8_t kFeatureReference = 2;

    struct ReferenceEntry {
        std::string source_guid;  // run-time GUID of the referenced item
        std::string tool_guid;    // run-time GUID of the tool that owns it
        std::uint64_t flag_value = 0;
        std::uint8_t flag_type = 0;

        bool operator==(const ReferenceEntry& other) const {
            return source_guid == other.source_guid && tool_guid == other.tool_guid &&
                   flag_value == other.flag_value && flag_type == other.flag_type;
        }
    };
    using ReferenceList = std::vector<ReferenceEntry>;

    // (tool type, refresh flag, second flag)
    using ConfluenceToolType = std::tuple<ToolType, bool, bool>;

    using ProfileGroup = std::tuple<bool, std::vector<std::shared_ptr<scan::ProfileData>>>;
    using MeshGroup = std::tuple<bool, std::vector<std::shared_ptr<scan::ScanPointCloudMesh>>>;
    using RawCloudMap =
        std::unordered_map<std::string,
                           std::tuple<std::uint32_t, std::uint32_t, std::shared_ptr<scan::ScanProPointCloud>>>;

    Tool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type);
    ~Tool() override;

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Everything is checked before anything of the tool changes: a JSON that
    // is not an object, a "run_time_guid" that is not a well-formed GUID
    // text, a "guid" or "type" of another kind, or keys of the wrong JSON type
    // are refused with false and an error line, the tool unchanged.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    virtual void InitTool() = 0;
    virtual void CacheParamers() = 0;
    virtual void UpdateParams() = 0;
    virtual void PreToolDestory() {}
    virtual void InitDeviceContextValues() {}
    // Target: a tool of the same kind (the duplicate command makes it from
    // this tool's type GUID).
    virtual void CopyTo(const std::shared_ptr<Tool>& target) const;
    virtual bool IsValid() const { return true; }
    virtual void BeginPrimitiveBatch() { primitive_draw_ = true; }
    virtual void EndPrimitiveBatch() { primitive_draw_ = false; }
    virtual bool NeedPrimitiveDraw() const { return primitive_draw_; }
    virtual bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
        return primitive_draw_;
    }
    virtual bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
        return primitive_draw_;
    }
    virtual void MakeInteractivePrimitiveBatch(const std::shared_ptr<primitive::InteractivePrimitiveBatch>& batch) = 0;
    virtual scan::ProfileData* GetCrossProfileData() = 0;
    virtual std::shared_ptr<std::string> GetPointCloudStreamData() = 0;
    virtual void PreVek();
    virtual std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) = 0;
    virtual std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) = 0;
    virtual std::int32_t Vek(const RawCloudMap& clouds) = 0;
    virtual void PostVek();
    virtual const std::int64_t& GetTimePerformanceMeasure() const { return last_run_duration_us_; }
    virtual std::vector<std::shared_ptr<scan::ProfileData>> GetVekProfileData(const ProfileGroup& top,
                                                                             const ProfileGroup& bottom) = 0;
    virtual std::vector<std::shared_ptr<scan::ScanPointCloudMesh>> GetVekPointCloudData(const MeshGroup& top,
                                                                                       const MeshGroup& bottom) = 0;
    virtual bool IsReferenceDataSource() const = 0;
    virtual std::shared_ptr<parameter::Parameter> GetInputParameterByIndex(std::uint32_t index) const;
    virtual std::shared_ptr<parameter::Parameter> GetInputParameterByRunTimeGuid(const std::string& guid) const;
    virtual std::shared_ptr<parameter::Parameter> GetScriptParameterByRunTimeGuid(const std::string& guid) const;
    virtual std::shared_ptr<parameter::Parameter> GetOutputParameterByRunTimeGuid(const std::string& guid) const;
    virtual std::shared_ptr<parameter::Parameter> GetReferenceParameterByRunTimeGuid(const std::string& guid) const;
    virtual std::shared_ptr<parameter::Parameter> GetParameterByRunTimeGuid(const std::string& guid) const;
    virtual std::shared_ptr<Feature> GetFeatureByRuntimeGuid(const std::string& guid) const;
    virtual std::shared_ptr<BlockData> GetBlockDataByRuntimeGuid(const std::string& guid) const;
    virtual const std::vector<ConfluenceToolType>& GetConfluenceToolTypes() const { return confluence_tool_types_; }
    virtual void UpdateToolsConfluence() {}
    virtual void PostConfluenceProcess() = 0;
    virtual void ClearRealTimeResource() {}

    bool HasActiveBlockData() const;

    // True for the 36-character 8-4-4-4-12 hexadecimal form.
    static bool IsWellFormedGuid(const std::string& text);

    const std::string& GetGuid() const { return guid_; }
    const std::string& GetRunTimeGuid() const { return run_time_guid_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetShowNameIdentify() const { return show_name_identify_; }
    // A new identifier drops the handle made for the old one.
    void SetShowNameIdentify(const std::string& identifier);
    // The localised text of the show-name identifier, or the name when there
    // is none.
    const std::string& GetShowName() const;
    ToolType GetToolType() const { return tool_type_; }
    EToolClassify GetToolClassify() const { return classify_; }
    std::uint8_t GetState() const { return state_; }
    void SetState(std::uint8_t state) { state_ = state; }
    std::int32_t GetResult() const { return result_; }
    void SetResult(std::int32_t result) { result_ = result; }

    ParameterMap& GetInputParameters() { return input_parameters_; }
    const ParameterMap& GetInputParameters() const { return input_parameters_; }
    ParameterMap& GetScriptParameters() { return script_parameters_; }
    const ParameterMap& GetScriptParameters() const { return script_parameters_; }
    ParameterMap& GetOutputParameters() { return output_parameters_; }
    const ParameterMap& GetOutputParameters() const { return output_parameters_; }
    ParameterMap& GetReferenceParameters() { return reference_parameters_; }
    const ParameterMap& GetReferenceParameters() const { return reference_parameters_; }
    FeatureMap& GetOutputFeatures() { return output_features_; }
    const FeatureMap& GetOutputFeatures() const { return output_features_; }
    BlockDataMap& GetOutputBlockDatas() { return output_block_datas_; }
    const BlockDataMap& GetOutputBlockDatas() const { return output_block_datas_; }
    ReferenceList& GetReferenceToolList() { return reference_tools_; }
    const ReferenceList& GetReferenceToolList() const { return reference_tools_; }

protected:
    void SetToolClassify(EToolClassify classify) { classify_ = classify; }
    std::vector<ConfluenceToolType>& ConfluenceToolTypes() { return confluence_tool_types_; }

private:
    bool CheckJsonBeforeRead(const Json::Value& value) const;
    bool ReadOutputsFromJson(const Json::Value& value);

    std::string guid_;
    std::string run_time_guid_;
    ParameterMap input_parameters_;
    ParameterMap script_parameters_;
    ParameterMap output_parameters_;
    FeatureMap output_features_;
    BlockDataMap output_block_datas_;
    ParameterMap reference_parameters_;
    std::string name_;
    // Made on first need (also by the const JSON writer) and kept.
    mutable std::shared_ptr<localization::HString> show_name_;
    std::string show_name_identify_;
    ToolType tool_type_;
    EToolClassify classify_ = ClassifyScript;
    bool primitive_draw_ = false;
    std::uint8_t state_ = 1;
    std::vector<ConfluenceToolType> confluence_tool_types_;
    ReferenceList reference_tools_;
    std::int64_t run_start_ns_ = 0;
    std::int64_t last_run_duration_us_ = 0;
    std::int32_t result_ = 0;
};

}  // namespace Quorvane::tools

namespace Quorvane {

// One step of the run-time GUID search: tests the parameter, then its
// children depth first, and stops at the first match.
class FindParameterUtility {
public:
    FindParameterUtility(std::shared_ptr<parameter::Parameter> parameter,
                         std::shared_ptr<parameter::Parameter>* result, const std::string& guid);
    void operator()() const;

private:
    std::shared_ptr<parameter::Parameter> parameter_;
    std::shared_ptr<parameter::Parameter>* result_;
    const std::string& guid_;
};

}  // namespace Quorvane
