#pragma once

#include "CommonLib/protocol/CollectResultString.h"
#include "CommonLib/protocol/IProtocol.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::outpro {

// What the analog and digital outputs share: the selectable numeric outputs
// of the current job, the live view of each one and the stored selection of
// those that drive the output. Used on the core module's thread only.
class IoOutputProtocol : public IProtocol {
public:
    struct MapEntity {
        std::string show_name;
        std::uint64_t param_id = 0;
    };
    using MapGroups = std::map<EMapGroupType, std::pair<std::string, std::vector<MapEntity>>>;
    using FrameKeyHook = std::function<std::shared_ptr<FrameKey>()>;

    // What one live output holds this frame.
    struct Reading {
        std::uint8_t validity = 0;  // 0 valid, 1 no value, 2 overflow
        bool decision = false;
        double value = 0.0;
    };

    using IProtocol::IProtocol;

    void UpdateProtocol() override { UpdateMeasureResultMapEntity(); }
    // Lists the current job's outputs under "Measurements" and refreshes the
    // live view; new outputs join the selection unselected, earlier choices
    // stay.
    void UpdateMeasureResultMapEntity();

    const MapGroups& GetMapGroups() const { return map_groups_; }
    const ResultRefMap& GetValueRefs() const { return refs_; }

    // Output id -> whether it drives the output.
    std::map<std::uint64_t, bool> send_selection;
    // Installed by the worker's visitor.
    FrameKeyHook frame_key_hook;

protected:
    // "param_enable_send", then "map_groups" when there are groups.
    void WriteSelectionAndGroups(Json::Value& value) const;
    void ReadSelectionAndGroups(const Json::Value& value);
    // Calls visit(reading) for every selected live output in ascending id
    // order until it returns false.
    template <class Visit>
    void ForEachSelected(Visit visit) const {
        for (const auto& [id, send] : send_selection) {
            if (!send) {
                continue;
            }
            const auto found = refs_.find(id);
            if (found == refs_.end()) {
                continue;
            }
            if (!visit(Read(found->second))) {
                return;
            }
        }
    }
    static Reading Read(const ResultRef& ref);
    // The frame's position: its time stamp for domain 0, else its encoder
    // value; false when the hook gives no key.
    bool FramePosition(std::uint32_t domain, std::int64_t& position) const;

private:
    MapGroups map_groups_;
    ResultRefMap refs_;
};

}  // namespace Quorvane::outpro
