#pragma once

#include "common/utility/IJsonConvertible.h"
#include "common/utility/Module.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Quorvane {
namespace parameter {
class Parameter;
}

namespace tools {

// A tool's output feature as the job JSON describes it: its parameters by
// index, name, type code, tag and whether it is active.
class Feature : public utility::IJsonConvertible {
public:
    Feature(std::string runTimeGuid, std::string name, std::uint8_t type);

    // The record with its parameters in index order ("parameters" only when
    // there is one); false at the first parameter that does not write.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // Every member checked; false (with a log line naming it) and the
    // feature unchanged when one has the wrong type or a parameter does not read.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    virtual void SetFeatureTag(const std::uint64_t& tag) { tag_ = tag; }
    virtual std::shared_ptr<parameter::Parameter> GetSpecialParmeterByIndex(std::uint64_t index) const;

    const std::string& GetRunTimeGuid() const { return run_time_guid_; }
    const std::string& GetName() const { return name_; }
    std::uint8_t GetType() const { return type_; }
    std::uint64_t GetTag() const { return tag_; }
    bool IsActive() const { return active_; }

private:
    std::string run_time_guid_;
    std::map<std::uint64_t, std::shared_ptr<parameter::Parameter>> parameters_;
    std::string name_;
    std::uint8_t type_ = 0;
    std::uint64_t tag_ = 0;
    bool active_ = false;
};

// A tool's output data block: run-time GUID, name, type code, active.
class BlockData : public utility::IJsonConvertible {
public:
    BlockData(std::string runTimeGuid, std::string name, std::uint8_t type);

    bool ConvertToJsonValue(Json::Value& value) const override;
    // As Feature's: checked, all or nothing.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    virtual void SetName(const std::string& name) { name_ = name; }

    const std::string& GetRunTimeGuid() const { return run_time_guid_; }
    const std::string& GetName() const { return name_; }
    std::uint8_t GetType() const { return type_; }
    bool IsActive() const { return active_; }

private:
    std::string run_time_guid_;
    std::string name_;
    std::uint8_t type_ = 0;
    bool active_ = false;
};

// A tool of the current job as the desktop program holds it: a bag of the
// parameters, features and data blocks the sensor described, no measuring.
class Tool : public utility::IJsonConvertible {
public:
    using ParameterMap = std::map<std::int32_t, std::shared_ptr<parameter::Parameter>>;

    Tool(std::string guid, std::string runTimeGuid, std::uint8_t type, std::uint8_t classify);

    // The desktop program never writes a tool: false.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // Every member checked (absent ones read as empty and 0); the maps'
    // entries are replaced by index. False (with a log line naming the
    // member) and the tool unchanged when anything does not read.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    virtual std::shared_ptr<parameter::Parameter> GetInputParameterByIndex(std::uint32_t index) const;
    // Depth-first through the map's parameters and their group members.
    virtual std::shared_ptr<parameter::Parameter> GetInputParameterByRunTimeGuid(
        const std::string& guid) const;
    virtual std::shared_ptr<parameter::Parameter> GetOutputParameterByRunTimeGuid(
        const std::string& guid) const;
    virtual std::shared_ptr<parameter::Parameter> GetReferenceParameterByRunTimeGuid(
        const std::string& guid) const;
    // Input, then output, then reference parameters; script ones are not searched.
    virtual std::shared_ptr<parameter::Parameter> GetParameterByRunTimeGuid(const std::string& guid) const;
    virtual std::shared_ptr<BlockData> GetBlockDataByRuntimeGuid(const std::string& guid) const;

    const std::string& GetGuid() const { return guid_; }
    const std::string& GetRunTimeGuid() const { return run_time_guid_; }
    const std::string& GetShowName() const { return show_name_; }
    const std::string& GetShowNameIdentify() const { return show_name_identify_; }
    std::uint8_t GetType() const { return type_; }
    std::uint8_t GetClassify() const { return classify_; }
    std::uint8_t GetState() const { return state_; }
    const ParameterMap& GetInputParameters() const { return input_parameters_; }
    const ParameterMap& GetScriptParameters() const { return script_parameters_; }
    const ParameterMap& GetOutputParameters() const { return output_parameters_; }
    const ParameterMap& GetReferenceParameters() const { return reference_parameters_; }
    const std::map<std::int32_t, std::shared_ptr<Feature>>& GetOutputFeatures() const {
        return output_features_;
    }
    const std::map<std::int32_t, std::shared_ptr<BlockData>>& GetOutputBlockDatas() const {
        return output_block_datas_;
    }

private:
    std::string guid_;
    std::string run_time_guid_;
    ParameterMap input_parameters_;
    ParameterMap script_parameters_;
    ParameterMap output_parameters_;
    std::map<std::int32_t, std::shared_ptr<Feature>> output_features_;
    std::map<std::int32_t, std::shared_ptr<BlockData>> output_block_datas_;
    ParameterMap reference_parameters_;
    std::string show_name_;
    std::string show_name_identify_;
    std::uint8_t type_ = 0;
    std::uint8_t classify_ = 0;
    std::uint8_t state_ = 1;
};

// The tools' creator module; it holds nothing.
class ToolFactory : public utility::Module<ToolFactory> {
public:
    // Made with fresh GUIDs and the type and classify read, then read
    // whole; empty when the JSON does not read, so a job holding it can refuse.
    static std::shared_ptr<Tool> CreateToolFromJson(const Json::Value& value);

protected:
    void OnStartUp() override {}
    void OnShutDown() override {}

private:
    friend class utility::Module<ToolFactory>;
    ToolFactory() = default;
};

struct FeatureFactory {
    // Made with a fresh run-time GUID, "NoneNameFeature", the type read; then
    // read whole; empty when it does not read.
    static std::shared_ptr<Feature> CreateFeatureFromJson(const Json::Value& value);
};

struct BlockDataFactory {
    // Made with a fresh run-time GUID, "BlockDataFeature", the type read; then
    // read whole; empty when it does not read.
    static std::shared_ptr<BlockData> CreateFeatureFromJson(const Json::Value& value);
};

// Depth-first search of a parameter and its group members (the group
// first) for a run-time GUID; the first hit fills the result slot.
class FindParameterUtility {
public:
    FindParameterUtility(std::shared_ptr<parameter::Parameter> parameter,
                         std::shared_ptr<parameter::Parameter>* result, std::string guid);
    void Run() const;

private:
    std::shared_ptr<parameter::Parameter> parameter_;
    std::shared_ptr<parameter::Parameter>* result_;
    std::string guid_;
};

}  // namespace tools
}  // namespace Quorvane
