#pragma once

#include "CommonLib/protocol/IProtocol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Json {
class Value;
}

namespace Quorvane::parameter {
class DoubleValueParameter;
}

// The map-entity scheme the register-map protocols (Modbus, EtherNet/IP,
// PROFINET) share: map groups the desktop program shows, the result slots
// a frame writes, and the value encoding.
namespace Quorvane::outpro {

struct MapEntity {
    std::string show_name;
    // A register (Modbus) or byte offset (EtherNet/IP, PROFINET).
    std::uint32_t register_index = 0;
    std::uint8_t value_type = 0;
    std::string value_type_show;
};
using MapGroups = std::map<EMapGroupType, std::pair<std::string, std::vector<MapEntity>>>;

// One mapped output. It shares the value parameter, so a tool removed
// before the next rebuild leaves nothing dangling.
struct ResultSlot {
    std::shared_ptr<parameter::DoubleValueParameter> value;
    std::uint32_t offset = 0;
};

// How one protocol lays its results out.
struct ResultLayout {
    std::uint32_t first_address = 0;  // address of the first value
    std::uint32_t slot_base = 0;      // slot offset = address - slot_base
    std::uint32_t step = 0;           // addresses per output
    std::uint32_t decision_offset = 0;
    std::uint8_t decision_type = 0;
    const char* decision_type_show = "";
    std::uint32_t max_results = 0;  // outputs beyond are not mapped
    const char* what = "";
};

std::string MapText(const char* key);
MapEntity MakeMapEntity(const char* name, std::uint32_t address, std::uint8_t type, const char* typeKey);

// "map_groups" as stored; nothing written for empty groups.
void WriteMapGroups(const MapGroups& groups, Json::Value& value);
// Empties the groups and reads "map_groups"; missing keys read as 0 or empty.
void ReadMapGroups(const Json::Value& value, MapGroups& groups);

// The control group, left alone when it exists.
void EnsureControlGroup(MapGroups& groups, std::uint8_t commandType, const char* commandTypeShow);
// The state group, refilled with `entries`.
void SetStateGroup(MapGroups& groups, std::vector<MapEntity> entries);
// The byte-image state entries of EtherNet/IP and PROFINET.
std::vector<MapEntity> ByteImageStateEntries();
// Rebuilds the result group and the slots from the current job's active outputs.
void BuildResultMap(MapGroups& groups, std::vector<ResultSlot>& slots, const ResultLayout& layout);

// Value x 1000 truncated toward zero into a signed 32-bit integer; out of
// range (infinities too) gives the nearest limit, NaN gives 0.
std::int32_t ScaledResultValue(double value);
// 2 invalid (NaN too), 3 overflow, else the decision.
std::uint8_t ResultDecisionCode(std::uint8_t validity, bool decision, double value);
// A slot's value, validity and decision.
void ReadSlot(const ResultSlot& slot, double& value, std::uint8_t& validity, bool& decision);
// write(slot, value, validity, decision) for the first `max` slots, in order.
template <class Write>
void ForEachSlot(const std::vector<ResultSlot>& slots, std::uint32_t max, Write write) {
    std::uint32_t written = 0;
    for (const ResultSlot& slot : slots) {
        if (written++ >= max) {
            break;
        }
        double value = 0.0;
        std::uint8_t validity = 0;
        bool decision = false;
        ReadSlot(slot, value, validity, decision);
        write(slot, value, validity, decision);
    }
}
// Writes a 32-bit value and its decision byte at `at` of a byte image; false,
// nothing written, when the five bytes would lie beyond `size`.
bool WriteByteSlot(std::uint8_t* image, std::size_t size, std::size_t at, double value, std::uint8_t validity,
                   bool decision, bool bigEndian);

}  // namespace Quorvane::outpro
