#pragma once

#include "CommonLib/protocol/CollectResultString.h"
#include "CommonLib/protocol/IProtocol.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::outpro {

// What the Ethernet and serial ASCII outputs share: the stored settings, the
// result references and choice lists built from the current job, a result
// string per frame for the worker's send callback and the answers to client
// commands. Settings and references are swapped as immutable snapshots, so
// the worker thread always reads a consistent pair.
class AsciiOutputProtocol : public IProtocol {
public:
    struct MapEntity {
        std::string show_name;
        std::uint64_t param_id = 0;
    };
    struct CustomPatterns {
        std::string show_name;
        std::string replace_pattern;
    };
    using MapGroups = std::map<EMapGroupType, std::pair<std::string, std::vector<MapEntity>>>;
    using CustomGroups = std::map<EMapGroupType, std::pair<std::string, std::vector<CustomPatterns>>>;
    using SendCallback = std::function<void(std::shared_ptr<std::string>)>;
    using FrameKeySource = std::function<std::shared_ptr<FrameKey>()>;

    AsciiOutputProtocol(EProtocolType type, EThernetSubType subType, AsciiOutputSettings defaults);

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void UpdateProtocol() override;
    // Core module's thread, once per frame.
    void CollectResult() const override;

    void UpdateMeasureResultMapEntity();
    void UpdateCustomMapEntity();
    // Any thread: answers one command from the current snapshot.
    void CollectResultCmdString(const std::string& command, std::string& reply) const;

    AsciiOutputSettings GetSettings() const;
    void SetSettings(AsciiOutputSettings settings);
    std::shared_ptr<const ResultRefMap> GetResultRefs() const;

    const MapGroups& GetMapGroups() const { return map_groups_; }
    const CustomGroups& GetCustomGroups() const { return custom_groups_; }

    // Installed by the worker's control visitor; both needed for a string.
    SendCallback send_callback;
    FrameKeySource frame_key_source;

protected:
    // The key as this output reports it.
    virtual FrameKey ReportedKey(const FrameKey& raw) const = 0;
    // Whether a per-frame string is due with these settings.
    virtual bool Streams(const AsciiOutputSettings& settings) const = 0;
    // The JSON key of the second settings field: "operate" or "rate".
    virtual const char* ModeKey() const = 0;
    // Keys written after the send list, read back in ReadExtraKeys.
    virtual void WriteExtraKeys(Json::Value& value) const = 0;
    virtual void ReadExtraKeys(const Json::Value& value) = 0;

private:
    std::pair<std::shared_ptr<const AsciiOutputSettings>, std::shared_ptr<const ResultRefMap>> Snapshot()
        const;

    MapGroups map_groups_;
    CustomGroups custom_groups_;
    mutable std::mutex snapshot_mutex_;
    std::shared_ptr<const AsciiOutputSettings> settings_;
    std::shared_ptr<const ResultRefMap> refs_;
};

}  // namespace Quorvane::outpro
