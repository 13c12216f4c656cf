/*
 * Copies the six placement numbers of one sensor between a flat group of float children and the
 * array stored under DeviceId_ in the core settings. Child k belongs to array element k in both
 * directions, so the order in which the constructor builds the children has to match the array.
 * Only the values are stored; ranges and active flags exist in the tree alone.
 */
#include "Quorvane/scan/SensorTransformationParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane::scan {

using namespace access;

SensorTransformationParameterModel::SensorTransformationParameterModel(const std::string& guid,
                                                                       const std::string& deviceId)
    : ScanParameterModelWithDeviceId(guid, deviceId) {
    for (const auto* further : {&ScanCommonGuid::MeasurementAreaGuid_, &ScanCommonGuid::SensorAlignmentGuid_,
                                &ScanCommonGuid::MainMeasurementAreaGuid_}) {
        UpdateGuidList_.push_back(*further);
    }
    const auto& t = Transformation_;
    // Offsets are limited to -1000 to 1000 and angles to -360 to 360; element 1, the Y offset, is
    // built without a range.
    const auto offset = [](double value) {
        return MakeRanged<FloatValueParameter>(static_cast<float>(value), -1000.0f, 1000.0f);
    };
    const auto angle = [](double value) {
        return MakeRanged<FloatValueParameter>(static_cast<float>(value), -360.0f, 360.0f);
    };
    RootParameter_ = MakeGroup({offset(t[0]), MakeWith<FloatValueParameter>(static_cast<float>(t[1])),
                                offset(t[2]), angle(t[3]), angle(t[4]), angle(t[5])});
}

void SensorTransformationParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& entry = settings.SensorTransformationTable[DeviceId_];
    // The array's size drives the loop, so the group needs a child for each element; an element
    // added to the setting needs one in the constructor too.
    for (std::uint32_t k = 0; k < entry.size(); ++k) {
        entry[k] = ValueOf(*Child<FloatValueParameter>({k}));
    }
}

void SensorTransformationParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // A sensor without an entry gets a new one here, and the tree then shows that entry's values.
    const auto& entry = settings.SensorTransformationTable[DeviceId_];
    for (std::uint32_t k = 0; k < entry.size(); ++k) {
        auto child = Child<FloatValueParameter>({k});
        ValueOf(*child) = static_cast<float>(entry[k]);
        // The desktop program may switch the X and Z offsets and the angle
        // about Y off; the others are shown editable again on every refresh.
        if (k == 1 || k == 3 || k == 5) {
            // Children 0, 2 and 4 keep whatever flag they have: if 2 and 3 were both inactive,
            // only 3 is active afterwards.
            child->SetActive(true);
        }
    }
}

void SensorTransformationParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // Overwrites all six numbers at once with the value-initialised default; the tree follows at
    // the next UpdateSettingToParameter.
    settings.SensorTransformationTable[DeviceId_] = Transformation_;
}

}  // namespace Quorvane::scan
