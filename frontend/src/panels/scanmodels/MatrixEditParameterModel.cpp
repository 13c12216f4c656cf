#include "panels/scanmodels/MatrixEditParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/PlayJobCommands.h"

namespace Quorvane::scan {

using namespace parameter::access;

namespace {

constexpr std::uint32_t kEntries = 2;

std::shared_ptr<GroupParameter> MakeEntry(const std::string& device,
                                          const MatrixEditParameterModel::MatrixCell& cell) {
    return MakeGroup(
        {MakeWith<StringValueParameter>(device),
         MakeGroup({MakeWith<BooleanValueParameter>(cell.placed), MakeWith<Int32ValueParameter>(cell.row),
                    MakeWith<Int32ValueParameter>(cell.column),
                    MakeWith<BooleanValueParameter>(cell.reversed),
                    MakeWith<Int32ValueParameter>(cell.bank)})});
}

}  // namespace

MatrixEditParameterModel::MatrixEditParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    RootParameter_ = MakeGroup({MakeWith<Int32ValueParameter>(row_count),
                                MakeWith<Int32ValueParameter>(column_count), MakeGroup({})});
}

bool MatrixEditParameterModel::CheckReadTree(const parameter::Parameter& candidate,
                                             std::string& reason) const {
    return parameter::tree::MatchesShape(*RootParameter_, candidate, {{kEntries}}, reason) &&
           parameter::tree::EachChildMatchesShape(candidate, {kEntries}, *MakeEntry("", {}), reason);
}

void MatrixEditParameterModel::UpdateParameterToSetting() {
    row_count = ValueOf(*Child<Int32ValueParameter>({0}));
    column_count = ValueOf(*Child<Int32ValueParameter>({1}));
    matrix_table.clear();
    for (const auto& [index, entry] : Child<GroupParameter>({kEntries})->GetParameters()) {
        const std::string device = ValueOf(*parameter::tree::At<StringValueParameter>(entry, {0}));
        MatrixCell cell;
        cell.placed = ValueOf(*parameter::tree::At<BooleanValueParameter>(entry, {1, 0}));
        cell.row = ValueOf(*parameter::tree::At<Int32ValueParameter>(entry, {1, 1}));
        cell.column = ValueOf(*parameter::tree::At<Int32ValueParameter>(entry, {1, 2}));
        cell.reversed = ValueOf(*parameter::tree::At<BooleanValueParameter>(entry, {1, 3}));
        cell.bank = ValueOf(*parameter::tree::At<Int32ValueParameter>(entry, {1, 4}));
        // The first entry of a device wins.
        matrix_table.emplace(device, cell);
    }
}

void MatrixEditParameterModel::UpdateSettingToParameter() {
    ValueOf(*Child<Int32ValueParameter>({0})) = row_count;
    ValueOf(*Child<Int32ValueParameter>({1})) = column_count;
    const auto entries = Child<GroupParameter>({kEntries});
    entries->ClearAllParameters();
    std::uint32_t index = 0;
    for (const auto& [device, cell] : matrix_table) {
        entries->AddParameter(MakeEntry(device, cell), index++);
    }
}

bool MatrixEditParameterModel::SendModelToBackend(Done done) {
    return SendModelText<command::MatrixEditCmd, false>(done);
}

}  // namespace Quorvane::scan
