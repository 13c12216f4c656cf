#pragma once

#include "Quorvane/command/Command.h"
#include "Quorvane/scan/generation/FramePeriodInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvane::tools {
class Tool;
}

// Point clouds for the desktop program while the backend builds them: the
// core module's packed cloud once per package, the clouds a point-cloud tool
// regenerated, and the progress of the current cloud.
namespace Quorvane::command {

class ScanPointCloudTransmissionCmd : public VekCommand {
public:
    explicit ScanPointCloudTransmissionCmd(const std::string& guid);
    void VekInLogicMoule() override {}
    void VekInPointGenModulePost() override {}
    void VekInCoreModulePost() override;
    std::shared_ptr<std::string> ConvertToBuffer() const override { return buffer; }

    // The identifier of the last package taken over, for the whole process
    // (read and written on the core module's thread).
    static std::string LastPublishedIndex();
    static void ResetLastPublishedIndex();

    std::shared_ptr<std::string> buffer;
};

// One cloud a point-cloud tool regenerated.
struct ReGenPointCloudRecord {
    std::shared_ptr<std::string> packed;
    float values[3] = {0.0f, 0.0f, 0.0f};
    std::string name;
    std::string bind_guid;
    std::uint8_t bind_target = 0;
};
using ReGenPointCloudTable = std::unordered_map<std::string, ReGenPointCloudRecord>;

// How the point-cloud tools hand out their regenerated clouds: false for a
// tool that keeps none (not a point-cloud tool base). The point-cloud tool
// area sets it; until then no tool has any.
class ReGenPointCloudAccess {
public:
    using Reader = std::function<bool(const tools::Tool& tool, ReGenPointCloudTable& table)>;
    static void Set(Reader reader);
    static bool Read(const tools::Tool& tool, ReGenPointCloudTable& table);
};

class ScanReGenPointCloundTransmissionCmd : public VekCommand {
public:
    explicit ScanReGenPointCloundTransmissionCmd(const std::string& guid);
    void VekInLogicMoule() override {}
    void VekInPointGenModulePost() override {}
    void VekInCoreModulePost() override;
    std::shared_ptr<std::string> ConvertToBuffer() const override { return buffer; }

    ReGenPointCloudTable regenerated;
    std::shared_ptr<std::string> buffer;
};

class ScanPointCloudProgressCmd : public VekCommand {
public:
    explicit ScanPointCloudProgressCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInLogicMoule() override {}
    void VekInCoreModulePost() override {}
    void VekInReconstructionModulePre() override;
    void VekInPointGenModulePost() override;

    Quorvane::FramePeriodInfo period;
    std::uint64_t trigger_drop = 0;
};

}  // namespace Quorvane::command
