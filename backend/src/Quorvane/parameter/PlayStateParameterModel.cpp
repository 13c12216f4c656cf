/*
 * Keeps a group of child parameters and the shared PlayState record in step, both ways, by walking
 * one table that ties each child index to a record member. The constructor creates the children
 * from the default record; after that one update method copies children to the record, one copies
 * the record to the children, and one resets the record to the defaults. Each update holds the
 * settings lock for its whole run. A change to the table therefore alters construction and both
 * copy directions together.
 */
#include "Quorvane/parameter/PlayStateParameterModel.h"

#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ValueParameter.h"

namespace Quorvane::project {
namespace {

using parameter::BooleanValueParameter;
using parameter::Int32ValueParameter;
using parameter::ParameterFactory;
using setting::PlayStateSetting;

// How a child maps to its member: a flag (0 or 1), an unsigned 8-bit value
// or a signed 32-bit value.
struct ChildMapping {
    // The kind also picks the child's class: Flag rows get a Boolean parameter, Byte and Int rows
    // an Int32 one.
    enum Kind { Flag, Byte, Int } kind;
    // Each row sets just one of the two member pointers: byte for Flag and Byte, number for Int.
    // The other is null and must not be applied to a record, so code has to look at kind first.
    std::uint8_t PlayStateSetting::*byte;
    std::int32_t PlayStateSetting::*number;
};

// Index i of this table is child i of the group.
const ChildMapping kChildren[] = {
    {ChildMapping::Byte, &PlayStateSetting::play_command, nullptr},
    {ChildMapping::Flag, &PlayStateSetting::playback_enable, nullptr},
    {ChildMapping::Byte, &PlayStateSetting::playback_state, nullptr},
    {ChildMapping::Flag, &PlayStateSetting::back_enable, nullptr},
    {ChildMapping::Byte, &PlayStateSetting::back_state, nullptr},
    {ChildMapping::Flag, &PlayStateSetting::next_enable, nullptr},
    {ChildMapping::Byte, &PlayStateSetting::next_state, nullptr},
    {ChildMapping::Flag, &PlayStateSetting::play_enable, nullptr},
    {ChildMapping::Byte, &PlayStateSetting::play_state, nullptr},
    {ChildMapping::Flag, &PlayStateSetting::slider_enable, nullptr},
    {ChildMapping::Int, nullptr, &PlayStateSetting::frame_index},
    {ChildMapping::Flag, &PlayStateSetting::record_count_enable, nullptr},
    {ChildMapping::Int, nullptr, &PlayStateSetting::record_count},
};

// Widens an 8-bit member to 32 bits, so Byte and Int rows can share the Int32 child; a byte of 200
// comes out as 200, not negative.
std::int32_t MemberAsInt(const PlayStateSetting& record, const ChildMapping& mapping) {
    return mapping.kind == ChildMapping::Int ? record.*mapping.number : record.*mapping.byte;
}

}  // namespace

// The defaults_ member is initialised before this body runs, so the children can start from it.
// The row number becomes the child index, so inserting a row shifts the index of all children
// after it.
PlayStateParameterModel::PlayStateParameterModel(const std::string& guid) : GlobalParameterModel(guid) {
    for (std::uint32_t index = 0; index < std::size(kChildren); ++index) {
        const ChildMapping& mapping = kChildren[index];
        if (mapping.kind == ChildMapping::Flag) {
            auto child = ParameterFactory::CreateParameterFromTypeT<BooleanValueParameter>();
            child->Value() = defaults_.*mapping.byte != 0;
            AddChild(child, index);
        } else {
            auto child = ParameterFactory::CreateParameterFromTypeT<Int32ValueParameter>();
            std::get<0>(child->Value()) = MemberAsInt(defaults_, mapping);
            AddChild(child, index);
        }
    }
}

void PlayStateParameterModel::UpdateParameterToSetting() {
    auto& settings = setting::CoreSettingManager::Instance();
    // Held over the whole loop, so that others who take this lock never see a record with only
    // some members updated.
    auto lock = settings.Lock();
    auto& record = settings.PlayState;
    for (std::uint32_t index = 0; index < std::size(kChildren); ++index) {
        const ChildMapping& mapping = kChildren[index];
        if (mapping.kind == ChildMapping::Flag) {
            // When no child comes back for the index, the member keeps its value and the loop goes
            // on with the next row.
            if (auto child = Child<BooleanValueParameter>(index)) {
                record.*mapping.byte = child->Value() ? 1 : 0;
            }
            continue;
        }
        auto child = Child<Int32ValueParameter>(index);
        if (!child) {
            continue;
        }
        const std::int32_t value = child->GetInt32Value();
        if (mapping.kind == ChildMapping::Int) {
            record.*mapping.number = value;
        } else {
            // The 8-bit codes keep the low byte of the child's value.
            record.*mapping.byte = static_cast<std::uint8_t>(value);
        }
    }
}

// The reverse copy, under the same lock. Any non-zero flag byte becomes true, so a flag of 2 would
// return to the record as 1.
void PlayStateParameterModel::UpdateSettingToParameter() {
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    const auto& record = settings.PlayState;
    for (std::uint32_t index = 0; index < std::size(kChildren); ++index) {
        const ChildMapping& mapping = kChildren[index];
        if (mapping.kind == ChildMapping::Flag) {
            if (auto child = Child<BooleanValueParameter>(index)) {
                child->Value() = record.*mapping.byte != 0;
            }
        } else if (auto child = Child<Int32ValueParameter>(index)) {
            std::get<0>(child->Value()) = MemberAsInt(record, mapping);
        }
    }
}

// Writes the default record whatever the children hold, and leaves the children as they are; they
// show the defaults only after UpdateSettingToParameter.
void PlayStateParameterModel::UpdateModelToSetting() {
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    settings.PlayState = defaults_;
}

}  // namespace Quorvane::project
