#pragma once

#include "Quorvane/core/IModuleVisitor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Json {
class Value;
}

namespace Quorvane {

namespace command {
class VekCommand;
}

class BatchInFlight;

// One cycle of the batch module: takes fresh real-time commands through the
// logic, reconstruction, (point-cloud,) core and batch modules, lets each
// module fill them, and in the batch module sends them to the desktop
// program as one JSON batch (image and profile scans) or one MessagePack
// batch (point-cloud scans). It releases the batch module's in-flight mark
// once its batch is sent, and also when it is dropped or destroyed before,
// so a lost cycle never blocks the next ones.
class BatchCmdVekPrivate : public IModuleVisitor {
public:
    static const std::string kJsonBatchGuid;
    static const std::string kPackBatchGuid;

    struct Cycle {
        std::shared_ptr<BatchInFlight> in_flight;
        std::uint64_t number = 0;
    };

    BatchCmdVekPrivate(std::vector<std::shared_ptr<command::VekCommand>> commands, bool mainSensor,
                       std::uint32_t scanModel, std::unordered_set<std::string> gatedGuids,
                       std::uint64_t realtimeCmdGuard, Cycle cycle);
    ~BatchCmdVekPrivate() override;

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override;
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    const std::vector<std::shared_ptr<command::VekCommand>>& Commands() const { return commands_; }
    bool NewPointCloud() const { return new_point_cloud_; }
    std::uint64_t RealtimeCmdGuard() const { return realtime_cmd_guard_; }

    // The batch texts: the JSON batch around the commands' JSON objects (a
    // JSON array), and the MessagePack batch of JSON texts and buffers.
    static std::string MakeJsonBatch(const std::string& runTimeGuid, const Json::Value& commands);
    static std::string MakePackBatch(const std::string& runTimeGuid,
                                     const std::vector<std::string>& jsonTexts,
                                     const std::vector<std::string>& buffers);

protected:
    // The core module's count of measured point clouds; read in the core
    // module, on its thread.
    virtual std::uint64_t ProcessedCloudCount() const;

private:
    void CorePostUpdate();
    void SendBatch();
    void SendJsonBatch();
    void SendPackBatch();
    void ReleaseCycle();
    bool Gated(const command::VekCommand& command) const;
    // Runs one hook of command i; a hook that throws takes its command out
    // of this batch instead of ending the module's worker.
    template <class Hook>
    void RunHook(std::size_t i, const char* stage, Hook hook);

    std::vector<std::shared_ptr<command::VekCommand>> commands_;
    std::vector<bool> failed_;
    bool main_sensor_;
    std::uint32_t scan_model_;
    bool new_point_cloud_ = false;
    std::unordered_set<std::string> gated_guids_;
    std::uint64_t realtime_cmd_guard_;
    Cycle cycle_;
};

}  // namespace Quorvane
