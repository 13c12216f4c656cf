#pragma once

#include "common/utility/IJsonConvertible.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::localization {
class HString;
}

namespace Quorvane::tools {

// A named bulk result of a tool (the points of one blob, say). Used by the
// thread that runs the job only.
class BlockData : public utility::IJsonConvertible {
public:
    using BlockDataType = std::uint8_t;

    BlockData(const std::string& runTimeGuid, BlockDataType type);
    ~BlockData() override;

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Absent keys read as null (empty, false). A "type" other than this
    // kind's or a key of the wrong JSON type: false, nothing changed.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    virtual void SetName(const std::string& text);
    // Fills placeholder "{slot}" of the name.
    void SetNameParameter(std::uint32_t slot, const std::string& text);
    // Name and active flag only; the target keeps its identity and type.
    virtual void CopyTo(const std::shared_ptr<BlockData>& target) const;

    const std::string& GetRunTimeGuid() const { return run_time_guid_; }
    BlockDataType GetBlockDataType() const { return type_; }
    bool IsActive() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    const std::string& GetName() const;

private:
    std::string run_time_guid_;
    // The name's identifier; its localised handle is made on first need.
    std::string name_identifier_ = "BlockDataFeature";
    mutable std::shared_ptr<localization::HString> name_;
    BlockDataType type_;
    bool active_ = false;
};

// The 3-D points of one result item. The producing tool owns the list and
// points at it only while the block is active.
class PointSetBlockData3D : public BlockData {
public:
    static constexpr BlockDataType kBlockDataType = 1;
    using PointList = std::vector<std::array<float, 3>>;

    explicit PointSetBlockData3D(const std::string& runTimeGuid);

    const PointList* GetPoints() const { return points_; }
    void SetPoints(const PointList* points) { points_ = points; }

private:
    const PointList* points_ = nullptr;
};

}  // namespace Quorvane::tools
