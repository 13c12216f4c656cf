/*
 * Translates the sensor matrix between a parameter tree with a varying number of sensor groups and
 * a settings table keyed by device id. Writing to the settings rebuilds the table from the tree,
 * and reading from them rebuilds the sensor groups from the table. Trees read from outside are
 * first checked against a sample sensor, since both transfers address values by fixed positions.
 */
#include "Quorvane/scan/MatrixEditParameterModel.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterAccess.h"

#include <map>

namespace Quorvane::scan {
namespace {

using namespace access;

// Keys of the root's children; they must follow the order in which the constructor lists them.
enum Key : std::uint32_t { kFirstDimension = 0, kSecondDimension = 1, kSensors = 2 };

// Builds the group for one sensor. The nesting fixes the paths used elsewhere: {2, k, 0} is the
// device id and {2, k, 1, 3} the reversed flag of sensor k. A new field needs its place here and
// in both transfers.
std::shared_ptr<GroupParameter> MakeSensor(const std::string& deviceId,
                                           const setting::MatrixEditEntry& entry) {
    return MakeGroup({MakeWith<StringValueParameter>(deviceId),
                      MakeGroup({MakeWith<BooleanValueParameter>(entry.enabled),
                                 MakeWith<Int32ValueParameter>(entry.row_index),
                                 MakeWith<Int32ValueParameter>(entry.column_index),
                                 MakeWith<BooleanValueParameter>(entry.reversed),
                                 MakeWith<Int32ValueParameter>(entry.master_id)})});
}

}  // namespace

MatrixEditParameterModel::MatrixEditParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    RootParameter_ = MakeGroup(
        {MakeWith<Int32ValueParameter>(2), MakeWith<Int32ValueParameter>(2), Make<GroupParameter>()});
}

// The sensor group is named apart because its number of children is not fixed; each child is then
// compared with a sample sensor, of which only the shape matters. The second check runs only if
// the first passes.
bool MatrixEditParameterModel::CheckReadTree(const parameter::Parameter& candidate,
                                             std::string& reason) const {
    return MatchesShape(*RootParameter_, candidate, {{kSensors}}, reason) &&
           EachChildMatchesShape(candidate, {kSensors}, *MakeSensor("", {}), reason);
}

void MatrixEditParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    settings.MatrixEditSize.rows = ValueOf(*Child<Int32ValueParameter>({kFirstDimension}));
    settings.MatrixEditSize.columns = ValueOf(*Child<Int32ValueParameter>({kSecondDimension}));
    // Emptied first so that a sensor removed from the tree also leaves the table.
    settings.MatrixEditTable.clear();
    // Here k is the key under which the sensor was added, not a running index, so gaps such as 5,
    // 6, 7 do no harm.
    for (const auto& [k, sensor] : Child<GroupParameter>({kSensors})->GetParameters()) {
        setting::MatrixEditEntry entry;
        entry.enabled = ValueOf(*Child<BooleanValueParameter>({kSensors, k, 1, 0}));
        entry.row_index = ValueOf(*Child<Int32ValueParameter>({kSensors, k, 1, 1}));
        entry.column_index = ValueOf(*Child<Int32ValueParameter>({kSensors, k, 1, 2}));
        entry.reversed = ValueOf(*Child<BooleanValueParameter>({kSensors, k, 1, 3}));
        entry.master_id = ValueOf(*Child<Int32ValueParameter>({kSensors, k, 1, 4}));
        // A device listed twice keeps its first entry.
        settings.MatrixEditTable.emplace(ValueOf(*Child<StringValueParameter>({kSensors, k, 0})), entry);
    }
}

void MatrixEditParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    ValueOf(*Child<Int32ValueParameter>({kFirstDimension})) = settings.MatrixEditSize.rows;
    ValueOf(*Child<Int32ValueParameter>({kSecondDimension})) = settings.MatrixEditSize.columns;
    auto sensors = Child<GroupParameter>({kSensors});
    // Without this, sensors no longer in the table would stay in the tree.
    sensors->ClearAllParameters();
    // By device id, so that the same table always gives the same tree.
    const std::map<std::string, setting::MatrixEditEntry> ordered(settings.MatrixEditTable.begin(),
                                                                  settings.MatrixEditTable.end());
    // Keys are given out anew from 0, so sensors held under 5 and 6 come back under 0 and 1.
    std::uint32_t k = 0;
    for (const auto& [deviceId, entry] : ordered) {
        sensors->AddParameter(MakeSensor(deviceId, entry), k++);
    }
}

}  // namespace Quorvane::scan
