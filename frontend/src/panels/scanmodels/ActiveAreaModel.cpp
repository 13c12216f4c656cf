/*
 * Holds the region values twice, as plain fields and as a parameter tree, and copies between the
 * two. The table kValues drives the constructor, both copies and the send, so all four share one
 * order. A send reads the fields and not the tree, so it needs no UpdateSettingToParameter before
 * it.
 */
#include "panels/scanmodels/ActiveAreaModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/CommandManager.h"
#include "command/ScanSettingCommands.h"

#include <array>

namespace Quorvane::scan {

using namespace parameter::access;

namespace {

// These follow the operation at index 0 and the twelve values at 1 to 12, so a longer kValues
// table must move both.
constexpr std::uint32_t kAux = 13;
constexpr std::uint32_t kEditable = 14;

}  // namespace

// Entry i sits in the tree at index i + 1: x_start_cur is entry 6 and so has index 7. The same
// order fills the array given to SetRoiValues, so reordering the entries changes the command as
// well as the tree.
ActiveAreaModel::BoundedValue ActiveAreaModel::*const ActiveAreaModel::kValues[kValueCount] = {
    &ActiveAreaModel::x_field_view_cur,      &ActiveAreaModel::x_field_view_min,
    &ActiveAreaModel::x_field_view_max,      &ActiveAreaModel::measurement_range_cur,
    &ActiveAreaModel::measurement_range_min, &ActiveAreaModel::measurement_range_max,
    &ActiveAreaModel::x_start_cur,           &ActiveAreaModel::x_start_min,
    &ActiveAreaModel::x_start_max,           &ActiveAreaModel::z_start_cur,
    &ActiveAreaModel::z_start_min,           &ActiveAreaModel::z_start_max,
};

ActiveAreaModel::ActiveAreaModel(const std::string& guid) : ScanParameterModel(guid) {
    auto root = MakeGroup({MakeWith<Int32ValueParameter>(roi_operation_type)});
    root->SetName("Active area");
    for (std::uint32_t i = 0; i < kValueCount; ++i) {
        const BoundedValue& bounded = this->*kValues[i];
        auto number = MakeWith<FloatValueParameter>(bounded.value);
        number->SetActive(bounded.active);
        root->AddParameter(number, i + 1);
    }
    root->AddParameter(MakeWith<BooleanValueParameter>(aux_flag), kAux);
    root->AddParameter(MakeWith<BooleanValueParameter>(roi_editable), kEditable);
    RootParameter_ = root;
}

// Children are used without a null test, so the tree must keep the indexes and classes the
// constructor gave it.
void ActiveAreaModel::UpdateParameterToSetting() {
    roi_operation_type = ValueOf(*Child<Int32ValueParameter>({0}));
    for (std::uint32_t i = 0; i < kValueCount; ++i) {
        const auto number = Child<FloatValueParameter>({i + 1});
        // The braces follow the order of BoundedValue, flag first and then number.
        this->*kValues[i] = {number->IsActive(), ValueOf(*number)};
    }
    aux_flag = ValueOf(*Child<BooleanValueParameter>({kAux}));
    roi_editable = ValueOf(*Child<BooleanValueParameter>({kEditable}));
}

void ActiveAreaModel::UpdateSettingToParameter() {
    ValueOf(*Child<Int32ValueParameter>({0})) = roi_operation_type;
    for (std::uint32_t i = 0; i < kValueCount; ++i) {
        const auto number = Child<FloatValueParameter>({i + 1});
        const BoundedValue& bounded = this->*kValues[i];
        ValueOf(*number) = bounded.value;
        number->SetActive(bounded.active);
    }
    ValueOf(*Child<BooleanValueParameter>({kAux})) = aux_flag;
    ValueOf(*Child<BooleanValueParameter>({kEditable})) = roi_editable;
}

bool ActiveAreaModel::CanSendToBackend() {
    return command::CommandManager::Instance().CheckChannelIdle(command::CommandObjectType::NET_WRITE, true,
                                                                command::ScanROICmd::kGuid);
}

// Without a command it returns false and done is not called. Of the fields, only the operation and
// the numbers are copied into the command; aux_flag and roi_editable stay behind.
bool ActiveAreaModel::SendModelToBackend(Done done) {
    const auto command = MakeCommand<command::ScanROICmd>();
    if (!command) {
        return false;
    }
    std::array<float, kValueCount> values{};
    for (std::size_t i = 0; i < kValueCount; ++i) {
        values[i] = (this->*kValues[i]).value;
    }
    command->SetRoiOperationType(roi_operation_type);
    command->SetRoiValues(values);
    return Queue(command, done);
}

}  // namespace Quorvane::scan
